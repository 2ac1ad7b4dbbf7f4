// The puzzle loop in a real window (SDL's offscreen driver), as a new user goes through it:
// set a theme and a rating range on the search page, press Search, solve the first puzzle by
// clicks, switch the language to French and change the board theme and piece set, Save, and
// start again. Each run of the program happens in a child process, since the settings read at
// start are read once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "app/view.h"
#include "lang/lang.h"
#include "model/message.h"
#include "model/state.h"
#include "views/options.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;

fs::path new_user()
{
    fs::path root = fs::temp_directory_path() / ("tnk_panel_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    std::ofstream csv(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv");
    csv << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n"
        // Too easy for the chosen range.
        << "0000D,5rk1/1p3ppp/pq3b2/8/8/1P1Q1N2/P4PPP/3R2K1 w - - 2 27,d3d6 f8d8 d6d8 f6d8,1400,"
           "75,96,500,advantage endgame hangingPiece short,https://lichess.org/F8M8OS71#53,\n"
        // Of another theme.
        << "0009B,r2qr1k1/b1p2ppp/pp4n1/P1P1p3/4P1n1/B2P2Pb/3NBP1P/RN1QR1K1 b - - 1 16,b6c5 "
           "e2g4 h3g4 d1g4,1850,75,95,300,advantage middlegame short,"
           "https://lichess.org/4MWQCxQ6/black#32,\n"
        << "00008,r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24,f2g3 e6e7 b2b1 b3c1 "
           "b1c1 h6c1,1913,75,94,6230,crushing hangingPiece long middlegame,"
           "https://lichess.org/787zsVup/black#48,\n";
    return root;
}

// Every text the tree shows, with the responsive areas built at the window's size.
void collect_texts(const toolkit::Node& node, std::vector<std::string>& out)
{
    if (!node.text.empty())
        out.push_back(node.text);
    for (const std::string& option : node.extras().options)
        out.push_back(option);
    if (node.extras().build) {
        toolkit::Node built = node.extras().build({ 1010, 680 });
        collect_texts(built, out);
    }
    for (const toolkit::Node& child : node.children)
        collect_texts(child, out);
}

std::vector<std::string> shown_texts(const app::AppState& state)
{
    std::vector<std::string> texts;
    auto element = app::view(state);
    collect_texts(element.take_node(), texts);
    return texts;
}

bool shows(const app::AppState& state, const std::string& text)
{
    for (const std::string& t : shown_texts(state))
        if (t == text)
            return true;
    return false;
}

// One step of the user: when the screen is ready for it, the message its widget sends.
struct Step {
    std::function<bool(const app::AppState&)> ready;
    Message message;
};

// Runs the program in a child process; `script` gives the user's steps and `check` what must
// hold before the window closes. Returns the failures the child found.
std::string run_user(std::function<std::vector<Step>()> script,
    std::function<std::string(const app::AppState&)> check)
{
    fs::path report
        = fs::temp_directory_path() / ("tnk_panel_report_" + std::to_string(::getpid()));
    fs::remove(report);
    pid_t child = ::fork();
    if (child == 0) {
        std::vector<Step> steps = script();
        std::size_t next = 0;
        bool in_flight = false;
        std::string failures;
        int turns = 0;
        int code = app::run_program([&](app::AppState& state, Message message) -> Task {
            bool scripted = in_flight && next > 0
                && message.kind.index() == steps[next - 1].message.kind.index();
            if (scripted)
                in_flight = false;
            Task task = app::update(state, std::move(message));
            if (++turns > 5000) {
                failures += "the steps never became ready (stopped at step " + std::to_string(next)
                    + ")\n";
                return Task::window(runtime::window_action::Close {});
            }
            if (in_flight)
                return task;
            if (next < steps.size()) {
                if (!steps[next].ready(state))
                    return Task::batch({ std::move(task), Task::done(Message::Tick {}) });
                in_flight = true;
                return Task::batch({ std::move(task), Task::done(steps[next++].message) });
            }
            failures += check(state);
            return Task::window(runtime::window_action::Close {});
        });
        if (code != 0)
            failures += "the program ended with " + std::to_string(code) + "\n";
        std::ofstream(report) << failures;
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    if (!WIFEXITED(status))
        return "the program crashed\n";
    return text.str();
}

Message search(app::SearchMessage m)
{
    return Message::SearchTab { std::move(m) };
}
Message settings(app::SettingsTabMessage m)
{
    return Message::SettingsTab { std::move(m) };
}
Message click(std::uint8_t square)
{
    return Message::SquareClicked { square };
}
constexpr std::uint8_t sq(char file, int rank)
{
    return std::uint8_t((file - 'a') + (rank - 1) * 8);
}

TEST(PanelWindow, NewUserSolvesAPuzzleAndKeepsTheSettings)
{
    fs::path root = new_user();
    using S = app::SettingsTabMessage;
    using Q = app::SearchMessage;
    auto any = [](const app::AppState&) { return true; };
    auto puzzle_ready = [](const app::AppState& s) {
        return !s.search_tab.searching && !s.puzzles.empty()
            && s.puzzle_solved == app::puzzle_unsolved;
    };
    // Saved once the answer of Save has come back: the refreshes of the earlier choices may
    // already have switched the language before the piece set was chosen.
    auto saved = [](const app::AppState& s) {
        return s.lang == app::Language::French
            && s.piece_images.files[0].find("merida") != std::string::npos;
    };

    std::string first = run_user(
        [&] {
            return std::vector<Step> {
                { [](const app::AppState& s) { return s.db_present; },
                    search(Q::ThemeSelected {
                        { app::Language::English, app::PuzzleTheme::HangingPiece } }) },
                { any, search(Q::MinRatingChanged { 1800 }) },
                { any, search(Q::MaxRatingChanged { 2000 }) },
                { any, search(Q::Search {}) },
                // The opponent's first move is made; White plays e7, Nc1 and Qxc1#.
                { puzzle_ready, click(sq('e', 6)) },
                { any, click(sq('e', 7)) },
                { any, click(sq('b', 3)) },
                { any, click(sq('c', 1)) },
                { any, click(sq('h', 6)) },
                { any, click(sq('c', 1)) },
                { any, Message::PanelTabSelected { views::PanelTab::Settings } },
                { any,
                    settings(S::LanguageSelected {
                        { app::Language::English, app::Language::French } }) },
                { any, settings(S::BoardThemeSelected { app::BoardTheme::Green }) },
                { any, settings(S::PieceThemeSelected { app::PieceTheme::Merida }) },
                { any, settings(S::Save {}) },
                { saved, Message::PanelTabSelected { views::PanelTab::Search } },
            };
        },
        [](const app::AppState& s) {
            std::string failures;
            if (s.puzzles.size() != 1 || s.puzzles[0].puzzle_id != "00008")
                failures += "the search did not find the one puzzle of the range and theme\n";
            // Solving the last puzzle of the list says so; with Auto Load on, the board then
            // waits for a new search.
            if (s.status != app::translate(app::Language::English, "all_puzzles_done"))
                failures += "the puzzle is not solved\n";
            if (!shows(s, "🔍 " + app::translate(app::Language::French, "btn_search")))
                failures += "the search page is not in French\n";
            if (!shows(s,
                    views::theme_label({ app::Language::French, app::PuzzleTheme::HangingPiece })))
                failures += "the chosen theme is not shown in French\n";
            if (s.piece_images.files[0].find("merida") == std::string::npos)
                failures += "the board does not draw the Merida pieces\n";
            if (s.settings_tab.board_theme != app::BoardTheme::Green
                || s.settings.board_theme != app::BoardTheme::Green)
                failures += "the board theme did not follow\n";
            return failures;
        });
    EXPECT_EQ(first, "");

    auto file = app::read_settings_file(root / "home" / "data" / "Tarnwick" / "settings.json");
    ASSERT_EQ(file.state, app::SettingsFile::State::Read) << file.error;
    EXPECT_EQ(file.settings.lang, app::Language::French);
    EXPECT_EQ(file.settings.board_theme, app::BoardTheme::Green);
    EXPECT_EQ(file.settings.piece_theme, app::PieceTheme::Merida);
    EXPECT_EQ(file.settings.last_theme, app::PuzzleTheme::HangingPiece);
    EXPECT_EQ(file.settings.last_min_rating, 1800);
    EXPECT_EQ(file.settings.last_max_rating, 2000);

    // A restart shows what was saved.
    std::string second = run_user([] { return std::vector<Step> {}; },
        [](const app::AppState& s) {
            std::string failures;
            if (s.settings_tab.lang != app::Language::French || s.lang != app::Language::French)
                failures += "the language is not French after a restart\n";
            if (s.settings_tab.board_theme != app::BoardTheme::Green)
                failures += "the board theme is not Green after a restart\n";
            if (s.settings_tab.piece_theme != app::PieceTheme::Merida)
                failures += "the piece set is not Merida after a restart\n";
            if (s.search_tab.theme.theme != app::PuzzleTheme::HangingPiece
                || s.search_tab.min_rating != 1800 || s.search_tab.max_rating != 2000)
                failures += "the search filters are not back after a restart\n";
            if (!shows(s, "🔍 " + app::translate(app::Language::French, "btn_search")))
                failures += "the search page is not in French after a restart\n";
            return failures;
        });
    EXPECT_EQ(second, "");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}

}
