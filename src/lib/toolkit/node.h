// The untyped element tree that layout, drawing and hit-testing work on. Interactive nodes
// refer to their message makers by index; the typed Element<Message> layer owns the makers.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "toolkit/canvas.h"
#include "toolkit/geometry.h"
#include "toolkit/resources.h"
#include "toolkit/style.h"

namespace toolkit {

enum class Kind : std::uint8_t {
    Column,
    Row,
    Container,
    Space,
    Text,
    Button,
    Toggler,
    Checkbox,
    Radio,
    PickList,
    Slider,
    TextInput,
    TextEditor,
    Scrollable,
    Stack,
    MouseArea,
    Canvas,
    Image,
    Draggable,
    Responsive,
    Tooltip,
    ProgressBar,
};

enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

// An element with an explicit ID whose rectangle held the drop point.
struct DropZone {
    std::string id;
    Rect rect;
    bool operator==(const DropZone&) const = default;
};

// Where a dragged element was let go, and the zones under the pointer, outermost first.
struct Drop {
    Point point;
    Rect rect; // the dragged element's rectangle at the release, centred on the pointer
    std::vector<DropZone> zones;
    bool operator==(const Drop&) const = default;
    // The innermost zone whose ID satisfies `accept`, if any.
    const DropZone* innermost(const std::function<bool(const std::string&)>& accept) const;
};

// What a node reports to its message maker.
struct Interaction {
    enum class Kind : std::uint8_t { Signal, Flag, Text, Index, Value, Drop, Nested } kind = Kind::Signal;
    bool flag = false;
    double value = 0;
    std::size_t index = 0;
    std::string text;
    Drop drop;
    // Nested: an interaction of a node built inside a responsive element, for its maker `handler`.
    int handler = -1;
    std::shared_ptr<const Interaction> inner;
};

// Indices into the typed layer's table of message makers; -1 is none.
struct Handlers {
    int press = -1; // left press (mouse area, draggable) or click (button, radio, pick-list option)
    int release = -1;
    int right_press = -1;
    int right_release = -1;
    int enter = -1;
    int exit = -1;
    int change = -1; // toggled, typed text, chosen option, slider value, built responsive content
    int submit = -1;
    int drop = -1;
    int release_slider = -1;

    template <typename F> void for_each(F&& f)
    {
        for (int* slot : { &press, &release, &right_press, &right_release, &enter, &exit, &change,
                 &submit, &drop, &release_slider })
            f(*slot);
    }
    bool any() const
    {
        return press >= 0 || release >= 0 || right_press >= 0 || right_release >= 0 || enter >= 0
            || exit >= 0 || change >= 0 || submit >= 0 || drop >= 0;
    }
};

struct TextLine {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    float width = 0;
};

// The lines of a text, in order. Most texts are one line, which is kept in place; only texts of
// more lines take memory of their own.
class TextLines {
public:
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const TextLine* begin() const { return m_count > 1 ? m_more.data() : &m_one; }
    const TextLine* end() const { return begin() + m_count; }
    const TextLine& operator[](std::size_t i) const { return begin()[i]; }
    const TextLine& at(std::size_t i) const
    {
        if (i >= m_count)
            throw std::out_of_range("TextLines::at");
        return begin()[i];
    }
    void push_back(const TextLine& line)
    {
        if (m_count == 0) {
            m_one = line;
        } else {
            if (m_count == 1) {
                m_more.clear();
                m_more.push_back(m_one);
            }
            m_more.push_back(line);
        }
        ++m_count;
    }
    void clear()
    {
        m_count = 0;
        m_more.clear();
    }

private:
    TextLine m_one;
    std::uint32_t m_count = 0;
    std::vector<TextLine> m_more; // every line, once there are two or more
};

struct Node;

// What only some kinds use (the interactive ones, text inputs, pick lists, sliders, progress
// bars, canvases, tool tips, responsive elements and lazy columns), kept out of line so that the
// texts, rows and containers that make up most of a tree stay small and cheap to build, move and
// drop.
struct NodeExtras {
    Handlers on;
    std::vector<std::string> options;
    int selected = -1;
    std::function<Node(Size)> build; // responsive
    std::string placeholder;
    double value = 0, min = 0, max = 1, step = 1;
    TooltipPosition tooltip_position = TooltipPosition::Top;
    float gap = 0; // tooltip distance
    std::any menu_style; // pick lists
    draw::Program program;

    // Filled by layout: the texts as ImGui draws them, where they differ from the node's own.
    std::string shown;
    std::string shown_placeholder;
    std::vector<std::string> shown_options;
    Size built_for { -1, -1 }; // the size a responsive node last built its content for
    // A lazy column (a responsive node with rows): `row_count` rows of `row_height`, `spacing`
    // apart, of which build_rows makes only the window asked for; `children` holds the rows
    // [built_first, built_first + children.size()).
    std::function<Node(std::size_t first, std::size_t end)> build_rows;
    std::size_t row_count = 0;
    float row_height = 0;
    std::size_t window_first = 0, window_end = 0;
    std::size_t built_first = 0;
    bool rows_built = false;
};

inline const NodeExtras no_extras {};

struct Node {
    // The fields are in the order the layout and draw passes read them, the ones every node
    // needs first, so that a pass over a long tree reads few cache lines of each node.
    Kind kind = Kind::Space;
    bool width_set = false; // otherwise the length follows the content (a Fill child makes it Fill)
    bool height_set = false;
    Alignment align_x = Alignment::Start;
    Alignment align_y = Alignment::Start;
    bool flag = false; // toggled, checked, selected radio; secure text input; draggable copy
    // The text as ImGui draws it (emoji mapped to their atlas glyphs), made once per tree: the
    // node's own text when ImGui draws that as it stands, or extras().shown.
    bool shown_is_text = false;
    bool texts_ready = false;

    // Layout options.
    Length width = shrink;
    Length height = shrink;
    float max_width = unbounded;
    float max_height = unbounded;
    Padding padding;
    float spacing = 0;
    // Added to the handler indices of this node and its subtree, not below responsive nodes
    // (whose content numbers its makers on its own): adopting a child renumbers its makers by
    // this alone, and an interaction's maker is the node's index plus the shifts from the node
    // up to its responsive scope.
    int handler_shift = 0;

    // Filled by layout (with `lines`, `content` and `responsive_parent` below).
    ImGuiID uid = 0;
    float measured_wrap = -1; // the width `lines` were broken for
    Rect rect; // absolute, before any scrolling
    Rect extent; // the rectangle and every descendant's, for culling and hit-testing

    std::vector<Node> children;
    const Node* parent = nullptr;
    const Node* responsive_parent = nullptr;

private:
    std::unique_ptr<NodeExtras> m_extras; // extras()

public:
    std::string id; // explicit ID: a drop zone, a stable ImGui ID, a handle for tests

    // Content: the text of a text, the label of a radio, checkbox or toggler, the value of a
    // text input, the image path of an image.
    float text_size = 16;
    float line_height = 1.3f; // times the text size
    Size content; // a scrollable's content size
    std::string text;
    TextLines lines;
    FontFace font;
    std::optional<Color> color;
    float widget_size = 16; // the circle of a radio, the box of a checkbox, the height of a toggler
    std::any style; // the kind's style function (ContainerStyleFn for a container, ...)

    // The fields of the kinds that use them; reading never makes them.
    const NodeExtras& extras() const { return m_extras ? *m_extras : no_extras; }
    NodeExtras& edit_extras()
    {
        if (!m_extras)
            m_extras = std::make_unique<NodeExtras>();
        return *m_extras;
    }

    const std::string& shown_text() const { return shown_is_text ? text : extras().shown; }

    bool interactive() const
    {
        return extras().on.any() || kind == Kind::TextInput || kind == Kind::TextEditor;
    }
};

}
