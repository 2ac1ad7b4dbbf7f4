// Writes a PGN file of random legal games for the reading benchmark:
// pgn_generate OUTPUT [games] [seed]
// Each game has a tag section, 40 to 80 moves (fewer when it ends in mate or stalemate), some
// comments, annotation glyphs and a short variation now and then.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <fmt/core.h>
#include "base/files.h"
#include "chess/movegen.h"
#include "chess/san.h"

namespace {

// Builds every game in memory, joins them into one string and hands that to a single write at the
// end. main seeds one generator and passes it by reference to each random_game call, so an extra
// draw anywhere shifts all the draws after it. random_game plays random legal moves on a real
// position and feeds each token through append_word, which handles spacing and line breaks.
constexpr const char* names[]
    = { "Adams, Jo", "Brandt, Ilse", "Chen, Wei", "Dubois, Luc", "Eriksen, Siv", "Fontaine, Ana",
          "Gupta, Ravi", "Horvath, Zsofia", "Ivanov, Pyotr", "Jensen, Mette" };

// Appends a word, breaking the line before 80 columns as PGN exporters do.
void append_word(std::string& text, std::size_t& line_start, const std::string& word)
{
    // The extra 1 is the space before the word: with 70 characters on the line, a word of 8 still
    // fits (79) and one of 9 starts a new line. A comment passed as one word is never split.
    if (text.size() - line_start + word.size() + 1 > 79) {
        text += '\n';
        line_start = text.size();
    } else if (text.size() > line_start) {
        text += ' ';
    }
    text += word;
}

std::string random_game(int number, std::mt19937_64& random)
{
    // Gives 0 to bound - 1. The bound must be above zero, which is why the move list is tested for
    // emptiness before it is used as one.
    auto pick
        = [&](int bound) { return static_cast<int>(random() % static_cast<std::uint64_t>(bound)); };
    std::string text = fmt::format(
        "[Event \"Bench \\\"random\\\" {}\"]\n[Site \"Tarnwick\"]\n[Date \"2024.{:02}.{:02}\"]\n"
        "[Round \"{}\"]\n[White \"{}\"]\n[Black \"{}\"]\n",
        number / 100, 1 + pick(12), 1 + pick(28), number, names[pick(10)], names[pick(10)]);
    text += fmt::format(
        "[WhiteElo \"{}\"]\n[BlackElo \"{}\"]\n", 1200 + pick(1600), 1200 + pick(1600));

    std::string movetext;
    std::size_t line_start = 0;
    chess::Position position = chess::start_position();
    int plies = 2 * (40 + pick(41));
    // A third each for a draw, a White win and a Black win. This is provisional: mate or stalemate
    // on the board replaces it after the loop.
    std::string result = pick(3) == 0 ? "1/2-1/2" : pick(2) ? "1-0" : "0-1";
    for (int ply = 0; ply < plies; ++ply) {
        chess::MoveList moves = chess::legal_moves(position);
        if (moves.empty())
            break;
        if (ply % 2 == 0)
            append_word(movetext, line_start, fmt::format("{}.", ply / 2 + 1));
        int index = pick(moves.size());
        chess::Move move = moves[index];
        // The notation depends on the position the move is played from, so it must be written
        // before make_move below.
        append_word(movetext, line_start, chess::to_san(position, move));
        if (pick(12) == 0)
            append_word(movetext, line_start, fmt::format("${}", 1 + pick(6)));
        if (pick(15) == 0)
            append_word(movetext, line_start, "{An idea worth a comment.}");
        // The offset runs from 1 to size - 1, so the alternative is never the move played: with 20
        // moves, index 18 and a draw of 3, (18 + 1 + 3) % 20 gives 2.
        if (pick(25) == 0 && moves.size() > 1) {
            // A one-move alternative to the move just played.
            chess::Move other = moves[(index + 1 + pick(moves.size() - 1)) % moves.size()];
            std::string number = ply % 2 == 0 ? fmt::format("{}.", ply / 2 + 1)
                                              : fmt::format("{}...", ply / 2 + 1);
            append_word(movetext, line_start, "(" + number);
            append_word(movetext, line_start, chess::to_san(position, other) + ")");
        }
        chess::make_move(position, move);
    }
    // The side to move is the one that has been mated, so the other side wins.
    if (chess::is_checkmate(position))
        result = position.side_to_move() == chess::Color::White ? "0-1" : "1-0";
    else if (chess::is_stalemate(position))
        result = "1/2-1/2";
    append_word(movetext, line_start, result);
    // The Result tag is added last because the result is known only once the moves have been
    // played.
    return text + fmt::format("[Result \"{}\"]\n\n", result) + movetext + "\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pgn_generate OUTPUT [games] [seed]\n");
        return 2;
    }
    int games = argc > 2 ? std::atoi(argv[2]) : 10000;
    std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20240601);
    std::string text;
    for (int number = 1; number <= games; ++number)
        text += random_game(number, random);
    if (auto written = base::write_file_atomically(argv[1], text, base::FileMode::Normal);
        !written) {
        std::fprintf(stderr, "%s\n", written.error().text().c_str());
        return 1;
    }
    std::printf("wrote %d games, %zu bytes, to %s\n", games, text.size(), argv[1]);
    return 0;
}
