// The game library page and the game fetcher page, shown headless: what they show for the
// state and the messages their controls send.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <string>
#include <vector>
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/game_fetcher_page.h"
#include "views/game_library_page.h"
#include "views/styles.h"

namespace {
using app::Message;
using Ui = toolkit::testing::Harness<Message>;

// The default moves serve tests that look only at the players, result or year. Fields not set here
// keep the defaults of PgnGame.
games::PgnGame game(std::string white, std::string black, std::string result, std::string year,
    std::vector<std::string> moves = { "e4", "e5" })
{
    games::PgnGame g;
    g.white = std::move(white);
    g.black = std::move(black);
    g.result = std::move(result);
    g.year = std::move(year);
    g.moves = std::move(moves);
    return g;
}

// Sets the search text but does no filtering: both lists hold every game. The narrowing seen by
// the tests therefore happens when the page is built from the state.
app::AppState library(std::vector<games::PgnGame> games, std::string search = "")
{
    app::AppState state;
    state.library_games = games;
    // The move must come after the copy above; the other way round library_games would be left
    // with a moved-from list.
    state.library_filtered = std::move(games);
    state.library_search = std::move(search);
    return state;
}

// The numbers of the rows shown ("2.", "5.", ...).
std::vector<std::string> shown_numbers(const Ui& ui, std::size_t games)
{
    // Probes for each number in turn, so the result is always ascending and says nothing about the
    // order of the rows on screen.
    std::vector<std::string> shown;
    for (std::size_t i = 1; i <= games; ++i)
        if (ui.has_text(std::to_string(i) + "."))
            shown.push_back(std::to_string(i) + ".");
    return shown;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own harness and
// nothing typed or clicked carries over.
struct LibraryPage : testing::Test {
    // Changes the working directory of the whole process to the data folder, and nothing here
    // changes it back.
    static void SetUpTestSuite()
    {
        std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    }
    Ui ui { { 500, 900 } };
    void show(const app::AppState& state) { ui.show(views::game_library_page(state)); }
};

TEST_F(LibraryPage, SearchMatchesPlayersResultAndYearInAnyCase)
{
    const std::vector<games::PgnGame> games { game("Abc, D (2400)", "Evans, F", "1-0", "2019"),
        game("Gray, H", "Ivory, J", "0-1", "????"), game("Kim, L", "ÉCOLE, M", "1/2-1/2", "2021") };
    struct Case {
        const char* search;
        std::vector<std::string> rows;
    };
    // Each search picks out one property: "ab" and "AB" the player in either case, "École" case
    // folding beyond ASCII, "?" the unknown year taken literally. The last search is the first
    // player's whole name plus one letter, so it must match nothing.
    for (const Case& c : std::vector<Case> { { "", { "1.", "2.", "3." } }, { "ab", { "1." } },
             { "AB", { "1." } }, { "1-0", { "1." } }, { "2019", { "1." } }, { "École", { "3." } },
             { "0-1", { "2." } }, { "?", { "2." } }, { "abc, d (2400)x", {} } }) {
        SCOPED_TRACE(c.search);
        show(library(games, c.search));
        EXPECT_EQ(shown_numbers(ui, 3), c.rows);
        // The notice must be there exactly when no row is, so both directions are checked in every
        // case.
        EXPECT_EQ(ui.has_text("No matching games found."), c.rows.empty());
    }
    // The Date column shows the year alone.
    show(library(games));
    EXPECT_TRUE(ui.has_text("2019"));
    EXPECT_TRUE(ui.has_text("????"));
    EXPECT_TRUE(ui.has_text("📊 Loaded Games: 3"));
}

// Only games 2 and 5 match, so a row's place on screen differs from its place in the library, and
// mixing up the two would show.
TEST_F(LibraryPage, ShownRowsKeepTheirNumbersAndSendTheirOwnIndex)
{
    std::vector<games::PgnGame> games;
    for (int i = 1; i <= 5; ++i)
        games.push_back(game(i == 2 || i == 5 ? "Match, A" : "Other, B", "Black, C", "*", "2020"));
    show(library(games, "match"));
    EXPECT_EQ(shown_numbers(ui, 5), (std::vector<std::string> { "2.", "5." }));
    auto sent = ui.click(ui.enclosing(ui.find_text("5."), toolkit::Kind::Button));
    ASSERT_EQ(sent.size(), 1u);
    auto* selected = std::get_if<Message::LibraryGameSelected>(&sent[0].kind);
    ASSERT_TRUE(selected);
    // The index is zero-based and refers to the whole library: row "5." sends 4. Its place among
    // the shown rows would have been 1.
    EXPECT_EQ(selected->row, 4u);

    // The loaded-games figure counts the whole list, not the shown rows.
    EXPECT_TRUE(ui.has_text("📊 Loaded Games: 5"));
}

TEST_F(LibraryPage, TheButtonsAndTheSearchBoxSendTheirMessages)
{
    show(library({ game("A", "B", "*", "2020") }));
    auto open = ui.click(ui.find_text("📁 Open File"));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::OpenPgnFile>(open[0].kind));
    auto paste = ui.click(ui.find_text("📋 Paste & Analyze"));
    ASSERT_EQ(paste.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::PasteAndAnalyze>(paste[0].kind));

    auto typed = ui.type(ui.find_text("🔍 Search by Player, Event, Result, or Eco..."), "ab");
    // Must be an ASSERT, since back() on an empty vector is undefined. Typing may send several
    // messages; the last one carries the complete text.
    ASSERT_FALSE(typed.empty());
    auto* search = std::get_if<Message::LibrarySearchChanged>(&typed.back().kind);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text, "ab");
    // Enter sends nothing, as the search text has already gone out while typing.
    EXPECT_TRUE(ui.key(ImGuiKey_Enter).empty());
}

// A search text is set on purpose: with no games at all, the notice about the empty library must
// win over the one about no matches.
TEST_F(LibraryPage, EmptyLibraryAndFileName)
{
    app::AppState state = library({}, "x");
    show(state);
    EXPECT_TRUE(ui.has_text("No entries loaded in local schema."));
    EXPECT_FALSE(ui.has_text("No matching games found."));
    EXPECT_TRUE(ui.has_text("📂 File Name: No file loaded"));
    EXPECT_TRUE(ui.has_text("📊 Loaded Games: 0"));

    // A path ending in a slash names no file and is treated like no path at all; a bare name
    // without a folder is returned as it is.
    for (auto [path, shown] : std::vector<std::pair<std::optional<std::string>, const char*>> {
             { std::nullopt, "No file loaded" }, { "/home/ann/games/", "No file loaded" },
             { "/home/ann/games/My Games.pgn", "My Games.pgn" },
             { "ChessComBlack.dat", "ChessComBlack.dat" } })
        EXPECT_EQ(views::library_file_name(path), shown);
    state.settings.pgn_database_path = "/home/ann/games/My Games.pgn";
    show(state);
    EXPECT_TRUE(ui.has_text("📂 File Name: My Games.pgn"));
}

// A reply without a code of its own falls back to the code of the first move: B00 after e4, D00
// after d4, A10 after c4 and A04 after Nf3. Moves are compared with their case, so "E4" counts as
// an unknown first move and gives A00, and "nf6" as an unknown reply and gives B00.
TEST_F(LibraryPage, EcoCodesComeFromTheFirstTwoMoves)
{
    struct Case {
        std::vector<std::string> moves;
        const char* code;
    };
    for (const Case& c : std::vector<Case> { { {}, "A00" }, { { "e4" }, "B00" },
             { { "e4", "c5" }, "B20" }, { { "e4", "e5" }, "C20" }, { { "e4", "e6" }, "C00" },
             { { "e4", "c6" }, "B10" }, { { "e4", "d6" }, "B07" }, { { "e4", "g6" }, "B06" },
             { { "e4", "d5" }, "B01" }, { { "e4", "Nf6" }, "B02" }, { { "e4", "a6" }, "B00" },
             { { "d4" }, "D00" }, { { "d4", "d5" }, "D00" }, { { "d4", "f5" }, "A80" },
             { { "d4", "e6" }, "A40" }, { { "d4", "c5" }, "A43" }, { { "d4", "Nf6" }, "A45" },
             { { "d4", "g6" }, "D00" }, { { "c4" }, "A10" }, { { "c4", "e5" }, "A20" },
             { { "c4", "c5" }, "A30" }, { { "c4", "Nf6" }, "A15" }, { { "c4", "g6" }, "A10" },
             { { "Nf3" }, "A04" }, { { "Nf3", "Nf6" }, "A05" }, { { "Nf3", "d5" }, "A06" },
             { { "Nf3", "c5" }, "A04" }, { { "f4", "e5" }, "A02" }, { { "b3" }, "A01" },
             { { "g3", "d5" }, "A00" }, { { "E4", "c5" }, "A00" }, { { "e4", "nf6" }, "B00" } }) {
        std::string moves;
        for (const auto& m : c.moves)
            moves += m + " ";
        // The joined moves serve only to name the failing case in the report.
        EXPECT_EQ(views::eco_code(c.moves), c.code) << moves;
    }
    // The third move must not matter: Nf3 d5 alone already gives A06, and the page has to show the
    // same code.
    show(library({ game("A", "B", "*", "2020", { "Nf3", "d5", "g3" }) }));
    EXPECT_TRUE(ui.has_text("A06"));
}

TEST_F(LibraryPage, ResultBadgesAreTrimmedAndStyledByResult)
{
    toolkit::Theme theme = toolkit::Theme::light();
    struct Case {
        const char* result;
        const char* shown;
        // A pointer to the style function rather than a finished style, so that the expected value
        // can be made from the same theme as the badge's own.
        toolkit::ContainerStyle (*style)(const toolkit::Theme&);
    };
    // The first result has blanks around it and must be shown, and styled, without them. An
    // unfinished game, "*", shares the style of a draw.
    for (const Case& c : { Case { " 1-0 ", "1-0", views::result_win_style },
             Case { "0-1", "0-1", views::result_loss_style },
             Case { "1/2-1/2", "1/2-1/2", views::result_draw_style },
             Case { "*", "*", views::result_draw_style } }) {
        SCOPED_TRACE(c.result);
        show(library({ game("A", "B", c.result, "2020") }));
        const auto& badge = ui.enclosing(ui.find_text(c.shown), toolkit::Kind::Container);
        // The pointer form of any_cast gives null for another type instead of throwing. The next
        // line checks that as well as an empty function, which would throw when called.
        auto* style = std::any_cast<toolkit::ContainerStyleFn>(&badge.style);
        ASSERT_TRUE(style && *style);
        // Function objects cannot be compared with each other, so both are called with one theme
        // and their results compared.
        EXPECT_EQ((*style)(theme), c.style(theme));
        EXPECT_EQ(badge.width, toolkit::fixed(60));
    }
}

// The fetcher page.
struct FetcherPage : LibraryPage { };

// Clicks and typing only return messages; the state is not updated from them. Lichess therefore
// still shows Black as selected when its White radio is clicked further down.
TEST_F(FetcherPage, EachCardSendsItsNameColourAndFetch)
{
    app::AppState state;
    // Only Lichess is set to Black, which gives the two cards different selections; a card reading
    // the other's colour would fail the radio checks.
    state.lichess_color = 1;
    ui.resize({ 500, 1100 });
    ui.show(views::game_fetcher_page(state));

    auto typed = ui.type(ui.find_id("lichess-user"), "ann");
    ASSERT_FALSE(typed.empty());
    auto* lichess_user = std::get_if<Message::LichessUserChanged>(&typed.back().kind);
    ASSERT_TRUE(lichess_user);
    EXPECT_EQ(lichess_user->text, "ann");
    typed = ui.type(ui.find_id("chesscom-user"), "bo");
    ASSERT_FALSE(typed.empty());
    auto* chesscom_user = std::get_if<Message::ChessComUserChanged>(&typed.back().kind);
    ASSERT_TRUE(chesscom_user);
    EXPECT_EQ(chesscom_user->text, "bo");

    // Lichess's Black radio is the selected one; Chess.com's White.
    auto radios = ui.find_all_text("Black");
    // The count is asserted before indexing. The Lichess card comes first in these lists and the
    // Chess.com card second.
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_TRUE(radios[0]->flag);
    EXPECT_FALSE(radios[1]->flag);
    EXPECT_FALSE(ui.find_all_text("White")[0]->flag);
    EXPECT_TRUE(ui.find_all_text("White")[1]->flag);
    auto picked = ui.click(*ui.find_all_text("Black")[1]);
    ASSERT_EQ(picked.size(), 1u);
    auto* colour = std::get_if<Message::ChessComColorSelected>(&picked[0].kind);
    ASSERT_TRUE(colour);
    // The colour travels as a number, here 1 for Black and below 0 for White, matching
    // lichess_color in the state.
    EXPECT_EQ(colour->colour, 1);
    picked = ui.click(*ui.find_all_text("White")[0]);
    ASSERT_EQ(picked.size(), 1u);
    auto* lichess_colour = std::get_if<Message::LichessColorSelected>(&picked[0].kind);
    ASSERT_TRUE(lichess_colour);
    EXPECT_EQ(lichess_colour->colour, 0);

    // The buttons are live with empty names: update checks them.
    auto fetch = ui.click(ui.find_text("📥 Fetch & Analyze Games"));
    ASSERT_EQ(fetch.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::FetchLichessGames>(fetch[0].kind));
    fetch = ui.click(ui.find_text("📥 Fetch Chess.com Games"));
    ASSERT_EQ(fetch.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Message::FetchChessComGames>(fetch[0].kind));
    EXPECT_TRUE(ui.has_text("e.g. ann_example"));
}

// Only the Lichess flag is set, so its button must give way to the progress line while the
// Chess.com card keeps its button and shows no progress.
TEST_F(FetcherPage, AFetchShowsProgressInItsOwnCardAndStatusesBelow)
{
    app::AppState state;
    state.lichess_fetching = true;
    state.lichess_status = "Fetching last 1000 games for ann...";
    ui.resize({ 500, 1100 });
    ui.show(views::game_fetcher_page(state));
    EXPECT_TRUE(ui.has_text("⏳ Fetching games from Lichess APIs... Please wait..."));
    EXPECT_FALSE(ui.has_text("📥 Fetch & Analyze Games"));
    EXPECT_TRUE(ui.has_text("📥 Fetch Chess.com Games"));
    EXPECT_FALSE(ui.has_text("⏳ Connecting to Chess.com server pipelines..."));
    const auto& progress = ui.find_text("⏳ Fetching games from Lichess APIs... Please wait...");
    const auto& status = ui.find_text("Fetching last 1000 games for ann...");
    // y grows downwards, so a greater value means the status stands below the progress line.
    EXPECT_GT(ui.rect(status).y, ui.rect(progress).y);
    EXPECT_EQ(status.color, toolkit::Color::rgb(0.8f, 0.2f, 0.2f));

    // No status adds no line; a status goes below the button.
    state.lichess_fetching = false;
    ui.show(views::game_fetcher_page(state));
    const auto& card = ui.enclosing(ui.find_text("📥 Fetch Chess.com Games"), toolkit::Kind::Column);
    // Kept as a number, because the page is shown again before the comparison. The status must
    // then add exactly one child to the card's column.
    std::size_t lines = card.children.size();
    state.chesscom_status = "Chess.com games loaded!";
    ui.show(views::game_fetcher_page(state));
    const auto& loaded = ui.find_text("Chess.com games loaded!");
    EXPECT_EQ(ui.enclosing(loaded, toolkit::Kind::Column).children.size(), lines + 1);
    EXPECT_GT(ui.rect(loaded).y, ui.rect(ui.find_text("📥 Fetch Chess.com Games")).y);
    // This finished status is drawn in green, whereas the running one above was red.
    EXPECT_EQ(loaded.color, toolkit::Color::rgb(0.41f, 0.65f, 0.31f));
}

}
