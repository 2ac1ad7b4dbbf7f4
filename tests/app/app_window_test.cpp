// The program in a real window (SDL's offscreen driver), started as a new user would start it:
// from a folder holding the shipped data, with no settings of its own. Each test runs the
// whole program once and reads back what the window drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <algorithm>
#include <optional>
#include <variant>
#include "app/program.h"
#include "app/settings.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "model/message.h"
#include "model/state.h"
#include "runtime/window.h"
#include "toolkit/testing.h"
#include "views/main_view.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::Task;

// A fresh user: an empty home and data folder, and a working folder with the shipped data.
fs::path new_user(const std::string& name)
{
    fs::path root
        = fs::temp_directory_path() / ("tnk_window_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::current_path(root / "run");
    return root;
}

void write_puzzles(const fs::path& root)
{
    std::ofstream csv(root / "home" / "data" / "Tarnwick" / "lichess_db_puzzle.csv");
    csv << "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
           "OpeningTags\n"
        << "00008,r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24,f2g3 e6e7 b2b1 b3c1 "
           "b1c1 h6c1,1913,75,94,6230,crushing hangingPiece long middlegame,"
           "https://lichess.org/787zsVup/black#48,\n";
}

// Runs the program until it has drawn its first screen a few times, and keeps the last picture.
// `settled` sees the state the last picture was drawn from.
std::optional<runtime::Screenshot> run_and_screenshot(
    std::function<void(const app::AppState&, const runtime::Screenshot&)> settled = {})
{
    static std::optional<runtime::Screenshot> shot;
    static int shots = 0;
    shot.reset();
    shots = 0;
    auto take = [] {
        return Task::window(runtime::window_action::TakeScreenshot {},
            [](const runtime::WindowReply& reply) -> std::optional<Message> {
                if (auto* picture = std::get_if<runtime::Screenshot>(&reply))
                    return Message { Message::ScreenshotTaken { *picture } };
                return std::nullopt;
            });
    };
    int code = app::run_program([take, settled](app::AppState& state, Message message) -> Task {
        if (std::holds_alternative<Message::Started>(message.kind))
            return Task::batch({ app::update(state, std::move(message)), take() });
        if (auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind)) {
            // The first frames may still be loading pictures; the third one is settled.
            shot = taken->screenshot;
            if (++shots < 3)
                return take();
            if (settled)
                settled(state, *shot);
            return Task::window(runtime::window_action::Close {});
        }
        return app::update(state, std::move(message));
    });
    EXPECT_EQ(code, 0);
    return shot;
}

struct Pixels {
    const runtime::Screenshot& shot;
    const std::uint8_t* at(int x, int y) const
    {
        return &shot.rgba[std::size_t((y * shot.width + x) * 4)];
    }
    bool is(int x, int y, std::uint32_t rgb, int tolerance = 3) const
    {
        const std::uint8_t* p = at(x, y);
        return std::abs(p[0] - int(rgb >> 16 & 255)) <= tolerance
            && std::abs(p[1] - int(rgb >> 8 & 255)) <= tolerance
            && std::abs(p[2] - int(rgb & 255)) <= tolerance;
    }
    // The smallest rectangle holding every pixel of the two colours left of x_end.
    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    };
    Box box_of(std::uint32_t a, std::uint32_t b, int x_end) const
    {
        Box box;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < std::min(x_end, shot.width); ++x)
                if (is(x, y, a) || is(x, y, b)) {
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                    ++box.count;
                }
        return box;
    }
    int count(int x0, int y0, int x1, int y1, std::uint32_t rgb, int tolerance) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += is(x, y, rgb, tolerance);
        return n;
    }
};

constexpr std::uint32_t light_square = 0xEBF9FF, dark_square = 0x6EAED5; // the Blue theme

TEST(AppWindow, MainScreenShowsTheBoardWithItsPieces)
{
    fs::path root = new_user("main");
    write_puzzles(root);
    auto shot = run_and_screenshot();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 1010);
    ASSERT_EQ(shot->height, 680);
    Pixels pixels { *shot };

    // The board column lies left of the right column (430 wide, 10 apart).
    auto board = pixels.box_of(light_square, dark_square, shot->width - 440);
    ASSERT_GT(board.count, 100000); // both square colours fill a large board
    EXPECT_GT(
        pixels.count(board.left, board.top, board.right, board.bottom, light_square, 3), 30000);
    EXPECT_GT(
        pixels.count(board.left, board.top, board.right, board.bottom, dark_square, 3), 30000);
    int side = board.right - board.left + 1;
    EXPECT_NEAR(side, 8 * 68, 3);
    EXPECT_NEAR(board.bottom - board.top + 1, side, 3);

    // On the files the floating control centre leaves free: the rooks on h1 and h8 (their
    // outlines are near black) and an empty g4.
    int s = side / 8;
    auto ink = [&](int file, int row) {
        int x = board.left + file * s, y = board.top + row * s;
        return pixels.count(x + 4, y + 4, x + s - 4, y + s - 4, 0x000000, 60);
    };
    EXPECT_GT(ink(7, 7), 100) << "h1";
    EXPECT_GT(ink(7, 0), 100) << "h8";
    EXPECT_EQ(ink(6, 4), 0) << "g4";

    // Below the board: the status line's text and the mode bar's radios.
    int below = board.bottom + 1;
    int free_x = board.left + 5 * s;
    EXPECT_GT(pixels.count(free_x, below, board.right, shot->height, 0x000000, 80), 50);
    EXPECT_GT(pixels.count(free_x, below, board.right, shot->height, 0xE94C62, 20), 20);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}

// The first frame the window draws, and the screen once the start-up work has all come in and
// three more frames have been drawn.
struct StartFrames {
    std::optional<runtime::Screenshot> first;
    std::optional<runtime::Screenshot> settled;
};

StartFrames run_to_the_settled_screen()
{
    static StartFrames frames;
    static int later = 0;
    frames = {};
    later = 0;
    auto take = [] {
        return Task::window(runtime::window_action::TakeScreenshot {},
            [](const runtime::WindowReply& reply) -> std::optional<Message> {
                if (auto* picture = std::get_if<runtime::Screenshot>(&reply))
                    return Message { Message::ScreenshotTaken { *picture } };
                return std::nullopt;
            });
    };
    int code = app::run_program([take](app::AppState& state, Message message) -> Task {
        // The window's identity is the first message, handled before anything is drawn: its
        // screenshot is answered by the first frame.
        bool first = std::holds_alternative<Message::WindowIdReceived>(message.kind);
        bool files = std::holds_alternative<Message::StartFilesRead>(message.kind);
        if (first || files)
            return Task::batch({ app::update(state, std::move(message)), take() });
        if (auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind)) {
            if (!frames.first) {
                frames.first = taken->screenshot;
                return Task::none();
            }
            frames.settled = taken->screenshot;
            if (++later < 3)
                return take();
            return Task::window(runtime::window_action::Close {});
        }
        return app::update(state, std::move(message));
    });
    EXPECT_EQ(code, 0);
    return frames;
}

TEST(AppWindow, TheFirstFrameAlreadyShowsThePiecesAndTextsOfTheStartScreen)
{
    fs::path root = new_user("first");
    write_puzzles(root);
    StartFrames frames = run_to_the_settled_screen();
    ASSERT_TRUE(frames.first && frames.settled);
    const runtime::Screenshot& first = *frames.first;
    ASSERT_EQ(first.width, frames.settled->width);
    ASSERT_EQ(first.height, frames.settled->height);

    Pixels pixels { first };
    auto board = pixels.box_of(light_square, dark_square, first.width - 440);
    ASSERT_GT(board.count, 100000);
    int s = (board.right - board.left + 1) / 8;
    auto ink = [&](int file, int row) {
        int x = board.left + file * s, y = board.top + row * s;
        return pixels.count(x + 4, y + 4, x + s - 4, y + s - 4, 0x000000, 60);
    };
    EXPECT_GT(ink(7, 7), 100) << "h1";
    EXPECT_GT(ink(7, 0), 100) << "h8";
    // The texts of the right column and below the board: dark pixels beside the board.
    EXPECT_GT(pixels.count(board.right + 10, 0, first.width, first.height, 0x000000, 80), 500);

    // Nothing that came later changed the picture: every pixel is already in place (give or
    // take the rounding of the rasterizer's edges, a level or two).
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(first.rgba[i + c]) - int(frames.settled->rgba[i + c])) > 8) {
                ++differing;
                break;
            }
    EXPECT_EQ(differing, 0u);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}

TEST(AppWindow, WithoutThePuzzleFileTheDownloadPageShows)
{
    fs::path root = new_user("missing");
    auto shot = run_and_screenshot();
    ASSERT_TRUE(shot);
    Pixels pixels { *shot };
    auto board = pixels.box_of(light_square, dark_square, shot->width);
    EXPECT_LT(board.count, 20000); // no board, at most a button in the theme colours
    // Text on the white page, and a button.
    EXPECT_GT(pixels.count(0, 0, shot->width, shot->height, 0x000000, 80), 200);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}

// Pixels of a label's emoji that are neither its background nor its text colour, nor a blend of
// the two: a colour glyph has them, the replacement glyph drawn in the text colour has none.
int colour_glyph_pixels(
    const Pixels& pixels, toolkit::Rect area, std::uint32_t background, std::uint32_t text)
{
    auto channel = [](std::uint32_t rgb, int shift) { return float(rgb >> shift & 255); };
    float b[3] = { channel(background, 16), channel(background, 8), channel(background, 0) };
    float t[3] = { channel(text, 16), channel(text, 8), channel(text, 0) };
    float d[3] = { t[0] - b[0], t[1] - b[1], t[2] - b[2] };
    float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    int n = 0;
    for (int y = int(area.y); y < int(area.bottom()); ++y)
        for (int x = int(area.x); x < int(area.right()); ++x) {
            const std::uint8_t* p = pixels.at(x, y);
            float v[3] = { p[0] - b[0], p[1] - b[1], p[2] - b[2] };
            float k
                = dd > 0 ? std::clamp((v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd, 0.f, 1.f) : 0;
            float e0 = v[0] - k * d[0], e1 = v[1] - k * d[1], e2 = v[2] - k * d[2];
            n += e0 * e0 + e1 * e1 + e2 * e2 > 60.f * 60.f;
        }
    return n;
}

// The colour that fills most of the area (a control's background).
std::uint32_t most_common(const Pixels& pixels, toolkit::Rect area)
{
    std::map<std::uint32_t, int> seen;
    for (int y = int(area.y); y < int(area.bottom()); ++y)
        for (int x = int(area.x); x < int(area.right()); ++x) {
            const std::uint8_t* p = pixels.at(x, y);
            ++seen[std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]];
        }
    return std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) {
        return a.second < b.second;
    })->first;
}

// The colour of the area farthest from `background` (the ink of a text).
std::uint32_t farthest_from(const Pixels& pixels, toolkit::Rect area, std::uint32_t background)
{
    std::uint32_t best = background;
    int best_distance = -1;
    for (int y = int(area.y); y < int(area.bottom()); ++y)
        for (int x = int(area.x); x < int(area.right()); ++x) {
            const std::uint8_t* p = pixels.at(x, y);
            int d = std::abs(p[0] - int(background >> 16 & 255))
                + std::abs(p[1] - int(background >> 8 & 255))
                + std::abs(p[2] - int(background & 255));
            if (d > best_distance)
                best_distance = d,
                best = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
    return best;
}

TEST(AppWindow, EmojiInRadioLabelsAndButtonsDrawInColour)
{
    fs::path root = new_user("emoji");
    write_puzzles(root);
    // The emoji and the plain rest of two labels on the first screen: the search page's
    // "🌐 Puzzles DB" radio and the control centre's "🚀 Start" button.
    struct Label {
        toolkit::Rect emoji, rest;
    };
    std::optional<Label> radio, button;
    auto shot = run_and_screenshot([&](const app::AppState& state, const runtime::Screenshot& s) {
        // Where the labels are: the same view laid out headless at the window's size.
        toolkit::testing::Harness<Message> ui(
            { float(s.width) / s.scale, float(s.height) / s.scale }, app::theme(state));
        ui.show(app::view(state));
        auto split = [&](toolkit::Rect text, float size) {
            float emoji_width = size * 1.1f;
            return Label { { text.x, text.y, emoji_width, text.h },
                { text.x + emoji_width + size * 0.3f, text.y, text.w - emoji_width - size * 0.3f,
                    text.h } };
        };
        const toolkit::Node& source = ui.find_text("🌐 Puzzles DB");
        toolkit::Rect r = ui.rect(source);
        float label_x = r.x + source.widget_size + source.spacing;
        radio = split({ label_x, r.y, r.right() - label_x, r.h }, source.text_size);
        const toolkit::Node& start = ui.find_text("🚀 Start");
        button = split(ui.rect(start), start.text_size);
    });
    ASSERT_TRUE(shot && radio && button);
    Pixels pixels { *shot };
    for (auto [name, label] : { std::pair { "radio", *radio }, std::pair { "button", *button } }) {
        SCOPED_TRACE(name);
        std::uint32_t background = most_common(pixels, label.rest);
        std::uint32_t ink = farthest_from(pixels, label.rest, background);
        // The text after the emoji has nothing but its ink on the background: the measure
        // tells a colour glyph from a monochrome one.
        EXPECT_LT(colour_glyph_pixels(pixels, label.rest, background, ink), 3);
        EXPECT_GT(colour_glyph_pixels(pixels, label.emoji, background, ink), 20);
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}

TEST(AppWindow, SavedSmallSizeOpensAtTheMinimumTheScreenFitsIn)
{
    fs::path root = new_user("small");
    write_puzzles(root);
    app::save_window_state(500, 300, false); // left by an older version, or by hand
    auto shot = run_and_screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(
        std::lround(shot->width / shot->scale), std::lround(views::minimum_window_size.width));
    EXPECT_EQ(
        std::lround(shot->height / shot->scale), std::lround(views::minimum_window_size.height));
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}

}
