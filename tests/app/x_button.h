// The left button of an X server's own pointer, pressed and released through the server's XTEST
// extension, as a real mouse would press it: SDL then reads the button as held, which a drag
// needs (an event pushed into SDL's queue is a press of one frame only).
#pragma once

#include <functional>
#include <string>

namespace app_test {

class XButton {
public:
    explicit XButton(const std::string& display);
    ~XButton();
    XButton(const XButton&) = delete;
    XButton& operator=(const XButton&) = delete;

    // Whether the server was reached and offers XTEST.
    bool ready() const { return m_display != nullptr; }
    // At the pointer's position; the server has taken the event when these return.
    void press();
    void release();

private:
    void* m_display = nullptr;
};

// Starts an X server, points SDL's windows at it and runs `run` with the server's pointer
// button. Answers why it could not (no server, no XTEST), or "" once `run` has run.
std::string with_x_pointer(const std::function<void(XButton&)>& run);

}
