// The surface's pointer input: the chain under the pointer, mouse-area enter and exit, presses
// and releases of both buttons, the wheel, sliders, scroll-bar thumbs, drag and drop, and the
// interactions they emit.
#include "toolkit/surface_state.h"

#include <algorithm>
#include <cmath>
#include "toolkit/layout.h"

namespace toolkit {
namespace {

    // Pointer travel in pixels; a shorter move counts as a click.
    constexpr float drag_threshold = 5;
    // Pixels scrolled for one unit of ImGui's wheel value.
    constexpr float wheel_step = 60;

    float distance(Point a, Point b)
    {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

}

// -- Emitting -------------------------------------------------------------------------------

namespace {

    // The index of a node's maker `handler` in the table of its responsive scope: adoption
    // numbered each subtree's makers after its older siblings' by a shift on the subtree.
    int scoped(const Node& node, int handler)
    {
        // Shifts are summed up to, but not including, the nearest responsive element, whose own
        // shift belongs to the scope outside it. Maker 1 on a node with shift 2 under a parent
        // with shift 3 is entry 6.
        handler += node.handler_shift;
        for (const Node* p = node.parent; p && p->kind != Kind::Responsive; p = p->parent)
            handler += p->handler_shift;
        return handler;
    }

}

// Queues an interaction for the host; a negative handler means nobody listens and drops it. For a
// node inside responsive elements, each turn of the loop wraps the interaction once more, so the
// host gets the outermost element's maker and finds the inner ones by unwrapping.
void Surface::State::emit(const Node& node, int handler, Interaction interaction)
{
    if (handler < 0)
        return;
    handler = scoped(node, handler);
    // A node built by a responsive element reports through that element's own maker.
    for (const Node* r = node.responsive_parent; r; r = r->responsive_parent) {
        // The wrapper records the index in the inner table before handler is replaced by the
        // responsive element's own.
        Interaction outer;
        outer.kind = Interaction::Kind::Nested;
        outer.handler = handler;
        outer.inner = std::make_shared<const Interaction>(std::move(interaction));
        interaction = std::move(outer);
        handler = r->extras().on.change;
        // Without a maker on the responsive element the interaction has no way out and is dropped.
        if (handler < 0)
            return;
        handler = scoped(*r, handler);
    }
    out.push_back({ handler, std::move(interaction) });
}

// Reports the wanted value only; the node keeps its old flag.
void Surface::State::flag(const Node& node, bool value)
{
    Interaction i;
    i.kind = Interaction::Kind::Flag;
    i.flag = value;
    emit(node, node.extras().on.change, std::move(i));
}

// -- One frame's pointer --------------------------------------------------------------------

void Surface::State::pointer(const ImGuiIO& io)
{
    // ImGui gives -FLT_MAX as the position when there is no mouse. Such a position skips the hit
    // test, so the chain stays empty.
    bool valid = io.MousePos.x > -FLT_MAX / 2 && io.MousePos.y > -FLT_MAX / 2;
    mouse = valid ? Point { io.MousePos.x, io.MousePos.y } : Point { -FLT_MAX, -FLT_MAX };

    const Node* owner = node(menu.owner);
    // The owner is looked up anew each frame, because a new tree may have removed it or given its
    // uid to another kind.
    if (menu.owner && (!owner || owner->kind != Kind::PickList))
        close_menu(), owner = nullptr;
    // Found before the hit test, since the menu covers the tree: while the pointer is over it, the
    // chain stays empty and nothing beneath reacts.
    over_menu = owner && valid && menu_rect(*owner).contains(mouse);
    if (owner)
        menu.hovered = over_menu ? option_at(*owner, mouse) : -1;

    std::vector<const Node*> previous = std::move(chain);
    chain.clear();
    if (valid && !over_menu)
        hit(root, mouse, chain);
    // Compares node pointers. A fresh layout has emptied the old chain, so a pointer over the tree
    // then counts as a change.
    chain_changed = chain != previous;

    // The chain is not rebuilt after scrolling, so a press in the same frame goes to what lay
    // under the pointer before the wheel moved it.
    wheel(io);
    update_mouse_areas();

    // The press is handled before the release so that a click that begins and ends within one
    // frame still sets pressed and is then completed.
    if (io.MouseClicked[0]) {
        bool consumed = owner && press_open_menu(*owner);
        // A press away from the menu and its field has closed the menu and still acts on what it
        // hit.
        if (!consumed)
            left_press();
    } else if (io.MouseDown[0]) {
        left_drag();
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

// Enter and exit of mouse areas.
void Surface::State::update_mouse_areas()
{
    std::vector<ImGuiID> areas;
    for (const Node* n : chain)
        if (n->kind == Kind::MouseArea)
            areas.push_back(n->uid);
    // Exits are sent before enters. Areas are compared by uid because their nodes may have been
    // rebuilt since the last frame; one that is gone from the tree gets no exit message.
    for (ImGuiID uid : hovered_areas)
        if (std::find(areas.begin(), areas.end(), uid) == areas.end())
            if (const Node* n = node(uid))
                signal(*n, n->extras().on.exit);
    for (const Node* n : chain)
        if (n->kind == Kind::MouseArea
            && std::find(hovered_areas.begin(), hovered_areas.end(), n->uid) == hovered_areas.end())
            signal(*n, n->extras().on.enter);
    hovered_areas = std::move(areas);
}

// A left press while the menu is open chooses the option under the pointer and closes the
// menu; true when the press is used up by that.
bool Surface::State::press_open_menu(const Node& owner)
{
    bool consumed;
    if (over_menu) {
        // A press in the menu that meets no option is still used up, so it cannot reach the tree
        // behind.
        if (menu.hovered >= 0) {
            Interaction i;
            i.kind = Interaction::Kind::Index;
            i.index = std::size_t(menu.hovered);
            emit(owner, owner.extras().on.change, std::move(i));
        }
        consumed = true;
    } else {
        // A press on the field itself only closes the menu again.
        consumed = in_chain(owner);
    }
    // Closing comes last, since the choice above is read from the menu's state.
    close_menu();
    return consumed;
}

// -- The left button ------------------------------------------------------------------------

// The left press goes to the deepest node that takes it.
void Surface::State::left_press()
{
    // Walks from the deepest node outwards. A node without the handler it needs is skipped, so a
    // button with no press maker leaves the press to a mouse area around it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Node& n = **it;
        switch (n.kind) {
        case Kind::Button:
            if (n.extras().on.press < 0)
                continue;
            // A button only remembers the press; its message waits for left_release. Togglers,
            // checkboxes and radios report at once.
            pressed = n.uid;
            return;
        case Kind::Toggler:
        case Kind::Checkbox:
            if (n.extras().on.change < 0)
                continue;
            pressed = n.uid;
            flag(n, !n.flag);
            return;
        case Kind::Radio:
            if (n.extras().on.press < 0)
                continue;
            pressed = n.uid;
            signal(n, n.extras().on.press);
            return;
        case Kind::PickList:
            if (n.extras().on.change < 0)
                continue;
            open_pick_list(n);
            return;
        case Kind::Slider:
            if (n.extras().on.change < 0)
                continue;
            slider = n.uid;
            // Forgetting the last value makes slide() compare with the value in the tree for this
            // new press.
            last_value.erase(n.uid);
            slide(n, mouse.x);
            return;
        case Kind::TextInput:
        case Kind::TextEditor:
            // Returning also keeps the nodes around the field from taking the press.
            return; // ImGui's own widget takes it
        case Kind::Scrollable:
            if (!over_scrollbar(n, mouse))
                continue;
            grab_thumb(n);
            return;
        case Kind::Draggable:
            if (n.extras().on.press < 0 && n.extras().on.drop < 0)
                continue;
            pressed = n.uid;
            signal(n, n.extras().on.press);
            // The drag is only armed here; left_drag makes it active once the pointer has moved
            // far enough.
            drag = { n.uid, mouse, false };
            return;
        case Kind::MouseArea:
            if (n.extras().on.press < 0)
                continue;
            pressed = n.uid;
            signal(n, n.extras().on.press);
            return;
        default:
            continue;
        }
    }
}

void Surface::State::open_pick_list(const Node& n)
{
    // The selected option starts as the hovered one, and the scroll starts at 0.
    menu = { n.uid, n.extras().selected, 0 };
    if (n.extras().selected >= 0) {
        // Show the chosen option in view.
        float h = item_height(n), visible_h = menu_rect(n).h;
        // Centres the selected option as far as the ends allow. For option 20 of 30, each 28 high,
        // in a menu of 320, this gives 560 - 160 + 14 = 414, within the limit of 520.
        menu.scroll = std::clamp(float(n.extras().selected) * h - visible_h / 2 + h / 2, 0.f,
            std::max(0.f, float(n.extras().options.size()) * h - visible_h));
    }
}

// A press on a scroll bar: on the thumb it holds the thumb where it was taken, elsewhere it
// centres the thumb on the pointer.
void Surface::State::grab_thumb(const Node& n)
{
    Rect r = visible(n);
    bool horizontal = n.flag;
    float view = horizontal ? r.w : r.h, content = horizontal ? n.content.width : n.content.height;
    // The thumb's share of the track equals the view's share of the content, but is at least 20
    // long. This geometry must agree with drag_thumb, or the thumb would jump when taken. A view
    // of 200 over content of 1000 gives a thumb of 40 and a track of 160, and an offset of 400
    // puts it at 80.
    float thumb_len = std::max(20.f, view * view / std::max(content, 1.f));
    float track = view - thumb_len;
    Point o = offset_of(n);
    float thumb_pos = track * ((horizontal ? o.x : o.y) / std::max(content - view, 1.f));
    float at = horizontal ? mouse.x - r.x : mouse.y - r.y;
    // In that example a press at 90 holds the thumb 10 from its start and leaves the offset at
    // 400. A press at 150 misses the thumb, so half its length is used and the offset becomes 650.
    thumb = { n.uid,
        at >= thumb_pos && at <= thumb_pos + thumb_len ? at - thumb_pos : thumb_len / 2 };
    drag_thumb(n, mouse);
}

// The left button held: sliders, drags and scroll-bar thumbs follow the pointer.
void Surface::State::left_drag()
{
    if (const Node* s = node(slider))
        slide(*s, mouse.x);
    // Once active, a drag stays so until release, even if the pointer returns to its start. A move
    // of 3 across and 4 down is a distance of 5 and is enough.
    if (drag.uid && !drag.active && distance(mouse, drag.start) >= drag_threshold)
        drag.active = true;
    if (const Node* s = node(thumb.uid))
        drag_thumb(*s, mouse);
}

// Finishes what left_press began. captured records that a control used the release; if none did,
// the deepest mouse area with a release maker under the pointer gets it, whether or not the press
// began there.
void Surface::State::left_release()
{
    const Node* target = node(pressed);
    bool captured = false;
    if (target) {
        switch (target->kind) {
        case Kind::Button:
            // Leaving the button before letting go cancels the click, yet the release still counts
            // as captured.
            if (in_chain(*target))
                signal(*target, target->extras().on.press);
            captured = true;
            break;
        case Kind::Draggable:
            if (drag.active && drag.uid == target->uid) {
                Rect r = visible(*target);
                Interaction i;
                i.kind = Interaction::Kind::Drop;
                // The drop reports the pointer, a rectangle of the element's size centred on it,
                // and the zones under the pointer.
                i.drop
                    = { mouse, { mouse.x - r.w / 2, mouse.y - r.h / 2, r.w, r.h }, zones(mouse) };
                emit(*target, target->extras().on.drop, std::move(i));
            } else {
                // Let go before a drag started: a click.
                signal(*target, target->extras().on.release);
            }
            captured = true;
            break;
        // Togglers, checkboxes, radios and mouse areas do not capture, so a mouse area can still
        // receive the release.
        default:
            break;
        }
    }
    if (const Node* s = node(slider)) {
        signal(*s, s->extras().on.release_slider);
        captured = true;
    }
    if (thumb.uid)
        captured = true;
    if (!captured)
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->kind == Kind::MouseArea && (*it)->extras().on.release >= 0) {
                signal(**it, (*it)->extras().on.release);
                break;
            }
    // Cleared even when the pressed node has vanished from the tree, so that no press outlives the
    // button.
    pressed = slider = 0;
    drag = {};
    thumb = {};
}

// -- The right button and the wheel ---------------------------------------------------------

void Surface::State::deepest(int Handlers::*slot)
{
    // The slot is a pointer to a Handlers member, which lets right press and right release share
    // this walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->kind == Kind::MouseArea && (*it)->extras().on.*slot >= 0) {
            signal(**it, (*it)->extras().on.*slot);
            return;
        }
}

void Surface::State::wheel(const ImGuiIO& io)
{
    float dy = io.MouseWheel, dx = io.MouseWheelH;
    if (dx == 0 && dy == 0)
        return;
    // The menu keeps the wheel even when all its options fit, so the tree behind does not scroll.
    if (over_menu) {
        const Node* owner = node(menu.owner);
        float limit = std::max(
            0.f, item_height(*owner) * float(owner->extras().options.size()) - menu_rect(*owner).h);
        menu.scroll = std::clamp(menu.scroll - dy * wheel_step, 0.f, limit);
        return;
    }
    // The deepest scrollable with room to move along its axis takes the wheel. One already at its
    // end still takes it, so the scrolling does not pass to an outer one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Node& n = **it;
        if (n.kind != Kind::Scrollable)
            continue;
        Size limit = scroll_limit(n);
        // Creates an entry at 0, 0 for a scrollable that has not been moved before.
        Point& o = scroll[n.uid];
        if (n.flag && limit.width > 0) {
            // A horizontal scrollable also follows the ordinary vertical wheel when there is no
            // sideways movement.
            o.x = std::clamp(o.x - (dx != 0 ? dx : dy) * wheel_step, 0.f, limit.width);
            return;
        }
        if (!n.flag && limit.height > 0 && dy != 0) {
            o.y = std::clamp(o.y - dy * wheel_step, 0.f, limit.height);
            return;
        }
    }
}

// -- Sliders and scroll-bar thumbs ----------------------------------------------------------

double Surface::State::slider_value_at(const Node& node, float x) const
{
    // The handle's centre travels between points 8 inside each end. On a slider at 0 of width 216
    // with range 0 to 100 and step 5, x = 75 gives 67 / 200 = 0.335, then 33.5, which rounds to
    // 35. A slider too narrow for that travel gives its minimum.
    Rect r = visible(node);
    float handle = 8;
    float t = r.w > 2 * handle ? (x - r.x - handle) / (r.w - 2 * handle) : 0;
    t = std::clamp(t, 0.f, 1.f);
    const NodeExtras& range = node.extras();
    double value = range.min + (range.max - range.min) * double(t);
    if (range.step > 0)
        value = range.min + std::round((value - range.min) / range.step) * range.step;
    // Rounding to a step can overshoot: with range 0 to 10 and step 4, the far end rounds to 12
    // and is brought back to 10. Taking min and max of the bounds allows a range that runs
    // downwards.
    return std::clamp(value, std::min(range.min, range.max), std::max(range.min, range.max));
}

void Surface::State::slide(const Node& node, float x)
{
    double value = slider_value_at(node, x);
    auto last = last_value.find(node.uid);
    // The tree's value may lag behind the drag, so the last value sent is preferred. Holding the
    // slider still therefore sends nothing.
    double previous = last == last_value.end() ? node.extras().value : last->second;
    if (value == previous)
        return;
    last_value[node.uid] = value;
    Interaction i;
    i.kind = Interaction::Kind::Value;
    i.value = value;
    emit(node, node.extras().on.change, std::move(i));
}

// The bar is a strip along the bottom or right edge, and exists only while the content exceeds the
// view in that direction.
bool Surface::State::over_scrollbar(const Node& node, Point p) const
{
    Rect r = visible(node);
    if (node.flag)
        return scroll_limit(node).width > 0 && p.y >= r.bottom() - scrollbar_width && r.contains(p);
    return scroll_limit(node).height > 0 && p.x >= r.right() - scrollbar_width && r.contains(p);
}

void Surface::State::drag_thumb(const Node& node, Point p)
{
    Rect r = visible(node);
    bool horizontal = node.flag;
    float view = horizontal ? r.w : r.h,
          content = horizontal ? node.content.width : node.content.height;
    float length = std::max(20.f, view * view / std::max(content, 1.f));
    float track = view - length;
    // Subtracting the grab distance turns the pointer's place into the start of the thumb.
    float pos = (horizontal ? p.x - r.x : p.y - r.y) - thumb.grab;
    float limit = content - view;
    // A view no longer than the shortest thumb leaves no track, so the division is skipped and the
    // offset is 0.
    float offset = track > 0 ? std::clamp(pos / track, 0.f, 1.f) * limit : 0;
    Point& o = scroll[node.uid];
    (horizontal ? o.x : o.y) = offset;
}

}
