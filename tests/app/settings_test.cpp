/*
 * Tests how the settings record becomes JSON text and back, and how loading and saving treat the
 * file on disk. The golden file is the base: golden_defaults fills in this machine's puzzle path,
 * and defaults_with changes single entries of it to make other inputs. Tests on disk call the load
 * or save functions and compare the bytes afterwards, as a file that does not read must survive.
 * The token seal and the startup settings outlive a single test, so the tests that use them must
 * put things back or depend on what ran before.
 */
#include "app/settings.h"

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <gtest/gtest.h>
#include "app/temp_home.h"
#include "platform/app_data.h"
#include "platform/token_seal.h"

namespace {
using app::PellmoraConfig;

std::string json_escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

std::string golden_defaults()
{
    auto text = app_test::read_file(
        std::filesystem::path(TNK_TEST_DIR) / "fixtures/default_settings.json");
    auto at = text.find("@PUZZLE_DB@");
    // 11 is the length of the marker @PUZZLE_DB@. The real path depends on where the tests run, so
    // it cannot stand in the fixture; it is escaped because the result is compared byte for byte.
    text.replace(at, 11, json_escaped(platform::app_data_path("lichess_db_puzzle.csv").string()));
    return text;
}

// The default file with some keys replaced or removed, e.g. {{"lang", "\"english\""}}; an
// empty value removes the key's line.
std::string defaults_with(const std::vector<std::pair<std::string, std::string>>& changes)
{
    auto text = golden_defaults();
    for (const auto& [key, value] : changes) {
        // The newline and two spaces tie the match to a key at the outer level; keys inside
        // last_variation are indented by four. For a key on one line, start is the newline before
        // it and end the one after it, so the cut covers exactly that line.
        auto start = text.find("\n  \"" + key + "\": ");
        EXPECT_NE(start, std::string::npos) << key;
        auto end = text.find('\n', start + 1);
        if (key == "last_variation")
            end = text.find("\n  }", start) + 4;
        // The last entry has no comma after it, which shows as a newline and the closing brace
        // right at end. Its replacement must then go without one too.
        bool last = text.compare(end, 2, "\n}") == 0;
        if (value.empty()) {
            text.erase(start, end - start);
            if (last) // the line before loses its comma
                text.erase(text.rfind(','), 1);
        } else {
            text.replace(start, end - start, "\n  \"" + key + "\": " + value + (last ? "" : ","));
        }
    }
    return text;
}

TEST(Settings, DefaultsHaveTheExactBytesOfTheGoldenFile)
{
    EXPECT_EQ(app::settings_to_json(app::default_settings()), golden_defaults());
}

TEST(Settings, MissingFileGivesDefaultsAndWritesThemOwnerOnly)
{
    auto path = app_test::fresh_folder("missing") / "settings.json";
    EXPECT_EQ(app::load_settings(path), app::default_settings());
    EXPECT_EQ(app_test::read_file(path), golden_defaults());
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. The file may hold the access token, so group and others
    // get no rights.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Settings, DefaultPuzzleFileLiesInTheApplicationDataFolder)
{
    EXPECT_EQ(app::default_settings().puzzle_db_location,
        platform::app_data_path("lichess_db_puzzle.csv").string());
    EXPECT_EQ(app::settings_path(), platform::app_data_path("settings.json"));
}

TEST(Settings, BrokenFilesGiveDefaultsAndStayUntouched)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // The number cases sit just past the edge: 18446744073709551616 is 2^64, 2147483648 is one
    // above the 32-bit maximum and -2147483649 one below the minimum. A whole-number field refuses
    // even 5000.0. For the repeated key, substr(1) drops the golden file's opening brace, so
    // engine_path appears twice.
    const std::vector<Case> cases = {
        { "empty file", "" },
        { "not JSON", "settings" },
        { "an empty object lacks the required keys", "{}" },
        { "an array", "[]" },
        { "enumeration names match exactly", defaults_with({ { "lang", "\"english\"" } }) },
        { "board theme in lower case", defaults_with({ { "board_theme", "\"blue\"" } }) },
        { "theme spelled with a double t",
            defaults_with({ { "last_theme", "\"AttackingF2F7\"" } }) },
        { "enumeration as a number", defaults_with({ { "piece_theme", "0" } }) },
        { "repeated key", "{\n  \"engine_path\": null," + golden_defaults().substr(1) },
        { "repeated key inside the variation",
            defaults_with({ { "last_variation",
                "{ \"name\": \"a\", \"name\": \"b\", \"family\": \"Any\" }" } }) },
        { "variation without family",
            defaults_with({ { "last_variation", "{ \"name\": \"Any_Variation\" }" } }) },
        { "negative limit", defaults_with({ { "search_results_limit", "-1" } }) },
        { "limit beyond 64 bits",
            defaults_with({ { "search_results_limit", "18446744073709551616" } }) },
        { "limit with a fraction", defaults_with({ { "search_results_limit", "5000.0" } }) },
        { "page count beyond 32 bits", defaults_with({ { "export_pgs", "2147483648" } }) },
        { "rating below 32 bits", defaults_with({ { "last_min_rating", "-2147483649" } }) },
        { "width as text", defaults_with({ { "window_width", "\"1200\"" } }) },
        { "flag as a number", defaults_with({ { "maximized", "0" } }) },
        { "token as null", defaults_with({ { "lichess_api_token", "null" } }) },
        { "required key missing", defaults_with({ { "engine_limit", "" } }) },
        { "text after the object", golden_defaults() + " x" },
        { "a second object", golden_defaults() + "{}" },
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(app::settings_from_json(text));
        auto path = app_test::fresh_folder("broken") / "settings.json";
        app_test::write_file(path, text);
        // Loading falls back to defaults in memory only. Writing them back would wipe out what the
        // user could still repair by hand.
        EXPECT_EQ(app::load_settings(path), app::default_settings());
        EXPECT_EQ(app_test::read_file(path), text);
    }
}

TEST(Settings, AcceptsWhatTheRulesAllow)
{
    // The integers are the largest and smallest that still fit, one step inside the refused ones
    // above. The window sizes take whole and exponent notation, and white space may follow the
    // object.
    auto extremes = app::settings_from_json(defaults_with({
                                                { "window_width", "1200" },
                                                { "window_height", "7.5e2" },
                                                { "search_results_limit", "18446744073709551615" },
                                                { "export_pgs", "2147483647" },
                                                { "last_min_rating", "-2147483648" },
                                            })
        + "\n\t ");
    ASSERT_TRUE(extremes) << extremes.error().text();
    EXPECT_EQ(extremes->window_width, 1200.0f);
    EXPECT_EQ(extremes->window_height, 750.0f);
    EXPECT_EQ(extremes->search_results_limit, 18446744073709551615ull);
    EXPECT_EQ(extremes->export_pgs, 2147483647);
    // 2147483648 alone does not fit an int, so the minimum is written as a subtraction that stays
    // in range.
    EXPECT_EQ(extremes->last_min_rating, -2147483647 - 1);

    auto text = app::settings_to_json(*extremes);
    EXPECT_NE(text.find("\"window_width\": 1200.0,"), std::string::npos);
    EXPECT_NE(text.find("\"window_height\": 750.0,"), std::string::npos);

    // Unknown keys are skipped with their value, however nested, in any place.
    auto golden = golden_defaults();
    // substr(2) drops the golden file's brace and newline, since the new text brings its own
    // opening.
    auto with_unknown = "{\n  \"future\": {\"a\": [1, {\"b\": null}]},\n  \"zz\": \"\\u00e9\","
        + golden.substr(2);
    auto skipped = app::settings_from_json(with_unknown);
    ASSERT_TRUE(skipped) << skipped.error().text();
    EXPECT_EQ(*skipped, app::default_settings());
}

TEST(Settings, OptionalKeysMayBeAbsent)
{
    // An empty value makes defaults_with remove the line. An absent token reads as empty text,
    // although null for it is refused.
    auto settings = app::settings_from_json(defaults_with(
        { { "engine_path", "" }, { "pgn_database_path", "" }, { "last_opening_side", "" },
            { "trainer_book_path", "" }, { "lichess_api_token", "" } }));
    ASSERT_TRUE(settings) << settings.error().text();
    EXPECT_FALSE(settings->engine_path);
    EXPECT_FALSE(settings->pgn_database_path);
    EXPECT_FALSE(settings->last_opening_side);
    EXPECT_FALSE(settings->trainer_book_path);
    EXPECT_EQ(settings->lichess_api_token, "");
    // An unset option is written as null, so the key returns to the file.
    EXPECT_NE(
        app::settings_to_json(*settings).find("\"last_opening_side\": null,"), std::string::npos);
}

TEST(Settings, WritesBackWhatItRead)
{
    PellmoraConfig settings = app::default_settings();
    settings.engine_path = "C:\\Engines\\stock \"fish\".exe";
    settings.pgn_database_path = "/home/jo/Partien/Schäfer\t1.pgn";
    settings.engine_limit = "movetime 500";
    settings.window_width = 1234.5f;
    // 0.1 has no exact float. The writer must give the short 0.1, not the longer digits of the
    // float widened to a double, and the text must still read back as the same float.
    settings.window_height = 0.1f;
    settings.maximized = true;
    settings.puzzle_db_location = "/data/\x01puzzles.csv";
    settings.piece_theme = app::PieceTheme::FontAlpha;
    settings.search_results_limit = 7;
    settings.play_sound = false;
    settings.auto_load_next = false;
    settings.flip_board = true;
    settings.show_coordinates = true;
    settings.board_theme = app::BoardTheme::Enby;
    settings.lang = app::Language::Chinese;
    settings.export_pgs = -3;
    settings.last_min_rating = 1500;
    settings.last_max_rating = 1800;
    settings.last_min_popularity = 90;
    settings.last_theme = app::PuzzleTheme::AtackingF2F7;
    settings.last_opening = app::Openings::LondonSystem;
    settings.last_variation = { "Sicilian_Defense_Najdorf_Variation", app::Openings::Sicilian };
    settings.last_opening_side = std::nullopt;
    settings.trainer_book_path = "中文/book.bin";
    settings.lichess_api_token = "lip_abc123";

    auto text = app::settings_to_json(settings);
    EXPECT_NE(text.find(R"("engine_path": "C:\\Engines\\stock \"fish\".exe",)"), std::string::npos);
    EXPECT_NE(text.find(R"(Schäfer\t1.pgn)"), std::string::npos);
    EXPECT_NE(text.find(R"(/data/\u0001puzzles.csv)"), std::string::npos);
    EXPECT_NE(text.find("\"window_height\": 0.1,"), std::string::npos);
    EXPECT_NE(
        text.find("\"last_variation\": {\n    \"name\": "
                  "\"Sicilian_Defense_Najdorf_Variation\",\n    \"family\": \"Sicilian\"\n  },"),
        std::string::npos);
    auto read = app::settings_from_json(text);
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(*read, settings);
}

TEST(Settings, TextThatIsNotUtf8IsWrittenSoThatItReadsBack)
{
    PellmoraConfig settings = app::default_settings();
    // The literal is split because e is a hex digit: written as one, the escape \xfe would swallow
    // the e of engine. Neither 0xff nor 0xfe can occur in UTF-8, and each comes back as one
    // U+FFFD, the bytes EF BF BD.
    settings.engine_path = std::string("/opt/\xff\xfe"
                                       "engine");
    auto read = app::settings_from_json(app::settings_to_json(settings));
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->engine_path,
        "/opt/\xEF\xBF\xBD\xEF\xBF\xBD"
        "engine");
}

TEST(Settings, PlainTokenReadsPlainAndIsWrittenSealed)
{
    auto path = app_test::fresh_folder("token") / "settings.json";
    app_test::write_file(path, defaults_with({ { "lichess_api_token", "\"lip_plainToken42\"" } }));
    auto settings = app::load_settings(path);
    EXPECT_EQ(settings.lichess_api_token, "lip_plainToken42");

    platform::MemorySecretStore store;
    platform::TokenSeal seal(&store);
    // The seal stays set beyond this call and points to a local object, so it must be taken away
    // before the test ends, or later tests would use a dead one.
    app::set_token_seal(&seal);
    app::save_settings(path, settings);
    auto written = app_test::read_file(path);
    // The file must not hold the plain token anywhere, yet loading with the same seal gives it
    // back.
    EXPECT_EQ(written.find("lip_plainToken42"), std::string::npos);
    EXPECT_EQ(app::load_settings(path).lichess_api_token, "lip_plainToken42");
    app::set_token_seal(nullptr);
}

TEST(Settings, ReadOnlyFileStaysAsItIsWithoutAMessage)
{
    auto path = app_test::fresh_folder("readonly") / "settings.json";
    // An empty object lacks the required keys as well, so save_window_state has two reasons to
    // leave it, while for save_settings the mode bits must be enough. Renaming a new file into
    // place needs rights on the folder alone, so those bits would not stop such a save by
    // themselves.
    app_test::write_file(path, "{}");
    ::chmod(path.c_str(), 0444);
    PellmoraConfig changed = app::default_settings();
    changed.window_width = 900;
    testing::internal::CaptureStderr();
    app::save_settings(path, changed);
    app::save_window_state(path, 800, 600, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(app_test::read_file(path), "{}");
}

TEST(Settings, WindowStateKeepsTheOtherFieldsAndSparesABrokenFile)
{
    auto path = app_test::fresh_folder("window") / "settings.json";
    PellmoraConfig settings = app::default_settings();
    settings.engine_limit = "depth 12";
    app::save_settings(path, settings);
    app::save_window_state(path, 1200, 800, true);
    auto read = app::load_settings(path);
    EXPECT_EQ(read.window_width, 1200.0f);
    EXPECT_EQ(read.window_height, 800.0f);
    EXPECT_TRUE(read.maximized);
    EXPECT_EQ(read.engine_limit, "depth 12");

    // One typo in a hand-edited file must not cost the user every other setting at close.
    auto typo = defaults_with({ { "lang", "\"Englsh\"" } });
    app_test::write_file(path, typo);
    app::save_window_state(path, 1000, 700, false);
    EXPECT_EQ(app_test::read_file(path), typo);

    // With no file at all, the window state is stored over the defaults.
    std::filesystem::remove(path);
    app::save_window_state(path, 1000, 700, false);
    EXPECT_EQ(app::load_settings(path).window_width, 1000.0f);
}

TEST(Settings, AFileThatDoesNotReadIsNeverOverwritten)
{
    // Only a missing file takes the defaults on disk; one that is there but does not read keeps
    // the token, the puzzle path and the filters it may hold, at start and at close alike.
    PellmoraConfig own = app::default_settings();
    own.lichess_api_token = "lip_keepMe";
    // The text itself is valid and trailing spaces are allowed, so the size limit is what has to
    // refuse it.
    std::string padded = app::settings_to_json(own) + std::string(app::max_settings_file_size, ' ');
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string error;
    };
    const Case cases[] = {
        { "a FIFO, which must not block the start",
            [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
            "not a regular file" },
        { "a file past the size limit",
            [&](const auto& path) { app_test::write_file(path, padded); },
            "the file is larger than 1 MiB" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = app_test::fresh_folder("unreadable") / "settings.json";
        c.make(path);
        auto before = std::filesystem::status(path);

        auto file = app::read_settings_file(path);
        EXPECT_EQ(file.state, app::SettingsFile::State::Unreadable);
        EXPECT_EQ(file.error, path.string() + ": " + c.error);
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::load_settings(path), app::default_settings());
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.error), std::string::npos);
        // Both calls change a few fields and keep the rest, which they cannot do when the rest
        // does not read; going on would put defaults over it.
        app::save_window_state(path, 640, 480, true);
        EXPECT_FALSE(app::modify_settings(
            path, [](PellmoraConfig& settings) { settings.trainer_book_path = "/b.bin"; }));

        EXPECT_EQ(std::filesystem::status(path).type(), before.type());
        // The FIFO is compared by type only; opening it to read its content would block with no
        // writer.
        if (before.type() == std::filesystem::file_type::regular)
            EXPECT_EQ(app_test::read_file(path), padded);

        // An explicit save still replaces it.
        app::save_settings(path, own);
        EXPECT_EQ(app::read_settings_file(path).settings, own);
    }
}

TEST(Settings, ConcurrentReaderNeverSeesAPartialFile)
{
    auto path = app_test::fresh_folder("concurrent") / "settings.json";
    PellmoraConfig first = app::default_settings();
    PellmoraConfig second = first;
    second.engine_path = std::string(20000, 'x'); // large enough to need several writes
    app::save_settings(path, first);

    // Both threads only read the two records, so this flag is the one variable they share that
    // changes.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            app::save_settings(path, i % 2 ? first : second);
        done = true;
    });
    int reads = 0, broken = 0;
    // At least 50 reads are made even if the writer is already through.
    while (!done || reads < 50) {
        auto file = app::read_settings_file(path);
        ++reads;
        // A half-written file could fail to read or give a mix, so a read counts as good only if
        // it equals one of the two whole records.
        if (file.state != app::SettingsFile::State::Read
            || (file.settings != first && file.settings != second))
            ++broken;
    }
    writer.join();
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
}

TEST(Settings, StartupSettingsAreReadOnceAndKept)
{
    auto path = app::settings_path();
    // With the file gone, its return below shows that the first call really went to disk. This
    // needs startup_settings not to have been called earlier in the process, since a kept record
    // would not write the file again.
    std::filesystem::remove(path);
    const PellmoraConfig& first = app::startup_settings();
    EXPECT_TRUE(std::filesystem::exists(path));
    PellmoraConfig changed = first;
    changed.puzzle_db_location = "/elsewhere.csv";
    app::save_settings(changed);
    EXPECT_EQ(app::startup_settings().puzzle_db_location, first.puzzle_db_location);
    // The address must be the same too, so references taken at start stay valid.
    EXPECT_EQ(&app::startup_settings(), &first);
}
}
