#include "app/x_button.h"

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

}
