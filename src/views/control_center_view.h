// The floating control centre: its title bar, display switches, main menu and the quick
// actions of the play mode.
#pragma once

#include <cstddef>
#include <string>
#include "model/control_center_state.h"
#include "model/language.h"
#include "model/message.h"
#include "model/play_mode.h"
#include "toolkit/element.h"

namespace views {

// What the panel shows besides its own state.
struct ControlCenterValues {
    bool flip_board = false, coordinates = false, eval_bar = true, engine_hints = true;
    bool training_arrows = true, course_arrows = true, right_panel = true, play_sound = true;
    bool auto_load = true;
    board::PlayMode mode = board::PlayMode::Puzzle;
    bool engine_running = false;
    std::size_t history_length = 1;
    bool reviewing = false;
    bool restore_available = false;
    bool has_previous = false;
    bool has_next = false;
    std::uint8_t puzzle_state = 2; // 0 unsolved, 1 solved, 2 no puzzle
    bool is_favourite = false;
    std::string puzzle_number_text;
    std::size_t puzzle_count = 0;
    app::Language lang = app::Language::English;
};

toolkit::Element<app::Message> control_center_view(
    const ControlCenterState&, const ControlCenterValues&);

}
