// Reads and replays every game of a PGN file, with its speed and peak memory.
//   pgn_read FILE          the file read a block at a time, each game replayed and let go
//   pgn_read FILE --whole  the file read whole, then every game replayed and kept
//   pgn_read FILE --library  the game library's capped read: at most 2000 games, kept
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include "base/files.h"
#include "games/pgn_reading.h"
#include "pgn/games.h"

namespace {
struct Tally {
    std::size_t games = 0;
    std::size_t moves = 0;
    int broken = 0;
    void add(const pgn::Game& game)
    {
        ++games;
        moves += game.moves.size();
        broken += game.replay_error ? 1 : 0;
    }
};

double peak_mib()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pgn_read FILE [--whole]\n");
        return 2;
    }
    bool whole = argc > 2 && std::strcmp(argv[2], "--whole") == 0;
    bool library = argc > 2 && std::strcmp(argv[2], "--library") == 0;
    auto start = std::chrono::steady_clock::now();
    Tally tally;
    if (library) {
        std::vector<games::PgnGame> games = games::parse_pgn_games(games::read_pgn_file(argv[1]));
        double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::size_t moves = 0;
        for (const auto& game : games)
            moves += game.moves.size();
        std::printf("library's capped read: %zu games kept, %zu moves in %.3f s, peak memory "
                    "%.1f MiB\n",
            games.size(), moves, seconds, peak_mib());
        return 0;
    }
    if (whole) {
        auto text = base::read_whole_file(argv[1]);
        if (!text) {
            std::fprintf(stderr, "%s\n", text.error().text().c_str());
            return 1;
        }
        std::vector<pgn::Game> games = pgn::read_games(*text);
        for (const pgn::Game& game : games)
            tally.add(game);
    } else {
        auto skipped = pgn::for_each_game(argv[1], [&](pgn::Game&& game) { tally.add(game); });
        if (!skipped) {
            std::fprintf(stderr, "%s\n", skipped.error().text().c_str());
            return 1;
        }
    }
    double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: read %zu games (%d broken), %zu moves in %.3f s, %.0f games/s, peak memory "
                "%.1f MiB\n",
        whole ? "read whole, games kept" : "streamed, games let go", tally.games, tally.broken,
        tally.moves, seconds, tally.games / seconds, peak_mib());
    return tally.broken ? 1 : 0;
}
