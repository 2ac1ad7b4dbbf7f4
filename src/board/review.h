// The game review: a label per move and each side's counts and accuracy, from the engine's score
// of every position of the game.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "base/result.h"
#include "model/review.h"
#include "runtime/task.h"

namespace app {
struct Message;
}

namespace board {

// The depth the review searches each position to.
inline constexpr std::uint32_t review_depth = 14;

// How long the review waits for the engine before it gives up on it.
struct ReviewLimits {
    std::chrono::milliseconds ready_wait { 10'000 }; // for "readyok"
    std::chrono::milliseconds position_wait { 30'000 }; // for each position's "bestmove"
};

// One position's score in pawns from the side to move's point of view, and that side.
struct ScoredPosition {
    float score = 0;
    bool black_to_play = false;
};

// The label of a move that loses `loss` pawns (negative when it gains).
std::string_view classify_move(float loss);
// The accuracy in percent of a side's counted moves; 100 when it has none.
float side_accuracy(const SideReview&);
// Labels move i (from position i to i+1) and counts it for the side to move in position i.
ReviewSummary summarise_review(std::span<const ScoredPosition> positions);
// The score in one line of engine output: "score cp" in pawns, "score mate" as ±10; nothing
// for a line that is not an "info depth" line with a readable score.
std::optional<float> review_score(std::string_view line);

// Scores every position (FENs, the game's first to its last) with the engine at `path` and
// summarises the game. Fails when the engine cannot be started, ends or stalls before every
// position is scored.
Result<ReviewSummary> review_positions(const std::string& path,
    const std::vector<std::string>& positions, std::uint32_t depth, const ReviewLimits& = {});

// The review as a background task; its ReviewFinished carries no summary when the review failed
// (the reason goes to standard error).
runtime::Task<app::Message> review_game(
    std::string path, std::vector<std::string> positions, std::uint32_t depth = review_depth);

}
