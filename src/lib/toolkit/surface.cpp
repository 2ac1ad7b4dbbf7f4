// The surface's public face: the tree it shows, the frame, and the queries on its last layout.
// The work of the frame is spread over the surface_*.cpp files, listed in surface_state.h.
#include "toolkit/surface.h"

#include <algorithm>
#include <imgui.h>
#include "toolkit/surface_state.h"

namespace toolkit {

// State is only declared in surface.h, so the constructor and destructor are defined here, where
// surface_state.h completes the type that unique_ptr has to create and delete.
Surface::Surface()
    : m(std::make_unique<State>())
{
}

Surface::~Surface() = default;

// by_uid, lazy_columns and chain hold pointers into the old tree, so they must be emptied together
// with the move. State kept by uid is left alone and finds its nodes again once refresh_layout has
// rebuilt the index.
void Surface::set_root(Node root)
{
    m->root = std::move(root);
    m->dirty = true;
    m->by_uid.clear();
    m->lazy_columns.clear();
    m->chain.clear();
}

const Node& Surface::root() const
{
    return m->root;
}

// The dirty flag alone only forces another layout. Setting measured_wrap to -1 on every node also
// drops the remembered measurements. The explicit stack keeps deep trees off the call stack.
void Surface::invalidate()
{
    m->dirty = true;
    std::vector<Node*> stack { &m->root };
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->measured_wrap = -1;
        for (Node& child : n->children)
            stack.push_back(&child);
    }
}

// The resources are stored first because refresh_layout hands them to the layout. A following
// frame of the same size then finds a clean tree and skips the work.
void Surface::prepare(Resources& resources, Size viewport)
{
    m->resources = &resources;
    m->refresh_layout(viewport);
}

// The order matters: layout first, so that input is tested against current rectangles, then input,
// then drawing, so that the result of a press or scroll shows in the same frame. Both references
// are kept as pointers after the call.
std::vector<Emitted> Surface::frame(const Theme& theme, Resources& resources)
{
    ImGuiIO& io = ImGui::GetIO();
    Size viewport { io.DisplaySize.x, io.DisplaySize.y };
    m->theme = &theme;
    m->resources = &resources;
    m->refresh_layout(viewport);
    m->out.clear();
    m->tips.clear();

    m->pointer(io);

    ImGui::SetNextWindowPos({ 0, 0 });
    ImGui::SetNextWindowSize(io.DisplaySize);
    // The four style variables and the one colour pushed here must match the pops after End.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, { 0, 0 });
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
    ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, theme.palette().background.packed());
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove
        | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus
        | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav;
    ImGui::Begin("##toolkit", nullptr, flags);
    // The draw list belongs to the current window, so it can be fetched only after Begin.
    m->list = ImGui::GetWindowDrawList();
    State::Ctx ctx { {}, theme.palette().text, { 0, 0, viewport.width, viewport.height } };
    m->draw(m->root, ctx);
    for (const State::Tip& tip : m->tips)
        m->draw_tip(tip);
    // Read by animating(), so that the host keeps drawing while a tip is shown.
    m->tooltip_shown = !m->tips.empty();
    m->draw_dragged();
    m->draw_menu();
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    // A member is not moved out on return by itself; without the move the list would be copied.
    // The clear at the start of the next frame makes it usable again.
    return std::move(m->out);
}

// drag.uid is set at the press, so this holds even before the drag threshold is crossed.
// chain_changed asks for one more frame after the pointer has moved onto other nodes.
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

// Walks depth first. Children are pushed in reverse so that the first child is popped first, and
// the first match in tree order wins. The pointer is good until the tree is replaced or its rows
// are rebuilt.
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
        // A placeholder matches even while the field holds a value of its own.
        if ((labelled && n->text == text)
            || ((n->kind == Kind::TextInput || n->kind == Kind::PickList)
                && n->extras().placeholder == text))
            found.push_back(n);
        // A selection of -1 means none, and one past the end is ignored: index 2 with two options
        // matches nothing.
        if (n->kind == Kind::PickList && n->extras().selected >= 0
            && std::size_t(n->extras().selected) < n->extras().options.size()
            && n->extras().options[std::size_t(n->extras().selected)] == text)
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

// With no open menu the result is an empty rectangle, so callers need no check of their own.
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
    // The result keeps the order of zones_at, not that of the query: asking for b and a over zones
    // a, c, b gives a, b.
    for (const DropZone& zone : surface.zones_at({ query.x, query.y })) {
        if (!query.ids.empty()
            && std::find(query.ids.begin(), query.ids.end(), zone.id) == query.ids.end())
            continue;
        found.push_back({ zone.id, zone.rect.x, zone.rect.y, zone.rect.w, zone.rect.h });
    }
    return found;
}

}
