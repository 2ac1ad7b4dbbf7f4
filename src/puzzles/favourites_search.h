// The search over the favourites table: the CSV search's filters as one SQL statement. Its text
// tests are the database's LIKE, so they ignore the case of ASCII letters and take "_" for any
// one character.
#pragma once

#include <optional>
#include <vector>
#include "model/message.h"
#include "model/puzzle.h"
#include "model/puzzle_list.h"
#include "puzzles/favourites.h"
#include "puzzles/puzzle_search.h"
#include "runtime/task.h"

namespace puzzles {

// The favourites that pass the filter, at most `limit` of them, in the database's order; none
// when the database cannot be opened or the statement fails. Rows that cannot be read as
// puzzles are left out.
std::optional<PuzzleList> find_favourites(const SearchFilter&, const FavouritesFiles&);

// The search as a task on the worker pool; it always ends in one SearchResultsLoaded.
runtime::Task<app::Message> search_favorites(SearchFilter);
runtime::Task<app::Message> search_favorites(SearchFilter, FavouritesFiles);

}
