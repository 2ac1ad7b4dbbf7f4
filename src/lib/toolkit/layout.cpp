/*
 * Gives the nodes of a view tree their sizes and positions in three passes. Layout::prepare() sets
 * IDs, readies texts and lets unset lengths follow the children; Layout::place() then hands limits
 * down and takes sizes back up, with each parent positioning its children relative to itself;
 * absolutize() finally turns those positions into viewport coordinates. Responsive nodes and lazy
 * columns build children in the middle of the second pass, once their size is known, and prepare
 * them on the spot. Text is broken into lines by break_lines(), whose result is kept in the node.
 */
#include "toolkit/layout.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <imgui_internal.h>
#include "toolkit/emoji.h"

namespace toolkit {
namespace {

    // The range a parent allows for a child's size. Equal minimum and maximum pin a side for a
    // child that fills or shrinks; an infinite maximum means that the side may grow as its content
    // needs.
    struct Limits {
        float min_w = 0, min_h = 0, max_w = unbounded, max_h = unbounded;
        // Drops the minimum, so that content may be smaller than the box that holds it.
        Limits loose() const { return { 0, 0, max_w, max_h }; }
        // An infinite maximum stays infinite. Padding wider than the box leaves 0 rather than a
        // negative side.
        Limits shrink(const Padding& p) const
        {
            return { std::max(0.f, min_w - p.horizontal()), std::max(0.f, min_h - p.vertical()),
                std::max(0.f, max_w - p.horizontal()), std::max(0.f, max_h - p.vertical()) };
        }
    };

    // A Fixed length ignores the limits. Fill takes the maximum, but an infinite one offers
    // nothing to fill, so the content decides. Shrink keeps the content within the limits, and the
    // minimum wins: content 250 under a maximum of 200 gives 200, content 30 over a minimum of 50
    // gives 50.
    float resolve(Length length, float min, float max, float intrinsic)
    {
        switch (length.kind) {
        case Length::Kind::Fixed:
            return length.value;
        case Length::Kind::Fill:
            return std::isinf(max) ? std::max(intrinsic, min) : max;
        case Length::Kind::Shrink:
            break;
        }
        return std::max(min, std::min(intrinsic, max));
    }

    // The free space is negative when a child is larger than its place. Centred with -20 it starts
    // at -10 and sticks out equally on both sides.
    float aligned(Alignment alignment, float free)
    {
        switch (alignment) {
        case Alignment::Start:
            return 0;
        case Alignment::Center:
            return free / 2;
        case Alignment::End:
            return free;
        }
        return 0;
    }

    // The kinds whose unset lengths follow their children. Responsive is not among them: its
    // children are built from its size, so they cannot decide it.
    bool has_children_lengths(Kind kind)
    {
        switch (kind) {
        case Kind::Column:
        case Kind::Row:
        case Kind::Container:
        case Kind::Scrollable:
        case Kind::Stack:
        case Kind::MouseArea:
        case Kind::Draggable:
        case Kind::Button:
        case Kind::Tooltip:
            return true;
        default:
            return false;
        }
    }

    // A child's ID path: from its index, or for a lazy column's row from the row's number, so
    // that a row keeps its ID wherever the built window starts.
    ImGuiID child_path(const Node& parent, std::size_t i)
    {
        // Row 40 hashes the same number whether the window starts at 38 (i = 2) or at 40 (i = 0).
        // Both built_first and the parent's uid must be up to date before this is called.
        if (parent.kind == Kind::Responsive && parent.extras().build_rows) {
            std::uint64_t row = parent.extras().built_first + i;
            return ImHashData(&row, sizeof row, parent.uid);
        }
        int index = int(i);
        return ImHashData(&index, sizeof index, parent.uid);
    }

    class Layout {
    public:
        Layout(Resources& resources, Size viewport)
            : m_resources(resources)
            , m_viewport(viewport)
        {
        }

        // IDs, responsive scopes and the lengths that follow the content, bottom-up.
        void prepare(Node& node, ImGuiID path, const Node* responsive)
        {
            // An explicit id is hashed with a fixed seed instead of the path, so the node keeps
            // its uid when it moves within the tree. Two nodes with the same id get the same uid.
            // The children's paths start from the uid chosen here.
            node.uid = node.id.empty() ? path : ImHashStr(node.id.c_str(), node.id.size(), 0x746b);
            node.responsive_parent = responsive;
            // Texts are handled once per node, before anything is measured with their font. While
            // the flag is set, a changed text, placeholder or option is not picked up.
            if (!node.texts_ready) {
                if (node.kind != Kind::Image && !node.text.empty())
                    m_resources.need(node.font, node.text_size, node.text);
                const std::string& placeholder = node.extras().placeholder;
                if (!placeholder.empty())
                    m_resources.need(node.font, node.text_size, placeholder);
                for (const std::string& option : node.extras().options)
                    m_resources.need(node.font, node.text_size, option);
                node.shown_is_text = false;
                // A separate display copy is stored only if it differs from the text. Inputs and
                // editors get none here.
                if (node.kind != Kind::TextInput && node.kind != Kind::TextEditor
                    && node.kind != Kind::Image) {
                    node.shown_is_text = displays_as_is(node.text);
                    if (!node.shown_is_text)
                        node.edit_extras().shown = display_text(node.text);
                }
                // Only nodes with a placeholder or options have these texts to show.
                if (!placeholder.empty() || !node.extras().options.empty()) {
                    NodeExtras& more = node.edit_extras();
                    more.shown_placeholder = display_text(more.placeholder);
                    // Emptied first, so that preparing the node again does not append the options
                    // a second time.
                    more.shown_options.clear();
                    for (const std::string& option : node.extras().options)
                        more.shown_options.push_back(display_text(option));
                }
                node.texts_ready = true;
            }
            // Set again in each pass, because a node that was moved has a new address and its
            // children would still point to the old one.
            for (Node& child : node.children)
                child.parent = &node;
            // Children of a responsive node belong to that node, while the node itself keeps the
            // enclosing one as its scope.
            const Node* inner = node.kind == Kind::Responsive ? &node : responsive;
            bool fill_w = false, fill_h = false;
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                Node& child = node.children[i];
                // Must come before the lengths are read: this call may itself turn the child's
                // unset length into fill. That is how a filling node deep in the tree makes its
                // unset ancestors fill as well.
                prepare(child, child_path(node, i), inner);
                // A stack and a tool tip take their size from their first child only.
                if ((node.kind != Kind::Tooltip && node.kind != Kind::Stack) || i == 0) {
                    fill_w = fill_w || child.width.is_fill();
                    fill_h = fill_h || child.height.is_fill();
                }
            }
            if (!has_children_lengths(node.kind))
                return;
            // A scrollable's content cannot fill the axis it scrolls along, so only the other
            // axis follows the content.
            bool scrolls_vertically = node.kind == Kind::Scrollable && !node.flag;
            bool scrolls_horizontally = node.kind == Kind::Scrollable && node.flag;
            // Lengths that were set explicitly stay. A derived fill has portion 1, even when the
            // child that caused it asks for a larger portion.
            if (!node.width_set)
                node.width = fill_w && !scrolls_horizontally ? fill : shrink;
            if (!node.height_set)
                node.height = fill_h && !scrolls_vertically ? fill : shrink;
        }

        // Stores the size only; the parent sets x and y afterwards. A node may be placed several
        // times in one pass, and the last call counts, for its descendants too.
        Size place(Node& node, Limits limits)
        {
            Size size = measure(node, limits);
            node.rect.w = size.width;
            node.rect.h = size.height;
            return size;
        }

    private:
        Resources& m_resources;
        Size m_viewport;

        ImFont* font_of(const Node& node) { return m_resources.font(node.font, node.text_size); }

        float line_height(const Node& node) const { return node.text_size * node.line_height; }

        Size measure(Node& node, Limits limits)
        {
            switch (node.kind) {
            case Kind::Row:
                return flex(node, limits, true);
            case Kind::Column:
                return flex(node, limits, false);
            case Kind::Container:
                return container(node, limits);
            case Kind::Button:
                return button(node, limits);
            case Kind::Space:
            case Kind::Canvas:
            case Kind::Image:
            case Kind::ProgressBar:
                // These have no content to measure, so with Shrink they fall to the minimum, often
                // 0.
                return { resolve(node.width, limits.min_w, limits.max_w, 0),
                    resolve(node.height, limits.min_h, limits.max_h, 0) };
            case Kind::Text:
                return text(node, limits);
            case Kind::Toggler:
            case Kind::Checkbox:
            case Kind::Radio:
                return labelled(node, limits);
            case Kind::PickList:
                return pick_list(node, limits);
            case Kind::Slider: {
                float handle = 16;
                return { resolve(node.width, limits.min_w, limits.max_w, 100),
                    resolve(node.height, limits.min_h, limits.max_h, handle) };
            }
            case Kind::TextInput:
            case Kind::TextEditor:
                return text_input(node, limits);
            case Kind::Scrollable:
                return scrollable(node, limits);
            case Kind::Stack:
                return stack(node, limits);
            case Kind::MouseArea:
            case Kind::Draggable:
                return wrapper(node, limits);
            case Kind::Tooltip:
                return tooltip(node, limits);
            case Kind::Responsive:
                return responsive(node, limits);
            }
            return {};
        }

        // Rows and columns share this code: "main" is the axis along which the children follow
        // each other, "cross" the other one. Children with a length of their own are measured
        // first, then the filling ones divide the rest, then those that fill across are placed
        // again at the final thickness, and positions come last.
        Size flex(Node& node, Limits limits, bool horizontal)
        {
            auto main_len = [&](const Node& n) { return horizontal ? n.width : n.height; };
            auto cross_len = [&](const Node& n) { return horizontal ? n.height : n.width; };
            auto make = [&](float min_main, float max_main, float min_cross, float max_cross) {
                return horizontal ? Limits { min_main, min_cross, max_main, max_cross }
                                  : Limits { min_cross, min_main, max_cross, max_main };
            };
            auto main_of = [&](Size s) { return horizontal ? s.width : s.height; };
            auto cross_of = [&](Size s) { return horizontal ? s.height : s.width; };

            const Padding& pad = node.padding;
            float pad_main = horizontal ? pad.horizontal() : pad.vertical();
            float pad_cross = horizontal ? pad.vertical() : pad.horizontal();
            Length own_main = main_len(node);
            float max_main = horizontal ? limits.max_w : limits.max_h;
            float min_main = horizontal ? limits.min_w : limits.min_h;
            float max_cross = horizontal ? limits.max_h : limits.max_w;
            float min_cross = horizontal ? limits.min_h : limits.min_w;
            // A fixed length replaces the parent's limits, also when it is larger than they allow.
            if (own_main.kind == Length::Kind::Fixed)
                max_main = min_main = own_main.value;
            Length own_cross = cross_len(node);
            if (own_cross.kind == Length::Kind::Fixed)
                max_cross = min_cross = own_cross.value;

            std::size_t count = node.children.size();
            float spacing = count > 1 ? node.spacing * float(count - 1) : 0;
            float avail_cross = std::max(0.f, max_cross - pad_cross);
            float remaining = std::max(0.f, max_main - pad_main - spacing);
            // Without a bound there is no rest to divide, as along the scrolling axis of a
            // scrollable. Filling children are then measured in the first loop like the others and
            // get the size of their content.
            bool bounded = !std::isinf(remaining);

            // Children that fill across take the thickness the others give the line; only a line
            // of such children alone is as thick as they measure.
            float used = 0, cross = 0, fill_cross = 0, portions = 0;
            auto note_cross = [&](const Node& child, float c) {
                if (cross_len(child).is_fill())
                    fill_cross = std::max(fill_cross, c);
                else
                    cross = std::max(cross, c);
            };
            // The children's main lengths; a line of a few children keeps them on the stack.
            float few[16] {};
            std::vector<float> many(count > std::size(few) ? count : 0);
            float* mains = count > std::size(few) ? many.data() : few;
            for (std::size_t i = 0; i < count; ++i) {
                Node& child = node.children[i];
                if (main_len(child).is_fill() && bounded) {
                    portions += main_len(child).portion();
                    continue;
                }
                // Each child is offered what the ones before it left. With 300 remaining and a
                // first child of 250, the second gets at most 50.
                Size s = place(child, make(0, std::max(0.f, remaining - used), 0, avail_cross));
                mains[i] = main_of(s);
                used += mains[i];
                note_cross(child, cross_of(s));
            }
            if (portions > 0) {
                // With 300 remaining, 60 used and portions 1 and 2, the share is 240 / 3 = 80, so
                // the children get 80 and 160. If the others used up everything, the share is 0.
                float share = std::max(0.f, remaining - used) / portions;
                for (std::size_t i = 0; i < count; ++i) {
                    Node& child = node.children[i];
                    if (!main_len(child).is_fill())
                        continue;
                    float main = share * main_len(child).portion();
                    Size s = place(child, make(main, main, 0, avail_cross));
                    // The measured length is taken, not the share, because a child's own maximum
                    // can keep it smaller.
                    mains[i] = main_of(s);
                    used += mains[i];
                    note_cross(child, cross_of(s));
                }
            }

            // Despite the name, this is true for a shrinking child too, not just for one with a
            // fixed thickness.
            bool any_fixed_cross = std::any_of(node.children.begin(), node.children.end(),
                [&](const Node& child) { return !cross_len(child).is_fill(); });
            // In a row with a text 40 high and a filling divider that first measured 600, cross
            // stays 40 and the divider is fitted to it below. If all of them fill, the 600 stands.
            if (!any_fixed_cross)
                cross = fill_cross;
            // The limits apply to the outer size, so the padding is added before resolving and
            // taken off again for the children.
            float own_cross_size = resolve(own_cross, min_cross, max_cross, cross + pad_cross);
            float inner_cross = std::max(0.f, own_cross_size - pad_cross);
            // Children that fill the cross axis take the line's final thickness.
            for (std::size_t i = 0; i < count; ++i) {
                Node& child = node.children[i];
                // The main length is pinned to the one found before, so that the new thickness
                // cannot shift the siblings. A child that already has the right thickness is not
                // measured twice.
                if (cross_len(child).is_fill() && cross_of(child.rect.size()) != inner_cross)
                    place(child, make(mains[i], mains[i], inner_cross, inner_cross));
            }

            float own_main_size = resolve(own_main, min_main, max_main, used + spacing + pad_main);
            float position = horizontal ? pad.left : pad.top;
            Alignment cross_align = horizontal ? node.align_y : node.align_x;
            for (std::size_t i = 0; i < count; ++i) {
                Node& child = node.children[i];
                // Uses the child's size after the second placing, so this loop has to come after
                // it.
                float offset = aligned(cross_align, inner_cross - cross_of(child.rect.size()));
                if (horizontal) {
                    child.rect.x = position;
                    child.rect.y = pad.top + offset;
                } else {
                    child.rect.x = pad.left + offset;
                    child.rect.y = position;
                }
                position += main_of(child.rect.size()) + node.spacing;
            }
            return horizontal ? Size { own_main_size, own_cross_size }
                              : Size { own_cross_size, own_main_size };
        }

        // Narrows the limits to a node's own lengths and maximum size.
        Limits own(const Node& node, Limits limits)
        {
            if (node.width.kind == Length::Kind::Fixed)
                limits.min_w = limits.max_w = node.width.value;
            if (node.height.kind == Length::Kind::Fixed)
                limits.min_h = limits.max_h = node.height.value;
            // The maximum size also caps a fixed length: 500 with a max_width of 300 gives a
            // maximum of 300. The minimum is then lowered to match, so that it never exceeds the
            // maximum.
            limits.max_w = std::min(limits.max_w, node.max_width);
            limits.max_h = std::min(limits.max_h, node.max_height);
            limits.min_w = std::min(limits.min_w, limits.max_w);
            limits.min_h = std::min(limits.min_h, limits.max_h);
            return limits;
        }

        // Lays out a box around its first child; further children are not placed. The child is
        // measured loosely first, since the size of a shrinking box depends on it.
        Size padded(Node& node, Limits limits, bool align_content)
        {
            limits = own(node, limits);
            Size content {};
            if (!node.children.empty())
                content = place(node.children[0], limits.shrink(node.padding).loose());
            Size size { resolve(node.width, limits.min_w, limits.max_w,
                            content.width + node.padding.horizontal()),
                resolve(node.height, limits.min_h, limits.max_h,
                    content.height + node.padding.vertical()) };
            // Needed although own() narrowed the limits: resolve() returns a fixed length as it
            // is, past them.
            size.width = std::min(size.width, node.max_width);
            size.height = std::min(size.height, node.max_height);
            if (!node.children.empty()) {
                Node& child = node.children[0];
                float inner_w = size.width - node.padding.horizontal(),
                      inner_h = size.height - node.padding.vertical();
                // A child that fills gets the final inner size, which may exceed what it measured
                // at.
                if ((child.width.is_fill() && child.rect.w != inner_w)
                    || (child.height.is_fill() && child.rect.h != inner_h)) {
                    // Only a filling side is changed; the other is pinned to its measured length.
                    float w = child.width.is_fill() ? std::max(0.f, inner_w) : child.rect.w;
                    float h = child.height.is_fill() ? std::max(0.f, inner_h) : child.rect.h;
                    place(child, { w, h, w, h });
                }
                child.rect.x = node.padding.left
                    + (align_content ? aligned(node.align_x, inner_w - child.rect.w) : 0);
                child.rect.y = node.padding.top
                    + (align_content ? aligned(node.align_y, inner_h - child.rect.h) : 0);
            }
            return size;
        }

        Size container(Node& node, Limits limits) { return padded(node, limits, true); }
        // A button's content stays at the top left inside the padding, whatever align_x and
        // align_y say.
        Size button(Node& node, Limits limits) { return padded(node, limits, false); }

        // Passes the limits on unchanged and is exactly as large as its child. The node's own
        // lengths are not used here; they tell its parent whether it fills.
        Size wrapper(Node& node, Limits limits)
        {
            if (node.children.empty())
                return {};
            Size s = place(node.children[0], limits);
            node.children[0].rect.x = node.children[0].rect.y = 0;
            return s;
        }

        // The tip is measured against the whole viewport and adds nothing to the node's size, so
        // showing it does not push the layout around.
        Size tooltip(Node& node, Limits limits)
        {
            Size s = wrapper(node, limits);
            if (node.children.size() > 1) {
                place(node.children[1], { 0, 0, m_viewport.width, m_viewport.height });
                node.children[1].rect.x = node.children[1].rect.y = 0;
            }
            return s;
        }

        Size text(Node& node, Limits limits)
        {
            limits = own(node, limits);
            float wrap = node.width.kind == Length::Kind::Fixed ? node.width.value : limits.max_w;
            // Lines are broken again only when the width differs, which saves measuring the text
            // in each pass. A new text or font at the same width is not noticed here, so such a
            // change needs measured_wrap reset.
            if (node.measured_wrap != wrap) {
                node.lines = break_lines(node.shown_text(), font_of(node), node.text_size, wrap);
                node.measured_wrap = wrap;
            }
            float width = 0;
            for (const TextLine& line : node.lines)
                width = std::max(width, line.width);
            float height = float(std::max<std::size_t>(1, node.lines.size())) * line_height(node);
            return { resolve(node.width, limits.min_w, limits.max_w, width),
                resolve(node.height, limits.min_h, limits.max_h, height) };
        }

        // The label is not wrapped, it breaks at newlines only, and the spacing counts only beside
        // a label. With widget_size 16, spacing 8 and a label 50 wide, a checkbox takes 16 + 58 =
        // 74 and a toggler, whose box is twice as wide, 32 + 58 = 90.
        Size labelled(Node& node, Limits limits)
        {
            float box = node.kind == Kind::Toggler ? node.widget_size * 2 : node.widget_size;
            float label_w = 0, label_h = 0;
            if (!node.text.empty()) {
                node.lines
                    = break_lines(node.shown_text(), font_of(node), node.text_size, unbounded);
                for (const TextLine& line : node.lines)
                    label_w = std::max(label_w, line.width);
                label_h = float(node.lines.size()) * line_height(node);
                label_w += node.spacing;
            } else {
                node.lines.clear();
            }
            return { resolve(node.width, limits.min_w, limits.max_w, box + label_w),
                resolve(
                    node.height, limits.min_h, limits.max_h, std::max(node.widget_size, label_h)) };
        }

        Size pick_list(Node& node, Limits limits)
        {
            ImFont* font = font_of(node);
            // Takes the widest of all options and the placeholder, so the width does not change
            // with the selection.
            float widest = 0;
            const NodeExtras& more = node.extras();
            for (const std::string& option : more.shown_options)
                widest = std::max(widest,
                    font->CalcTextSizeA(node.text_size, FLT_MAX, 0, option.data(),
                            option.data() + option.size())
                        .x);
            const std::string& placeholder = more.shown_placeholder;
            if (!placeholder.empty())
                widest = std::max(widest,
                    font->CalcTextSizeA(node.text_size, FLT_MAX, 0, placeholder.data(),
                            placeholder.data() + placeholder.size())
                        .x);
            float handle = node.text_size; // room for the arrow
            return { resolve(node.width, limits.min_w, limits.max_w,
                         widest + handle + node.padding.horizontal()),
                resolve(node.height, limits.min_h, limits.max_h,
                    line_height(node) + node.padding.vertical()) };
        }

        Size text_input(Node& node, Limits limits)
        {
            float lines = 1;
            // An editor is as high as its newlines plus one: "a\nb" takes two lines, and a newline
            // at the end opens another. Long lines are not wrapped in this count.
            if (node.kind == Kind::TextEditor)
                lines = float(std::max<std::ptrdiff_t>(
                    1, std::count(node.text.begin(), node.text.end(), '\n') + 1));
            return { resolve(node.width, limits.min_w, limits.max_w, 100),
                resolve(node.height, limits.min_h, limits.max_h,
                    lines * line_height(node) + node.padding.vertical()) };
        }

        Size scrollable(Node& node, Limits limits)
        {
            limits = own(node, limits);
            Size content {};
            if (!node.children.empty()) {
                bool horizontal = node.flag;
                // No bound along the scrolling axis, so the content comes out at its full length.
                // Across it, the scrollable's own limit holds.
                Limits inner = horizontal ? Limits { 0, 0, unbounded, limits.max_h }
                                          : Limits { 0, 0, limits.max_w, unbounded };
                content = place(node.children[0], inner);
                node.children[0].rect.x = node.children[0].rect.y = 0;
            }
            // Keeps the full size beside the visible one: content 900 high in a scrollable limited
            // to 400 leaves 500 to scroll.
            node.content = content;
            return { resolve(node.width, limits.min_w, limits.max_w, content.width),
                resolve(node.height, limits.min_h, limits.max_h, content.height) };
        }

        Size stack(Node& node, Limits limits)
        {
            limits = own(node, limits);
            if (node.children.empty())
                return { resolve(node.width, limits.min_w, limits.max_w, 0),
                    resolve(node.height, limits.min_h, limits.max_h, 0) };
            // The first child decides the size of a shrinking stack and must therefore be measured
            // before the other layers, which are then held to that size.
            Size base = place(node.children[0], limits);
            Size size { resolve(node.width, limits.min_w, limits.max_w, base.width),
                resolve(node.height, limits.min_h, limits.max_h, base.height) };
            for (Node& layer : node.children) {
                if (&layer != &node.children[0])
                    place(layer, { 0, 0, size.width, size.height });
                // Layers start at the top left corner. One that fills covers the stack, a smaller
                // one does not get centred.
                layer.rect.x = layer.rect.y = 0;
            }
            return size;
        }

        // Only the rows of the window are built and placed; the column keeps the room of all.
        Size rows(Node& node, Limits limits)
        {
            // The size comes from the row count and row height alone, without building a row: 100
            // rows of 20 with spacing 4 give 100 × 24 - 4 = 2396. An empty column is caught
            // separately, or its height would be -4.
            limits = own(node, limits);
            NodeExtras& lazy = node.edit_extras();
            std::size_t count = lazy.row_count;
            float pitch = lazy.row_height + node.spacing;
            float total = count == 0 ? 0 : float(count) * pitch - node.spacing;
            Size size { resolve(node.width, limits.min_w, limits.max_w, 0),
                resolve(node.height, limits.min_h, limits.max_h, total) };
            if (lazy.window_end == 0 && lazy.window_first == 0) {
                // Until the surface knows where the column is, the rows of one window height.
                std::size_t shown = pitch > 0 ? std::size_t(m_viewport.height / pitch) + 2 : count;
                // The two extra rows cover those partly visible at the edges: 600 / 24 + 2 = 27. A
                // pitch of 0 would divide by zero, so it shows all rows.
                lazy.window_end = std::min(count, shown);
            }
            // The window may come from a time when there were more rows. With 10 rows left, a
            // window of 20 to 40 becomes 10 to 10, which is empty. Clamping first before end also
            // keeps the bounds of std::clamp() in order.
            std::size_t first = std::min(lazy.window_first, count);
            std::size_t end = std::clamp(lazy.window_end, first, count);
            // The rows are kept while the range is the same. The end of the built range is derived
            // from the number of children, so build_rows() has to return one child per row, or the
            // rows are built again in each pass.
            if (!lazy.rows_built || lazy.built_first != first
                || lazy.built_first + node.children.size() != end) {
                node.children = std::move(lazy.build_rows(first, end).children);
                // Must be set before the loop, as child_path() computes the row numbers from it.
                lazy.built_first = first;
                lazy.rows_built = true;
                for (std::size_t i = 0; i < node.children.size(); ++i) {
                    node.children[i].parent = &node;
                    // Fresh rows were not there when the tree was prepared, so they get their IDs,
                    // texts and lengths now, before they are placed.
                    prepare(node.children[i], child_path(node, i), &node);
                }
            }
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                Node& row = node.children[i];
                // The height is pinned so that rows match the pitch by which they are positioned;
                // the width may be smaller than the column.
                place(row, { 0, lazy.row_height, size.width, lazy.row_height });
                row.rect.x = 0;
                // Counts from the first row of the column, not of the window: row 40 at a pitch of
                // 24 lies at 960, whichever rows are built.
                row.rect.y = float(first + i) * pitch;
            }
            return size;
        }

        Size responsive(Node& node, Limits limits)
        {
            if (node.extras().build_rows)
                return rows(node, limits);
            limits = own(node, limits);
            // Depends on the limits alone. Asking the content would be circular, as it is built
            // from this size.
            Size size { resolve(node.width, limits.min_w, limits.max_w, 0),
                resolve(node.height, limits.min_h, limits.max_h, 0) };
            // The content is built again only for a different size, so its nodes, with what they
            // hold, live on between passes at the same size.
            if (node.extras().build && (node.children.empty() || node.extras().built_for != size)) {
                node.children.clear();
                node.children.push_back(node.extras().build(size));
                int index = 0;
                node.children[0].parent = &node;
                // Hashes index 0 just as child_path() does, so the child keeps its uid when a
                // later pass prepares it together with the rest of the tree.
                prepare(node.children[0], ImHashData(&index, sizeof index, node.uid), &node);
                node.edit_extras().built_for = size;
            }
            if (!node.children.empty()) {
                place(node.children[0], { 0, 0, size.width, size.height });
                node.children[0].rect.x = node.children[0].rect.y = 0;
            }
            return size;
        }
    };

    // Goes from the root down, because a child's position becomes absolute by adding its parent's
    // absolute one. It adds to the stored values, so it may run only once after the nodes are
    // placed. The extent is gathered on the way back: the node's rectangle joined with those of
    // its children, including what sticks out.
    void absolutize(Node& node, Point origin)
    {
        node.rect.x += origin.x;
        node.rect.y += origin.y;
        Point inner { node.rect.x, node.rect.y };
        node.extent = node.rect;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            // A tip's position is relative to the viewport, not to the node it belongs to.
            bool tip = node.kind == Kind::Tooltip && i == 1;
            absolutize(node.children[i], tip ? Point {} : inner);
            // A scrollable's content beyond its viewport is clipped, and a tip floats on its own.
            if (tip || node.kind == Kind::Scrollable)
                continue;
            // A node from 0 to 100 with a child reaching from 90 to 130 gets an extent of 0 to
            // 130, while its rect stays as it was.
            const Rect& e = node.children[i].extent;
            float x0 = std::min(node.extent.x, e.x), y0 = std::min(node.extent.y, e.y);
            float x1 = std::max(node.extent.right(), e.right()),
                  y1 = std::max(node.extent.bottom(), e.bottom());
            node.extent = { x0, y0, x1 - x0, y1 - y0 };
        }
    }

}

// Lines are stored as byte offsets into the text, without newlines. There is at least one: an
// empty text gives one empty line, and "a\n" gives 0 to 1 and 2 to 2. A width that is infinite,
// zero or negative turns wrapping off.
TextLines break_lines(std::string_view text, ImFont* font, float size, float max_width)
{
    TextLines lines;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* s = begin;
    // ImGui's word wrap takes a factor relative to the size the font was baked at, while
    // CalcTextSizeA() takes the size itself: 15 px from a font baked at 16 is 0.9375.
    float scale = size / font->FontSize;
    bool wrap = !std::isinf(max_width) && max_width > 0;
    auto push = [&](const char* from, const char* to) {
        float w = font->CalcTextSizeA(size, FLT_MAX, 0, from, to).x;
        lines.push_back({ std::uint32_t(from - begin), std::uint32_t(to - begin), w });
    };
    while (true) {
        const char* line_end = static_cast<const char*>(std::memchr(s, '\n', std::size_t(end - s)));
        if (!line_end)
            line_end = end;
        const char* p = s;
        float whole = wrap ? font->CalcTextSizeA(size, FLT_MAX, 0, s, line_end).x : 0;
        // A line well inside the width is one line as it stands: the search for a break would
        // only walk it again. One near the width takes the search, so rounding decides nothing.
        if (wrap && whole + 0.25f < max_width) {
            lines.push_back({ std::uint32_t(s - begin), std::uint32_t(line_end - begin), whole });
        } else if (wrap) {
            while (p < line_end) {
                const char* cut = font->CalcWordWrapPositionA(scale, p, line_end, max_width);
                // Ensures progress if nothing fits: a cut at p would repeat the same step forever.
                if (cut <= p)
                    cut = p + 1;
                if (cut >= line_end) {
                    push(p, line_end);
                    p = line_end;
                    break;
                }
                const char* trimmed = cut;
                // Blanks at the break belong to neither line: when "hello  world" breaks between
                // the words, the first line is 0 to 5 and the next starts at 7. Left in, they
                // would widen the first line and indent the second.
                while (trimmed > p && (trimmed[-1] == ' ' || trimmed[-1] == '\t'))
                    --trimmed;
                push(p, trimmed);
                p = cut;
                while (p < line_end && (*p == ' ' || *p == '\t'))
                    ++p;
            }
            // An empty line gets here only if the width is too small for the shortcut above. The
            // loop does not run for it, so it is added here to keep its height.
            if (s == line_end)
                push(s, s);
        } else {
            push(s, line_end);
        }
        // A newline as the last character is not the end yet: one more turn adds the empty line
        // after it.
        if (line_end == end)
            break;
        s = line_end + 1;
    }
    return lines;
}

void layout(Node& root, Size viewport, Resources& resources)
{
    Layout pass(resources, viewport);
    // The fixed starting value gives the same tree the same IDs in each frame. This pass must come
    // first, since placing relies on the derived lengths and the display texts.
    pass.prepare(root, 0x7461726e, nullptr);
    root.rect = {};
    // The minimum is 0, so a root that shrinks may be smaller than the viewport.
    pass.place(root, { 0, 0, viewport.width, viewport.height });
    root.rect.x = root.rect.y = 0;
    absolutize(root, {});
}

const DropZone* Drop::innermost(const std::function<bool(const std::string&)>& accept) const
{
    // Searches from the back, so the last accepted zone wins; that is the innermost one as long as
    // outer zones are listed before those inside them. The result points into `zones` and is null
    // when none is accepted.
    for (auto it = zones.rbegin(); it != zones.rend(); ++it)
        if (accept(it->id))
            return &*it;
    return nullptr;
}

}
