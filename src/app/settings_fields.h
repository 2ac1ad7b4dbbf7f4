// The fields of the settings record, listed once in the order settings.json holds them: the
// key of each, whether the file may leave it out, how it is stored, and how the settings tab
// shows it. The reader, the writer, the tab's start values, Save and the background refresh
// all go through this list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include "model/settings.h"
#include "model/settings_tab.h"

namespace app {

// What reading a file without the key does: fail, or leave the field absent (an optional
// field) or empty (a text).
enum class WhenMissing { Fails, LeavesEmpty };
// How the value stands in the file.
enum class Stored { AsIs, Sealed };

// How a field's value is shown in one of the tab's boxes or switches, and what the tab gives
// back for it.
template <typename Value, typename Shown> struct TabForm {
    Shown (*shown)(const Value&);
    Value (*taken)(const Shown&);
};

template <typename Value> constexpr Value same_value(const Value& value)
{
    return value;
}
template <typename Value>
inline constexpr TabForm<Value, Value> same_form { &same_value<Value>, &same_value<Value> };

// The page-count box: a signed 32-bit decimal with an optional sign.
std::optional<std::int32_t> parse_page_count(std::string_view text);
// The results-limit box: an unsigned 64-bit decimal with an optional "+".
std::optional<std::uint64_t> parse_results_limit(std::string_view text);

// A path box: an empty box stands for no path.
inline constexpr TabForm<std::optional<std::string>, std::string> empty_is_absent {
    [](const std::optional<std::string>& path) { return path.value_or(""); },
    [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    },
};
// A path box whose text is stored even when empty.
inline constexpr TabForm<std::optional<std::string>, std::string> always_present {
    [](const std::optional<std::string>& path) { return path.value_or(""); },
    [](const std::string& text) { return std::optional<std::string>(text); },
};
// Number boxes: a text that does not parse saves as the fallback of each (300 results rather
// than the default 5000).
inline constexpr TabForm<std::int32_t, std::string> page_count_text {
    [](const std::int32_t& pages) { return std::to_string(pages); },
    [](const std::string& text) { return parse_page_count(text).value_or(50); },
};
inline constexpr TabForm<std::uint64_t, std::string> results_limit_text {
    [](const std::uint64_t& limit) { return std::to_string(limit); },
    [](const std::string& text) { return parse_results_limit(text).value_or(300); },
};

// Whether a field may hold no value, written as null.
template <typename T> inline constexpr bool is_optional_field = false;
template <typename T> inline constexpr bool is_optional_field<std::optional<T>> = true;

struct NotInTab { };

template <typename Value, typename Shown = NotInTab> struct SettingsField {
    static constexpr bool in_tab = !std::is_same_v<Shown, NotInTab>;

    std::string_view key;
    Value PellmoraConfig::*member;
    WhenMissing when_missing = WhenMissing::Fails;
    Stored stored = Stored::AsIs;
    // Where the tab keeps the value; a field outside the tab is saved as the state's copy has it.
    Shown SettingsTab::*tab = nullptr;
    TabForm<Value, Shown> form {};
    // Where the refresh takes the tab's value to apply it at once; null for a field that only
    // Save stores.
    Shown SettingsRefresh::*refresh = nullptr;

    template <typename Box>
    constexpr SettingsField<Value, Box> shown_in(
        Box SettingsTab::*box, TabForm<Value, Box> box_form = same_form<Value>) const
    {
        return { key, member, when_missing, stored, box, box_form, nullptr };
    }

    constexpr SettingsField refreshed_from(Shown SettingsRefresh::*value) const
    {
        static_assert(in_tab, "the refresh takes only the tab's values");
        SettingsField field = *this;
        field.refresh = value;
        return field;
    }
};

template <typename Value>
constexpr SettingsField<Value> settings_field(std::string_view key, Value PellmoraConfig::*member,
    WhenMissing when_missing = WhenMissing::Fails, Stored stored = Stored::AsIs)
{
    return { key, member, when_missing, stored };
}

namespace settings_list {
    using C = PellmoraConfig;
    using T = SettingsTab;
    using R = SettingsRefresh;
    constexpr auto leaves_empty = WhenMissing::LeavesEmpty;

    inline constexpr auto fields = std::make_tuple(
        settings_field("engine_path", &C::engine_path, leaves_empty)
            .shown_in(&T::engine_path_text, empty_is_absent)
            .refreshed_from(&R::engine_path_text),
        settings_field("pgn_database_path", &C::pgn_database_path, leaves_empty)
            .shown_in(&T::pgn_path_text),
        settings_field("engine_limit", &C::engine_limit),
        settings_field("window_width", &C::window_width).shown_in(&T::window_width),
        settings_field("window_height", &C::window_height).shown_in(&T::window_height),
        settings_field("maximized", &C::maximized).shown_in(&T::maximized),
        settings_field("puzzle_db_location", &C::puzzle_db_location)
            .shown_in(&T::puzzle_db_location_text),
        settings_field("piece_theme", &C::piece_theme)
            .shown_in(&T::piece_theme)
            .refreshed_from(&R::piece_theme),
        settings_field("search_results_limit", &C::search_results_limit)
            .shown_in(&T::search_limit_text, results_limit_text),
        settings_field("play_sound", &C::play_sound)
            .shown_in(&T::play_sound)
            .refreshed_from(&R::play_sound),
        settings_field("auto_load_next", &C::auto_load_next)
            .shown_in(&T::auto_load_next)
            .refreshed_from(&R::auto_load_next),
        settings_field("flip_board", &C::flip_board)
            .shown_in(&T::flip_board)
            .refreshed_from(&R::flip_board),
        settings_field("show_coordinates", &C::show_coordinates)
            .shown_in(&T::show_coordinates)
            .refreshed_from(&R::show_coordinates),
        settings_field("board_theme", &C::board_theme)
            .shown_in(&T::board_theme)
            .refreshed_from(&R::board_theme),
        settings_field("lang", &C::lang).shown_in(&T::lang).refreshed_from(&R::lang),
        settings_field("export_pgs", &C::export_pgs).shown_in(&T::pdf_pages_text, page_count_text),
        settings_field("last_min_rating", &C::last_min_rating),
        settings_field("last_max_rating", &C::last_max_rating),
        settings_field("last_min_popularity", &C::last_min_popularity),
        settings_field("last_theme", &C::last_theme),
        settings_field("last_opening", &C::last_opening),
        settings_field("last_variation", &C::last_variation),
        settings_field("last_opening_side", &C::last_opening_side, leaves_empty),
        settings_field("trainer_book_path", &C::trainer_book_path, leaves_empty)
            .shown_in(&T::trainer_book_path_text, always_present),
        settings_field("lichess_api_token", &C::lichess_api_token, leaves_empty, Stored::Sealed)
            .shown_in(&T::lichess_token_text)
            .refreshed_from(&R::lichess_token_text));
}

static_assert(std::tuple_size_v<decltype(settings_list::fields)> == 25);

// Calls `visit` with each field in file order.
template <typename Visit> constexpr void for_each_settings_field(Visit&& visit)
{
    std::apply([&](const auto&... field) { (visit(field), ...); }, settings_list::fields);
}

}
