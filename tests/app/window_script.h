// What the pointer-driven window tests share beyond window_pointer.h: where the window itself
// laid out the elements that carry an ID, and a user's gestures played one frame at a time.
//
// The window's drop-zone query answers, for a point, the elements with an ID under it and
// their whole rectangles, so asking it at every point of a grid finer than the smallest such
// element finds them all, exactly where the window drew them (a layout of the same view
// without the window places texts of other sizes a few pixels apart).
#pragma once

#include <SDL.h>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "app/task.h"
#include "app/x_button.h"
#include "model/message.h"
#include "runtime/window.h"

namespace app_test {

struct WindowZones {
    std::map<std::string, runtime::Zone> found;

    bool has(const std::string& id) const { return found.count(id) != 0; }
    const runtime::Zone& at(const std::string& id) const { return found.at(id); }
    std::pair<int, int> centre(const std::string& id) const
    {
        const runtime::Zone& z = found.at(id);
        return { int(z.x + z.width / 2), int(z.y + z.height / 2) };
    }
};

// The zones of the window's last layout, asked at every `step` pixels of the window; the
// answers arrive before update returns to the loop.
inline app::Task scan_zones(
    const std::shared_ptr<WindowZones>& zones, int width, int height, int step = 6)
{
    zones->found.clear();
    std::vector<app::Task> queries;
    for (int y = step / 2; y < height; y += step)
        for (int x = step / 2; x < width; x += step)
            queries.push_back(
                app::Task::window(runtime::window_action::FindZones { float(x), float(y), {} },
                    [zones](const runtime::WindowReply& reply) -> std::optional<app::Message> {
                        if (auto* list = std::get_if<runtime::Zones>(&reply))
                            for (const runtime::Zone& zone : *list)
                                zones->found.emplace(zone.id, zone);
                        return std::nullopt;
                    }));
    return app::Task::batch(std::move(queries));
}

// A user's gestures as steps of one frame each: the input backend needs the pointer's move, the
// press and the release in frames of their own. The button goes through the X server, so SDL
// reads it as held while a drag moves.
class Gestures {
public:
    explicit Gestures(XButton& button)
        : m_button(button)
    {
    }

    void click(std::pair<int, int> at)
    {
        move(at);
        wait(1);
        m_steps.push_back([this] { m_button.press(); });
        m_steps.push_back([this] { m_button.release(); });
        wait(3);
    }
    // Pressed on `from`, carried over in eight moves with the button held, let go on `to`; the
    // frames after it carry the drop's zone query and its answer.
    void drag(std::pair<int, int> from, std::pair<int, int> to)
    {
        move(from);
        wait(1);
        m_steps.push_back([this] { m_button.press(); });
        wait(1);
        constexpr int moves = 8;
        for (int k = 1; k <= moves; ++k)
            move({ from.first + (to.first - from.first) * k / moves,
                from.second + (to.second - from.second) * k / moves });
        m_steps.push_back([this] { m_button.release(); });
        wait(4);
    }
    void wait(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_steps.push_back([] {});
    }
    // Something the test does between gestures, in the frame its turn comes.
    void then(std::function<void()> step) { m_steps.push_back(std::move(step)); }

    bool done() const { return m_steps.empty(); }
    // Runs the next step; true when there was one.
    bool step()
    {
        if (m_steps.empty())
            return false;
        auto next = std::move(m_steps.front());
        m_steps.pop_front();
        next();
        return true;
    }

private:
    void move(std::pair<int, int> at)
    {
        m_steps.push_back([at] {
            if (SDL_Window* window = SDL_GL_GetCurrentWindow())
                SDL_WarpMouseInWindow(window, at.first, at.second);
        });
    }

    XButton& m_button;
    std::deque<std::function<void()>> m_steps;
};

}
