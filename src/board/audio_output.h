// The audio output that the move sounds play on, opened at start-up on the default device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct Mix_Chunk;

namespace board {

inline constexpr std::size_t sound_count = 7;

class AudioOutput {
public:
    // None when the default output device cannot be opened: the program then plays no sound.
    static std::shared_ptr<AudioOutput> open_default();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // How often each sound has started playing since the output was opened.
    std::array<std::uint64_t, sound_count> started() const;

private:
    friend void play_sound(AudioOutput&, std::size_t index);
    AudioOutput() = default;
    void play(Mix_Chunk*, std::size_t index);

    mutable std::mutex m_mutex;
    std::vector<Mix_Chunk*> m_playing; // by mixer channel: the chunk it plays or last played
    std::array<std::uint64_t, sound_count> m_started {};
};

}
