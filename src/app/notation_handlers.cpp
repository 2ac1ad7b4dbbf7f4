// The handlings of the Notation page's PGN tools and of the board picture: the pasted PGN text,
// the saved and appended games and the screenshot of the board.
#include "app/notation_handlers.h"

#include <iostream>
#include "app/notation_files.h"
#include "app/tasks.h"
#include "model/state.h"
#include "games/game_library.h"

namespace app {
namespace {
    // The user is told nothing of a failed write; standard error keeps a trace of it.
    void report(const Result<void>& written)
    {
        if (!written)
            std::cerr << "Could not write " << written.error().text() << '\n';
    }
}

Task on(AppState& state, Message::PgnInputChanged message)
{
    state.pgn_input = std::move(message.text);
    return Task::none();
}

Task on(AppState& state, const Message::AnalyzePgnInput&)
{
    // The names come from the game put on the board, not from whichever game's tags come last.
    PlayerLabels labels = scan_player_labels(first_read_game(state.pgn_input));
    auto task = games::analyze_pgn_input(state);
    if (!task)
        return Task::none();
    state.white_label = std::move(labels.white);
    state.black_label = std::move(labels.black);
    return std::move(*task);
}

Task on(AppState&, Message::ScreenshotTaken message)
{
    return pick_image_file(std::move(message.screenshot));
}

Task on(AppState& state, const Message::ScreenshotFileChosen& message)
{
    if (!message.path)
        return Task::none();
    PictureSize size
        = board_picture_size(state.settings_tab.window_height, state.settings_tab.show_coordinates);
    if (auto picture = crop_board_picture(message.screenshot, size))
        report(save_jpeg_picture(*message.path, *picture));
    return Task::none();
}

Task on(AppState&, const Message::SaveGame&)
{
    return save_game_dialog();
}

Task on(AppState& state, const Message::SaveGameFileChosen& message)
{
    if (message.path)
        report(save_game_file(*message.path, saved_game_pgn(state, SavedGameForm::NewFile)));
    return Task::none();
}

Task on(AppState&, const Message::AppendGame&)
{
    return pick_append_pgn_file();
}

Task on(AppState& state, const Message::AppendGameFileChosen& message)
{
    if (message.path)
        report(append_game_file(*message.path, saved_game_pgn(state, SavedGameForm::Appended)));
    return Task::none();
}

}
