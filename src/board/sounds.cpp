#include "board/sounds.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace board {
namespace {
    constexpr const char* sound_files[sound_count] = { "1piece.ogg", "2pieces.ogg", "checkmate.mp3",
        "illegal.mp3", "promote.mp3", "check.mp3", "capture.mp3" };

    // Enough for every sound of a few quick moves to overlap.
    constexpr int mixer_channels = 16;
}

std::shared_ptr<AudioOutput> AudioOutput::open_default()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(mixer_channels);
    std::shared_ptr<AudioOutput> output(new AudioOutput());
    output->m_playing.assign(mixer_channels, nullptr);
    return output;
}

AudioOutput::~AudioOutput()
{
    Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : m_playing)
        if (chunk)
            Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::array<std::uint64_t, sound_count> AudioOutput::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

void AudioOutput::play(Mix_Chunk* chunk, std::size_t index)
{
    std::lock_guard lock(m_mutex);
    // Chunks of channels that have finished are freed here rather than in the mixer's
    // callback, which runs on the audio thread where freeing is not allowed.
    for (std::size_t channel = 0; channel < m_playing.size(); ++channel) {
        if (m_playing[channel] && !Mix_Playing(static_cast<int>(channel))) {
            Mix_FreeChunk(m_playing[channel]);
            m_playing[channel] = nullptr;
        }
    }
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0 || static_cast<std::size_t>(channel) >= m_playing.size()) {
        if (channel >= 0)
            Mix_HaltChannel(channel);
        Mix_FreeChunk(chunk); // every channel is busy: this sound is dropped
        return;
    }
    if (m_playing[channel])
        Mix_FreeChunk(m_playing[channel]);
    m_playing[channel] = chunk;
    ++m_started[index];
}

void play_sound(AudioOutput& output, std::size_t index)
{
    if (index >= sound_count)
        return;
    // Read afresh on every call, from the working directory; a missing or unreadable file
    // plays nothing.
    SDL_RWops* file = SDL_RWFromFile(sound_files[index], "rb");
    if (!file)
        return;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 1);
    if (!chunk)
        return;
    output.play(chunk, index);
}

}
