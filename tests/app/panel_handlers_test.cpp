/*
 * Feeds messages straight to app::on and app::update on an AppState and checks the state and tasks
 * that come back, with no window or program loop. Settings answers carry a number drawn from
 * settings_tab.last_generation, and the handler ignores an answer whose number has been overtaken.
 * Where the work behind a message matters, the test does the loop's part itself: settle runs the
 * returned jobs, and the failed download is run in place and its channel drained into update.
 */
#include <gtest/gtest.h>
#include <optional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "app/panel_handlers.h"
#include "app/settings_tab.h"
#include "app/subscription.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "model/state.h"
#include "puzzles/download.h"
#include "runtime/channel.h"
#include "views/piece_images.h"

namespace {
namespace fs = std::filesystem;
using app::AppState;
using app::Message;

// A settings record as the tab's refresh would deliver it.
Message::SettingsSaved refreshed(AppState& state, app::PellmoraConfig record)
{
    // Taking the next number makes this answer the newest one, so any number drawn earlier from
    // the same state is stale from here on.
    return { std::move(record), ++state.settings_tab.last_generation };
}

TEST(PanelHandlers, ASettingsRecordInstallsLanguageImagesAndCopy)
{
    AppState state;
    // Merida is set on the tab and not in the record; the images and promotion icons checked below
    // must be of this set.
    state.settings_tab.piece_theme = app::PieceTheme::Merida;
    app::PellmoraConfig record;
    record.lang = app::Language::French;
    record.engine_limit = "depth 9";

    EXPECT_TRUE(app::on(state, refreshed(state, record)).parts().empty());
    EXPECT_EQ(state.settings, record);
    EXPECT_EQ(state.lang, app::Language::French);
    EXPECT_EQ(state.puzzle_tab_lang, app::Language::French);
    EXPECT_EQ(state.search_tab.lang, app::Language::French);
    EXPECT_EQ(state.search_tab.theme.lang, app::Language::French);
    EXPECT_EQ(state.search_tab.variation.lang, app::Language::French);
    EXPECT_EQ(state.piece_images.files, views::load_piece_images(app::PieceTheme::Merida).files);
    EXPECT_EQ(
        state.search_tab.promotion_icons, views::load_white_piece_icons(app::PieceTheme::Merida));

    // No record, or a stale one, changes nothing.
    AppState before = state;
    // The number is the newest, so the missing record alone is the reason nothing changes.
    app::on(state, Message::SettingsSaved { std::nullopt, ++state.settings_tab.last_generation });
    // With the counter at 2, older becomes 3 and the refresh on the next line takes 4, so the
    // Dutch record sent with 3 arrives too late. That refresh repeats the first record, which
    // keeps the earlier copy valid for the comparison.
    std::uint64_t older = ++state.settings_tab.last_generation;
    app::on(state, refreshed(state, record));
    app::PellmoraConfig stale;
    stale.lang = app::Language::Dutch;
    app::on(state, Message::SettingsSaved { stale, older });
    EXPECT_EQ(state.settings, before.settings);
    EXPECT_EQ(state.lang, app::Language::French);
}

TEST(PanelHandlers, TypingAnEnginePathDoesNotRestartARunningEngine)
{
    AppState state;
    state.engine_path = "/usr/games/stockfish";
    // A path half typed: it must not replace the running engine's path when a refresh happens to
    // arrive.
    state.settings_tab.engine_path_text = "/usr/games/st";
    state.engine_off = false;
    app::on(state, refreshed(state, {}));
    EXPECT_EQ(state.engine_path, "/usr/games/stockfish");

    // Save, or an engine that is off, takes the typed path.
    std::uint64_t save = ++state.settings_tab.last_generation;
    // An answer counts as Save's when its number equals saved_generation; a plain refresh draws a
    // later number and does not match.
    state.settings_tab.saved_generation = save;
    app::on(state, Message::SettingsSaved { app::PellmoraConfig {}, save });
    EXPECT_EQ(state.engine_path, "/usr/games/st");
    // The next refresh is again not Save's answer, so the engine being off is what lets the typed
    // path through.
    state.engine_off = true;
    state.settings_tab.engine_path_text = "/opt/engine";
    app::on(state, refreshed(state, {}));
    EXPECT_EQ(state.engine_path, "/opt/engine");
}

// Runs the task's jobs and hands what they deliver to update in turn; the sizes of the game
// lists that arrived, in order.
std::vector<std::size_t> settle(AppState& state, app::Task task)
{
    std::vector<std::size_t> loaded;
    std::vector<app::Task> tasks;
    tasks.push_back(std::move(task));
    while (!tasks.empty()) {
        // Moved out before the pop, because the push_back below may reallocate the vector while
        // this task's parts are still being walked.
        app::Task next = std::move(tasks.back());
        tasks.pop_back();
        // Jobs run here, one after another, and parts of other kinds are skipped. The newest
        // follow-up task is taken first, and a job that delivers no message ends its chain.
        for (auto& part : std::move(next).take_parts())
            if (auto* job = std::get_if<app::Task::Job>(&part))
                if (auto message = job->run()) {
                    // The size is read before the message is moved into update.
                    if (auto* games = std::get_if<Message::GamesLoaded>(&message->kind))
                        loaded.push_back(games->games.size());
                    tasks.push_back(app::update(state, std::move(*message)));
                }
    }
    return loaded;
}

TEST(PanelHandlers, SaveReadsTheWholeDatabaseAgainAndTypingDoesNot)
{
    // More games than a dialog's choice reads.
    const fs::path file = app_test::fresh_folder("database") / "games.pgn";
    std::string text;
    for (int i = 0; i < 2100; ++i)
        text += "[White \"W" + std::to_string(i) + "\"]\n\n1. e4 e5 *\n\n";
    app_test::write_file(file, text);
    AppState state;
    using S = app::SettingsTabMessage;
    auto tab = [](S message) { return Message { Message::SettingsTab { std::move(message) } }; };

    // An empty result means that no GamesLoaded arrived; other jobs may still have run.
    EXPECT_TRUE(settle(state, app::update(state, tab(S::PgnDatabasePathChanged { file.string() })))
                    .empty());
    // The expected list has one entry, 2100: a single load of the whole file, with no shorter load
    // before it.
    EXPECT_EQ(
        settle(state, app::update(state, tab(S::Save {}))), std::vector<std::size_t> { 2100 });
    EXPECT_EQ(state.library_games.size(), 2100u);
    // The same path again: Save still reads it (the file may have changed).
    EXPECT_EQ(
        settle(state, app::update(state, tab(S::Save {}))), std::vector<std::size_t> { 2100 });
}

TEST(PanelHandlers, DialogAnswersSetTheirBoxesAndCancelChangesNothing)
{
    AppState state;
    state.engine_path = "/old";
    app::on(state, Message::EnginePathChosen { std::nullopt });
    EXPECT_EQ(state.engine_path, "/old");
    app::on(state, Message::EnginePathChosen { "/usr/games/stockfish" });
    EXPECT_EQ(state.engine_path, "/usr/games/stockfish");
    EXPECT_EQ(state.settings_tab.engine_path_text, "/usr/games/stockfish");

    EXPECT_TRUE(app::on(state, Message::PgnDatabaseChosen { std::nullopt }).parts().empty());
    EXPECT_EQ(state.settings_tab.pgn_path_text, std::nullopt);
    // Choosing a file returns one part of work where cancelling returned none. The part is not
    // run, so the file need not exist.
    EXPECT_EQ(app::on(state, Message::PgnDatabaseChosen { "/games/c.pgn" }).parts().size(), 1u);
    EXPECT_EQ(state.settings_tab.pgn_path_text, std::optional<std::string>("/games/c.pgn"));
}

TEST(PanelHandlers, DownloadFlagsFollowTheDownload)
{
    AppState state;
    app::on(state, Message::DownloadRequested {});
    EXPECT_TRUE(state.downloading);
    app::on(state, Message::DownloadProgress { "12 MB" });
    EXPECT_EQ(state.download_status, "12 MB");
    app::on(state, Message::DownloadFinished {});
    EXPECT_FALSE(state.downloading);
    EXPECT_TRUE(state.db_present);
    // Sets the downloading flag again, so that the book's finish message has something to clear.
    app::on(state, Message::DownloadDatabase {});
    app::on(state, Message::BookDownloadFinished {});
    EXPECT_FALSE(state.downloading);
    EXPECT_EQ(state.status, "Book Download Finished!");
}

TEST(PanelHandlers, AFailedDownloadEndsTheDownloadState)
{
    AppState state;
    app::update(state, Message::DownloadDatabase {});
    ASSERT_TRUE(state.downloading);

    // The download's own messages, from an address where nothing listens, go through update.
    auto folder = std::filesystem::temp_directory_path()
        / ("tnk-failed-download-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    std::filesystem::create_directories(folder);
    auto download = puzzles::download_state("http://127.0.0.1:1", folder / "puzzles.csv");
    download.archive_path = folder / "puzzles.csv.zst";
    download.options.allow_plain_http_for_loopback = true;
    auto [sender, receiver] = runtime::channel<Message>(puzzles::download_channel_capacity);
    // Keeps what the failing download prints out of the test's output; the captured text is
    // dropped.
    testing::internal::CaptureStderr();
    puzzles::download_puzzle_db(std::move(download), std::move(sender), {});
    testing::internal::GetCapturedStderr();
    // Reading starts only after the download call has returned, so its messages are already queued
    // and the first empty read ends the loop.
    while (auto message = receiver.try_receive())
        app::update(state, std::move(*message));

    EXPECT_FALSE(state.downloading);
    EXPECT_FALSE(state.db_present);
    EXPECT_TRUE(state.download_status.starts_with("Download failed: ")) << state.download_status;
    // Clearing the flag is not enough: the subscription for this state must no longer ask for the
    // download's stream either.
    for (const auto& recipe : app::subscription(state).recipes())
        if (auto* stream = std::get_if<app::Subscription::StreamRecipe>(&recipe))
            EXPECT_NE(stream->identity, app::download_identity());
    // Neither the archive nor a partly written CSV may stay behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);

    // The retry starts a new download.
    app::update(state, Message::DownloadDatabase {});
    EXPECT_TRUE(state.downloading);
}

TEST(PanelHandlers, SearchKeepsTheCopysFiltersWithTheFile)
{
    AppState state;
    state.search_tab.min_rating = 1800;
    state.search_tab.side = 3;
    state.search_tab.source = 1; // no favourites yet: the search delivers no list
    // Search itself puts the filters into state.settings, with no Save on the settings tab; side 3
    // is expected there as no side at all.
    app::on(state, Message::SearchTab { app::SearchMessage::Search {} });
    EXPECT_TRUE(state.search_tab.searching);
    EXPECT_EQ(state.settings.last_min_rating, 1800);
    EXPECT_EQ(state.settings.last_opening_side, std::nullopt);
}

}
