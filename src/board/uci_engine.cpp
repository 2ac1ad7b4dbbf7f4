/*
 * Picks the score, line number and moves out of one line of engine text and merges them into an
 * EngineOutput that the caller keeps from line to line. The line is cut into words and values are
 * found by the keyword before them; the moves are looked for only after the score. Scores are read
 * from the side to move's view and stored from White's. Two small helpers serve the caller: whose
 * turn a FEN names, and text squeezed onto one line.
 */
#include "board/uci_engine.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>
#include <fmt/format.h>

namespace board {

namespace {
    // The words are views into the text behind line and are usable only while that text lives.
    // Runs of blanks give no empty words.
    std::vector<std::string_view> split_words(std::string_view line)
    {
        std::vector<std::string_view> words;
        std::size_t at = 0;
        auto is_blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
        };
        while (at < line.size()) {
            while (at < line.size() && is_blank(line[at]))
                ++at;
            std::size_t end = at;
            while (end < line.size() && !is_blank(line[end]))
                ++end;
            if (end > at)
                words.push_back(line.substr(at, end - at));
            at = end;
        }
        return words;
    }

    std::optional<std::size_t> find_word(
        const std::vector<std::string_view>& words, std::string_view word, std::size_t from = 0)
    {
        for (std::size_t i = from; i < words.size(); ++i)
            if (words[i] == word)
                return i;
        return std::nullopt;
    }

    // A decimal number, a fraction allowed; "nan" and "inf" are not scores.
    std::optional<double> read_number(std::string_view word)
    {
        double value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The end check refuses a word that merely begins with a number, such as "35x".
        if (error != std::errc {} || end != word.data() + word.size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    // An unsigned decimal integer with at most one leading "+", fitting in 64 bits.
    std::optional<std::uint64_t> read_line_number(std::string_view word)
    {
        if (word.starts_with('+'))
            word.remove_prefix(1);
        if (word.empty() || word.front() == '+' || word.front() == '-')
            return std::nullopt;
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc {} || end != word.data() + word.size())
            return std::nullopt;
        return value;
    }

    std::string join_moves(const std::vector<std::string_view>& words, std::size_t first)
    {
        constexpr std::size_t shown_moves = 6;
        std::string moves;
        for (std::size_t i = first; i < words.size() && i < first + shown_moves; ++i) {
            if (!moves.empty())
                moves += ' ';
            moves += words[i];
        }
        return moves;
    }
}

void parse_engine_line(std::string_view line, bool black_to_play, EngineOutput& cycle)
{
    const std::vector<std::string_view> words = split_words(line);
    const std::optional<std::size_t> score = find_word(words, "score");
    // A kind and a value must follow "score": in "score cp 35" the keyword is at index 0, so there
    // must be more than two words.
    if (!score || *score + 2 >= words.size())
        return;
    const std::size_t s = *score;
    const bool is_mate = words[s + 1] == "mate";

    // Line number: the word after the first "multipv", 1 when there is none or it is no number.
    const std::optional<std::size_t> multipv = find_word(words, "multipv");
    std::uint64_t k = 1;
    bool main_line = true;
    if (multipv && *multipv + 1 < words.size()) {
        main_line = words[*multipv + 1] == "1";
        k = read_line_number(words[*multipv + 1]).value_or(1);
    }
    // Line 0 does not exist; it gives nothing, not even the evaluation.
    if (k == 0)
        return;

    std::string evaluation;
    if (std::optional<double> value = read_number(words[s + 2])) {
        // "mate 0": the side to move is mated, so the score is a loss for it.
        double own = (is_mate && *value == 0) ? -0.0 : *value;
        // With Black to play, "cp 35" becomes -35 and the text "-0.35". The negative zero above
        // keeps its sign as well: White mated prints a minus and Black mated does not, which is
        // how eval_from_text tells -100 from 100.
        double white = black_to_play ? -own : own;
        if (is_mate) {
            evaluation = fmt::format("M{}", white);
            if (main_line)
                cycle.evaluation = fmt::format("Mate in {}", white);
        } else {
            evaluation = fmt::format("{:.2f}", white / 100);
            if (main_line)
                cycle.evaluation = evaluation;
        }
    }

    // The search starts behind the score's value. A "pv" that ends the line has no move after it,
    // so the loop passes over it.
    std::optional<std::size_t> pv = find_word(words, "pv", s + 3);
    while (pv && *pv + 1 >= words.size())
        pv = find_word(words, "pv", *pv + 1);
    if (!pv)
        return;
    if (k == 1)
        cycle.best_move = std::string(words[*pv + 1]);
    if (k > max_engine_lines)
        return;
    if (cycle.lines.size() < k)
        cycle.lines.resize(k);
    cycle.lines[k - 1] = evaluation + " | " + join_moves(words, *pv + 1);
}

bool black_to_play(std::string_view fen)
{
    return fen.find(" b ") != std::string_view::npos;
}

std::string one_line(std::string_view text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

}
