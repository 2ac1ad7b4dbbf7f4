// Starting helper programs (the link launcher, the dialog program) without a shell: the
// arguments reach the program exactly as given, whatever characters they hold.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>
#include "base/result.h"

namespace platform {
struct ProgramRun {
    int exit_code = 0; // 128 + the signal number when a signal ended the program
    std::string output; // its standard output
};

// Runs `program` (searched in PATH when the name has no slash) with `arguments`, standard input
// from /dev/null and standard error discarded, and waits for it. An error means it could not
// be started.
Result<ProgramRun> run_program(
    const std::string& program, const std::vector<std::string>& arguments);

// Starts `program` with its output streams inherited and returns at once; a background thread
// collects its exit so that no zombie stays behind.
Result<void> start_program(const std::string& program, const std::vector<std::string>& arguments);
}
