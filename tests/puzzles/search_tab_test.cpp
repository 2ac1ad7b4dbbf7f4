/*
 * Sends messages to the search tab through update_search_tab and checks the tab's state, the
 * settings stored and the task returned. Sources plays the tab's surroundings: the callbacks it
 * hands out read from and write to the same object, which the test inspects afterwards. Setter
 * messages touch the tab alone, while Search clears the counters, stores the filters and starts a
 * search of the favourites or of the puzzle file.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include "puzzles/search_tab.h"

namespace {
using app::SearchMessage;
using puzzles::SearchFilter;
using puzzles::SearchTabState;

// Search's surroundings, recording what it stored and which favourites search it started.
struct Sources {
    std::optional<app::PellmoraConfig> stored;
    std::optional<SearchFilter> favourites_filter;
    std::uint64_t limit = 20;
    bool file_readable = true;

    // The callbacks hold a pointer to this object, so it must outlive the result and stay where it
    // is. The limit is read when the callback runs, not here.
    puzzles::SearchSources get()
    {
        puzzles::SearchSources sources;
        // The change is applied to a default record, so what differs from the defaults was written
        // by the tab. With an unreadable file the change is never called and nothing is stored.
        sources.store_settings = [this](const std::function<void(app::PellmoraConfig&)>& change) {
            if (!file_readable)
                return;
            app::PellmoraConfig record;
            change(record);
            stored = record;
        };
        sources.results_limit = [this] { return limit; };
        sources.puzzle_file = "/nonexistent/puzzles.csv";
        // The empty task has no parts, so the recorded filter is the evidence that a favourites
        // search was started.
        sources.search_favourites = [this](SearchFilter filter) {
            favourites_filter = filter;
            return puzzles::SearchTask::none();
        };
        return sources;
    }
};

TEST(SearchTab, SettersChangeOneFieldAndStartNothing)
{
    Sources sources;
    SearchTabState tab;
    tab.lang = app::Language::French;
    // A variation is set beforehand so that its loss on the later change of opening can be seen.
    tab.variation
        = { { "Sicilian_Defense_Closed", app::Openings::Sicilian }, app::Language::French };
    std::vector<SearchMessage> messages { SearchMessage::MinRatingChanged { 1200 },
        SearchMessage::MaxRatingChanged { 1900 }, SearchMessage::MinPopularityChanged { -40 },
        SearchMessage::ThemeSelected { { app::Language::French, app::PuzzleTheme::Fork } },
        SearchMessage::SideSelected { app::OpeningSide::Black },
        SearchMessage::PromotionPieceSelected { 1 }, SearchMessage::SourceSelected { 1 } };
    // A task without parts means that the message started no work.
    for (const auto& message : messages)
        EXPECT_TRUE(puzzles::update_search_tab(tab, message, sources.get()).parts().empty());
    EXPECT_EQ(tab.min_rating, 1200);
    EXPECT_EQ(tab.max_rating, 1900);
    EXPECT_EQ(tab.min_popularity, -40);
    EXPECT_EQ(tab.theme.theme, app::PuzzleTheme::Fork);
    // The tab keeps the side as a number, 2 for Black and 1 for White, and it is turned into the
    // enumeration when stored.
    EXPECT_EQ(tab.side, 2);
    EXPECT_EQ(tab.promotion_piece, 1);
    EXPECT_EQ(tab.source, 1);
    EXPECT_FALSE(tab.searching);
    EXPECT_FALSE(sources.stored);

    // A new opening forgets the variation: any variation, of no family, in the tab's language.
    puzzles::update_search_tab(tab,
        SearchMessage::OpeningSelected { { app::Language::French, app::Openings::French } },
        sources.get());
    EXPECT_EQ(tab.opening.opening, app::Openings::French);
    EXPECT_EQ(tab.variation.variation, app::Variation {});
    EXPECT_EQ(tab.variation.lang, app::Language::French);
}

TEST(SearchTab, SearchStoresTheFiltersAndSearchesWithTheFilesLimit)
{
    Sources sources;
    SearchTabState tab;
    tab.min_rating = 1500;
    tab.max_rating = 2100;
    tab.min_popularity = 10;
    tab.theme.theme = app::PuzzleTheme::Pin;
    tab.opening.opening = app::Openings::Sicilian;
    tab.variation.variation = { "Sicilian_Defense_Najdorf_Variation", app::Openings::Sicilian };
    tab.side = 1;
    // Source 1 sends the search to the favourites callback, which catches the filter checked
    // below.
    tab.source = 1;
    // Counts left from an earlier search, so that the reset to 0 shows.
    tab.scanned = tab.matched = 9;
    puzzles::update_search_tab(tab, SearchMessage::Search {}, sources.get());

    EXPECT_TRUE(tab.searching);
    EXPECT_EQ(tab.scanned, 0u);
    EXPECT_EQ(tab.matched, 0u);
    ASSERT_TRUE(sources.stored);
    EXPECT_EQ(sources.stored->last_min_rating, 1500);
    EXPECT_EQ(sources.stored->last_max_rating, 2100);
    EXPECT_EQ(sources.stored->last_min_popularity, 10);
    EXPECT_EQ(sources.stored->last_theme, app::PuzzleTheme::Pin);
    EXPECT_EQ(sources.stored->last_opening, app::Openings::Sicilian);
    EXPECT_EQ(sources.stored->last_variation, tab.variation.variation);
    EXPECT_EQ(sources.stored->last_opening_side, app::OpeningSide::White);

    ASSERT_TRUE(sources.favourites_filter);
    const SearchFilter& f = *sources.favourites_filter;
    // The limit comes from the results_limit callback, as the tab has no part in setting it here.
    EXPECT_EQ(f.limit, 20u);
    EXPECT_EQ(f.variation_name, "Sicilian_Defense_Najdorf_Variation");
    EXPECT_EQ(f.min_rating, 1500);
    EXPECT_EQ(f.max_rating, 2100);
    EXPECT_EQ(f.min_popularity, 10);
    EXPECT_EQ(f.side, 1);
    EXPECT_EQ(f.opening, static_cast<std::uint8_t>(app::Openings::Sicilian));
    EXPECT_EQ(f.theme, static_cast<std::uint8_t>(app::PuzzleTheme::Pin));
}

TEST(SearchTab, NoSideIsStoredAsNullAndAnUnreadableFileStillSearches)
{
    Sources sources;
    SearchTabState tab;
    tab.side = puzzles::side_none_chosen;
    puzzles::update_search_tab(tab, SearchMessage::Search {}, sources.get());
    ASSERT_TRUE(sources.stored);
    EXPECT_EQ(sources.stored->last_opening_side, std::nullopt);

    // The puzzle file's search is started whatever became of the store.
    Sources unreadable;
    unreadable.file_readable = false;
    SearchTabState other;
    auto task = puzzles::update_search_tab(other, SearchMessage::Search {}, unreadable.get());
    EXPECT_FALSE(unreadable.stored);
    // The source is left at its default, and the one part is the puzzle file's search; the
    // favourites callback would have given none. The task is not run, so the file need not exist.
    EXPECT_EQ(task.parts().size(), 1u);
    EXPECT_TRUE(other.searching);
}

}
