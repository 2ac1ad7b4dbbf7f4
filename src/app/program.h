// The program: its window, its first tasks, and the loop that runs until the window closes.
#pragma once

#include <functional>
#include "app/task.h"
#include "app/settings.h"
#include "toolkit/window.h"

namespace app {

struct AppState;

// Title "Tarnwick v3.1.0", the saved size, the icon and the fonts of every translated text.
toolkit::WindowSettings window_settings(const PellmoraConfig&);

// Side by side: the diagram font, the window's identity, Started, the data files, the version
// check.
Task startup_tasks();

using UpdateFunction = std::function<Task(AppState&, Message)>;

// Runs the program until its window closes and gives its exit code: 0, or 1 after one line
// "Error: " and the reason on standard error when the window cannot be created.
int run_program(UpdateFunction update_function);
int run_program();

}
