// What a surface keeps between frames, and the steps of its frame. Only the surface's own files
// include this header; each defines one concern of the state's work:
//   surface.cpp          the public class and the frame;
//   surface_geometry.cpp the layout cache and the queries on it (node by ID, scrolling, the
//                        hit chain, drop zones, the pick-list menu's rectangles);
//   surface_input.cpp    pointer input: presses, releases, the wheel, drags and their emits;
//   surface_draw.cpp     the draw pass, one function per element kind, and the overlays;
//   surface_widgets.cpp  drawing the controls (button, toggler, …, scroll bars);
//   surface_text.cpp     drawing texts, control labels and text boxes.
#pragma once

#include <algorithm>
#include <any>
#include <cfloat>
#include <imgui.h>
#include <unordered_map>
#include <utility>
#include <vector>
#include "toolkit/surface.h"

namespace toolkit {

struct Surface::State {
    Node root;
    bool dirty = true;
    Size viewport { -1, -1 };
    const Theme* theme = nullptr;
    Resources* resources = nullptr;
    ImDrawList* list = nullptr;

    // The nodes whose IDs the state keeps between frames, sorted by ID.
    std::vector<std::pair<ImGuiID, const Node*>> by_uid;
    std::vector<const Node*> lazy_columns; // in the last layout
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

    struct Ctx {
        Point t; // translation
        Color text;
        Rect clip;
    };

    template <typename F> static const F* style_of(const Node& node)
    {
        return std::any_cast<F>(&node.style);
    }

    static ImVec2 v(Point p) { return { p.x, p.y }; }

    // -- Layout cache and queries (surface_geometry.cpp) -----------------------------------

    // Lays the tree out again when it or the viewport changed since the last frame.
    void refresh_layout(Size viewport);
    // Asks each lazy column for the rows the window can now show, when those built do not
    // cover them (a screen's worth either side); true when one must be laid out again.
    bool move_lazy_windows();
    void index(const Node&);
    void reindex();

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

    void clamp_scroll(const Node&);

    // Appends the chain below `node` for a point in the node's layout coordinates.
    bool hit(const Node& node, Point p, std::vector<const Node*>& chain) const;
    void hit_stack(const Node& stack, Point p, std::vector<const Node*>& chain) const;

    bool in_chain(const Node& node) const
    {
        return std::find(chain.begin(), chain.end(), &node) != chain.end();
    }

    std::vector<DropZone> zones(Point) const;

    float item_height(const Node& owner) const
    {
        return owner.text_size * owner.line_height + owner.padding.vertical();
    }

    Rect menu_rect(const Node& owner) const;
    Rect option_rect(const Node& owner, std::size_t index) const;
    int option_at(const Node& owner, Point) const;
    void close_menu() { menu = {}; }

    // -- Pointer input (surface_input.cpp) -------------------------------------------------

    void emit(const Node&, int handler, Interaction);
    void signal(const Node& node, int handler) { emit(node, handler, {}); }
    void flag(const Node&, bool value);

    void pointer(const ImGuiIO&);
    void update_mouse_areas();
    bool press_open_menu(const Node& owner);
    void left_press();
    void open_pick_list(const Node&);
    void grab_thumb(const Node&);
    void left_drag();
    void left_release();
    void deepest(int Handlers::*slot);
    void wheel(const ImGuiIO&);

    double slider_value_at(const Node&, float x) const;
    void slide(const Node&, float x);
    bool over_scrollbar(const Node&, Point) const;
    void drag_thumb(const Node&, Point);

    // -- The draw pass (surface_draw.cpp) --------------------------------------------------

    void draw(const Node&, const Ctx&);
    void draw_children(const Node&, const Ctx&);
    void draw_container(const Node&, Rect, const Ctx&);
    void draw_scrollable(const Node&, Rect, const Ctx&);
    void draw_canvas(const Node&, Rect, const Ctx&);
    void draw_image(const Node&, Rect);
    void draw_tooltip(const Node&, Rect, const Ctx&);
    void draw_tip(const Tip&);
    void draw_dragged();

    // -- Controls (surface_widgets.cpp) ----------------------------------------------------

    void draw_button(const Node&, Rect, const Ctx&);
    void draw_toggler(const Node&, Rect, const Ctx&);
    void draw_checkbox(const Node&, Rect, const Ctx&);
    void draw_radio(const Node&, Rect, const Ctx&);
    PickListStyle pick_list_style(const Node&, PickListStatus) const;
    void draw_pick_list(const Node&, Rect);
    void draw_menu();
    void draw_slider(const Node&, Rect);
    void draw_progress_bar(const Node&, Rect);
    void draw_scrollbar(const Node&, Rect);

    // -- Texts (surface_text.cpp) ----------------------------------------------------------

    ImFont* font(const Node& n) const { return resources->font(n.font, n.text_size); }
    void draw_text(const Node&, Rect, const Ctx&);
    void draw_label(const Node&, Rect, float x, Color);
    void draw_text_input(const Node&, Rect);
};

}
