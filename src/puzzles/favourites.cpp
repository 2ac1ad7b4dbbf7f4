/*
 * Stores the user's favourite puzzles in a SQLite table and answers whether one is there. A toggle
 * opens a connection, asks look_up which of four states the id is in, and from that state picks
 * the delete, the insert, both in turn, or neither. Rows come back through
 * detail::read_favourite_row, which reads columns by position and so depends on the order in
 * detail::favs_select_list. No connection is kept between calls: the optional holding it closes it
 * on leaving scope.
 */
#include "puzzles/favourites.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <system_error>
#include <SQLiteCpp/Exception.h>
#include "platform/app_data.h"

namespace puzzles {
namespace {
    // The ten placeholders follow the column names in order, and run binds them by number, so a
    // change here must be matched there.
    constexpr const char* insert_sql
        = "INSERT INTO `favs` (`puzzle_id`, `fen`, `moves`, `rating`, `rd`, `popularity`, "
          "`nb_plays`, `themes`, `game_url`, `opening_tags`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // There is no LIMIT, so if several rows hold the same id they are all removed together.
    constexpr const char* delete_sql = "DELETE FROM `favs` WHERE (`favs`.`puzzle_id` = ?)";

    std::string lookup_sql()
    {
        return std::string(detail::favs_select_list) + " WHERE (`favs`.`puzzle_id` = ?) LIMIT ?";
    }

    // The template goes in through a temporary name, so that a copy cut short never stands as
    // the user's database.
    void copy_template(const FavouritesFiles& files)
    {
        std::error_code error;
        std::filesystem::path partial = files.database;
        // += appends to the file name without a separator, so tnk.db becomes tnk.db.copying in the
        // same folder. The rename below therefore stays within one folder and needs no second
        // copy.
        partial += ".copying";
        // Overwriting lets a partial file left by an earlier interrupted copy be replaced instead
        // of blocking this one.
        if (!std::filesystem::copy_file(files.template_file, partial,
                std::filesystem::copy_options::overwrite_existing, error)) {
            // The failure is not reported here: with the database still missing, the open that
            // follows in open_database fails and writes the message.
            std::filesystem::remove(partial, error);
            return;
        }
        std::filesystem::rename(partial, files.database, error);
        if (error)
            std::filesystem::remove(partial, error);
    }

    // Unreadable means a row exists but does not convert to a puzzle; Failed means the statement
    // threw, so nothing is known about the row. toggle_favorite acts differently on the two.
    enum class Lookup { Absent, Present, Unreadable, Failed };

    Lookup look_up(SQLite::Database& db, const std::string& puzzle_id, std::string* error_text)
    {
        try {
            SQLite::Statement lookup(db, lookup_sql());
            lookup.bind(1, puzzle_id);
            lookup.bind(2, static_cast<std::int64_t>(1));
            if (!lookup.executeStep())
                return Lookup::Absent;
            return detail::read_favourite_row(lookup) ? Lookup::Present : Lookup::Unreadable;
        } catch (const SQLite::Exception& error) {
            if (error_text)
                *error_text = error.what();
            return Lookup::Failed;
        }
    }

    // Pass whole_row as true only with insert_sql: delete_sql has a single placeholder, and
    // binding a second value to it would throw.
    bool run(SQLite::Database& db, const char* sql, const Puzzle& puzzle, bool whole_row,
        const char* failure)
    {
        try {
            SQLite::Statement statement(db, sql);
            statement.bind(1, puzzle.puzzle_id);
            if (whole_row) {
                statement.bind(2, puzzle.fen);
                statement.bind(3, puzzle.moves);
                statement.bind(4, puzzle.rating);
                statement.bind(5, puzzle.rd);
                statement.bind(6, puzzle.popularity);
                statement.bind(7, puzzle.nb_plays);
                statement.bind(8, puzzle.themes);
                statement.bind(9, puzzle.game_url);
                statement.bind(10, puzzle.opening_tags);
            }
            statement.exec();
            return true;
        } catch (const SQLite::Exception& error) {
            std::cerr << failure << ": " << error.what() << '\n';
            return false;
        }
    }
}

namespace detail {
    std::optional<Puzzle> read_favourite_row(SQLite::Statement& row)
    {
        // NULL is tested before anything is read, because getString would turn it into an empty
        // string that looks like a real value.
        for (int column = 0; column < 10; ++column)
            if (row.isColumnNull(column))
                return std::nullopt;
        auto number = [&](int column) -> std::optional<std::int32_t> {
            SQLite::Column value = row.getColumn(column);
            // SQLite can store any type in a column and converts on reading: the text "abc" would
            // come out as 0 and 1500.5 as 1500. Checking the stored type first rejects such
            // values.
            if (value.getType() != SQLite::INTEGER)
                return std::nullopt;
            std::int64_t wide = value.getInt64();
            // Compared while still 64 bits wide, so 2147483648 is rejected instead of wrapping to
            // a negative number in the cast.
            if (wide < std::numeric_limits<std::int32_t>::min()
                || wide > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return static_cast<std::int32_t>(wide);
        };
        Puzzle puzzle;
        puzzle.puzzle_id = row.getColumn(0).getString();
        puzzle.fen = row.getColumn(1).getString();
        puzzle.moves = row.getColumn(2).getString();
        auto rating = number(3), rd = number(4), popularity = number(5), nb_plays = number(6);
        if (!rating || !rd || !popularity || !nb_plays)
            return std::nullopt;
        puzzle.rating = *rating;
        puzzle.rd = *rd;
        puzzle.popularity = *popularity;
        puzzle.nb_plays = *nb_plays;
        puzzle.themes = row.getColumn(7).getString();
        puzzle.game_url = row.getColumn(8).getString();
        puzzle.opening_tags = row.getColumn(9).getString();
        return puzzle;
    }
}

FavouritesFiles default_favourites_files()
{
    return { platform::app_data_path("tnk.db"), std::filesystem::path("tnk.db") };
}

std::optional<SQLite::Database> open_database(const FavouritesFiles& files)
{
    std::error_code error;
    if (!std::filesystem::exists(files.database, error))
        copy_template(files);
    try {
        // Without the create flag: a missing template leaves no empty database behind.
        return SQLite::Database(files.database.string(), SQLite::OPEN_READWRITE);
    } catch (const SQLite::Exception&) {
        std::cerr << "Error connecting to database: " << files.database.string() << '\n';
        return std::nullopt;
    }
}

std::optional<SQLite::Database> open_database()
{
    return open_database(default_favourites_files());
}

bool is_favorite(const std::string& puzzle_id, const FavouritesFiles& files)
{
    auto db = open_database(files);
    // An unreadable row counts as not a favourite, which agrees with toggle_favorite, where
    // toggling such an id stores the puzzle.
    return db && look_up(*db, puzzle_id, nullptr) == Lookup::Present;
}

bool is_favorite(const std::string& puzzle_id)
{
    return is_favorite(puzzle_id, default_favourites_files());
}

void toggle_favorite(const PuzzleList& puzzles, std::size_t index, const FavouritesFiles& files)
{
    // Checked before the database is opened, so an index past the end does not even cause the
    // template to be copied.
    if (index >= puzzles.size())
        return;
    Puzzle puzzle = puzzles[index];
    auto db = open_database(files);
    if (!db)
        return;
    std::string error_text;
    switch (look_up(*db, puzzle.puzzle_id, &error_text)) {
    case Lookup::Present:
        run(*db, delete_sql, puzzle, false, "Error removing favorite");
        return;
    case Lookup::Absent:
        run(*db, insert_sql, puzzle, true, "Error saving new favorite");
        return;
    case Lookup::Unreadable:
        // A damaged row would otherwise block the id for good: it gives way to the puzzle.
        if (run(*db, delete_sql, puzzle, false, "Error removing favorite"))
            run(*db, insert_sql, puzzle, true, "Error saving new favorite");
        return;
    case Lookup::Failed:
        // Not knowing whether the puzzle is stored, adding it could leave a second copy.
        std::cerr << "Error looking up favorite: " << error_text << '\n';
        return;
    }
}

void toggle_favorite(const PuzzleList& puzzles, std::size_t index)
{
    toggle_favorite(puzzles, index, default_favourites_files());
}

}
