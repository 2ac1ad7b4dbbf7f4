/*
 * Scores each position of a game with a UCI engine and turns the scores into move labels, counts
 * and accuracies. review_game runs review_positions as a background task; that starts the engine,
 * waits for "readyok" and then sends one position at a time, keeping the last score read before
 * "bestmove". Once all positions are scored, summarise_review pairs each score with the next one
 * to get the loss of the move between them. One failed wait ends the whole run with an error and
 * no partial summary.
 */
#include "board/review.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include "board/uci_engine.h"
#include "runtime/process.h"

#include "model/message.h"

namespace board {

namespace {
    using ReadStatus = runtime::ChildProcess::ReadStatus;
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;

    // The pawns a forced mate counts for, in either direction, so that mates and centipawn scores
    // share one scale.
    constexpr float mate_score = 10.0F;

    // The number in the word after the first `word` of the line.
    std::optional<double> number_after(std::string_view line, std::string_view word)
    {
        std::vector<std::string_view> words;
        for (std::size_t at = 0; at < line.size();) {
            at = line.find_first_not_of(" \t", at);
            if (at == std::string_view::npos)
                break;
            std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        auto found = std::find(words.begin(), words.end(), word);
        if (found == words.end() || found + 1 == words.end())
            return std::nullopt;
        std::string_view text = *(found + 1);
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole word must be a finite number: "35" passes, while "35x" stops early and "inf"
        // parses but is not finite.
        if (error != std::errc {} || end != text.data() + text.size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    void count(SideReview& side, std::string_view label)
    {
        if (label == move_class::best)
            ++side.best;
        else if (label == move_class::excellent)
            ++side.excellent;
        else if (label == move_class::good)
            ++side.good;
        else if (label == move_class::inaccuracy)
            ++side.inaccuracies;
        else if (label == move_class::mistake)
            ++side.mistakes;
        else
            ++side.blunders;
    }

    milliseconds left_until(steady_clock::time_point deadline)
    {
        // Rounding up keeps a rest of 0.4 ms as a 1 ms wait instead of 0, and a deadline already
        // passed gives 0, not a negative wait.
        return std::max(
            milliseconds(0), std::chrono::ceil<milliseconds>(deadline - steady_clock::now()));
    }

    // Reads until `done` holds for a line; fails when the output ends or the deadline passes.
    template <typename Done>
    Result<void> read_until(runtime::ChildProcess& engine, steady_clock::time_point deadline,
        Done done, std::string_view waiting_for)
    {
        for (;;) {
            // All reads share one deadline, so an engine that keeps printing other lines does not
            // restart the wait.
            auto read = engine.read_line(left_until(deadline));
            switch (read.status) {
            case ReadStatus::Line:
                if (done(read.line))
                    return {};
                break;
            case ReadStatus::TimedOut:
                return fail(fmt::format("the engine gave no {} in time", waiting_for));
            case ReadStatus::Closed:
            case ReadStatus::Stopped:
                return fail(fmt::format("the engine ended before its {}", waiting_for));
            }
        }
    }
}

std::string_view classify_move(float loss)
{
    // The limits are tested from the largest loss down. A loss of exactly 1.5 is still an
    // inaccuracy, 0.3 is good, -0.2 is best, and only a gain of more than half a pawn is
    // excellent.
    if (loss > 3.0F)
        return move_class::blunder;
    if (loss > 1.5F)
        return move_class::mistake;
    if (loss > 0.5F)
        return move_class::inaccuracy;
    if (loss < -0.5F)
        return move_class::excellent;
    if (loss <= 0.2F)
        return move_class::best;
    return move_class::good;
}

float side_accuracy(const SideReview& side)
{
    std::uint64_t total = side.best + side.excellent + side.good + side.inaccuracies + side.mistakes
        + side.blunders;
    if (total == 0)
        return 100.0F;
    // Mistakes and blunders add nothing here but still count in the total. Six best, two good, one
    // inaccuracy and one blunder give (6 + 1.4 + 0.5) / 10, or 79 percent.
    float weighted = (0.9F * static_cast<float>(side.excellent) + static_cast<float>(side.best))
        + 0.7F * static_cast<float>(side.good) + 0.5F * static_cast<float>(side.inaccuracies);
    return std::clamp(weighted / static_cast<float>(total) * 100.0F, 0.0F, 100.0F);
}

ReviewSummary summarise_review(std::span<const ScoredPosition> positions)
{
    ReviewSummary summary;
    // N positions hold N - 1 moves. Written as i + 1 < size, the test also works for an empty
    // list, where size - 1 would wrap round.
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        // The second score is the opponent's, so adding it subtracts it from the mover's view.
        float loss = positions[i].score + positions[i + 1].score;
        std::string_view label = classify_move(loss);
        summary.move_labels[i] = std::string(label);
        count(positions[i].black_to_play ? summary.black : summary.white, label);
    }
    summary.white.accuracy = side_accuracy(summary.white);
    summary.black.accuracy = side_accuracy(summary.black);
    return summary;
}

std::optional<float> review_score(std::string_view line)
{
    if (line.size() < 10 || !line.starts_with("info depth"))
        return std::nullopt;
    if (line.find("score cp") != std::string_view::npos) {
        if (auto value = number_after(line, "cp"))
            return static_cast<float>(*value / 100);
        return std::nullopt;
    }
    // A side to move that is already mated is reported as "mate 0", which is not above 0 and so
    // scores -10.
    if (line.find("score mate") != std::string_view::npos) {
        if (auto value = number_after(line, "mate"))
            return *value > 0 ? mate_score : -mate_score;
    }
    return std::nullopt;
}

Result<ReviewSummary> review_positions(const std::string& path,
    const std::vector<std::string>& positions, std::uint32_t depth, const ReviewLimits& limits)
{
    Result<runtime::ChildProcess> started = runtime::ChildProcess::start({ .program = path });
    if (!started)
        return fail(fmt::format("the engine could not be started: {}", started.error().message));
    runtime::ChildProcess& engine = *started;

    // A failed write shows as the engine's output ending, which the reads report.
    (void)engine.write_line("uci");
    (void)engine.write_line("isready");
    // The engine's answers to "uci" are read and skipped on the way to "readyok".
    if (auto ready = read_until(
            engine, steady_clock::now() + limits.ready_wait,
            [](const std::string& line) { return line == "readyok"; }, "\"readyok\"");
        !ready)
        return tl::unexpected(ready.error());

    std::vector<ScoredPosition> scored;
    scored.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The score stays 0.0, an even position, when the engine answers "bestmove" without a
        // readable score line before it.
        ScoredPosition position { 0.0F, black_to_play(positions[i]) };
        (void)engine.write_line(
            fmt::format("position fen {}\ngo depth {}", one_line(positions[i]), depth));
        auto answered = read_until(
            engine, steady_clock::now() + limits.position_wait,
            [&](const std::string& line) {
                if (line.starts_with("bestmove"))
                    return true;
                // Each later score overwrites the one before, and a line without a score leaves it
                // alone.
                if (auto score = review_score(line))
                    position.score = *score;
                return false;
            },
            "best move");
        if (!answered)
            return fail(fmt::format(
                "position {} of {}: {}", i + 1, positions.size(), answered.error().message));
        scored.push_back(position);
    }
    return summarise_review(scored);
    // The engine is killed and reaped as it goes out of scope; it is never asked to quit.
}

runtime::Task<app::Message> review_game(
    std::string path, std::vector<std::string> positions, std::uint32_t depth)
{
    // The path and positions are moved into the task, so it does not depend on the caller's
    // strings while it runs.
    return runtime::Task<app::Message>::perform(
        [path = std::move(path), positions = std::move(positions), depth] {
            return review_positions(path, positions, depth);
        },
        [](Result<ReviewSummary> result) {
            if (!result) {
                fmt::print(stderr, "Game review failed: {}\n", result.error().message);
                return app::Message::ReviewFinished { std::nullopt };
            }
            return app::Message::ReviewFinished { std::move(*result) };
        });
}

}
