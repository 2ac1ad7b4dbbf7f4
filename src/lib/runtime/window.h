// Window events and window actions as plain types, so that code above the toolkit never sees SDL.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace runtime {

enum class Key {
    Other,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Space,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct Modifiers {
    bool shift = false, control = false, alt = false, logo = false;
    bool operator==(const Modifiers&) const = default;
};

namespace event {
    struct CloseRequested { };
    struct Resized {
        float width, height;
    };
    struct Moved {
        int x, y;
    };
    struct Focused { };
    struct Unfocused { };
    struct KeyPressed {
        Key key;
        std::string text_name; // the SDL key name, e.g. "A", "Left", "F5"
        Modifiers modifiers;
    };
    struct KeyReleased {
        Key key;
        Modifiers modifiers;
    };
    struct PointerMoved {
        float x, y; // window coordinates
    };
    enum class Button { Left, Right, Middle, Other };
    struct ButtonPressed {
        Button button;
    };
    struct ButtonReleased {
        Button button;
    };
    struct WheelScrolled {
        float dx, dy;
    };
}

using Event = std::variant<event::CloseRequested, event::Resized, event::Moved, event::Focused,
    event::Unfocused, event::KeyPressed, event::KeyReleased, event::PointerMoved,
    event::ButtonPressed, event::ButtonReleased, event::WheelScrolled>;

// Which events an event listener sees: Uncaptured skips those a widget already consumed.
enum class EventScope { Uncaptured, All };

struct WindowId {
    std::uint32_t value = 0;
    bool operator==(const WindowId&) const = default;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // top row first, 4 bytes a pixel
    float scale = 1.0f; // physical pixels per logical pixel of the window
};

// An element with an explicit ID and its rectangle in window coordinates.
struct Zone {
    std::string id;
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Zone&) const = default;
};
using Zones = std::vector<Zone>;

namespace window_action {
    struct Close { };
    struct Maximize {
        bool maximized;
    };
    struct Resize {
        float width, height;
    };
    struct QueryId { };
    struct QueryMaximized { };
    struct TakeScreenshot { };
    // The elements with explicit IDs whose rectangles in the last layout contain the point,
    // outermost first; with `ids` given, only those whose ID is one of them. The same elements
    // a drag let go at that point reports.
    struct FindZones {
        float x = 0, y = 0;
        std::vector<std::string> ids;
    };
}

using WindowAction = std::variant<window_action::Close, window_action::Maximize,
    window_action::Resize, window_action::QueryId, window_action::QueryMaximized,
    window_action::TakeScreenshot, window_action::FindZones>;

// What a window action answers: nothing, the window's id, whether it is maximized, the pixels,
// or the zones found.
using WindowReply = std::variant<std::monostate, WindowId, bool, Screenshot, Zones>;

}
