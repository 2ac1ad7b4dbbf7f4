// Perft of a position (the initial one unless a FEN is given) to a depth, with its speed:
// chess_perft [depth] [fen]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "chess/fen.h"
#include "chess/movegen.h"

int main(int argc, char** argv)
{
    int depth = argc > 1 ? std::atoi(argv[1]) : 6;
    std::string fen = argc > 2 ? argv[2] : std::string(chess::start_fen);
    auto position = chess::parse_fen(fen);
    if (!position) {
        std::fprintf(stderr, "%s\n", position.error().message.c_str());
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    std::uint64_t nodes = chess::perft(*position, depth);
    double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("perft %d: %llu nodes in %.3f s, %.1f M nodes/s\n", depth,
        static_cast<unsigned long long>(nodes), seconds, nodes / seconds / 1e6);
    return 0;
}
