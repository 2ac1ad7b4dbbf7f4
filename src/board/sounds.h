// The move sounds, by index: 0 "1piece.ogg", 1 "2pieces.ogg", 2 "checkmate.mp3",
// 3 "illegal.mp3", 4 "promote.mp3", 5 "check.mp3", 6 "capture.mp3".
#pragma once

#include <cstddef>
#include "board/audio_output.h"

namespace board {
enum SoundIndex : std::size_t {
    sound_move = 0,
    sound_two_pieces = 1,
    sound_checkmate = 2,
    sound_illegal = 3,
    sound_promote = 4,
    sound_check = 5,
    sound_capture = 6,
};
void play_sound(AudioOutput&, std::size_t index);
}
