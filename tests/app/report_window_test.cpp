// The player-report dashboard in a real window (SDL's offscreen driver), the program in this
// process and both services on a loopback server: a new user opens the dashboard from the
// control centre, types both IDs, saves them and generates the reports, and after a restart
// the IDs are back. The steps are the messages the dashboard's widgets send (the offscreen
// window gets no pointer), each on the turn of a screenshot, so every one is drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <fmt/format.h>
#include "app/player_report_handlers.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/update.h"
#include "app/view.h"
#include "app/window_pointer.h"
#include "games/report_dashboard.h"
#include "model/message.h"
#include "model/state.h"
#include "net/loopback_server.h"
#include "runtime/window.h"

namespace {

namespace fs = std::filesystem;
using app::Message;
using app::PlayerReportMessage;
using app::Task;
using namespace std::chrono;

fs::path new_user()
{
    fs::path root = fs::temp_directory_path() / ("tnk_report_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "data" / "Tarnwick");
    fs::copy(fs::path(TNK_SOURCE_DIR) / "data", root / "run", fs::copy_options::recursive);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home" / "data").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(root / "run");
    // A window tall enough for the dashboard's controls and the first report's chart.
    app::PellmoraConfig settings = app::default_settings();
    settings.window_height = 1700;
    app::save_settings(root / "home" / "data" / "Tarnwick" / "settings.json", settings);
    return root;
}

// Per month of 2025, the player's games as Black and how many of them were won: the Black bars
// climb from 0 % in January to 100 % in March.
std::string season(std::string_view player)
{
    const int black_wins[] = { 0, 1, 2 };
    std::string text;
    for (int month = 1; month <= 3; ++month)
        for (int game = 0; game < 2; ++game)
            text += fmt::format("[Event \"Rated Blitz game\"]\n[Date \"2025.{:02}.1{}\"]\n"
                                "[White \"rival\"]\n[Black \"{}\"]\n[Result \"{}\"]\n\n"
                                "1. e4 e5 2. Nf3 Nc6 {}\n\n",
                month, game, player, game < black_wins[month - 1] ? "0-1" : "1-0",
                game < black_wins[month - 1] ? "0-1" : "1-0");
    return text;
}

// Both services; answers wait until the test has seen the dashboard analysing.
struct Services {
    LoopbackServer loopback;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;

    Services()
    {
        loopback.server().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                {
                    std::unique_lock lock(mutex);
                    changed.wait_for(lock, seconds(20), [&] { return released; });
                }
                if (request.path == "/api/games/user/alice") {
                    response.set_content(season("alice"), "application/x-chess-pgn");
                    return;
                }
                if (request.path == "/pub/player/bob/games/2025/03/pgn") {
                    response.set_content(season("bob"), "application/x-chess-pgn");
                    return;
                }
                response.status = 404;
            });
        loopback.start();
    }
    ~Services() { release(); }

    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    games::ReportServices addresses()
    {
        games::ReportServices s;
        s.lichess_base = s.chesscom_base = loopback.url("");
        s.utc_now = [] { return sys_days(2025y / March / 31) + hours(12); };
        s.options.allow_plain_http_for_loopback = true;
        return s;
    }
};

void collect(const toolkit::Node& node, std::vector<const toolkit::Node*>& out)
{
    out.push_back(&node);
    for (const toolkit::Node& child : node.children)
        collect(child, out);
}

// Whether the button labelled `label` in the view of the state can be pressed; none when the
// view shows no such button.
std::optional<bool> button_enabled(const app::AppState& state, const std::string& label)
{
    toolkit::Node root = app::view(state).take_node();
    std::vector<const toolkit::Node*> nodes;
    collect(root, nodes);
    for (const toolkit::Node* n : nodes)
        if (n->kind == toolkit::Kind::Button)
            for (const toolkit::Node& child : n->children)
                if (child.text == label)
                    return n->extras().on.press >= 0;
    return std::nullopt;
}

// Pixels of the emoji's golds and yellows (the trophy, the star, the bulb, the flash, the
// flame); no text of the dashboard or the report has such a colour.
int yellow_pixels(const runtime::Screenshot& shot)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        int r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
        n += r >= 200 && g >= 150 && b <= 90;
    }
    return n;
}

struct Bar {
    int middle = 0, bottom = 0, height = 0;
};

// The dark (Black) bars of the topmost chart on the screen at least 5 high, left to right:
// columns of solid 0.2 grey, 20 wide, standing on one line.
std::vector<Bar> black_bars(const runtime::Screenshot& shot)
{
    app_test::Pixels pixels { shot };
    std::map<int, std::vector<int>> rows_by_middle;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width;) {
            int start = x;
            while (x < shot.width && pixels.is(x, y, 0x333333, 6))
                ++x;
            // By the run's middle, which the rounded corners leave in place.
            if (x - start >= 14 && x - start <= 22)
                rows_by_middle[(start + x) / 2].push_back(y);
            x = std::max(x, start + 1);
        }
    std::vector<Bar> bars;
    for (const auto& [middle, rows] : rows_by_middle)
        for (std::size_t i = 0; i < rows.size();) {
            std::size_t j = i + 1;
            while (j < rows.size() && rows[j] == rows[j - 1] + 1)
                ++j;
            if (j - i >= 5)
                bars.push_back({ middle, rows[j - 1], int(j - i) });
            i = j;
        }
    if (bars.empty())
        return bars;
    int baseline = bars.front().bottom;
    for (const Bar& bar : bars)
        baseline = std::min(baseline, bar.bottom);
    std::erase_if(bars, [&](const Bar& bar) { return std::abs(bar.bottom - baseline) > 3; });
    return bars;
}

struct Session {
    std::vector<std::string> failures;
    std::optional<runtime::Screenshot> analysing_shot, reports_shot;
    std::optional<bool> generate_while_analysing, analysing_button_enabled;
    std::string final_status;
    bool both_reports = false;
    std::string ids_at_start;
    int code = -1;
};

Session run_user(Services& services, bool generate)
{
    Session run;
    int step = 0, turns = 0, settled = 0;
    bool files_read = false;
    auto next_turn = [] { return app_test::take_screenshot(); };
    auto report = [](PlayerReportMessage m) {
        return Task::done(Message { Message::PlayerReport { std::move(m) } });
    };
    run.code = app::run_program([&](app::AppState& state, Message message) -> Task {
        if (auto* r = std::get_if<Message::PlayerReport>(&message.kind);
            r && std::holds_alternative<PlayerReportMessage::GenerateReport>(r->message.kind))
            return app::on_player_report(state, r->message, services.addresses());
        if (std::holds_alternative<Message::StartFilesRead>(message.kind)) {
            // player_ids.txt comes with the data files read after the first frame.
            Task read = app::update(state, std::move(message));
            run.ids_at_start
                = state.player_report.lichess_id + "," + state.player_report.chesscom_id;
            files_read = true;
            if (!generate)
                return Task::window(runtime::window_action::Close {});
            return read;
        }
        if (std::holds_alternative<Message::Started>(message.kind)) {
            Task started = app::update(state, std::move(message));
            if (!generate)
                return started;
            return Task::batch({ std::move(started),
                Task::done(Message {
                    Message::ControlCenter { app::ControlCenterMessage::PlayerReportPressed {} } }),
                next_turn() });
        }
        auto* taken = std::get_if<Message::ScreenshotTaken>(&message.kind);
        if (!taken)
            return app::update(state, std::move(message));
        if (++turns > 3000) {
            run.failures.push_back(fmt::format("stopped waiting at step {}", step));
            return Task::window(runtime::window_action::Close {});
        }
        const games::PlayerReportState& dashboard = state.player_report;
        switch (step) {
        case 0: // the dashboard is open and the saved IDs (none) are in: type both IDs
            if (!state.report_open || !files_read)
                return next_turn();
            ++step;
            return Task::batch({ report(PlayerReportMessage::LichessIdChanged { "alice" }),
                report(PlayerReportMessage::ChessComIdChanged { "bob" }), next_turn() });
        case 1:
            ++step;
            return Task::batch({ report(PlayerReportMessage::SaveIds {}), next_turn() });
        case 2:
            if (dashboard.status != games::status_ids_saved)
                return next_turn();
            ++step;
            return Task::batch({ report(PlayerReportMessage::GenerateReport {}), next_turn() });
        case 3: // analysing, the answers held back: the button is disabled
            if (!dashboard.analysing)
                return next_turn();
            run.analysing_shot = taken->screenshot;
            run.analysing_button_enabled = button_enabled(state, "\u23F3 Analyzing Data...");
            run.generate_while_analysing
                = button_enabled(state, "\U0001F680 Generate Master Report");
            services.release();
            ++step;
            return next_turn();
        case 4: // both reports in: a window tall enough for the first report's chart
            if (dashboard.analysing)
                return next_turn();
            run.final_status = dashboard.status;
            run.both_reports = dashboard.lichess_report && dashboard.chesscom_report;
            ++step;
            return next_turn();
        default:
            // A few frames more, so that layout and pictures have settled.
            if (++settled < 3)
                return next_turn();
            run.reports_shot = taken->screenshot;
            return Task::window(runtime::window_action::Close {});
        }
    });
    return run;
}

TEST(ReportWindow, NewUserGeneratesBothReportsAndFindsTheIdsAfterARestart)
{
    fs::path root = new_user();
    Services services;
    Session first = run_user(services, true);
    EXPECT_EQ(first.code, 0);
    for (const std::string& failure : first.failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(first.ids_at_start, ",");

    // While the answers are held back, the Generate button is replaced by a disabled one.
    EXPECT_EQ(first.analysing_button_enabled, std::optional<bool>(false));
    EXPECT_EQ(first.generate_while_analysing, std::nullopt);
    EXPECT_EQ(first.final_status, games::status_complete);
    EXPECT_TRUE(first.both_reports);

    ASSERT_TRUE(first.analysing_shot && first.reports_shot);
    ASSERT_EQ(first.reports_shot->height, 1700);
    // The reports' emoji are drawn in colour.
    EXPECT_GT(yellow_pixels(*first.reports_shot), yellow_pixels(*first.analysing_shot) + 300);
    // The first chart's Black bars of 0 %, 50 % and 100 %: the first no more than a line, the
    // others as tall as their rates, left to right.
    std::vector<Bar> bars = black_bars(*first.reports_shot);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[0].height, 50, 3);
    EXPECT_NEAR(bars[1].height, 100, 3);
    EXPECT_LT(bars[0].middle, bars[1].middle);

    std::ifstream saved(root / "home" / "data" / "Tarnwick" / "player_ids.txt");
    std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(text, "alice,bob");

    Session second = run_user(services, false);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.ids_at_start, "alice,bob");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}

}
