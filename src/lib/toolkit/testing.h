// Headless view tests: a toolkit context with its own ImGui context and an in-memory font
// atlas (DejaVu), frames without a window or GPU, pointer and key input, and the messages the
// shown elements send.
//
//   toolkit::testing::Harness<Message> ui({ 1010, 680 });
//   ui.show(main_view(state, { 1010, 680 }));
//   auto sent = ui.click(ui.find_text("Search"));      // hover, press and release frames
//   EXPECT_EQ(sent, (std::vector<Message> { msg::SearchTab { SearchMessage::Search {} } }));
//   EXPECT_EQ(ui.rect(ui.find_id("board")).w, 8 * 60.f);
//
// Nodes found stay valid until the next show() or resize(). Finders throw std::runtime_error
// when nothing matches, so a test fails with the text it looked for.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include "runtime/task.h"
#include "toolkit/element.h"
#include "toolkit/surface.h"
#include "toolkit/theme.h"

struct ImGuiContext;

namespace toolkit::testing {

// The untyped part: the ImGui context, fonts and input of one headless window.
class Headless {
public:
    explicit Headless(Size window);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    Size size() const { return m_size; }
    void resize(Size);
    Resources& resources();

    void set_mouse(Point);
    void set_button(int button, bool down);
    void set_key(ImGuiKey, bool down);
    void set_modifiers(bool ctrl, bool shift);
    void add_text(std::string_view utf8);
    void add_wheel(float vertical, float horizontal = 0);
    Point mouse() const { return m_mouse; }
    // Vertices the last frame drew: a measure of how much of the tree was painted.
    int drawn_vertices() const { return m_vertices; }

    // One frame of the surface with the input set so far; characters and wheel steps are
    // consumed by it.
    std::vector<Emitted> frame(Surface&, const Theme&);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Size m_size;
    Point m_mouse { -1, -1 };
    int m_vertices = 0;
};

template <typename Message> class Harness {
public:
    explicit Harness(Size window = { 1010, 680 }, Theme theme = Theme::light())
        : m_headless(window)
        , m_theme(std::move(theme))
    {
    }

    // Shows the element and runs two frames, so layout is done and hover has settled.
    void show(Element<Message> element)
    {
        m_element.emplace(std::move(element));
        m_surface.set_root(m_element->take_node());
        frame();
        frame();
    }
    void set_theme(Theme theme) { m_theme = std::move(theme); }
    // A new window size: lays out again (responsive elements rebuild) and runs a frame.
    std::vector<Message> resize(Size size)
    {
        m_headless.resize(size);
        return frame();
    }

    // -- Finding ------------------------------------------------------------------------

    // The first node in tree order whose text, label, value or placeholder is `text`.
    const Node& find_text(std::string_view text) const
    {
        auto found = m_surface.find_text(text);
        if (found.empty())
            throw std::runtime_error("no element shows the text \"" + std::string(text) + "\"");
        return *found.front();
    }
    std::vector<const Node*> find_all_text(std::string_view text) const
    {
        return m_surface.find_text(text);
    }
    bool has_text(std::string_view text) const { return !m_surface.find_text(text).empty(); }
    const Node& find_id(std::string_view id) const
    {
        const Node* node = m_surface.find_id(id);
        if (!node)
            throw std::runtime_error("no element has the ID \"" + std::string(id) + "\"");
        return *node;
    }
    // The innermost ancestor (or the node itself) of the given kind: the button around a label.
    const Node& enclosing(const Node& node, Kind kind) const
    {
        for (const Node* n = &node; n; n = n->parent)
            if (n->kind == kind)
                return *n;
        throw std::runtime_error("no enclosing element of the kind asked for");
    }
    // Where the node is on screen, after scrolling.
    Rect rect(const Node& node) const { return m_surface.visible_rect(node); }
    const Node& root() const { return m_surface.root(); }

    // -- Input; each call runs frames and returns the messages sent during them ----------

    std::vector<Message> frame() { return messages(m_headless.frame(m_surface, m_theme)); }

    std::vector<Message> move(Point to)
    {
        m_headless.set_mouse(to);
        return frame();
    }
    std::vector<Message> move(const Node& node) { return move(rect(node).center()); }

    std::vector<Message> press(Point at, int button = 0)
    {
        auto sent = move(at);
        m_headless.set_button(button, true);
        append(sent, frame());
        return sent;
    }
    std::vector<Message> release(Point at, int button = 0)
    {
        m_headless.set_mouse(at);
        m_headless.set_button(button, false);
        return frame();
    }
    std::vector<Message> click(Point at)
    {
        auto sent = press(at);
        append(sent, release(at));
        return sent;
    }
    std::vector<Message> click(const Node& node) { return click(rect(node).center()); }
    std::vector<Message> right_press(Point at) { return press(at, 1); }
    std::vector<Message> right_release(Point at) { return release(at, 1); }
    std::vector<Message> right_click(const Node& node)
    {
        Point at = rect(node).center();
        auto sent = right_press(at);
        append(sent, right_release(at));
        return sent;
    }
    // Presses at `from`, moves to `to` in `steps` frames with the button held, releases there.
    std::vector<Message> drag(Point from, Point to, int steps = 4, int button = 0)
    {
        auto sent = press(from, button);
        for (int i = 1; i <= steps; ++i) {
            float t = float(i) / float(steps);
            append(sent, move({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t }));
        }
        append(sent, release(to, button));
        return sent;
    }

    // Clicks into the box, moves the cursor to the end of its text, and types the text there
    // in one frame.
    std::vector<Message> type(const Node& input, std::string_view text)
    {
        auto sent = click(input);
        m_headless.set_modifiers(true, false);
        append(sent, key(ImGuiKey_End));
        m_headless.set_modifiers(false, false);
        m_headless.add_text(text);
        append(sent, frame());
        return sent;
    }
    // Types into whatever has the keyboard focus.
    std::vector<Message> type(std::string_view text)
    {
        m_headless.add_text(text);
        return frame();
    }
    // A key pressed for one frame and released in the next (Enter, Backspace, arrows ...).
    std::vector<Message> key(ImGuiKey key)
    {
        m_headless.set_key(key, true);
        auto sent = frame();
        m_headless.set_key(key, false);
        append(sent, frame());
        return sent;
    }
    // Wheel steps over the node; positive scrolls up, as a wheel pushed away does.
    std::vector<Message> scroll(const Node& node, float steps)
    {
        auto sent = move(node);
        m_headless.add_wheel(steps);
        append(sent, frame());
        return sent;
    }
    // Opens the pick list and clicks the option shown as `option`.
    std::vector<Message> choose(const Node& pick_list, std::string_view option)
    {
        auto sent = click(pick_list);
        const Node* menu = m_surface.open_menu();
        if (!menu)
            throw std::runtime_error("the pick list did not open");
        for (std::size_t i = 0; i < menu->extras().options.size(); ++i) {
            if (menu->extras().options[i] != option)
                continue;
            // Scroll the menu until the option is in view.
            for (int guard = 0; guard < 500; ++guard) {
                Rect menu_box = m_surface.menu_rect();
                Point at = m_surface.menu_option_rect(i).center();
                if (menu_box.contains(at))
                    break;
                m_headless.set_mouse(menu_box.center());
                m_headless.add_wheel(at.y < menu_box.y ? 1.f : -1.f);
                append(sent, frame());
            }
            append(sent, click(m_surface.menu_option_rect(i).center()));
            return sent;
        }
        throw std::runtime_error("the pick list has no option \"" + std::string(option) + "\"");
    }

    // Runs a task here as the window's loop would: its jobs on this thread, its zone queries
    // answered from the surface as it was last laid out (other window actions get no reply).
    // Returns the messages the task reports.
    std::vector<Message> perform(runtime::Task<Message> task)
    {
        std::vector<Message> out;
        for (auto& part : std::move(task).take_parts()) {
            std::optional<Message> message;
            if (auto* job = std::get_if<typename runtime::Task<Message>::Job>(&part)) {
                message = job->run();
            } else {
                auto& window_job = std::get<typename runtime::Task<Message>::WindowJob>(part);
                runtime::WindowReply reply;
                if (auto* query
                    = std::get_if<runtime::window_action::FindZones>(&window_job.action))
                    reply = find_zones(m_surface, *query);
                message = window_job.then(reply);
            }
            if (message)
                out.push_back(std::move(*message));
        }
        return out;
    }

    Surface& surface() { return m_surface; }
    Headless& headless() { return m_headless; }
    const Element<Message>& element() const { return *m_element; }

private:
    Headless m_headless;
    Theme m_theme;
    std::optional<Element<Message>> m_element;
    Surface m_surface;

    std::vector<Message> messages(const std::vector<Emitted>& emitted) const
    {
        std::vector<Message> out;
        if (!m_element)
            return out;
        for (const Emitted& e : emitted)
            if (auto message = m_element->message(e))
                out.push_back(std::move(*message));
        return out;
    }
    static void append(std::vector<Message>& to, std::vector<Message> more)
    {
        for (Message& m : more)
            to.push_back(std::move(m));
    }
};

}
