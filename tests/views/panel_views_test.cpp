/*
 * Builds the side panel's pages and the control centre from hand-filled state, shows them in a
 * test harness, and checks both what is drawn and what messages come back. The usual path is to
 * fill a state struct, show the view, find a node by its text or id, act on it, and unwrap the
 * message sent. Page messages are nested, an outer kind for the page around an inner kind for the
 * event, and `only` peels off both layers. A view draws the state it was given when shown, so a
 * test that changes its state must show the view again before looking.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "lang/lang.h"
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/control_center_view.h"
#include "views/options.h"
#include "views/puzzle_page.h"
#include "views/right_column.h"
#include "views/search_page.h"
#include "views/settings_page.h"

namespace {
using app::Language;
using app::Message;
using Ui = toolkit::testing::Harness<Message>;

class PanelViews : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. The working directory belongs to the whole
    // process, so relative paths resolve in the data folder from here on, also for tests that run
    // later in the same process.
    static void SetUpTestSuite()
    {
        std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    }
};

// The inner message of the only message sent, of the kind asked for.
template <typename Outer, typename Inner>
std::optional<Inner> only(const std::vector<Message>& sent)
{
    // Comes first because `sent[0]` on an empty list is undefined. It also turns a control that
    // sends two messages into a failure.
    if (sent.size() != 1)
        return std::nullopt;
    // `get_if` gives null when the variant holds another alternative, so a wrong page or a wrong
    // event ends as an empty optional and never throws.
    const auto* outer = std::get_if<Outer>(&sent[0].kind);
    if (!outer)
        return std::nullopt;
    const auto* inner = std::get_if<Inner>(&outer->message.kind);
    // Returns a copy: callers pass the result of `ui.type` or `ui.click` directly, and that
    // temporary list is gone once the full expression ends.
    return inner ? std::optional<Inner>(*inner) : std::nullopt;
}

using S = app::SettingsTabMessage;
using C = app::ControlCenterMessage;

TEST_F(PanelViews, SettingsPageSendsItsEditsChoicesAndSave)
{
    app::SettingsTab tab;
    tab.lang = Language::French;
    tab.selected_language = Language::French;
    Ui ui({ 430, 1400 });
    ui.show(views::settings_page(tab));

    const auto& token = ui.find_id("lichess-token");
    EXPECT_TRUE(token.flag); // a password box
    // The whole string has to arrive in a single message; one message per character would make
    // `only` return nothing.
    auto typed = only<Message::SettingsTab, S::LichessTokenChanged>(ui.type(token, "lip_abc"));
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text, "lip_abc");

    // A pick list is reached through the text it currently shows. The test sets no piece theme, so
    // "cburnett" is what a default `SettingsTab` displays, and `enclosing` climbs from that text
    // to the list around it.
    auto piece = only<Message::SettingsTab, S::PieceThemeSelected>(ui.choose(
        ui.enclosing(ui.find_text("cburnett"), toolkit::Kind::PickList), "Paper - chess alpha"));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->theme, app::PieceTheme::FontAlpha);

    // The language names appear in the page's own language.
    auto chosen = only<Message::SettingsTab, S::LanguageSelected>(
        ui.choose(ui.enclosing(ui.find_text(app::translate(Language::French, "french")),
                      toolkit::Kind::PickList),
            app::translate(Language::French, "dutch")));
    ASSERT_TRUE(chosen);
    // The label picked is a translated word, but the message must carry the language itself,
    // whatever language the page is drawn in.
    EXPECT_EQ(chosen->option.offered, Language::Dutch);

    auto save = ui.click(ui.find_text(app::translate(Language::French, "save")));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_TRUE((only<Message::SettingsTab, S::Save>(save)));
    EXPECT_TRUE(ui.has_text("Path to master database...")); // no database chosen
}

TEST_F(PanelViews, SaveStatusIsGreenOnSuccessAndRedOnFailure)
{
    // The colour has to follow `status_is_error`. Each pass builds a new tab and harness, so
    // nothing carries over from the success case to the failure case.
    for (bool failed : { false, true }) {
        app::SettingsTab tab;
        tab.status_text = failed ? "Could not save" : "Saved";
        tab.status_is_error = failed;
        Ui ui({ 430, 1400 });
        ui.show(views::settings_page(tab));
        EXPECT_EQ(ui.find_text(tab.status_text).color,
            failed ? views::status_error_color : views::status_success_color);
    }
}

TEST_F(PanelViews, PuzzlePageShowsThePuzzleAndSendsItsTexts)
{
    app::AppState state;
    state.puzzle_tab_lang = Language::English;
    {
        // The empty state gets a harness of its own, which ends with this block. Without a puzzle
        // the page shows its notice and no copy buttons at all.
        Ui ui({ 430, 900 });
        ui.show(views::puzzle_page(state));
        EXPECT_TRUE(ui.has_text(app::translate(Language::English, "no_puzzle")));
        EXPECT_FALSE(ui.has_text(app::translate(Language::English, "copy")));
    }
    puzzles::Puzzle puzzle;
    puzzle.puzzle_id = "00sHx";
    // A negative rating proves that the sign survives: the text looked for further down is the
    // label directly followed by "-15".
    puzzle.rating = -15;
    puzzle.themes = "fork short";
    puzzle.game_url = "https://lichess.org/abc#12";
    state.puzzles = { puzzle };
    state.puzzle_fen = "8/8/8/8/8/8/8/K6k w - - 0 1";
    Ui ui({ 430, 900 });
    ui.show(views::puzzle_page(state));
    std::string link = "https://lichess.org/training/00sHx";
    EXPECT_EQ(views::puzzle_link("00sHx"), link);
    EXPECT_TRUE(ui.has_text(app::translate(Language::English, "rating") + "-15"));
    EXPECT_TRUE(ui.has_text("fork short"));

    auto copies = ui.find_all_text(app::translate(Language::English, "copy"));
    // Guards the indexing below. The buttons share one label, so only their order on the page
    // tells them apart: the first copy button gives the training link, the second open button the
    // game's address.
    ASSERT_EQ(copies.size(), 3u);
    auto copied = only<Message::PuzzleTab, app::PuzzleTabMessage::Copy>(ui.click(*copies[0]));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text, link);
    auto opens = ui.find_all_text(app::translate(Language::English, "open"));
    ASSERT_EQ(opens.size(), 2u);
    auto opened = only<Message::PuzzleTab, app::PuzzleTabMessage::OpenLink>(ui.click(*opens[1]));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->text, puzzle.game_url);
}

TEST_F(PanelViews, SearchPageShowsVariationAndSideOnlyForAnOpening)
{
    puzzles::SearchTabState search;
    Ui ui({ 430, 1600 });
    ui.show(views::search_tab_view(search));
    // With no opening chosen the variation list is left out altogether, not merely disabled.
    EXPECT_FALSE(ui.has_text(app::translate(Language::English, "variation")));
    auto chosen = only<Message::SearchTab, app::SearchMessage::OpeningSelected>(
        ui.choose(ui.enclosing(ui.find_text(app::translate(Language::English, "any_opening")),
                      toolkit::Kind::PickList),
            app::translate(Language::English, "Grunfeld_Defense")));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->option.opening, app::Openings::GrunfeldDefense);

    // Feeds the option from the message back into the state, so the second drawing uses exactly
    // what the pick list offered.
    search.opening = chosen->option;
    search.side = puzzles::side_none_chosen;
    ui.show(views::search_tab_view(search));
    const auto& variations = ui.enclosing(
        ui.find_text(app::translate(Language::English, "Any_Variation")), toolkit::Kind::PickList);
    EXPECT_EQ(variations.extras().options.size(), 3u);
    EXPECT_EQ(variations.extras().selected, 0); // found by name
    // A radio's `flag` is its chosen state. With `side_none_chosen` all three must be off, so
    // "any" is not a silent default.
    for (const char* id : { "any", "white", "black" })
        EXPECT_FALSE(
            ui.enclosing(ui.find_text(app::translate(Language::English, id)), toolkit::Kind::Radio)
                .flag);

    auto sent = ui.click(ui.find_text("🔍 " + app::translate(Language::English, "btn_search")));
    EXPECT_TRUE((only<Message::SearchTab, app::SearchMessage::Search>(sent)));

    search.searching = true;
    ui.show(views::search_tab_view(search));
    EXPECT_TRUE(ui.has_text("🔍 Database Analytics Active"));
    // A total of zero gives 0 instead of a division by zero, 300 of 200 is capped at 100, and 1 of
    // 3 (33.3) gives the whole number 33.
    EXPECT_EQ(views::search_progress(5, 0), 0);
    EXPECT_EQ(views::search_progress(300, 200), 100);
    EXPECT_EQ(views::search_progress(1, 3), 33);
}

TEST_F(PanelViews, ControlCentreFollowsThePuzzleState)
{
    views::ControlCenterState panel;
    panel.size = { 290, 1100 }; // the whole body in view
    views::ControlCenterValues values;
    values.puzzle_state = 2; // the last search found nothing
    values.has_next = true;
    Ui ui({ 1010, 1200 });
    ui.show(views::control_center_view(panel, values));
    // A disabled button is still drawn, so its text is found, but a click on it returns an empty
    // list. That is how these tests tell a disabled button from a missing one.
    for (const char* id : { "redo", "fav", "hint", "go", "previous" })
        EXPECT_TRUE(ui.click(ui.find_text(app::translate(Language::English, id))).empty()) << id;
    EXPECT_TRUE(ui.has_text(app::translate(Language::English, "of") + " 0"));
    EXPECT_TRUE((only<Message::ControlCenter, C::NextPressed>(
        ui.click(ui.find_text(app::translate(Language::English, "next"))))));

    // In state 1 redo answers while hint stays silent, so the two buttons do not hang on the same
    // condition.
    values.puzzle_state = 1;
    ui.show(views::control_center_view(panel, values));
    EXPECT_TRUE((only<Message::ControlCenter, C::RetryPressed>(
        ui.click(ui.find_text(app::translate(Language::English, "redo"))))));
    EXPECT_TRUE(ui.click(ui.find_text(app::translate(Language::English, "hint"))).empty());

    auto flip
        = only<Message::ControlCenter, C::FlipBoardToggled>(ui.click(ui.find_text("Flip Board")));
    ASSERT_TRUE(flip);
    // The message carries the value to switch to, not the present one: the board starts unflipped,
    // so the first click asks for true.
    EXPECT_TRUE(flip->on);
    // Uses `press`, not `click`, because the drag must start when the button goes down. The label
    // is looked up with its leading space.
    EXPECT_TRUE((only<Message::ControlCenter, C::DragStarted>(
        ui.press(ui.rect(ui.find_text(" Control Center")).center()))));
}

TEST_F(PanelViews, ControlCentreQuickActionsByMode)
{
    views::ControlCenterState panel;
    panel.size = { 290, 1100 };
    views::ControlCenterValues values;
    values.mode = board::PlayMode::Classroom;
    values.reviewing = true;
    // With a history of one entry the takeback button is drawn but sends nothing.
    values.history_length = 1;
    Ui ui({ 1010, 1200 });
    ui.show(views::control_center_view(panel, values));
    EXPECT_TRUE(ui.click(ui.find_text("⏳ Analyzing...")).empty());
    EXPECT_TRUE(ui.click(ui.find_text("↩️ Takeback")).empty());
    EXPECT_FALSE(ui.has_text("🔙 Restore"));
    values.engine_running = true;
    values.mode = board::PlayMode::Engine;
    ui.show(views::control_center_view(panel, values));
    EXPECT_TRUE(
        (only<Message::ControlCenter, C::StopPressed>(ui.click(ui.find_text("🛑 Stop")))));

    // Collapsed, the panel keeps its arrow and drops the section headings of its body.
    panel.expanded = false;
    ui.show(views::control_center_view(panel, values));
    EXPECT_TRUE(ui.has_text(" ◀ "));
    EXPECT_FALSE(ui.has_text("DISPLAY OPTIONS"));
}

TEST_F(PanelViews, PagePickerOffersDownloadGamesFourth)
{
    Ui ui({ 430, 600 });
    ui.show(views::page_picker(views::PanelTab::Search));
    auto sent = ui.choose(
        ui.enclosing(ui.find_text("Search & Puzzles"), toolkit::Kind::PickList), "Download Games");
    ASSERT_EQ(sent.size(), 1u);
    // This message sits directly in the outer variant with no page message around it, so `only`,
    // which expects two layers, cannot be used here.
    auto* chosen = std::get_if<Message::PanelTabSelected>(&sent[0].kind);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->tab, views::PanelTab::GameFetchers);
}

TEST_F(PanelViews, EngineEvaluationIsSignedAndColouredByItsValue)
{
    struct Case {
        std::string eval, shown;
        bool good;
    };
    // A positive number gains a plus sign and counts as good; zero gains no sign and does not.
    // Text that is not a number is shown unchanged, and of the two mate forms "Mate in 3" counts
    // as good while "M3" does not.
    for (const Case& c : std::vector<Case> { { "0.35", "+0.35", true }, { "-1.20", "-1.20", false },
             { "0.00", "0.00", false }, { "Mate in 3", "Mate in 3", true },
             { "M3", "M3", false } }) {
        auto shown = views::shown_evaluation(c.eval);
        EXPECT_EQ(shown.text, c.shown) << c.eval;
        EXPECT_EQ(shown.good, c.good) << c.eval;
    }
}

}
