#include "toolkit/surface.h"

// Sections: state and queries; pointer input; drawing of each kind; overlays; the frame.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <unordered_map>
#include <unordered_set>
#include "toolkit/layout.h"
#include "toolkit/emoji.h"
#include "toolkit/paint.h"

namespace toolkit {
namespace {

    constexpr float drag_threshold = 5;
    constexpr float wheel_step = 60;
    constexpr float menu_max_height = 320;

    template <typename F> const F* style_of(const Node& node)
    {
        return std::any_cast<F>(&node.style);
    }

    bool is_opaque(const Node& node, const Theme& theme)
    {
        if (node.interactive() || node.kind == Kind::Button || node.kind == Kind::PickList)
            return true;
        if (node.kind == Kind::Container)
            if (auto* fn = style_of<ContainerStyleFn>(node); fn && *fn) {
                ContainerStyle style = (*fn)(theme);
                return style.background && style.background->a > 0;
            }
        return false;
    }

    ImVec2 v(Point p)
    {
        return { p.x, p.y };
    }

    float distance(Point a, Point b)
    {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

}

struct Surface::State {
    Node root;
    bool dirty = true;
    Size viewport { -1, -1 };
    const Theme* theme = nullptr;
    Resources* resources = nullptr;
    ImDrawList* list = nullptr;

    // The nodes whose IDs the state keeps between frames, sorted by ID.
    std::vector<std::pair<ImGuiID, const Node*>> by_uid;
    std::unordered_map<ImGuiID, Point> scroll;
    std::unordered_map<ImGuiID, double> last_value;

    ImGuiID pressed = 0; // the control the left button went down on
    ImGuiID slider = 0;
    struct Drag {
        ImGuiID uid = 0;
        Point start;
        bool active = false;
    } drag;
    struct Thumb {
        ImGuiID uid = 0;
        float grab = 0; // pointer offset into the thumb
    } thumb;
    struct Menu {
        ImGuiID owner = 0;
        int hovered = -1;
        float scroll = 0;
    } menu;
    std::vector<ImGuiID> hovered_areas;
    std::vector<const Node*> chain;
    bool over_menu = false;
    bool chain_changed = false;
    bool tooltip_shown = false;
    Point mouse { -FLT_MAX, -FLT_MAX };
    std::vector<Emitted> out;

    struct Tip {
        const Node* node;
        Rect anchor;
    };
    std::vector<Tip> tips;

    // -- State and queries ------------------------------------------------------------------

    void index(const Node& node)
    {
        switch (node.kind) {
        case Kind::Button:
        case Kind::Toggler:
        case Kind::Checkbox:
        case Kind::Radio:
        case Kind::Draggable:
        case Kind::MouseArea:
        case Kind::Slider:
        case Kind::Scrollable:
        case Kind::PickList:
            by_uid.emplace_back(node.uid, &node);
            break;
        default:
            break;
        }
        for (const Node& child : node.children)
            index(child);
    }

    void reindex()
    {
        by_uid.clear();
        index(root);
        // The first of equal IDs wins, as a lookup by ID cannot tell them apart.
        std::stable_sort(by_uid.begin(), by_uid.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    const Node* node(ImGuiID uid) const
    {
        if (!uid)
            return nullptr;
        auto it = std::lower_bound(by_uid.begin(), by_uid.end(), uid,
            [](const auto& entry, ImGuiID id) { return entry.first < id; });
        return it != by_uid.end() && it->first == uid ? it->second : nullptr;
    }

    Point offset_of(const Node& node) const
    {
        auto it = scroll.find(node.uid);
        return it == scroll.end() ? Point {} : it->second;
    }

    // How far the node is drawn from its layout position: minus the scroll offsets above it.
    Point translation(const Node& node) const
    {
        Point t {};
        for (const Node* p = node.parent; p; p = p->parent)
            if (p->kind == Kind::Scrollable) {
                Point o = offset_of(*p);
                t.x -= o.x;
                t.y -= o.y;
            }
        return t;
    }

    Rect visible(const Node& node) const
    {
        Point t = translation(node);
        return node.rect.translated(t.x, t.y);
    }

    Size scroll_limit(const Node& node) const
    {
        return { std::max(0.f, node.content.width - node.rect.w),
            std::max(0.f, node.content.height - node.rect.h) };
    }

    void clamp_scroll(const Node& node)
    {
        auto it = scroll.find(node.uid);
        if (it == scroll.end())
            return;
        Size limit = scroll_limit(node);
        it->second.x = std::clamp(it->second.x, 0.f, limit.width);
        it->second.y = std::clamp(it->second.y, 0.f, limit.height);
    }

    // Appends the chain below `node` for a point in the node's layout coordinates.
    bool hit(const Node& node, Point p, std::vector<const Node*>& chain) const
    {
        if (!node.extent.contains(p))
            return false;
        if (node.kind == Kind::Scrollable && !node.rect.contains(p))
            return false;
        std::size_t mark = chain.size();
        chain.push_back(&node);
        switch (node.kind) {
        case Kind::Stack: {
            // The topmost layer with something interactive or opaque under the point takes it;
            // otherwise the topmost layer that is there at all.
            std::vector<const Node*> fallback;
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
                std::vector<const Node*> layer;
                if (!hit(*it, p, layer))
                    continue;
                bool opaque = std::any_of(layer.begin(), layer.end(),
                    [&](const Node* n) { return is_opaque(*n, *theme); });
                if (opaque) {
                    chain.insert(chain.end(), layer.begin(), layer.end());
                    return true;
                }
                if (fallback.empty())
                    fallback = std::move(layer);
            }
            chain.insert(chain.end(), fallback.begin(), fallback.end());
            break;
        }
        case Kind::Scrollable: {
            Point o = offset_of(node);
            if (!node.children.empty())
                hit(node.children[0], { p.x + o.x, p.y + o.y }, chain);
            break;
        }
        case Kind::Tooltip:
            if (!node.children.empty())
                hit(node.children[0], p, chain);
            break;
        default:
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
                if (hit(*it, p, chain))
                    break;
            break;
        }
        if (!node.rect.contains(p) && chain.size() == mark + 1) {
            chain.resize(mark);
            return false;
        }
        return true;
    }

    bool in_chain(const Node& node) const
    {
        return std::find(chain.begin(), chain.end(), &node) != chain.end();
    }

    // -- Menus ------------------------------------------------------------------------------

    float item_height(const Node& owner) const
    {
        return owner.text_size * owner.line_height + owner.padding.vertical();
    }

    Rect menu_rect(const Node& owner) const
    {
        Rect field = visible(owner);
        float h = std::min(menu_max_height, item_height(owner) * float(owner.options.size()));
        float below = viewport.height - field.bottom();
        float y = field.bottom();
        if (below < h && field.y > below) {
            h = std::min(h, field.y);
            y = field.y - h;
        } else {
            h = std::min(h, std::max(below, 0.f));
        }
        return { field.x, y, field.w, h };
    }

    Rect option_rect(const Node& owner, std::size_t index) const
    {
        Rect menu = menu_rect(owner);
        float h = item_height(owner);
        return { menu.x, menu.y + float(index) * h - this->menu.scroll, menu.w, h };
    }

    int option_at(const Node& owner, Point p) const
    {
        Rect menu = menu_rect(owner);
        if (!menu.contains(p))
            return -1;
        int index = int((p.y - menu.y + this->menu.scroll) / item_height(owner));
        return index >= 0 && index < int(owner.options.size()) ? index : -1;
    }

    void close_menu() { menu = {}; }

    // -- Emitting ---------------------------------------------------------------------------

    void emit(const Node& node, int handler, Interaction interaction)
    {
        if (handler < 0)
            return;
        // A node built by a responsive element reports through that element's own maker.
        for (const Node* r = node.responsive_parent; r; r = r->responsive_parent) {
            Interaction outer;
            outer.kind = Interaction::Kind::Nested;
            outer.handler = handler;
            outer.inner = std::make_shared<const Interaction>(std::move(interaction));
            interaction = std::move(outer);
            handler = r->on.change;
            if (handler < 0)
                return;
        }
        out.push_back({ handler, std::move(interaction) });
    }

    void signal(const Node& node, int handler) { emit(node, handler, {}); }

    void flag(const Node& node, bool value)
    {
        Interaction i;
        i.kind = Interaction::Kind::Flag;
        i.flag = value;
        emit(node, node.on.change, std::move(i));
    }

    // -- Pointer input ----------------------------------------------------------------------

    double slider_value_at(const Node& node, float x) const
    {
        Rect r = visible(node);
        float handle = 8;
        float t = r.w > 2 * handle ? (x - r.x - handle) / (r.w - 2 * handle) : 0;
        t = std::clamp(t, 0.f, 1.f);
        double value = node.min + (node.max - node.min) * double(t);
        if (node.step > 0)
            value = node.min + std::round((value - node.min) / node.step) * node.step;
        return std::clamp(value, std::min(node.min, node.max), std::max(node.min, node.max));
    }

    void slide(const Node& node, float x)
    {
        double value = slider_value_at(node, x);
        auto last = last_value.find(node.uid);
        double previous = last == last_value.end() ? node.value : last->second;
        if (value == previous)
            return;
        last_value[node.uid] = value;
        Interaction i;
        i.kind = Interaction::Kind::Value;
        i.value = value;
        emit(node, node.on.change, std::move(i));
    }

    bool over_scrollbar(const Node& node, Point p) const
    {
        Rect r = visible(node);
        if (node.flag)
            return scroll_limit(node).width > 0 && p.y >= r.bottom() - scrollbar_width
                && r.contains(p);
        return scroll_limit(node).height > 0 && p.x >= r.right() - scrollbar_width && r.contains(p);
    }

    void drag_thumb(const Node& node, Point p)
    {
        Rect r = visible(node);
        bool horizontal = node.flag;
        float view = horizontal ? r.w : r.h,
              content = horizontal ? node.content.width : node.content.height;
        float length = std::max(20.f, view * view / std::max(content, 1.f));
        float track = view - length;
        float pos = (horizontal ? p.x - r.x : p.y - r.y) - thumb.grab;
        float limit = content - view;
        float offset = track > 0 ? std::clamp(pos / track, 0.f, 1.f) * limit : 0;
        Point& o = scroll[node.uid];
        (horizontal ? o.x : o.y) = offset;
    }

    // The left press goes to the deepest node that takes it.
    void left_press()
    {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Node& n = **it;
            switch (n.kind) {
            case Kind::Button:
                if (n.on.press < 0)
                    continue;
                pressed = n.uid;
                return;
            case Kind::Toggler:
            case Kind::Checkbox:
                if (n.on.change < 0)
                    continue;
                pressed = n.uid;
                flag(n, !n.flag);
                return;
            case Kind::Radio:
                if (n.on.press < 0)
                    continue;
                pressed = n.uid;
                signal(n, n.on.press);
                return;
            case Kind::PickList:
                if (n.on.change < 0)
                    continue;
                menu = { n.uid, n.selected, 0 };
                if (n.selected >= 0) {
                    // Show the chosen option in view.
                    float h = item_height(n), visible_h = menu_rect(n).h;
                    menu.scroll = std::clamp(float(n.selected) * h - visible_h / 2 + h / 2, 0.f,
                        std::max(0.f, float(n.options.size()) * h - visible_h));
                }
                return;
            case Kind::Slider:
                if (n.on.change < 0)
                    continue;
                slider = n.uid;
                last_value.erase(n.uid);
                slide(n, mouse.x);
                return;
            case Kind::TextInput:
            case Kind::TextEditor:
                return; // ImGui's own widget takes it
            case Kind::Scrollable:
                if (!over_scrollbar(n, mouse))
                    continue;
                {
                    Rect r = visible(n);
                    bool horizontal = n.flag;
                    float view = horizontal ? r.w : r.h,
                          content = horizontal ? n.content.width : n.content.height;
                    float thumb_len = std::max(20.f, view * view / std::max(content, 1.f));
                    float track = view - thumb_len;
                    Point o = offset_of(n);
                    float thumb_pos
                        = track * ((horizontal ? o.x : o.y) / std::max(content - view, 1.f));
                    float at = horizontal ? mouse.x - r.x : mouse.y - r.y;
                    thumb = { n.uid,
                        at >= thumb_pos && at <= thumb_pos + thumb_len ? at - thumb_pos
                                                                       : thumb_len / 2 };
                    drag_thumb(n, mouse);
                }
                return;
            case Kind::Draggable:
                if (n.on.press < 0 && n.on.drop < 0)
                    continue;
                pressed = n.uid;
                signal(n, n.on.press);
                drag = { n.uid, mouse, false };
                return;
            case Kind::MouseArea:
                if (n.on.press < 0)
                    continue;
                pressed = n.uid;
                signal(n, n.on.press);
                return;
            default:
                continue;
            }
        }
    }

    void left_release()
    {
        const Node* target = node(pressed);
        bool captured = false;
        if (target) {
            switch (target->kind) {
            case Kind::Button:
                if (in_chain(*target))
                    signal(*target, target->on.press);
                captured = true;
                break;
            case Kind::Draggable:
                if (drag.active && drag.uid == target->uid) {
                    Rect r = visible(*target);
                    Interaction i;
                    i.kind = Interaction::Kind::Drop;
                    i.drop = { mouse, { mouse.x - r.w / 2, mouse.y - r.h / 2, r.w, r.h },
                        zones(mouse) };
                    emit(*target, target->on.drop, std::move(i));
                } else {
                    // Let go before a drag started: a click.
                    signal(*target, target->on.release);
                }
                captured = true;
                break;
            default:
                break;
            }
        }
        if (const Node* s = node(slider)) {
            signal(*s, s->on.release_slider);
            captured = true;
        }
        if (thumb.uid)
            captured = true;
        if (!captured)
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                if ((*it)->kind == Kind::MouseArea && (*it)->on.release >= 0) {
                    signal(**it, (*it)->on.release);
                    break;
                }
        pressed = slider = 0;
        drag = {};
        thumb = {};
    }

    void deepest(int Handlers::*slot)
    {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->kind == Kind::MouseArea && (*it)->on.*slot >= 0) {
                signal(**it, (*it)->on.*slot);
                return;
            }
    }

    void wheel(const ImGuiIO& io)
    {
        float dy = io.MouseWheel, dx = io.MouseWheelH;
        if (dx == 0 && dy == 0)
            return;
        if (over_menu) {
            const Node* owner = node(menu.owner);
            float limit = std::max(
                0.f, item_height(*owner) * float(owner->options.size()) - menu_rect(*owner).h);
            menu.scroll = std::clamp(menu.scroll - dy * wheel_step, 0.f, limit);
            return;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Node& n = **it;
            if (n.kind != Kind::Scrollable)
                continue;
            Size limit = scroll_limit(n);
            Point& o = scroll[n.uid];
            if (n.flag && limit.width > 0) {
                o.x = std::clamp(o.x - (dx != 0 ? dx : dy) * wheel_step, 0.f, limit.width);
                return;
            }
            if (!n.flag && limit.height > 0 && dy != 0) {
                o.y = std::clamp(o.y - dy * wheel_step, 0.f, limit.height);
                return;
            }
        }
    }

    std::vector<DropZone> zones(Point p) const
    {
        std::vector<DropZone> found;
        std::vector<const Node*> stack { &root };
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            Rect r = visible(*n);
            Point t = translation(*n);
            if (!n->extent.translated(t.x, t.y).contains(p))
                continue;
            if (n->kind == Kind::Scrollable && !r.contains(p))
                continue;
            if (!n->id.empty() && r.contains(p))
                found.push_back({ n->id, r });
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                if (!(n->kind == Kind::Tooltip && &*it != &n->children[0]))
                    stack.push_back(&*it);
        }
        return found;
    }

    void pointer(const ImGuiIO& io)
    {
        bool valid = io.MousePos.x > -FLT_MAX / 2 && io.MousePos.y > -FLT_MAX / 2;
        mouse = valid ? Point { io.MousePos.x, io.MousePos.y } : Point { -FLT_MAX, -FLT_MAX };

        const Node* owner = node(menu.owner);
        if (menu.owner && (!owner || owner->kind != Kind::PickList))
            close_menu(), owner = nullptr;
        over_menu = owner && valid && menu_rect(*owner).contains(mouse);
        if (owner)
            menu.hovered = over_menu ? option_at(*owner, mouse) : -1;

        std::vector<const Node*> previous = std::move(chain);
        chain.clear();
        if (valid && !over_menu)
            hit(root, mouse, chain);
        chain_changed = chain != previous;

        wheel(io);

        // Enter and exit of mouse areas.
        std::vector<ImGuiID> areas;
        for (const Node* n : chain)
            if (n->kind == Kind::MouseArea)
                areas.push_back(n->uid);
        for (ImGuiID uid : hovered_areas)
            if (std::find(areas.begin(), areas.end(), uid) == areas.end())
                if (const Node* n = node(uid))
                    signal(*n, n->on.exit);
        for (const Node* n : chain)
            if (n->kind == Kind::MouseArea
                && std::find(hovered_areas.begin(), hovered_areas.end(), n->uid)
                    == hovered_areas.end())
                signal(*n, n->on.enter);
        hovered_areas = std::move(areas);

        if (io.MouseClicked[0]) {
            bool consumed = false;
            if (owner) {
                if (over_menu) {
                    if (menu.hovered >= 0) {
                        Interaction i;
                        i.kind = Interaction::Kind::Index;
                        i.index = std::size_t(menu.hovered);
                        emit(*owner, owner->on.change, std::move(i));
                    }
                    consumed = true;
                } else {
                    // A press on the field itself only closes the menu again.
                    consumed = in_chain(*owner);
                }
                close_menu();
            }
            if (!consumed)
                left_press();
        } else if (io.MouseDown[0]) {
            if (const Node* s = node(slider))
                slide(*s, mouse.x);
            if (drag.uid && !drag.active && distance(mouse, drag.start) >= drag_threshold)
                drag.active = true;
            if (const Node* s = node(thumb.uid))
                drag_thumb(*s, mouse);
        }
        if (io.MouseReleased[0])
            left_release();

        if (io.MouseClicked[1]) {
            close_menu();
            deepest(&Handlers::right_press);
        }
        if (io.MouseReleased[1])
            deepest(&Handlers::right_release);
    }

    // -- Drawing ----------------------------------------------------------------------------

    struct Ctx {
        Point t; // translation
        Color text;
        Rect clip;
    };

    ImFont* font(const Node& n) const { return resources->font(n.font, n.text_size); }

    void draw_children(const Node& node, const Ctx& ctx)
    {
        for (const Node& child : node.children)
            draw(child, ctx);
    }

    void draw_label(const Node& n, Rect r, float x, Color color)
    {
        float lh = n.text_size * n.line_height;
        Rect box { x, r.y, r.right() - x, r.h };
        paint::text_lines(list, font(n), n.text_size, lh, n.shown, n.lines, box, Alignment::Start,
            Alignment::Center, color);
    }

    void draw(const Node& node, const Ctx& ctx)
    {
        Rect extent = node.extent.translated(ctx.t.x, ctx.t.y);
        if (!extent.intersects(ctx.clip))
            return;
        if (drag.active && drag.uid == node.uid && !(node.kind == Kind::Draggable && node.flag))
            return; // drawn under the pointer instead
        Rect r = node.rect.translated(ctx.t.x, ctx.t.y);
        const Theme& th = *theme;
        switch (node.kind) {
        case Kind::Container: {
            ContainerStyle style;
            if (auto* fn = style_of<ContainerStyleFn>(node); fn && *fn)
                style = (*fn)(th);
            paint::styled_box(list, r, style.background, style.border, style.shadow, style.snap);
            Ctx inner = ctx;
            if (style.text_color)
                inner.text = *style.text_color;
            draw_children(node, inner);
            break;
        }
        case Kind::Button: {
            ButtonStatus status = node.on.press < 0 ? ButtonStatus::Disabled
                : in_chain(node)
                ? (pressed == node.uid ? ButtonStatus::Pressed : ButtonStatus::Hovered)
                : ButtonStatus::Active;
            auto* fn = style_of<ButtonStyleFn>(node);
            ButtonStyle style = fn && *fn ? (*fn)(th, status) : styles::primary_button(th, status);
            paint::styled_box(list, r, style.background, style.border, style.shadow, style.snap);
            Ctx inner = ctx;
            inner.text = style.text_color;
            draw_children(node, inner);
            break;
        }
        case Kind::Text: {
            float lh = node.text_size * node.line_height;
            Color color = node.color.value_or(ctx.text);
            if (auto* fn = style_of<TextStyleFn>(node); fn && *fn)
                color = (*fn)(th).color.value_or(color);
            paint::text_lines(list, font(node), node.text_size, lh, node.shown, node.lines, r,
                node.align_x, node.align_y, color);
            break;
        }
        case Kind::Toggler: {
            TogglerStatus status { in_chain(node), node.flag, node.on.change < 0 };
            auto* fn = style_of<TogglerStyleFn>(node);
            TogglerStyle style = fn && *fn ? (*fn)(th, status) : styles::toggler(th, status);
            float h = node.widget_size, w = 2 * h;
            Rect track { r.x, r.y + (r.h - h) / 2, w, h };
            paint::fill_box(list, track, style.background, h / 2);
            paint::stroke_box(
                list, track, style.background_border_color, style.background_border_width, h / 2);
            float pad = h * 0.1f, knob = h - 2 * pad;
            Rect k { node.flag ? track.right() - pad - knob : track.x + pad, track.y + pad, knob,
                knob };
            paint::fill_box(list, k, style.foreground, knob / 2);
            paint::stroke_box(
                list, k, style.foreground_border_color, style.foreground_border_width, knob / 2);
            if (!node.text.empty())
                draw_label(node, r, r.x + w + node.spacing,
                    style.text_color.value_or(node.color.value_or(ctx.text)));
            break;
        }
        case Kind::Checkbox: {
            CheckboxStatus status { in_chain(node), node.flag, node.on.change < 0 };
            auto* fn = style_of<CheckboxStyleFn>(node);
            CheckboxStyle style = fn && *fn ? (*fn)(th, status) : styles::checkbox(th, status);
            float s = node.widget_size;
            Rect box { r.x, r.y + (r.h - s) / 2, s, s };
            paint::styled_box(list, box, style.background, style.border, {}, false);
            if (node.flag) {
                ImVec2 a { box.x + s * 0.22f, box.y + s * 0.52f },
                    b { box.x + s * 0.42f, box.y + s * 0.72f },
                    c { box.x + s * 0.78f, box.y + s * 0.3f };
                list->AddLine(a, b, style.icon_color.packed(), s * 0.14f);
                list->AddLine(b, c, style.icon_color.packed(), s * 0.14f);
            }
            if (!node.text.empty())
                draw_label(node, r, r.x + s + node.spacing,
                    style.text_color.value_or(node.color.value_or(ctx.text)));
            break;
        }
        case Kind::Radio: {
            RadioStatus status { in_chain(node), node.flag };
            auto* fn = style_of<RadioStyleFn>(node);
            RadioStyle style = fn && *fn ? (*fn)(th, status) : styles::radio(th, status);
            float s = node.widget_size;
            Point c { r.x + s / 2, r.y + r.h / 2 };
            list->AddCircleFilled(v(c), s / 2, style.background.packed(), 0);
            if (style.border_width > 0)
                list->AddCircle(v(c), s / 2 - style.border_width / 2, style.border_color.packed(),
                    0, style.border_width);
            if (node.flag)
                list->AddCircleFilled(v(c), s / 4, style.dot_color.packed(), 0);
            if (!node.text.empty())
                draw_label(node, r, r.x + s + node.spacing,
                    style.text_color.value_or(node.color.value_or(ctx.text)));
            break;
        }
        case Kind::PickList:
            draw_pick_list(node, r);
            break;
        case Kind::Slider:
            draw_slider(node, r);
            break;
        case Kind::TextInput:
        case Kind::TextEditor:
            draw_text_input(node, r, ctx);
            break;
        case Kind::Scrollable: {
            Rect clip = ctx.clip.intersection(r);
            if (clip.w <= 0 || clip.h <= 0)
                break;
            Point o = offset_of(node);
            Ctx inner { { ctx.t.x - o.x, ctx.t.y - o.y }, ctx.text, clip };
            ImGui::PushClipRect(v({ clip.x, clip.y }), v({ clip.right(), clip.bottom() }), false);
            draw_children(node, inner);
            ImGui::PopClipRect();
            draw_scrollbar(node, r);
            break;
        }
        case Kind::Canvas: {
            if (!node.program)
                break;
            draw::Geometry g = node.program(r.size());
            Rect clip = ctx.clip.intersection(r);
            ImGui::PushClipRect(v({ clip.x, clip.y }), v({ clip.right(), clip.bottom() }), false);
            paint::geometry(list, g, { r.x, r.y }, *resources);
            ImGui::PopClipRect();
            break;
        }
        case Kind::Image: {
            int w = int(std::lround(r.w)), h = int(std::lround(r.h));
            if (w > 0 && h > 0)
                if (ImTextureID texture = resources->image(node.text, w, h))
                    list->AddImage(texture, v({ r.x, r.y }), v({ r.x + float(w), r.y + float(h) }));
            break;
        }
        case Kind::ProgressBar: {
            auto* fn = style_of<ProgressBarStyleFn>(node);
            ProgressBarStyle style = fn && *fn ? (*fn)(th) : styles::progress_bar(th);
            paint::fill_box(list, r, style.background, style.border.radius);
            double span = node.max - node.min;
            float share
                = span > 0 ? float(std::clamp((node.value - node.min) / span, 0.0, 1.0)) : 0;
            if (share > 0)
                paint::fill_box(
                    list, { r.x, r.y, r.w * share, r.h }, style.bar, style.border.radius);
            paint::stroke_box(list, r, style.border.color, style.border.width, style.border.radius);
            break;
        }
        case Kind::Tooltip:
            if (!node.children.empty())
                draw(node.children[0], ctx);
            if (node.children.size() > 1 && in_chain(node) && !pressed)
                tips.push_back({ &node, r });
            break;
        default:
            draw_children(node, ctx);
            break;
        }
    }

    PickListStyle pick_list_style(const Node& node, PickListStatus status) const
    {
        auto* fn = style_of<PickListStyleFn>(node);
        return fn && *fn ? (*fn)(*theme, status) : styles::pick_list(*theme, status);
    }

    void draw_pick_list(const Node& node, Rect r)
    {
        PickListStatus status = menu.owner == node.uid ? PickListStatus::Opened
            : in_chain(node)                           ? PickListStatus::Hovered
                                                       : PickListStatus::Active;
        PickListStyle style = pick_list_style(node, status);
        paint::styled_box(list, r, style.background, style.border, {}, false);
        bool chosen = node.selected >= 0 && std::size_t(node.selected) < node.options.size();
        const std::string& label
            = chosen ? node.shown_options[std::size_t(node.selected)] : node.shown_placeholder;
        ImFont* f = font(node);
        float y = r.y + (r.h - node.text_size) / 2;
        ImGui::PushClipRect(v({ r.x, r.y }), v({ r.right() - node.text_size, r.bottom() }), true);
        paint::text(list, f, node.text_size, { r.x + node.padding.left, y },
            chosen ? style.text_color : style.placeholder_color, label);
        ImGui::PopClipRect();
        // The handle: a small downward triangle at the right.
        float s = node.text_size * 0.35f, cx = r.right() - node.padding.right - s,
              cy = r.y + r.h / 2;
        list->AddTriangleFilled({ cx - s, cy - s / 2 }, { cx + s, cy - s / 2 }, { cx, cy + s / 2 },
            style.handle_color.packed());
    }

    void draw_menu()
    {
        const Node* owner = node(menu.owner);
        if (!owner)
            return;
        auto* fn = std::any_cast<MenuStyleFn>(&owner->menu_style);
        MenuStyle style = fn && *fn ? (*fn)(*theme) : styles::menu(*theme);
        Rect m = menu_rect(*owner);
        paint::styled_box(list, m, style.background, style.border, {}, false);
        ImGui::PushClipRect(v({ m.x, m.y }), v({ m.right(), m.bottom() }), false);
        ImFont* f = font(*owner);
        for (std::size_t i = 0; i < owner->options.size(); ++i) {
            Rect item = option_rect(*owner, i);
            if (!item.intersects(m))
                continue;
            bool lit = int(i) == menu.hovered || (menu.hovered < 0 && int(i) == owner->selected);
            if (lit)
                paint::fill_box(list, item, style.selected_background, 0);
            paint::text(list, f, owner->text_size,
                { item.x + owner->padding.left, item.y + (item.h - owner->text_size) / 2 },
                lit ? style.selected_text_color : style.text_color, owner->shown_options[i]);
        }
        ImGui::PopClipRect();
    }

    void draw_slider(const Node& node, Rect r)
    {
        SliderStatus status = slider == node.uid ? SliderStatus::Dragged
            : in_chain(node)                     ? SliderStatus::Hovered
                                                 : SliderStatus::Active;
        auto* fn = style_of<SliderStyleFn>(node);
        SliderStyle style = fn && *fn ? (*fn)(*theme, status) : styles::slider(*theme, status);
        float handle = 8;
        double span = node.max - node.min;
        float t = span != 0 ? float(std::clamp((node.value - node.min) / span, 0.0, 1.0)) : 0;
        float x = r.x + handle + t * std::max(0.f, r.w - 2 * handle);
        float cy = r.y + r.h / 2, rw = style.rail.width;
        paint::fill_box(
            list, { r.x, cy - rw / 2, x - r.x, rw }, style.rail.filled, style.rail.radius);
        paint::fill_box(
            list, { x, cy - rw / 2, r.right() - x, rw }, style.rail.empty, style.rail.radius);
        float hr = style.handle.radius;
        list->AddCircleFilled({ x, cy }, hr, style.handle.background.packed(), 0);
        if (style.handle.border_width > 0)
            list->AddCircle({ x, cy }, hr - style.handle.border_width / 2,
                style.handle.border_color.packed(), 0, style.handle.border_width);
    }

    void draw_scrollbar(const Node& node, Rect r)
    {
        bool horizontal = node.flag;
        float view = horizontal ? r.w : r.h,
              content = horizontal ? node.content.width : node.content.height;
        if (content <= view + 0.5f)
            return;
        bool hovered = over_scrollbar(node, mouse) || thumb.uid == node.uid;
        ScrollbarStyle style = styles::scrollbar(*theme, hovered);
        Point o = offset_of(node);
        float len = std::max(20.f, view * view / content), track = view - len;
        float pos = track * ((horizontal ? o.x : o.y) / (content - view));
        float bar = hovered ? scrollbar_width : scrollbar_width * 0.6f;
        if (horizontal) {
            paint::fill_box(list, { r.x, r.bottom() - bar, r.w, bar }, style.rail, style.radius);
            paint::fill_box(
                list, { r.x + pos, r.bottom() - bar, len, bar }, style.scroller, style.radius);
        } else {
            paint::fill_box(list, { r.right() - bar, r.y, bar, r.h }, style.rail, style.radius);
            paint::fill_box(
                list, { r.right() - bar, r.y + pos, bar, len }, style.scroller, style.radius);
        }
    }

    // ImGui edits its own copy of the text while a box has the focus. The view's value is what
    // the box shows, so when an update did not take an edit (or changed the text itself), the
    // copy is set back to the value before this frame's keys are applied.
    static void follow_model(ImGuiID id, const std::string& model)
    {
        ImGuiInputTextState* state = ImGui::GetInputTextState(id);
        if (!state)
            return;
        const ImWchar* begin = state->TextW.Data;
        std::string current(
            std::size_t(ImTextCountUtf8BytesFromStr(begin, begin + state->CurLenW)), '\0');
        ImTextStrToUtf8(current.data(), int(current.size()) + 1, begin, begin + state->CurLenW);
        if (current == model)
            return;
        state->TextW.resize(int(model.size()) + 1);
        state->CurLenW = ImTextStrFromUtf8(
            state->TextW.Data, state->TextW.Size, model.data(), model.data() + model.size());
        state->CurLenA = int(model.size());
        state->TextAIsValid = false;
        state->CursorClamp();
    }

    void draw_text_input(const Node& node, Rect r, const Ctx& ctx)
    {
        ImGui::PushOverrideID(node.uid);
        ImGuiID id = ImGui::GetID("##input");
        bool active = ImGui::GetActiveID() == id;
        bool editable = node.on.change >= 0;
        TextInputStatus status = !editable ? TextInputStatus::Disabled
            : active                       ? TextInputStatus::Focused
            : in_chain(node)               ? TextInputStatus::Hovered
                                           : TextInputStatus::Active;
        auto* fn = style_of<TextInputStyleFn>(node);
        TextInputStyle style
            = fn && *fn ? (*fn)(*theme, status) : styles::text_input(*theme, status);
        paint::styled_box(list, r, style.background, style.border, {}, false);

        ImFont* f = font(node);
        ImGui::PushFont(f);
        ImGui::SetWindowFontScale(node.text_size / f->FontSize);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, 0u);
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0u);
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0u);
        ImGui::PushStyleColor(ImGuiCol_Text, style.value.packed());
        ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, style.selection.packed());
        float pad_y = node.kind == Kind::TextInput ? std::max(0.f, (r.h - node.text_size) / 2)
                                                   : node.padding.top;
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, { node.padding.left, pad_y });
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);

        // Something drawn above the box has the pointer: keep ImGui from activating the box.
        bool covered = !active && r.contains(mouse) && !(!chain.empty() && chain.back() == &node);
        if (covered)
            ImGui::BeginDisabled();

        if (active)
            follow_model(id, node.text);
        std::string buffer = node.text;
        ImGuiInputTextFlags flags = 0;
        if (!editable)
            flags |= ImGuiInputTextFlags_ReadOnly;
        if (node.flag)
            flags |= ImGuiInputTextFlags_Password;
        ImGui::SetCursorScreenPos(v({ r.x, r.y }));
        bool changed;
        if (node.kind == Kind::TextInput) {
            ImGui::SetNextItemWidth(r.w);
            changed = ImGui::InputText("##input", &buffer, flags);
        } else {
            changed = ImGui::InputTextMultiline("##input", &buffer, { r.w, r.h }, flags);
        }
        if (covered)
            ImGui::EndDisabled();
        if (changed && editable && buffer != node.text) {
            Interaction i;
            i.kind = Interaction::Kind::Text;
            i.text = buffer;
            emit(node, node.on.change, std::move(i));
        }
        bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)
            || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
        if (active && enter && node.kind == Kind::TextInput)
            signal(node, node.on.submit);

        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(5);
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
        ImGui::PopID();

        if (buffer.empty() && !active && !node.placeholder.empty()) {
            ImGui::PushClipRect(v({ r.x, r.y }), v({ r.right(), r.bottom() }), true);
            paint::text(list, f, node.text_size, { r.x + node.padding.left, r.y + pad_y },
                style.placeholder, node.shown_placeholder);
            ImGui::PopClipRect();
        }
        (void)ctx;
    }

    void draw_tip(const Tip& tip)
    {
        const Node& tooltip = *tip.node;
        const Node& content = tooltip.children[1];
        float w = content.rect.w, h = content.rect.h, gap = tooltip.gap;
        Rect a = tip.anchor;
        Point at;
        switch (tooltip.tooltip_position) {
        case TooltipPosition::Top:
            at = { a.x + (a.w - w) / 2, a.y - h - gap };
            break;
        case TooltipPosition::Bottom:
            at = { a.x + (a.w - w) / 2, a.bottom() + gap };
            break;
        case TooltipPosition::Left:
            at = { a.x - w - gap, a.y + (a.h - h) / 2 };
            break;
        case TooltipPosition::Right:
            at = { a.right() + gap, a.y + (a.h - h) / 2 };
            break;
        case TooltipPosition::FollowCursor:
            at = { mouse.x - w / 2, mouse.y - h - gap };
            break;
        }
        at.x = std::clamp(at.x, 0.f, std::max(0.f, viewport.width - w));
        at.y = std::clamp(at.y, 0.f, std::max(0.f, viewport.height - h));
        Ctx ctx { { at.x - content.rect.x, at.y - content.rect.y }, theme->palette().text,
            { 0, 0, viewport.width, viewport.height } };
        draw(content, ctx);
    }

    void draw_dragged()
    {
        const Node* n = node(drag.uid);
        if (!drag.active || !n)
            return;
        Rect r = visible(*n);
        Point t = translation(*n);
        Ctx ctx { { t.x + mouse.x - r.center().x, t.y + mouse.y - r.center().y },
            theme->palette().text, { 0, 0, viewport.width, viewport.height } };
        ImGuiID saved = drag.uid;
        drag.uid = 0;
        draw(*n, ctx);
        drag.uid = saved;
    }
};

Surface::Surface()
    : m(std::make_unique<State>())
{
}

Surface::~Surface() = default;

void Surface::set_root(Node root)
{
    m->root = std::move(root);
    m->dirty = true;
    m->by_uid.clear();
    m->chain.clear();
}

const Node& Surface::root() const
{
    return m->root;
}

void Surface::invalidate()
{
    m->dirty = true;
}

std::vector<Emitted> Surface::frame(const Theme& theme, Resources& resources)
{
    ImGuiIO& io = ImGui::GetIO();
    Size viewport { io.DisplaySize.x, io.DisplaySize.y };
    m->theme = &theme;
    m->resources = &resources;
    if (m->dirty || viewport != m->viewport) {
        m->viewport = viewport;
        layout(m->root, viewport, resources);
        m->reindex();
        for (auto& [uid, node] : m->by_uid)
            if (node->kind == Kind::Scrollable)
                m->clamp_scroll(*node);
        m->chain.clear();
        m->dirty = false;
    }
    m->out.clear();
    m->tips.clear();

    m->pointer(io);

    ImGui::SetNextWindowPos({ 0, 0 });
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, { 0, 0 });
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
    ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, theme.palette().background.packed());
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove
        | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus
        | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav;
    ImGui::Begin("##toolkit", nullptr, flags);
    m->list = ImGui::GetWindowDrawList();
    State::Ctx ctx { {}, theme.palette().text, { 0, 0, viewport.width, viewport.height } };
    m->draw(m->root, ctx);
    for (const State::Tip& tip : m->tips)
        m->draw_tip(tip);
    m->tooltip_shown = !m->tips.empty();
    m->draw_dragged();
    m->draw_menu();
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    return std::move(m->out);
}

bool Surface::animating() const
{
    return m->drag.uid || m->pressed || m->slider || m->thumb.uid || m->menu.owner
        || m->chain_changed || m->tooltip_shown;
}

Rect Surface::visible_rect(const Node& node) const
{
    return m->visible(node);
}

std::vector<const Node*> Surface::hit_chain(Point p) const
{
    std::vector<const Node*> chain;
    m->hit(m->root, p, chain);
    return chain;
}

std::vector<DropZone> Surface::zones_at(Point p) const
{
    return m->zones(p);
}

const Node* Surface::find_id(std::string_view id) const
{
    std::vector<const Node*> stack { &m->root };
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->id == id)
            return n;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(&*it);
    }
    return nullptr;
}

std::vector<const Node*> Surface::find_text(std::string_view text) const
{
    std::vector<const Node*> found;
    std::vector<const Node*> stack { &m->root };
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        bool labelled = n->kind == Kind::Text || n->kind == Kind::Radio || n->kind == Kind::Checkbox
            || n->kind == Kind::Toggler || n->kind == Kind::TextInput
            || n->kind == Kind::TextEditor;
        if ((labelled && n->text == text)
            || ((n->kind == Kind::TextInput || n->kind == Kind::PickList)
                && n->placeholder == text))
            found.push_back(n);
        if (n->kind == Kind::PickList && n->selected >= 0
            && std::size_t(n->selected) < n->options.size()
            && n->options[std::size_t(n->selected)] == text)
            found.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(&*it);
    }
    return found;
}

const Node* Surface::open_menu() const
{
    return m->node(m->menu.owner);
}

Rect Surface::menu_rect() const
{
    const Node* owner = open_menu();
    return owner ? m->menu_rect(*owner) : Rect {};
}

Rect Surface::menu_option_rect(std::size_t index) const
{
    const Node* owner = open_menu();
    return owner ? m->option_rect(*owner, index) : Rect {};
}

Point Surface::scroll_offset(const Node& node) const
{
    return m->offset_of(node);
}

runtime::Zones find_zones(const Surface& surface, const runtime::window_action::FindZones& query)
{
    runtime::Zones found;
    for (const DropZone& zone : surface.zones_at({ query.x, query.y })) {
        if (!query.ids.empty()
            && std::find(query.ids.begin(), query.ids.end(), zone.id) == query.ids.end())
            continue;
        found.push_back({ zone.id, zone.rect.x, zone.rect.y, zone.rect.w, zone.rect.h });
    }
    return found;
}

}
