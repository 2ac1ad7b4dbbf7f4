/*
 * Searches the stored favourites by turning a filter into one SELECT with placeholders, then
 * reading each row back as a puzzle. search_sql decides which conditions appear, and
 * find_favourites must bind values under the same tests and in the same order, or values land on
 * the wrong placeholders. search_favorites runs that work as a task and wraps its outcome in a
 * message.
 */
#include "puzzles/favourites_search.h"

#include <cstdint>
#include <iostream>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include "puzzles/vocabulary.h"

namespace puzzles {
namespace {
    // BETWEEN includes both ends, so with bounds 1500 and 1600 both of those ratings pass.
    constexpr const char* bounds
        = "((`favs`.`rating` BETWEEN ? AND ?) AND (`favs`.`popularity` >= ?))";

    // The statement for the filter: the bounds and the theme always, the opening tags with a
    // family, and the game address with a side as well.
    std::string search_sql(const SearchFilter& filter)
    {
        std::string where = std::string("(") + bounds + " AND (`favs`.`themes` LIKE ?))";
        // An opening of 0 means no opening filter, and the side is then ignored too.
        if (filter.opening != 0) {
            where = "(" + where + " AND (`favs`.`opening_tags` LIKE ?))";
            if (filter.side == 1)
                where = "(" + where + " AND (`favs`.`game_url` LIKE ?))";
            else if (filter.side == 2)
                where = "(" + where + " AND (`favs`.`game_url` NOT LIKE ?))";
        }
        return std::string(detail::favs_select_list) + " WHERE " + where + " LIMIT ?";
    }
}

std::optional<PuzzleList> find_favourites(const SearchFilter& filter, const FavouritesFiles& files)
{
    auto db = open_database(files);
    if (!db)
        return std::nullopt;
    try {
        SQLite::Statement statement(*db, search_sql(filter));
        // SQLite numbers parameters from 1, hence the increment before each use. The limit comes
        // last: it is parameter 5 without an opening, 6 with one, and 7 when a side is added.
        int index = 0;
        statement.bind(++index, filter.min_rating);
        statement.bind(++index, filter.max_rating);
        statement.bind(++index, filter.min_popularity);
        statement.bind(++index,
            "%" + std::string(theme_tag_name(static_cast<app::PuzzleTheme>(filter.theme))) + "%");
        if (filter.opening != 0) {
            // The tag is the family's own unless a particular variation was chosen, in which case
            // the variation's name replaces it.
            std::string tag = filter.variation_name == app::any_variation_name
                ? std::string(opening_tag_name(static_cast<app::Openings>(filter.opening)))
                : filter.variation_name;
            statement.bind(++index, "%" + tag + "%");
            // Both sides bind the same pattern; LIKE or NOT LIKE in the statement makes the
            // difference.
            if (filter.side == 1 || filter.side == 2)
                statement.bind(++index, std::string("%black%"));
        }
        // The same 64 bits: a limit past the signed range reads as no limit.
        statement.bind(++index, static_cast<std::int64_t>(filter.limit));

        // The database applies the limit before rows are checked, so skipped rows count towards
        // it: a limit of 10 that meets 2 unreadable rows gives 8 puzzles.
        PuzzleList found;
        while (statement.executeStep()) {
            // One damaged favourite must not hide all the others.
            if (auto puzzle = detail::read_favourite_row(statement))
                found.push_back(*puzzle);
            else
                std::cerr << "Skipped an unreadable favorite\n";
        }
        return found;
    } catch (const SQLite::Exception&) {
        // A failure partway discards the puzzles already read, so the caller can tell it from an
        // empty result.
        return std::nullopt;
    }
}

runtime::Task<app::Message> search_favorites(SearchFilter filter, FavouritesFiles files)
{
    return runtime::Task<app::Message>::perform(
        [filter = std::move(filter), files = std::move(files)] {
            return find_favourites(filter, files);
        },
        [](std::optional<PuzzleList> found) {
            return app::Message::SearchResultsLoaded { std::move(found) };
        });
}

runtime::Task<app::Message> search_favorites(SearchFilter filter)
{
    return search_favorites(std::move(filter), default_favourites_files());
}

}
