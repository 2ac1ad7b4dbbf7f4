// The play mode: which board the user plays on and how the program answers.
#pragma once

#include <cstdint>

namespace board {
enum class PlayMode : std::uint8_t { Puzzle, Classroom, Engine, Training, Course };
}
