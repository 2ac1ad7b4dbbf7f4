/*
 * Plays sounds through an audio output and reads its start counters, since a test cannot listen.
 * Sound files are found from the working directory, so each test moves there before opening the
 * output, and the fixture goes to the source folder afterwards.
 */
#include "board/sounds.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {
struct SoundsTest : ::testing::Test {
    // The final 0 keeps a driver already set in the environment; otherwise SDL's dummy driver lets
    // the tests run without a sound device.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void TearDown() override { std::filesystem::current_path(TNK_SOURCE_DIR); }
};
}

TEST_F(SoundsTest, PlaysEveryShippedSoundAndMixesOverlappingOnes)
{
    std::filesystem::current_path(TNK_SOURCE_DIR "/data");
    auto audio = board::AudioOutput::open_default();
    ASSERT_TRUE(audio);
    for (std::size_t index : { board::sound_move, board::sound_two_pieces, board::sound_checkmate,
             board::sound_illegal, board::sound_check, board::sound_capture })
        board::play_sound(*audio, index);
    board::play_sound(*audio, board::sound_move); // overlaps the first
    auto started = audio->started();
    EXPECT_EQ(started[board::sound_move], 2u);
    for (std::size_t index : { board::sound_two_pieces, board::sound_checkmate,
             board::sound_illegal, board::sound_check, board::sound_capture })
        EXPECT_EQ(started[index], 1u) << index;
    board::play_sound(*audio, 99); // no such sound: nothing
}

TEST_F(SoundsTest, SkipsMissingAndUnreadableFilesSilently)
{
    auto folder = std::filesystem::path(TNK_BINARY_DIR) / "sounds_test";
    std::filesystem::create_directories(folder);
    // One file holds bytes that are no audio and the other is absent; neither may count as
    // started.
    std::ofstream(folder / "check.mp3") << "not a sound";
    std::filesystem::remove(folder / "capture.mp3");
    std::filesystem::current_path(folder);
    auto audio = board::AudioOutput::open_default();
    ASSERT_TRUE(audio);
    board::play_sound(*audio, board::sound_check);
    board::play_sound(*audio, board::sound_capture);
    EXPECT_EQ(audio->started(), (std::array<std::uint64_t, board::sound_count> {}));
}
