// The audio output that the move sounds play on, opened at start-up; defined with the sounds.
#pragma once

namespace board {
class AudioOutput;
}
