// The position-setup page in a real window (an X server of the test's own) driven by the pointer,
// as a new user with stockfish as the engine and a dark theme would use it: the control centre's
// Setup button, pieces dragged from the palette and around the board, Black to move, a refused
// Apply (one king) and an accepted one. The pointer moves through SDL and its button through the
// X server, so each gesture crosses the same path as a real one, the drop-zone queries of the
// window included; where the buttons, cells and squares lie is asked of the window itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "app/window_pointer.h"
#include "app/window_script.h"
#include "app/x_button.h"
#include "app/x_server.h"
#include "chess/fen.h"
#include "chess/position.h"
#include "chess/uci.h"
#include "model/message.h"
#include "model/state.h"
#include "runtime/window.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;
using app_test::BoardBox;
using app_test::take_screenshot;
using Point = std::pair<int, int>;

constexpr int width = 1010, height = 680;
// Kg1 and Rd1 (dragged from a1) against Ke8 and Nb8, Black to move.
const std::string applied_fen = "1n2k3/8/8/8/8/8/8/3R2K1 b - - 0 1";

fs::path new_user()
{
    fs::path root = fs::temp_directory_path() / ("tnk_setupwin_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    app::PellmoraConfig settings = app::default_settings();
    settings.engine_path = "/usr/games/stockfish";
    settings.board_theme = app::BoardTheme::BlueDark;
    settings.play_sound = false;
    app::save_settings(root / "home" / "data" / "Tarnwick" / "settings.json", settings);
    // The main screen comes with the puzzle file; an empty one is enough.
    std::ofstream(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv")
        << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n";
    return root;
}

std::uint32_t pixel(const runtime::Screenshot& shot, int x, int y)
{
    const std::uint8_t* p = &shot.rgba[std::size_t((y * shot.width + x) * 4)];
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

double luminance(std::uint32_t rgb)
{
    auto channel = [](int c) {
        double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 255) + 0.7152 * channel(rgb >> 8 & 255)
        + 0.0722 * channel(rgb & 255);
}

double contrast(std::uint32_t a, std::uint32_t b)
{
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text's box: the best contrast of a colour that at least three of its pixels have against
// the box's most common colour, its background. Letters drawn at full strength reach it.
struct Box {
    std::string text;
    int x0, y0, x1, y1;
};
double best_contrast(const runtime::Screenshot& shot, const Box& box)
{
    std::map<std::uint32_t, int> counts;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, shot.height); ++y)
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, shot.width); ++x)
            ++counts[pixel(shot, x, y)];
    if (counts.empty())
        return 0;
    std::uint32_t background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
        return a.second < b.second;
    })->first;
    double best = 0;
    for (auto& [colour, n] : counts)
        if (n >= 3)
            best = std::max(best, contrast(colour, background));
    return best;
}

// Whether every reported line plays out legally from the position; none reported is not.
bool lines_legal(const std::vector<std::string>& lines, const chess::Position& start)
{
    bool any = false;
    for (const std::string& line : lines) {
        auto bar = line.find(" | ");
        if (bar == std::string::npos)
            continue;
        chess::Position position = start;
        std::string moves = line.substr(bar + 3);
        std::size_t at = 0;
        while (at < moves.size()) {
            std::size_t end = std::min(moves.find(' ', at), moves.size());
            auto move = chess::parse_uci(position, moves.substr(at, end - at));
            if (!move)
                return false;
            chess::make_move(position, *move);
            at = end + 1;
        }
        any = true;
    }
    return any;
}

struct TextCheck {
    std::string text;
    double best_contrast = 0;
};

struct Session {
    std::string failure;
    int code = -1;
    bool setup_opened = false;
    std::string fen_before;
    bool refused_kept_open = false;
    std::string fen_after_refusal;
    std::vector<std::uint8_t> pieces_after_drags;
    std::uint8_t side_after_click = 0;
    std::vector<TextCheck> texts;
    bool applied_closed = false;
    std::string applied;
    std::optional<runtime::Screenshot> board_shot;
    int outputs_after_apply = 0, legal_outputs = 0, illegal_after_legal = 0;
};

std::string square_id(const std::string& name)
{
    return "setup-square-" + std::to_string((name[0] - 'a') + (name[1] - '1') * 8);
}

// The page's texts and the boxes they lie in, from the window's own zones: the buttons hold
// their labels; the headings and coordinates lie in the gaps the layout leaves around them.
std::vector<Box> text_boxes(const app_test::WindowZones& z)
{
    auto zone = [&](const std::string& id) { return z.at(id); };
    auto inside = [&](const std::string& text, const std::string& id) {
        const runtime::Zone& r = zone(id);
        return Box { text, int(r.x), int(r.y), int(r.x + r.width), int(r.y + r.height) };
    };
    const runtime::Zone a1 = zone(square_id("a1")), a8 = zone(square_id("a8")),
                        h8 = zone(square_id("h8"));
    const runtime::Zone king = zone("setup-palette-0-5"), pawn = zone("setup-palette-0-0"),
                        eraser = zone("setup-eraser"), white = zone("setup-side-0"),
                        black = zone("setup-side-1");
    return {
        inside("🗑 Eraser (Delete Piece)", "setup-eraser"),
        inside("⚪ White", "setup-side-0"),
        inside("⚫ Black", "setup-side-1"),
        inside("🔄 Flip", "setup-flip"),
        inside("🔄 Reset", "setup-reset"),
        inside("❌ Clear", "setup-clear"),
        inside("Cancel", "setup-cancel"),
        inside("✅ Apply", "setup-apply"),
        // Above the palette's first row, below the panel's top.
        { "🎨 Pieces Palette", int(king.x), int(king.y - 50), int(pawn.x + pawn.width),
            int(king.y - 5) },
        { "🎯 Turn to Move", int(white.x), int(eraser.y + eraser.height + 12),
            int(black.x + black.width), int(white.y - 5) },
        // Above the board's frame.
        { "Classroom Board Setup Editor", int(a8.x), int(a8.y - 110), int(h8.x + h8.width),
            int(a8.y - 60) },
        // Left of a1 and below it.
        { "1", int(a1.x - 25), int(a1.y), int(a1.x), int(a1.y + a1.height) },
        { "a", int(a1.x), int(a1.y + a1.height), int(a1.x + a1.width), int(a1.y + a1.height + 30) },
    };
}

Session run_session(app_test::XButton& button)
{
    Session session;
    enum class Phase {
        WaitDatabase,
        EngineStarting,
        FindSetup,
        OpenSetup,
        FindPage,
        Editing,
        Settling,
        Analysing,
        Done
    };
    Phase phase = Phase::WaitDatabase;
    auto zones = std::make_shared<app_test::WindowZones>();
    app_test::Gestures gestures(button);
    int turns = 0, settled = 0;
    std::optional<chess::Position> applied;
    bool seen_legal = false;
    std::optional<runtime::Screenshot> last_shot;

    auto fail = [&](std::string why) {
        session.failure = std::move(why);
        phase = Phase::Done;
        return Task::window(runtime::window_action::Close {});
    };

    session.code = app::run_program([&](app::AppState& state, Message message) -> Task {
        if (std::holds_alternative<Message::Started>(message.kind)) {
            Task started = app::update(state, std::move(message));
            // The control centre floats over the right column, out of the board's way.
            state.control_center.position = { 710, 40 };
            return Task::batch({ std::move(started), take_screenshot() });
        }
        if (std::holds_alternative<Message::EngineOutputReceived>(message.kind)) {
            Task task = app::update(state, std::move(message));
            if (phase == Phase::Analysing && applied) {
                ++session.outputs_after_apply;
                if (lines_legal(state.engine_lines, *applied)) {
                    seen_legal = true;
                    ++session.legal_outputs;
                } else if (seen_legal && !state.engine_lines.empty()) {
                    ++session.illegal_after_legal;
                }
            }
            return task;
        }
        auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
        if (!taken)
            return app::update(state, std::move(message));
        last_shot = taken->screenshot;
        if (++turns > 3000)
            return fail("stopped waiting in phase " + std::to_string(int(phase)));

        switch (phase) {
        case Phase::WaitDatabase:
            if (!state.db_present)
                return take_screenshot();
            // What the mode radio and the control centre's Start button send.
            phase = Phase::EngineStarting;
            return Task::batch(
                { app::update(
                      state, Message { Message::ModeSelected { board::PlayMode::Classroom } }),
                    app::update(state, Message { Message::StartEngine {} }), take_screenshot() });
        case Phase::EngineStarting:
            // Lines of the start position are on screen before the page opens, so that the old
            // search still runs when the new position is applied.
            if (state.engine_off || state.engine_lines.empty() || turns < 3)
                return take_screenshot();
            phase = Phase::FindSetup;
            return Task::batch({ app_test::scan_zones(zones, width, height), take_screenshot() });
        case Phase::FindSetup:
            if (!zones->has("control-setup"))
                return fail("no Setup button in the window");
            gestures.click(zones->centre("control-setup"));
            session.fen_before = chess::to_fen(state.history.back());
            phase = Phase::OpenSetup;
            return take_screenshot();
        case Phase::OpenSetup:
            if (gestures.step())
                return take_screenshot();
            session.setup_opened = state.setup_open;
            if (!state.setup_open)
                return fail("the Setup button did not open the page");
            phase = Phase::FindPage;
            return Task::batch({ app_test::scan_zones(zones, width, height), take_screenshot() });
        case Phase::FindPage: {
            for (const char* id : { "setup-clear", "setup-apply", "setup-side-1", "setup-eraser",
                     "setup-palette-0-5", "setup-palette-1-5", "setup-palette-0-3",
                     "setup-palette-1-1", "setup-palette-1-0" })
                if (!zones->has(id))
                    return fail(std::string("the page has no ") + id);
            for (int square = 0; square < 64; ++square)
                if (!zones->has("setup-square-" + std::to_string(square)))
                    return fail("the page has no square " + std::to_string(square));
            auto square = [&](const char* name) { return zones->centre(square_id(name)); };
            auto cell = [&](int colour, int kind) {
                return zones->centre(
                    "setup-palette-" + std::to_string(colour) + "-" + std::to_string(kind));
            };
            constexpr int king = 5, rook = 3, knight = 1, pawn = 0;
            gestures.click(zones->centre("setup-clear"));
            gestures.drag(cell(0, king), square("g1"));
            gestures.click(zones->centre("setup-apply")); // one king: refused
            gestures.then([&] {
                session.refused_kept_open = state.setup_open;
                session.fen_after_refusal = chess::to_fen(state.history.back());
            });
            gestures.drag(cell(1, king), square("e8"));
            gestures.drag(cell(0, rook), square("a1"));
            gestures.drag(square("a1"), square("d1")); // moved on the board
            gestures.drag(cell(1, knight), square("b8"));
            gestures.drag(cell(1, pawn), square("c5")); // a black pawn…
            gestures.drag(square("c5"), { 5, height - 5 }); // …dragged off the board
            gestures.click(zones->centre("setup-side-1"));
            gestures.wait(2);
            gestures.then([&, boxes = text_boxes(*zones)] {
                for (const auto& [square, piece] : state.setup_editor.pieces)
                    session.pieces_after_drags.push_back(square);
                session.side_after_click = state.setup_editor.side_to_move;
                for (const Box& box : boxes)
                    session.texts.push_back({ box.text, best_contrast(*last_shot, box) });
            });
            gestures.click(zones->centre("setup-apply"));
            phase = Phase::Editing;
            return take_screenshot();
        }
        case Phase::Editing:
            if (gestures.step())
                return take_screenshot();
            session.applied_closed = !state.setup_open;
            if (state.history.size() != 1)
                return fail(
                    "the applied game has " + std::to_string(state.history.size()) + " positions");
            session.applied = chess::to_fen(state.history[0]);
            if (auto position = chess::parse_fen(session.applied))
                applied = *position;
            else
                return fail("the applied position does not read back");
            phase = Phase::Settling;
            return take_screenshot();
        case Phase::Settling:
            if (++settled < 3)
                return take_screenshot();
            session.board_shot = taken->screenshot;
            phase = Phase::Analysing;
            return take_screenshot();
        case Phase::Analysing:
            // Three outputs of the new position after the first; the old search's last lines
            // may arrive before it.
            if (session.legal_outputs < 4 && session.outputs_after_apply < 40)
                return take_screenshot();
            phase = Phase::Done;
            return Task::window(runtime::window_action::Close {});
        case Phase::Done:
            break;
        }
        return Task::none();
    });
    return session;
}

const Session& session()
{
    static Session result = [] {
        Session s;
        std::string failure = app_test::with_x_pointer([&s](app_test::XButton& button) {
            fs::path root = new_user();
            s = run_session(button);
            fs::current_path(fs::temp_directory_path());
            fs::remove_all(root);
        });
        if (!failure.empty())
            s.failure = failure;
        return s;
    }();
    return result;
}

TEST(SetupWindow, DraggedPiecesAndBlackToMoveBecomeTheGame)
{
    const Session& s = session();
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.failure, "");
    EXPECT_TRUE(s.setup_opened);
    // One king: the page stays open and the game keeps the start position.
    EXPECT_TRUE(s.refused_kept_open);
    EXPECT_EQ(s.fen_after_refusal, s.fen_before);
    // g1, d1 (the rook from a1), b8 and e8; the pawn dragged off the board is gone.
    EXPECT_EQ(s.pieces_after_drags, (std::vector<std::uint8_t> { 3, 6, 57, 60 }));
    EXPECT_EQ(s.side_after_click, 1);
    EXPECT_TRUE(s.applied_closed);
    EXPECT_EQ(s.applied, applied_fen);

    // The board shows the position where the window drew it: a piece's outline is near black.
    ASSERT_TRUE(s.board_shot);
    BoardBox b = app_test::find_board(*s.board_shot);
    ASSERT_GT(b.count, 100000) << "no board on the screen after Apply";
    EXPECT_NEAR(b.right - b.left + 1, 8 * 68, 3);
    for (const char* occupied : { "g1", "d1", "e8", "b8" })
        EXPECT_GT(app_test::ink(*s.board_shot, b, occupied), 100) << occupied;
    for (const char* empty : { "a1", "e1", "e2", "d8", "c5", "e7", "h8" })
        EXPECT_EQ(app_test::ink(*s.board_shot, b, empty), 0) << empty;

    // The engine analyses the new position: its lines play out legally from it.
    EXPECT_GE(s.legal_outputs, 4) << "of " << s.outputs_after_apply << " outputs after Apply";
    EXPECT_EQ(s.illegal_after_legal, 0);
}

TEST(SetupWindow, ThePageReadsInADarkTheme)
{
    const Session& s = session();
    ASSERT_EQ(s.failure, "");
    ASSERT_EQ(s.texts.size(), 13u);
    // Three to one: what large text and a control's label need to be read; a text in the
    // theme's light colour on the page's light ground stays far below it.
    for (const TextCheck& text : s.texts)
        EXPECT_GE(text.best_contrast, 3.0) << text.text;
}

}
