// The Notation page of the right column: the opening label, the move list with its review
// labels and side-line notes, the review report card and the PGN tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"

namespace views {

// One entry of the move list: played moves first, then the taken-back ones in game order.
struct MoveEntry {
    std::string san;
    bool played = false;
    bool operator==(const MoveEntry&) const = default;
};
std::vector<MoveEntry> move_entries(const app::AppState&);

// The colour of entry j of the list whose first `played` entries are played.
toolkit::Color move_colour(std::size_t j, std::size_t played, bool is_played);
// The colour of a review label, by the words it contains.
toolkit::Color move_class_color(std::string_view label);

// What the report card counts of one side's review labels.
struct SideCounts {
    std::uint32_t moves = 0, blunders = 0, mistakes = 0, inaccuracies = 0, excellent = 0, good = 0,
                  best_or_book = 0;
    float accuracy() const;
    bool operator==(const SideCounts&) const = default;
};
struct ReviewCounts {
    SideCounts white, black;
};
ReviewCounts count_review_labels(const std::map<std::size_t, std::string>& labels);

toolkit::Element<app::Message> notation_page(const app::AppState&);

}
