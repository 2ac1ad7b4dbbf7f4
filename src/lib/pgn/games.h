// PGN games read and replayed: tags, the main line as moves, and the first illegal move.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "base/result.h"
#include "chess/position.h"
#include "chess/types.h"

namespace pgn {

struct Game {
    int number = 0; // counted from 1 in the text
    int line = 0; // where the game starts
    std::vector<std::pair<std::string, std::string>> tags; // in the order of the text
    chess::Position start; // the FEN tag's position, else the standard start
    std::vector<chess::Move> moves; // the main line, as far as it replays
    std::vector<std::string> sans; // the main-line move texts as written, beside `moves`
    std::vector<std::pair<int, std::string>>
        comments; // main-line comments by the number of moves before them
    std::string result; // the result that ends the movetext, else the Result tag, else "*"
    // The first main-line move that does not replay ("game 3, ply 17: …"); the replay stops there.
    std::optional<Error> replay_error;
    std::vector<Error> problems; // what the tokenizer skipped or mended in this game's text

    // The value of the first tag with this name, or none.
    std::optional<std::string_view> tag(std::string_view name) const;
};

// Every game of the text, broken ones included, in order; a game that cannot be read at all (a
// line longer than max_line_bytes) is left out. Never fails.
std::vector<Game> read_games(std::string_view text);

// The games of the file in order, each handed to `take` as soon as it ends, so that the reading
// holds one game at a time. It answers the games left out, each with its reason, and fails when
// the file cannot be read.
Result<std::vector<Error>> for_each_game(
    const std::filesystem::path& path, const std::function<void(Game&&)>& take);

} // namespace pgn
