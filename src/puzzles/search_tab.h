// The search tab's handling: every message changes the tab's state, and Search stores the
// filters for the next start and starts the search of the chosen source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include "model/message.h"
#include "model/search_tab_state.h"
#include "model/settings.h"
#include "puzzles/puzzle_search.h"
#include "runtime/task.h"

namespace puzzles {

using SearchTask = runtime::Task<app::Message>;

// What Search needs beyond the tab, given by the caller so that this module stays below the
// settings file's owner.
struct SearchSources {
    // Reads the settings file, applies the change and writes it back, only when the file could
    // be read; a failure stores nothing and is not reported.
    std::function<void(const std::function<void(app::PellmoraConfig&)>&)> store_settings;
    // The settings file's results limit (the defaults' when it cannot be read).
    std::function<std::uint64_t()> results_limit;
    // The puzzle CSV file.
    std::filesystem::path puzzle_file;
    // The search of the favourites table; none until that table exists, and a favourites
    // search then delivers no list.
    std::function<SearchTask(SearchFilter)> search_favourites;
};

// The filter the tab's current values make, with the given limit.
SearchFilter search_filter(const SearchTabState&, std::uint64_t limit);

// Writes the tab's filters into the settings record's last_* fields; a side of 3 (none
// chosen) is written as null.
void store_last_filters(const SearchTabState&, app::PellmoraConfig&);

// Applies one message. Every setter changes the tab alone and returns no task; Search marks
// the tab as searching, stores the filters and returns the search task.
SearchTask update_search_tab(SearchTabState&, const app::SearchMessage&, const SearchSources&);

}
