/*
 * Presses and releases pointer button 1 through the XTEST extension, over a connection of its own
 * to the X display. A button whose connection or extension check failed holds no handle, and its
 * presses do nothing. with_x_pointer starts a server, points the environment at it and runs the
 * given function, returning an empty text or the reason it could not.
 */
#include "app/x_button.h"

#include "app/x_server.h"

#include <cstdlib>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace app_test {
namespace {
    Display* display_of(void* handle)
    {
        return static_cast<Display*>(handle);
    }
    void send(void* handle, bool down)
    {
        if (!handle)
            return;
        XTestFakeButtonEvent(display_of(handle), 1, down ? True : False, CurrentTime);
        // Xlib buffers requests, so the event could otherwise stay in this process; XSync sends it
        // and waits until the server has handled it.
        XSync(display_of(handle), False);
    }
}

XButton::XButton(const std::string& display)
{
    Display* opened = XOpenDisplay(display.c_str());
    if (!opened)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(opened, &event, &error, &major, &minor)) {
        XCloseDisplay(opened);
        return;
    }
    m_display = opened;
}

XButton::~XButton()
{
    if (m_display)
        XCloseDisplay(display_of(m_display));
}

void XButton::press()
{
    send(m_display, true);
}

void XButton::release()
{
    send(m_display, false);
}

std::string with_x_pointer(const std::function<void(XButton&)>& run)
{
    XServer x;
    if (!x.failure().empty())
        return x.failure();
    // Declared after the server, so its connection is closed before the server object is
    // destroyed.
    XButton button(x.display());
    if (!button.ready())
        return "the X server offers no XTEST to press its pointer's button";
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    run(button);
    return {};
}

}
