// A candidate move of the opening trainer, read from an opening book.
#pragma once

#include <cstdint>
#include <string>

namespace openings {
struct BookMove {
    std::string uci; // castling as the king's move to its castling square
    std::uint16_t weight = 0;
    bool operator==(const BookMove&) const = default;
};
}
