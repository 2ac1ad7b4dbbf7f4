// What the benches that run the whole program share: a new user's home of their own, and the
// close request the window system sends.
#pragma once

#include <SDL.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// A fresh home and data folder under the temporary folder, named after the bench and this
// process, made the program's (HOME, XDG_DATA_HOME), with SDL's offscreen driver unless
// SDL_VIDEODRIVER names another and no sound. Gives the home; its data folder is
// <home>/data/Tarnwick. The bench removes it at its end.
inline std::filesystem::path enter_new_user_home(const std::string& bench)
{
    std::filesystem::path root = std::filesystem::temp_directory_path()
        / ("tnk-" + bench + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "data" / "Tarnwick");
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    return root;
}

// Asks the program's window to close, from any thread.
inline void ask_window_to_close()
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}
