// Services of the other subsystems that the application core calls, declared in their own
// headers. Each is built with its subsystem; until then it does nothing, and the program runs
// without that part.
#include "board/engine_control.h"
#include "board/engine_stream.h"
#include "board/sounds.h"
#include "games/pgn_reading.h"
#include "openings/opening_names.h"
#include "puzzles/download.h"
#include "views/control_center.h"

#include "app/message.h"
#include "app/state.h"

namespace board {
runtime::Task<app::Message> on_engine_message(app::AppState&, app::Message)
{
    // FIXME: built with the engine control
    return runtime::Task<app::Message>::none();
}

void stop_engine(app::AppState&)
{
    // FIXME: built with the engine control
}

void run_engine(
    std::string, std::string, std::string, runtime::Sender<app::Message>, std::stop_token)
{
    // FIXME: built with the engine stream
}

void play_sound(AudioOutput&, std::size_t)
{
    // FIXME: built with the move sounds
}
}

namespace views {
void update_control_center(ControlCenterState&, const app::ControlCenterMessage&)
{
    // FIXME: built with the control-centre panel
}
}

namespace puzzles {
void download_puzzle_db(runtime::Sender<app::Message>, std::stop_token)
{
    // FIXME: built with the puzzle-database download
}
}

namespace openings {
void update_opening_name(app::AppState&)
{
    // FIXME: built with the opening names
}

runtime::Task<app::Message> find_opening_name(app::AppState&)
{
    // FIXME: built with the opening names
    return runtime::Task<app::Message>::none();
}

void update_trainer_book_moves(app::AppState&)
{
    // FIXME: built with the opening trainer
}

std::optional<std::string> read_scrambled_file(const std::filesystem::path&)
{
    // FIXME: built with the scrambled game files
    return std::nullopt;
}
}

namespace games {
std::vector<PgnGame> parse_pgn_games(std::string_view)
{
    // FIXME: built with the PGN game reading
    return {};
}

std::string read_pgn_file(const std::filesystem::path&)
{
    // FIXME: built with the PGN game reading
    return {};
}
}
