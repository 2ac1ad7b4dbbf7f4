// A virtual X server (Xvfb) of the test's own, for window tests that need a real pointer: SDL's
// offscreen driver never gives its window the pointer's focus.
//
//   app_test::XServer x;
//   ASSERT_EQ(x.failure(), "");
//   ::setenv("DISPLAY", x.display().c_str(), 1);
//
// The server picks a free display itself (-displayfd) and writes its number and then a line
// break; the number is read up to that line break, since a server whose pipe is closed between
// the two writes ends itself. Every test process on the machine starts its server under one
// file lock, so parallel tests do not race through the displays, and a start that fails anyway
// is tried again.
#pragma once

#include <string>
#include <sys/types.h>

namespace app_test {

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N" while the server runs, else empty.
    const std::string& display() const { return m_display; }
    // Why the server did not start; empty when it runs.
    const std::string& failure() const { return m_failure; }

private:
    bool start_once();
    void stop();

    pid_t m_pid = -1;
    std::string m_display;
    std::string m_failure;
};

}
