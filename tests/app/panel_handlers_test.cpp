#include <gtest/gtest.h>
#include <optional>
#include <string>
#include "app/panel_handlers.h"
#include "app/settings_tab.h"
#include "model/state.h"
#include "views/piece_images.h"

namespace {
using app::AppState;
using app::Message;

// A settings record as the tab's refresh would deliver it.
Message::SettingsSaved refreshed(AppState& state, app::PellmoraConfig record)
{
    return { std::move(record), ++state.settings_tab.last_generation };
}

TEST(PanelHandlers, ASettingsRecordInstallsLanguageImagesAndCopy)
{
    AppState state;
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
    app::on(state, Message::SettingsSaved { std::nullopt, ++state.settings_tab.last_generation });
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
    state.settings_tab.engine_path_text = "/usr/games/st";
    state.engine_off = false;
    app::on(state, refreshed(state, {}));
    EXPECT_EQ(state.engine_path, "/usr/games/stockfish");

    // Save, or an engine that is off, takes the typed path.
    std::uint64_t save = ++state.settings_tab.last_generation;
    state.settings_tab.saved_generation = save;
    app::on(state, Message::SettingsSaved { app::PellmoraConfig {}, save });
    EXPECT_EQ(state.engine_path, "/usr/games/st");
    state.engine_off = true;
    state.settings_tab.engine_path_text = "/opt/engine";
    app::on(state, refreshed(state, {}));
    EXPECT_EQ(state.engine_path, "/opt/engine");
}

TEST(PanelHandlers, TheGameDatabaseIsReadAgainOnlyWhenItChanged)
{
    AppState state;
    state.settings_tab.loaded_pgn_path = "/games/a.pgn";
    app::PellmoraConfig record;
    record.pgn_database_path = "/games/a.pgn";
    EXPECT_TRUE(app::on(state, refreshed(state, record)).parts().empty());
    record.pgn_database_path = "/games/b.pgn";
    EXPECT_EQ(app::on(state, refreshed(state, record)).parts().size(), 1u);
    EXPECT_TRUE(app::on(state, refreshed(state, record)).parts().empty());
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
    app::on(state, Message::DownloadDatabase {});
    app::on(state, Message::BookDownloadFinished {});
    EXPECT_FALSE(state.downloading);
    EXPECT_EQ(state.status, "Book Download Finished!");
}

TEST(PanelHandlers, SearchKeepsTheCopysFiltersWithTheFile)
{
    AppState state;
    state.search_tab.min_rating = 1800;
    state.search_tab.side = 3;
    state.search_tab.source = 1; // no favourites yet: the search delivers no list
    app::on(state, Message::SearchTab { app::SearchMessage::Search {} });
    EXPECT_TRUE(state.search_tab.searching);
    EXPECT_EQ(state.settings.last_min_rating, 1800);
    EXPECT_EQ(state.settings.last_opening_side, std::nullopt);
}

}
