// Writes a puzzle CSV file shaped like the published puzzle database: the real columns,
// ratings around 1500 ± 470, popularity from −100 to 100, theme keys and opening tags from the
// search vocabulary, and game addresses with and without "/black".
// Usage: puzzle_generate <file> [records = 5000000] [seed = 1]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "model/settings_enums.h"
#include "puzzles/vocabulary.h"

namespace {
// Works in two stages: it first plays random games to collect a pool of 20,000 positions with
// follow-up moves, then writes records that each pick a line from the pool at random. Move
// generation is therefore paid for the pool and not per record, and the same position appears in
// many records of a large file. Records are written one by one, so memory does not grow with their
// number. One generator runs through both stages, so a change to the pool's draws changes the
// records too.
const char id_chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string random_text(std::mt19937_64& random, std::size_t length)
{
    std::string text;
    // sizeof counts the terminating zero, so 1 is taken off to keep it out of the text.
    for (std::size_t i = 0; i < length; ++i)
        text += id_chars[random() % (sizeof(id_chars) - 1)];
    return text;
}

// A position of a random game and the moves that follow it there, as a puzzle's solution.
struct Line {
    std::string fen;
    std::string moves;
};

Line random_line(std::mt19937_64& random)
{
    // Games that run out of moves before the drawn length are thrown away and a new one is
    // started.
    for (;;) {
        chess::Position position = chess::start_position();
        int plies = 10 + static_cast<int>(random() % 60);
        bool ended = false;
        for (int i = 0; i < plies && !ended; ++i) {
            auto moves = chess::legal_moves(position);
            if (moves.empty())
                ended = true;
            else
                chess::make_move(position, moves[static_cast<int>(random() % moves.size())]);
        }
        if (ended)
            continue;
        // The FEN must be taken before the loop below moves the position on.
        Line line { chess::to_fen(position), "" };
        // Gives 2, 4, 6 or 8 half-moves. The line can come out shorter, as the loop stops when no
        // legal move is left.
        int length = 2 + 2 * static_cast<int>(random() % 4);
        for (int i = 0; i < length; ++i) {
            auto moves = chess::legal_moves(position);
            if (moves.empty())
                break;
            chess::Move move = moves[static_cast<int>(random() % moves.size())];
            if (!line.moves.empty())
                line.moves += ' ';
            line.moves += chess::to_uci(move);
            chess::make_move(position, move);
        }
        return line;
    }
}
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file> [records] [seed]\n", argv[0]);
        return 2;
    }
    std::uint64_t records = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5000000;
    std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }

    std::vector<Line> lines;
    for (int i = 0; i < 20000; ++i)
        lines.push_back(random_line(random));
    std::normal_distribution<double> rating(1500, 470);
    std::vector<std::string> tags; // families and variations
    // Starts at 1 to leave out the enum's zero value. Each family gives a tag of its own and one
    // for each of its named variations; entries listed under another family are passed over.
    for (std::size_t family = 1; family < app::enum_count<app::Openings>(); ++family) {
        auto opening = static_cast<app::Openings>(family);
        tags.emplace_back(puzzles::opening_tag_name(opening));
        for (const auto& variation : puzzles::variation_list(opening))
            if (variation.family == opening && variation.name != "Any_Variation")
                tags.push_back(
                    std::string(puzzles::opening_tag_name(opening)) + " " + variation.name);
    }

    std::fputs(
        "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,OpeningTags\n",
        out);
    std::string record;
    for (std::uint64_t n = 0; n < records; ++n) {
        const Line& line = lines[random() % lines.size()];
        // The normal distribution has no bounds, so rare extreme draws are pulled in to 400 to
        // 3300.
        int value = std::clamp(static_cast<int>(rating(random)), 400, 3300);
        // Even over -100 to 100, but three records in four replace it below with a value from 60
        // to 100.
        int popularity = static_cast<int>(random() % 201) - 100;
        if (random() % 4 != 0)
            popularity = 60 + static_cast<int>(random() % 41); // most puzzles are liked
        std::string themes;
        int theme_count = 2 + static_cast<int>(random() % 4);
        // Two to five themes, each drawn on its own, so one can occur twice in a record. The
        // values run from 1 to 69 and leave out zero.
        for (int i = 0; i < theme_count; ++i) {
            if (!themes.empty())
                themes += ' ';
            themes += puzzles::theme_tag_name(static_cast<app::PuzzleTheme>(1 + random() % 69));
        }
        std::string url = "https://lichess.org/" + random_text(random, 8);
        if (random() % 2)
            url += "/black";
        url += '#';
        url += std::to_string(10 + random() % 90);
        // Six records in ten have no opening tag.
        std::string opening = random() % 10 < 6 ? "" : tags[random() % tags.size()];

        record.clear();
        record += random_text(random, 5);
        // The fields are joined without quoting, so none of them may hold a comma or a quote.
        record += ',' + line.fen + ',' + line.moves + ',' + std::to_string(value) + ','
            + std::to_string(70 + random() % 40) + ',' + std::to_string(popularity) + ','
            + std::to_string(random() % 100000) + ',' + themes + ',' + url + ',' + opening + '\n';
        std::fwrite(record.data(), 1, record.size(), out);
    }
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(out) == 0 ? 0 : 1;
}
