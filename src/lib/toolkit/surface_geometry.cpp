// The surface's layout cache and the queries on it: nodes by ID, scroll offsets, the chain of
// nodes under a point, drop zones and the rectangles of an open pick list's menu.
#include "toolkit/surface_state.h"

#include <algorithm>
#include "toolkit/layout.h"

namespace toolkit {
namespace {

    // Longer option lists are cut to this height and scroll inside it.
    constexpr float menu_max_height = 320;

    // Decides whether a stack layer keeps the pointer from the layers below. Interactive nodes,
    // buttons and pick lists do so whatever their look; a container does only when its style gives
    // a background with some alpha.
    bool is_opaque(const Node& node, const Theme& theme)
    {
        if (node.interactive() || node.kind == Kind::Button || node.kind == Kind::PickList)
            return true;
        if (node.kind == Kind::Container)
            if (auto* fn = std::any_cast<ContainerStyleFn>(&node.style); fn && *fn) {
                ContainerStyle style = (*fn)(theme);
                return style.background && style.background->a > 0;
            }
        return false;
    }

}

void Surface::State::refresh_layout(Size size)
{
    // When nothing is dirty, a scroll may still have brought unbuilt rows into view, so the lazy
    // windows are checked too. That call also stores the new windows, which the layout below then
    // uses.
    if (!dirty && size == viewport && !move_lazy_windows())
        return;
    // Set before the loop because move_lazy_windows reads the viewport height.
    viewport = size;
    // A lazy column learns where it lies only from a layout; one more pass builds its rows for
    // that place, a third one at most settles a column that the second moved.
    for (int pass = 0; pass < 3; ++pass) {
        layout(root, size, *resources);
        // The layout may have replaced rows, so the pointers are gathered again before they are
        // used. Offsets are clamped next, since content may have shrunk, and only then can the
        // lazy windows be judged by them.
        reindex();
        for (auto& [uid, node] : by_uid)
            if (node->kind == Kind::Scrollable)
                clamp_scroll(*node);
        if (!move_lazy_windows())
            break;
    }
    // The old chain may point to nodes that were rebuilt. pointer() fills it again.
    chain.clear();
    dirty = false;
}

// Picks the rows each lazy column needs and returns true if a layout must build them. With a pitch
// of 20, a view of 400 and an offset of 1000 over a column at the same top, rows 50 to 71 (end
// excluded) are needed. The margin of 21 widens that to 29 to 92.
bool Surface::State::move_lazy_windows()
{
    bool moved = false;
    for (const Node* column : lazy_columns) {
        const Node* scroller = column->parent;
        while (scroller && scroller->kind != Kind::Scrollable)
            scroller = scroller->parent;
        // A column outside a scrollable is measured against the window.
        float top = 0, bottom = viewport.height;
        if (scroller) {
            top = scroller->rect.y + offset_of(*scroller).y;
            bottom = top + scroller->rect.h;
        }
        const NodeExtras& rows = column->extras();
        std::size_t count = rows.row_count;
        float pitch = rows.row_height + column->spacing;
        float from = top - column->rect.y, to = bottom - column->rect.y;
        std::size_t first = 0, end = count;
        // Without a positive pitch no row can be located, so the full range is kept.
        if (pitch > 0) {
            first = from <= 0 ? 0 : std::min(count, std::size_t(from / pitch));
            end = to <= 0 ? 0 : std::min(count, std::size_t(to / pitch) + 1);
            // Keeps end from falling below first, as the unsigned difference below would wrap
            // around.
            end = std::max(first, end);
        }
        std::size_t built_end = rows.built_first + column->children.size();
        // Rows already built still cover the view, so nothing changes. In the example above the
        // offset can move from 580 to just under 1440 before new rows are needed.
        if (rows.rows_built && rows.built_first <= first && end <= built_end)
            continue;
        // The surface owns the tree; the column is one of its nodes.
        NodeExtras& lazy = const_cast<Node&>(*column).edit_extras();
        std::size_t margin = std::max<std::size_t>(end - first, 1);
        // Subtracting at most first itself stops the unsigned index from wrapping at the top of
        // the list.
        lazy.window_first = first - std::min(first, margin);
        lazy.window_end = std::min(count, end + margin);
        moved = true;
    }
    return moved;
}

// Gathers, in tree order, the nodes that pointer and scroll state refers to by uid, and the
// columns that build rows on demand. A new kind that keeps such state has to be added to the list
// of cases.
void Surface::State::index(const Node& node)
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
    if (node.kind == Kind::Responsive && node.extras().build_rows)
        lazy_columns.push_back(&node);
    for (const Node& child : node.children)
        index(child);
}

void Surface::State::reindex()
{
    by_uid.clear();
    lazy_columns.clear();
    index(root);
    // The first of equal IDs wins, as a lookup by ID cannot tell them apart.
    std::stable_sort(by_uid.begin(), by_uid.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
}

// A scrollable that was never moved has no entry and needs none. An offset of 900 whose limit
// drops to 300 becomes 300.
void Surface::State::clamp_scroll(const Node& node)
{
    auto it = scroll.find(node.uid);
    if (it == scroll.end())
        return;
    Size limit = scroll_limit(node);
    it->second.x = std::clamp(it->second.x, 0.f, limit.width);
    it->second.y = std::clamp(it->second.y, 0.f, limit.height);
}

// Appends the node and the path below it to the chain and returns whether anything was hit. The
// point is in the node's own layout coordinates, so a scrollable adds its offset before asking its
// child.
bool Surface::State::hit(const Node& node, Point p, std::vector<const Node*>& chain) const
{
    if (!node.extent.contains(p))
        return false;
    // Content scrolled out of view must not be hit, even though the extent may reach there.
    if (node.kind == Kind::Scrollable && !node.rect.contains(p))
        return false;
    std::size_t mark = chain.size();
    chain.push_back(&node);
    switch (node.kind) {
    case Kind::Stack:
        hit_stack(node, p, chain);
        break;
    case Kind::Scrollable: {
        Point o = offset_of(node);
        if (!node.children.empty())
            hit(node.children[0], { p.x + o.x, p.y + o.y }, chain);
        break;
    }
    // Only the anchor takes the pointer; the tip is never hit.
    case Kind::Tooltip:
        if (!node.children.empty())
            hit(node.children[0], p, chain);
        break;
    default:
        // Later siblings are drawn on top, so they are asked first and the first hit ends the
        // search.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            if (hit(*it, p, chain))
                break;
        break;
    }
    // The point lay in the extent only and no child took it, so the node removes itself. If a
    // child outside this rectangle was hit, the node stays as part of the path.
    if (!node.rect.contains(p) && chain.size() == mark + 1) {
        chain.resize(mark);
        return false;
    }
    return true;
}

// The topmost layer with something interactive or opaque under the point takes it; otherwise
// the topmost layer that is there at all.
void Surface::State::hit_stack(const Node& stack, Point p, std::vector<const Node*>& chain) const
{
    std::vector<const Node*> fallback;
    for (auto it = stack.children.rbegin(); it != stack.children.rend(); ++it) {
        // Each layer collects into its own list, so a layer that is passed over leaves nothing in
        // the caller's chain.
        std::vector<const Node*> layer;
        if (!hit(*it, p, layer))
            continue;
        bool opaque = std::any_of(
            layer.begin(), layer.end(), [&](const Node* n) { return is_opaque(*n, *theme); });
        if (opaque) {
            chain.insert(chain.end(), layer.begin(), layer.end());
            return;
        }
        if (fallback.empty())
            fallback = std::move(layer);
    }
    chain.insert(chain.end(), fallback.begin(), fallback.end());
}

// Unlike hit(), this follows all children under the point, so overlapping siblings and lower stack
// layers are reported too. Parents are visited before their children, which gives the
// outermost-first order.
std::vector<DropZone> Surface::State::zones(Point p) const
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
        // A tooltip's tip is left out, as its layout place is not where it is shown.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            if (!(n->kind == Kind::Tooltip && &*it != &n->children[0]))
                stack.push_back(&*it);
    }
    return found;
}

// Opens below the field, or above it when the list does not fit below and there is more room
// above. In a window 600 high with a field from 500 to 530, ten options of 28 need 280 but only 70
// is left, so the menu starts at 220. Otherwise the height is cut to the room below.
Rect Surface::State::menu_rect(const Node& owner) const
{
    Rect field = visible(owner);
    float h = std::min(menu_max_height, item_height(owner) * float(owner.extras().options.size()));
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

// The rectangle follows the menu's scroll and is not clipped, so an option out of view lies
// outside the menu.
Rect Surface::State::option_rect(const Node& owner, std::size_t index) const
{
    Rect menu = menu_rect(owner);
    float h = item_height(owner);
    return { menu.x, menu.y + float(index) * h - this->menu.scroll, menu.w, h };
}

int Surface::State::option_at(const Node& owner, Point p) const
{
    Rect menu = menu_rect(owner);
    if (!menu.contains(p))
        return -1;
    // With options 28 high and a scroll of 60, a point 50 below the menu's top gives 110 / 28,
    // which is option 3.
    int index = int((p.y - menu.y + this->menu.scroll) / item_height(owner));
    return index >= 0 && index < int(owner.extras().options.size()) ? index : -1;
}

}
