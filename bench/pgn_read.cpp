// Reads and replays every game of a PGN file, with its speed: pgn_read FILE
#include <chrono>
#include <cstdio>
#include "base/files.h"
#include "pgn/games.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pgn_read FILE\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    auto text = base::read_whole_file(argv[1]);
    if (!text) {
        std::fprintf(stderr, "%s\n", text.error().text().c_str());
        return 1;
    }
    std::vector<pgn::Game> games = pgn::read_games(*text);
    double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t moves = 0;
    int broken = 0;
    for (const pgn::Game& game : games) {
        moves += game.moves.size();
        broken += game.replay_error ? 1 : 0;
    }
    std::printf("read %zu games (%d broken), %zu moves in %.3f s, %.0f games/s\n", games.size(),
        broken, moves, seconds, games.size() / seconds);
    return broken ? 1 : 0;
}
