/*
 * Applies one message at a time to the tab's state, dispatched by type in update_search_tab. The
 * setters write into the tab and return an empty task; Search passes to the local search(), which
 * clears the counts, stores the filters, reads the limit and only then builds the filter for the
 * chosen source. Nothing is kept here between calls: the state lives in the caller's tab and
 * settings record.
 */
#include "puzzles/search_tab.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace puzzles {

SearchFilter search_filter(const SearchTabState& tab, std::uint64_t limit)
{
    SearchFilter filter;
    filter.variation_name = tab.variation.variation.name;
    filter.limit = limit;
    filter.min_rating = tab.min_rating;
    filter.max_rating = tab.max_rating;
    filter.min_popularity = tab.min_popularity;
    filter.side = tab.side;
    filter.opening = static_cast<std::uint8_t>(tab.opening.opening);
    filter.theme = static_cast<std::uint8_t>(tab.theme.theme);
    return filter;
}

void store_last_filters(const SearchTabState& tab, app::PellmoraConfig& settings)
{
    settings.last_min_rating = tab.min_rating;
    settings.last_max_rating = tab.max_rating;
    settings.last_min_popularity = tab.min_popularity;
    settings.last_theme = tab.theme.theme;
    settings.last_opening = tab.opening.opening;
    settings.last_variation = tab.variation.variation;
    // Only values below side_none_chosen are cast; otherwise the field is cleared, so a side
    // stored by an earlier search does not come back at the next start.
    if (tab.side < side_none_chosen)
        settings.last_opening_side = static_cast<app::OpeningSide>(tab.side);
    else
        settings.last_opening_side.reset();
}

namespace {
    SearchTask search(SearchTabState& tab, const SearchSources& sources)
    {
        tab.scanned = tab.total = tab.matched = 0;
        tab.searching = true;
        // Calling an empty std::function throws, so each callback is tested first. The inner
        // lambda holds the tab by reference and must run before this function returns.
        if (sources.store_settings)
            sources.store_settings(
                [&](app::PellmoraConfig& settings) { store_last_filters(tab, settings); });
        // The fallback equals SearchFilter's own default. A 0 from the callback is passed on as it
        // is and asks for an empty list.
        std::uint64_t limit = sources.results_limit ? sources.results_limit() : 5000;
        SearchFilter filter = search_filter(tab, limit);
        if (tab.source != 1)
            return search_puzzle_file(std::move(filter), sources.puzzle_file);
        if (sources.search_favourites)
            return sources.search_favourites(std::move(filter));
        // A finished task rather than none(), so that a result message still follows once the tab
        // is marked as searching.
        return SearchTask::done(app::Message::SearchResultsLoaded { std::nullopt });
    }
}

SearchTask update_search_tab(
    SearchTabState& tab, const app::SearchMessage& message, const SearchSources& sources)
{
    using S = app::SearchMessage;
    return std::visit(
        [&](const auto& m) -> SearchTask {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, S::MinRatingChanged>)
                tab.min_rating = m.value;
            else if constexpr (std::is_same_v<M, S::MaxRatingChanged>)
                tab.max_rating = m.value;
            else if constexpr (std::is_same_v<M, S::MinPopularityChanged>)
                tab.min_popularity = m.value;
            else if constexpr (std::is_same_v<M, S::ThemeSelected>)
                tab.theme = m.option;
            else if constexpr (std::is_same_v<M, S::OpeningSelected>) {
                tab.opening = m.option;
                // A variation belongs to one opening family; kept across a change of opening, its
                // name would go into the next filter beside the wrong family.
                tab.variation = { app::Variation {}, tab.lang };
            } else if constexpr (std::is_same_v<M, S::VariationSelected>)
                tab.variation = m.option;
            else if constexpr (std::is_same_v<M, S::SideSelected>)
                tab.side = static_cast<std::uint8_t>(m.side);
            else if constexpr (std::is_same_v<M, S::PromotionPieceSelected>)
                tab.promotion_piece = m.piece;
            else if constexpr (std::is_same_v<M, S::SourceSelected>)
                tab.source = m.source;
            else {
                // A new message kind without a branch above stops the build here instead of
                // starting a search.
                static_assert(std::is_same_v<M, S::Search>);
                return search(tab, sources);
            }
            return SearchTask::none();
        },
        message.kind);
}

}
