#include "app/program.h"

#include <cstdio>
#include "app/boot.h"
#include "openings/master_crawl.h"
#include "app/subscription.h"
#include "app/tasks.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/version_check.h"
#include "app/view.h"
#include "app/window_icon.h"
#include "lang/lang.h"
#include "model/state.h"
#include "model/version.h"
#include "toolkit/fonts.h"
#include "toolkit/run.h"
#include "views/board_grid.h"
#include "views/embedded.h"
#include "views/main_view.h"

namespace app {

toolkit::WindowSettings window_settings(const PellmoraConfig& settings)
{
    toolkit::WindowSettings window;
    window.title = std::string(window_title);
    window.size = { settings.window_width, settings.window_height };
    // Smaller, the mode bar's radios would overlap and the right column be cut off.
    window.min_size = views::minimum_window_size;
    window.icon = window_icon();
    // The atlas starts small and grows with the texts on screen (Chinese and emoji included).
    window.fonts.default_size = 16;
    return window;
}

// The board's glyphs with the diagram piece set come from this font, which the program carries
// so that they never depend on the fonts installed.
Task load_diagram_font()
{
    return Task::detached([] {
        auto bytes = views::chess_alpha_font();
        (void)toolkit::register_font(
            views::diagram_font_family, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    });
}

Task startup_tasks(const AppState& state)
{
    return Task::batch({ load_diagram_font(), query_window_id(), ready_message(Message::Started {}),
        load_start_files(state.master_explorer->shared_cache_file()), check_version() });
}

int run_program(UpdateFunction update_function)
{
    const PellmoraConfig& settings = startup_settings();
    bool db_present = puzzle_file_present(settings.puzzle_db_location);
    auto result = toolkit::run<AppState, Message>({
        .boot =
            [db_present] {
                AppState state = boot(db_present);
                Task tasks = startup_tasks(state);
                return std::pair { std::move(state), std::move(tasks) };
            },
        .update = std::move(update_function),
        .view = view,
        .subscription = subscription,
        .theme = theme,
        .window = window_settings(settings),
    });
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().text().c_str());
        return 1;
    }
    return 0;
}

int run_program()
{
    return run_program(update);
}

}
