/*
 * Drives the settings tab without a window: messages go into update_settings_tab, and the tests
 * look at the tab's fields, the in-memory copy, the file and the returned task. Edits touch the
 * tab, and some return a task whose answer carries the values to use at once, leaving the file
 * alone. Save writes the file during the update itself, refreshes the copy, and returns a task
 * that announces the record. An answer carries a generation that take_settings_answer checks, so
 * that answers arriving out of order cannot bring back older values.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "app/settings.h"
#include "app/settings_tab.h"
#include "app/task_probe.h"
#include "app/temp_home.h"
#include "lang/lang.h"

namespace {
namespace fs = std::filesystem;
using app::Language;
using app::PellmoraConfig;
using app::SettingsTab;
using S = app::SettingsTabMessage;

// One tab with what an update works on: the fields shown, the caller's in-memory record and the
// path of the file. An update may change both tab and copy.
struct Tab {
    SettingsTab tab;
    PellmoraConfig copy;
    fs::path file = app_test::fresh_folder("settings") / "settings.json";

    app::Task send(const S& message) { return app::update_settings_tab(tab, copy, message, file); }
    // Runs the task's job here and gives the settings record it delivers.
    std::optional<app::Message::SettingsSaved> answer(app::Task task)
    {
        // The task's job does not happen until this runs it, which lets a test hold a task back
        // and answer it later. An empty result covers both no message and a message of another
        // kind.
        auto message = app_test::run_single(std::move(task));
        if (!message)
            return std::nullopt;
        auto* saved = std::get_if<app::Message::SettingsSaved>(&message->kind);
        if (!saved)
            return std::nullopt;
        return *saved;
    }
};

TEST(SettingsTab, NumberBoxesKeepOnlyWhatParses)
{
    struct Case {
        std::string typed;
        std::string pages; // what the page-count box then shows, from "12"
        std::string limit; // what the results-limit box then shows, from "12"
    };
    // The page box takes a signed 32-bit number and keeps the typed text, so +007 stays. The limit
    // box takes an unsigned 64-bit one and shows the parsed number, so +007 becomes 7. Input that
    // is refused leaves the earlier 12, and clearing a box gives 0 in both.
    std::vector<Case> cases {
        { "", "0", "0" },
        { "25", "25", "25" },
        { "12a", "12", "12" },
        { "+", "12", "12" },
        { "-", "12", "12" },
        { "-5", "-5", "12" },
        { "+007", "+007", "7" },
        { "007", "007", "7" },
        { " 5", "12", "12" },
        { "2147483647", "2147483647", "2147483647" },
        { "2147483648", "12", "2147483648" },
        { "-2147483648", "-2147483648", "12" },
        { "18446744073709551615", "12", "18446744073709551615" },
        { "18446744073709551616", "12", "12" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        Tab t;
        t.tab.pdf_pages_text = "12";
        t.tab.search_limit_text = "12";
        // Neither box returns a task, so its number reaches the file no sooner than Save.
        EXPECT_TRUE(t.send(S::PdfPagesChanged { c.typed }).parts().empty());
        EXPECT_TRUE(t.send(S::SearchResultsLimitChanged { c.typed }).parts().empty());
        EXPECT_EQ(t.tab.pdf_pages_text, c.pages);
        EXPECT_EQ(t.tab.search_limit_text, c.limit);
    }
}

TEST(SettingsTab, AValidLimitClearsTheStatusAndARefusedOneDoesNot)
{
    Tab t;
    t.tab.status_text = "Settings saved.";
    // A negative number is refused for the unsigned limit, so the message of the last save stays
    // up.
    t.send(S::SearchResultsLimitChanged { "-3" });
    EXPECT_EQ(t.tab.status_text, "Settings saved.");
    t.send(S::SearchResultsLimitChanged { "+007" });
    EXPECT_EQ(t.tab.search_limit_text, "7");
    EXPECT_EQ(t.tab.status_text, "");
}

TEST(SettingsTab, EditsChangeTheTabAndRefreshTheValuesUsedAtOnce)
{
    struct Case {
        std::string name;
        S message;
        bool refresh;
    };
    // The flag tells whether the edit returns a task. The coordinates, the puzzle file and the
    // game database return none and wait for Save.
    std::vector<Case> cases {
        { "play sound", S::PlaySoundToggled { false }, true },
        { "auto load", S::AutoLoadToggled { false }, true },
        { "flip board", S::FlipBoardToggled { true }, true },
        { "coordinates", S::CoordinatesToggled { true }, false },
        { "piece set", S::PieceThemeSelected { app::PieceTheme::Merida }, true },
        { "board theme", S::BoardThemeSelected { app::BoardTheme::Purple }, true },
        { "language", S::LanguageSelected { { Language::English, Language::Dutch } }, true },
        { "puzzle file", S::PuzzleDbLocationChanged { "/x.csv" }, false },
        { "engine path", S::EnginePathChanged { "/usr/games/stockfish" }, true },
        { "game database", S::PgnDatabasePathChanged { "" }, false },
        { "token", S::LichessTokenChanged { "lip_secret" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tab t;
        // A file has to exist first, so that the byte comparison below can show that the refresh
        // left it alone.
        app::save_settings(t.file, PellmoraConfig {});
        std::string before = app_test::read_file(t.file);
        app::Task task = t.send(c.message);
        EXPECT_EQ(task.parts().size(), c.refresh ? 1u : 0u);
        if (c.refresh) {
            auto saved = t.answer(std::move(task));
            ASSERT_TRUE(saved && saved->settings);
            EXPECT_TRUE(app::take_settings_answer(t.tab, saved->generation));
            // The refresh applies the tab's values to the file's record and writes nothing.
            const PellmoraConfig& r = *saved->settings;
            EXPECT_EQ(r.play_sound, t.tab.play_sound);
            EXPECT_EQ(r.auto_load_next, t.tab.auto_load_next);
            EXPECT_EQ(r.flip_board, t.tab.flip_board);
            EXPECT_EQ(r.piece_theme, t.tab.piece_theme);
            EXPECT_EQ(r.board_theme, t.tab.board_theme);
            EXPECT_EQ(r.lang, t.tab.lang);
            EXPECT_EQ(r.lichess_api_token, t.tab.lichess_token_text);
        }
        EXPECT_EQ(app_test::read_file(t.file), before);
        EXPECT_EQ(t.copy, PellmoraConfig {}); // the copy waits for the answer
    }

    Tab t;
    // The message carries a pair, and its second language is the one taken.
    t.send(S::LanguageSelected { { Language::French, Language::Dutch } });
    EXPECT_EQ(t.tab.lang, Language::Dutch);
    EXPECT_EQ(t.tab.selected_language, Language::Dutch);
    t.send(S::PgnDatabasePathChanged { "" });
    // Emptied is not the same as unset: the box holds an empty text, not nullopt.
    EXPECT_EQ(t.tab.pgn_path_text, std::optional<std::string>(""));
}

TEST(SettingsTab, SaveWritesTheTabsRecordAndAnnouncesIt)
{
    Tab t;
    t.tab.lang = Language::French;
    t.tab.engine_path_text = "";
    t.tab.pgn_path_text = "";
    t.tab.trainer_book_path_text = "";
    t.tab.search_limit_text = "many"; // never produced by the box itself
    t.tab.pdf_pages_text = "x";
    t.tab.puzzle_db_location_text = "/data/p.csv";
    t.tab.lichess_token_text = "lip_token";
    t.tab.show_coordinates = true;
    // This value is set on the copy and not on the tab, and the test has written no file, so the
    // saved record must take it from the copy.
    t.copy.engine_limit = "depth 12";

    auto saved = t.answer(t.send(S::Save {}));
    ASSERT_TRUE(saved && saved->settings);
    auto file = app::read_settings_file(t.file);
    ASSERT_EQ(file.state, app::SettingsFile::State::Read);
    const PellmoraConfig& r = file.settings;
    // An empty engine box is stored as no engine, while the two other emptied paths are stored as
    // empty texts.
    EXPECT_EQ(r.engine_path, std::nullopt);
    EXPECT_EQ(r.pgn_database_path, std::optional<std::string>(""));
    EXPECT_EQ(r.trainer_book_path, std::optional<std::string>(""));
    // Text that is not a number falls back to 300 results and 50 pages instead of stopping the
    // save.
    EXPECT_EQ(r.search_results_limit, 300u);
    EXPECT_EQ(r.export_pgs, 50);
    EXPECT_EQ(r.puzzle_db_location, "/data/p.csv");
    EXPECT_EQ(r.lichess_api_token, "lip_token");
    EXPECT_TRUE(r.show_coordinates);
    EXPECT_EQ(r.engine_limit, "depth 12");
    EXPECT_EQ(r, *saved->settings);
    EXPECT_EQ(t.copy, r);
    // The status uses the language just picked in the tab, French.
    EXPECT_EQ(t.tab.status_text, app::translate(Language::French, "settings_saved"));
    EXPECT_FALSE(t.tab.status_is_error);
    EXPECT_TRUE(app::is_saved_answer(t.tab, saved->generation));
}

TEST(SettingsTab, ATabFilledFromARecordSavesTheSameRecord)
{
    // Every field away from its default and from its neighbours, so that a field shown in the
    // wrong box or taken from the wrong place shows up.
    PellmoraConfig record;
    record.engine_path = "/usr/games/stockfish";
    record.pgn_database_path = "/games/mine.pgn";
    record.engine_limit = "movetime 500";
    record.window_width = 1200.5f;
    record.window_height = 777.0f;
    record.maximized = true;
    record.puzzle_db_location = "/data/puzzles.csv";
    record.piece_theme = app::PieceTheme::Tatiana;
    record.search_results_limit = 123;
    record.play_sound = false;
    record.auto_load_next = false;
    record.flip_board = true;
    record.show_coordinates = true;
    record.board_theme = app::BoardTheme::GreenDark;
    record.lang = Language::Dutch;
    record.export_pgs = 7;
    record.last_min_rating = 1100;
    record.last_max_rating = 2200;
    record.last_min_popularity = 33;
    record.last_theme = app::PuzzleTheme::Skewer;
    record.last_opening = app::Openings::Benoni;
    record.last_variation = { "Benoni_Defense_Old_Benoni", app::Openings::Benoni };
    record.last_opening_side = app::OpeningSide::Black;
    record.trainer_book_path = "bin/gm.bin";
    record.lichess_api_token = "lip_token";

    Tab t;
    t.tab = app::settings_tab_from(record);
    // The copy must hold the record too, since values such as the engine limit come from there.
    t.copy = record;
    EXPECT_EQ(t.tab.selected_language, Language::Dutch);
    EXPECT_EQ(t.tab.loaded_pgn_path, record.pgn_database_path);
    auto saved = t.answer(t.send(S::Save {}));
    ASSERT_TRUE(saved && saved->settings);
    EXPECT_EQ(*saved->settings, record);
    EXPECT_EQ(app::read_settings_file(t.file).settings, record);
}

TEST(SettingsTab, SaveKeepsWhatTheSearchAndTheBookChoiceStoredInTheFile)
{
    Tab t;
    PellmoraConfig stored;
    stored.last_min_rating = 1500;
    stored.last_theme = app::PuzzleTheme::Fork;
    stored.last_opening_side.reset();
    stored.trainer_book_path = "bin/gm.bin";
    app::save_settings(t.file, stored);
    // The copy is older than the file.
    t.copy.last_min_rating = 0;

    // The returned task is not run here: the file and the copy are already up to date when send
    // returns.
    t.send(S::Save {});
    auto r = app::read_settings_file(t.file).settings;
    EXPECT_EQ(r.last_min_rating, 1500);
    EXPECT_EQ(r.last_theme, app::PuzzleTheme::Fork);
    // An unset side in the file counts as a stored value and must stay unset.
    EXPECT_EQ(r.last_opening_side, std::nullopt);
    EXPECT_EQ(r.trainer_book_path, std::optional<std::string>("bin/gm.bin"));
    EXPECT_EQ(t.copy.last_min_rating, 1500);
}

TEST(SettingsTab, ARefreshStartedBeforeSaveCannotUndoIt)
{
    Tab t;
    app::save_settings(t.file, PellmoraConfig {});
    // The task is made now but run after the save, like a slow job whose answer arrives late.
    app::Task early = t.send(S::BoardThemeSelected { app::BoardTheme::Red });
    t.tab.board_theme = app::BoardTheme::Green; // as a later pick would
    auto saved = t.answer(t.send(S::Save {}));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(app::take_settings_answer(t.tab, saved->generation));
    auto stale = t.answer(std::move(early));
    ASSERT_TRUE(stale);
    EXPECT_FALSE(app::take_settings_answer(t.tab, stale->generation));

    // Among refreshes too, the newest one applied wins.
    app::Task first = t.send(S::EnginePathChanged { "/a" });
    app::Task second = t.send(S::EnginePathChanged { "/ab" });
    // Run in reverse order: once the second answer is applied, the first has an older generation
    // and is refused.
    auto newer = t.answer(std::move(second));
    auto older = t.answer(std::move(first));
    EXPECT_TRUE(app::take_settings_answer(t.tab, newer->generation));
    EXPECT_FALSE(app::take_settings_answer(t.tab, older->generation));
    // Being applied does not make an answer a saved one; that holds for the generation of a Save.
    EXPECT_FALSE(app::is_saved_answer(t.tab, newer->generation));
}

TEST(SettingsTab, ASaveThatCannotWriteSaysSoAndChangesNothing)
{
    Tab t;
    PellmoraConfig stored;
    stored.lang = Language::Spanish;
    app::save_settings(t.file, stored);
    ::chmod(t.file.c_str(), 0400);
    std::string before = app_test::read_file(t.file);
    t.tab.lang = Language::Dutch;
    t.copy.engine_limit = "depth 3";

    // A failed write returns no task, so no settings record is announced.
    EXPECT_TRUE(t.send(S::Save {}).parts().empty());
    EXPECT_EQ(t.tab.status_text, app::translate(Language::Dutch, "error_reading_config"));
    EXPECT_TRUE(t.tab.status_is_error);
    EXPECT_EQ(app_test::read_file(t.file), before);
    // The copy must not move ahead of the file: after a failed write it would claim values the
    // file lacks.
    EXPECT_EQ(t.copy.engine_limit, "depth 3");
    ::chmod(t.file.c_str(), 0600);
}

}
