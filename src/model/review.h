// What a game review found: a label per move and each side's counts and accuracy.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace board {

// The labels a review gives; other displays recognise a label by the words it contains.
namespace move_class {
    inline constexpr std::string_view best = "Best Move";
    inline constexpr std::string_view excellent = "Excellent";
    inline constexpr std::string_view good = "Good Move";
    inline constexpr std::string_view inaccuracy = "Inaccuracy";
    inline constexpr std::string_view mistake = "Mistake";
    inline constexpr std::string_view blunder = "Blunder";
}

struct SideReview {
    std::uint64_t best = 0;
    std::uint64_t excellent = 0;
    std::uint64_t good = 0;
    std::uint64_t inaccuracies = 0;
    std::uint64_t mistakes = 0;
    std::uint64_t blunders = 0;
    float accuracy = 0; // percent, 0 to 100
};

struct ReviewSummary {
    std::map<std::uint64_t, std::string> move_labels; // move index (0 = first move) → label
    SideReview white; // the moves White made
    SideReview black; // the moves Black made
};

}
