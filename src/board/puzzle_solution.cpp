/*
 * Splits a puzzle's solution text into UCI moves and replays them on a copy of the start position
 * to see whether they can be played.
 */
#include "board/puzzle_solution.h"

#include <sstream>
#include "chess/uci.h"

namespace board {

std::vector<std::string> solution_tokens(std::string_view moves)
{
    std::istringstream in { std::string(moves) };
    std::vector<std::string> tokens;
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

bool solution_plays(const chess::Position& start, const std::vector<std::string>& tokens)
{
    if (tokens.empty())
        return false;
    chess::Position position = start;
    for (const std::string& token : tokens) {
        // Each token is parsed in the position its predecessors left, so one illegal move fails
        // the whole solution.
        auto move = chess::parse_uci(position, token, chess::UciForm::Loose);
        if (!move)
            return false;
        chess::make_move(position, *move);
    }
    return true;
}

}
