// One named move sequence of openings.json.
#pragma once

#include <string>
#include <vector>

namespace openings {
struct OpeningEntry {
    std::string name;
    std::vector<std::string> moves;
    bool operator==(const OpeningEntry&) const = default;
};
}
