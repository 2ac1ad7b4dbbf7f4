/*
 * Fills the settings tab from a record, applies the tab's messages and writes the record back on
 * Save. Most edits change the tab and start a refresh, which loads the file and lays the tab's
 * values over it; the others wait in the tab for Save. Refreshes and saves draw numbers from one
 * counter in the tab. take_settings_answer uses those numbers to drop answers that arrive after a
 * newer one, and is_saved_answer tells a save's answer from a refresh's.
 */
#include "app/settings_tab.h"

#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <sys/stat.h>
#include <unistd.h>
#include "app/tasks.h"
#include "base/files.h"
#include "lang/lang.h"

namespace app {

SettingsTab settings_tab_from(const PellmoraConfig& settings)
{
    SettingsTab tab;
    for_each_settings_field([&](const auto& field) {
        // A compile-time test, because the code inside names the field's tab member and its form,
        // which are used only for fields the tab shows. saved_record applies the reverse
        // conversion, taken, to the same fields.
        if constexpr (std::decay_t<decltype(field)>::in_tab)
            tab.*field.tab = field.form.shown(settings.*field.member);
    });
    tab.loaded_pgn_path = settings.pgn_database_path;
    tab.selected_language = settings.lang;
    return tab;
}

SettingsRefresh settings_refresh_from(const SettingsTab& tab)
{
    SettingsRefresh refresh;
    for_each_settings_field([&](const auto& field) {
        if constexpr (std::decay_t<decltype(field)>::in_tab) {
            // The member pointer is null for a tab field that a refresh does not carry; such a
            // field reaches the file only through Save.
            if (field.refresh)
                refresh.*field.refresh = tab.*field.tab;
        }
    });
    return refresh;
}

std::optional<std::int32_t> parse_page_count(std::string_view text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The magnitude may go one past the largest 32-bit value, since the sign is applied later:
        // "-2147483648" is accepted, while "2147483648" passes here and is refused by the final
        // range check. Stopping at the first excess also keeps the 64-bit value from overflowing
        // on long input.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

std::optional<std::uint64_t> parse_results_limit(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        std::uint64_t digit = std::uint64_t(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With
        // 1844674407370955161 read so far, a next digit of 5 gives exactly the 64-bit maximum and
        // is accepted, while 6 lowers the bound to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

namespace {
    // Call this after the tab has been changed: the tab's values and the new generation are copied
    // into the task here, so later edits do not alter a refresh already started. The task holds no
    // reference to the tab.
    Task refresh_task(SettingsTab& tab, std::filesystem::path file)
    {
        std::uint64_t generation = ++tab.last_generation;
        return Task::perform(
            [refresh = settings_refresh_from(tab), file = std::move(file)] {
                return refreshed_settings(load_settings(file), refresh);
            },
            [generation](PellmoraConfig settings) {
                return Message::SettingsSaved { std::move(settings), generation };
            });
    }

    void set_status(SettingsTab& tab, std::string_view id, bool is_error)
    {
        tab.status_text = translate(tab.lang, id);
        tab.status_is_error = is_error;
    }

    // The record Save writes. The fields the tab does not show are taken from the file as it
    // is now, since the search and the trainer's book choice store theirs there; the state's
    // copy stands in when the file cannot be read.
    PellmoraConfig saved_record(
        const SettingsTab& tab, const PellmoraConfig& settings, const SettingsFile& file)
    {
        // One source serves all the fields the tab does not show, so they never mix values from
        // the file and from the state.
        const PellmoraConfig& others
            = file.state == SettingsFile::State::Read ? file.settings : settings;
        PellmoraConfig record;
        for_each_settings_field([&](const auto& field) {
            if constexpr (std::decay_t<decltype(field)>::in_tab)
                record.*field.member = field.form.taken(tab.*field.tab);
            else
                record.*field.member = others.*field.member;
        });
        // A book the trainer chose since the tab was filled is kept.
        if (file.state == SettingsFile::State::Read && file.settings.trainer_book_path
            && !file.settings.trainer_book_path->empty())
            record.trainer_book_path = file.settings.trainer_book_path;
        return record;
    }

    // Whether the file can be created or replaced: a file the user made read-only stays.
    bool can_create(const std::filesystem::path& file)
    {
        struct stat info { };
        // A failed stat is taken to mean there is no file yet, so what counts is whether the
        // directory accepts a new one.
        if (::stat(file.c_str(), &info) != 0)
            return ::access(file.parent_path().c_str(), W_OK) == 0;
        // The owner's write bit is tested besides access, because access grants a superuser
        // writing even to a file whose mode is read-only.
        return (info.st_mode & S_IWUSR) != 0 && ::access(file.c_str(), W_OK) == 0;
    }

    // The state's settings and the generation numbers change only after the write has succeeded.
    // Both failures leave them as they were, set an error status and send no answer.
    Task save(SettingsTab& tab, PellmoraConfig& settings, const std::filesystem::path& file)
    {
        PellmoraConfig record = saved_record(tab, settings, read_settings_file(file));
        if (!can_create(file)) {
            set_status(tab, "error_reading_config", true);
            return Task::none();
        }
        if (!base::write_file_atomically(
                file, settings_to_json(record), base::FileMode::OwnerOnly)) {
            set_status(tab, "error_saving", true);
            return Task::none();
        }
        set_status(tab, "settings_saved", false);
        settings = record;
        std::uint64_t generation = ++tab.last_generation;
        tab.saved_generation = generation;
        // Marking the save as applied at once shuts out refreshes started before it. If refresh 4
        // is still running when Save takes number 5, answer 4 is dropped later, while the save's
        // own answer 5 is still accepted.
        tab.applied_generation = generation;
        return ready_message(Message::SettingsSaved { std::move(record), generation });
    }
}

Task update_settings_tab(
    SettingsTab& tab, PellmoraConfig& settings, const SettingsTabMessage& message)
{
    return update_settings_tab(tab, settings, message, settings_path());
}

Task update_settings_tab(SettingsTab& tab, PellmoraConfig& settings,
    const SettingsTabMessage& message, const std::filesystem::path& file)
{
    using S = SettingsTabMessage;
    return std::visit(
        [&](const auto& m) -> Task {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, S::PlaySoundToggled>) {
                tab.play_sound = m.on;
                return refresh_task(tab, file);
            } else if constexpr (std::is_same_v<M, S::AutoLoadToggled>) {
                tab.auto_load_next = m.on;
                return refresh_task(tab, file);
            } else if constexpr (std::is_same_v<M, S::FlipBoardToggled>) {
                tab.flip_board = m.on;
                return refresh_task(tab, file);
            } else if constexpr (std::is_same_v<M, S::CoordinatesToggled>) {
                // Changes only the tab: no refresh is started, so the new value is written with
                // the next Save.
                tab.show_coordinates = m.on;
                return Task::none();
            } else if constexpr (std::is_same_v<M, S::PieceThemeSelected>) {
                tab.piece_theme = m.theme;
                return refresh_task(tab, file);
            } else if constexpr (std::is_same_v<M, S::BoardThemeSelected>) {
                tab.board_theme = m.theme;
                return refresh_task(tab, file);
            } else if constexpr (std::is_same_v<M, S::LanguageSelected>) {
                tab.lang = m.option.offered;
                tab.selected_language = m.option.offered;
                return refresh_task(tab, file);
            } else if constexpr (std::is_same_v<M, S::PdfPagesChanged>) {
                // An emptied field becomes "0", and text that does not parse is ignored, leaving
                // the previous text in place. Accepted text is kept as typed, so "+5" stays "+5".
                if (m.text.empty())
                    tab.pdf_pages_text = "0";
                else if (parse_page_count(m.text))
                    tab.pdf_pages_text = m.text;
                return Task::none();
            } else if constexpr (std::is_same_v<M, S::PuzzleDbLocationChanged>) {
                tab.puzzle_db_location_text = m.text;
                return Task::none();
            } else if constexpr (std::is_same_v<M, S::SearchResultsLimitChanged>) {
                if (m.text.empty()) {
                    tab.search_limit_text = "0";
                } else if (auto limit = parse_results_limit(m.text)) {
                    // Unlike the page count, the limit is rewritten from its parsed value, so
                    // "+007" becomes "7". A valid limit also clears an earlier status message.
                    tab.search_limit_text = std::to_string(*limit);
                    tab.status_text.clear();
                    tab.status_is_error = false;
                }
                return Task::none();
            } else if constexpr (std::is_same_v<M, S::EnginePathChanged>) {
                tab.engine_path_text = m.text;
                return refresh_task(tab, file);
            } else if constexpr (std::is_same_v<M, S::PickEnginePath>) {
                return pick_settings_path();
            } else if constexpr (std::is_same_v<M, S::PgnDatabasePathChanged>) {
                tab.pgn_path_text = m.text;
                return Task::none();
            } else if constexpr (std::is_same_v<M, S::PickPgnDatabase>) {
                return pick_pgn_database_file();
            } else if constexpr (std::is_same_v<M, S::Save>) {
                return save(tab, settings, file);
            } else {
                // The last branch takes whatever is left, so this assertion makes a newly added
                // message kind fail to compile until it has a branch of its own.
                static_assert(std::is_same_v<M, S::LichessTokenChanged>);
                tab.lichess_token_text = m.text;
                return refresh_task(tab, file);
            }
        },
        message.kind);
}

bool take_settings_answer(SettingsTab& tab, std::uint64_t generation)
{
    // An equal number passes, which a save relies on because it has already marked its own number.
    // If refresh 7 answers before refresh 6, then 6 is refused.
    if (generation < tab.applied_generation)
        return false;
    tab.applied_generation = generation;
    return true;
}

bool is_saved_answer(const SettingsTab& tab, std::uint64_t generation)
{
    // Zero is ruled out explicitly, so it never counts as a save's answer even while
    // saved_generation is itself zero.
    return generation != 0 && generation == tab.saved_generation;
}

}
