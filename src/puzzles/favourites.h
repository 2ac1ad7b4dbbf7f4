// The favourites: the table `favs` of tnk.db in the application-data folder, one row per puzzle
// with the ten puzzle fields in their order. Every operation opens its own connection and closes
// it when it ends; no busy timeout is set, so a statement that meets another connection's lock
// fails at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include "model/puzzle.h"
#include "model/puzzle_list.h"

namespace puzzles {

struct FavouritesFiles {
    std::filesystem::path database; // the user's tnk.db
    std::filesystem::path template_file; // copied to `database` when that file is missing
};

// tnk.db in the application-data folder, with the template tnk.db of the working directory.
FavouritesFiles default_favourites_files();

// A connection to the database, after copying the template in when the database file is
// missing. When neither file exists no empty database is created, so that a template placed
// later is still copied; the failure is written on standard error and none is returned.
std::optional<SQLite::Database> open_database(const FavouritesFiles&);
std::optional<SQLite::Database> open_database();

// Whether the table holds a readable row for this id (exact, case-sensitive text); false when
// the database cannot be opened or the statement fails.
bool is_favorite(const std::string& puzzle_id, const FavouritesFiles&);
bool is_favorite(const std::string& puzzle_id);

// Removes puzzles[index] from the table when it is stored there and adds it otherwise; does
// nothing when `index` is past the list. A stored row that cannot be read is replaced by the
// puzzle. Failures are written on standard error and leave the table as it was.
void toggle_favorite(const PuzzleList& puzzles, std::size_t index, const FavouritesFiles&);
void toggle_favorite(const PuzzleList& puzzles, std::size_t index);

namespace detail {
    // The column list of every favourites select, with the table's name.
    inline constexpr const char* favs_select_list
        = "SELECT `favs`.`puzzle_id`, `favs`.`fen`, `favs`.`moves`, `favs`.`rating`, "
          "`favs`.`rd`, `favs`.`popularity`, `favs`.`nb_plays`, `favs`.`themes`, "
          "`favs`.`game_url`, `favs`.`opening_tags` FROM `favs`";

    // The current row of a statement over that list as a puzzle; none when a column is NULL or
    // a number column holds no integer in the signed 32-bit range.
    std::optional<Puzzle> read_favourite_row(SQLite::Statement&);
}

}
