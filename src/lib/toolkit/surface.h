// The frame function: given the cached tree, the theme and an ImGui frame already begun, lays
// the tree out (only when it or the window size changed), handles this frame's pointer input,
// draws, and reports which message makers this frame's interactions call.
#pragma once

#include <memory>
#include <string_view>
#include <vector>
#include "runtime/window.h"
#include "toolkit/node.h"
#include "toolkit/theme.h"

namespace toolkit {

struct Emitted {
    int handler = -1;
    Interaction interaction;
};

class Surface {
public:
    Surface();
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The tree to show from the next frame on. State keyed by node IDs (scroll offsets, an
    // open menu, a running drag, a focused text input) carries over to the new tree.
    void set_root(Node root);
    const Node& root() const;
    // Lays out and measures every text again at the next frame even if neither tree nor size
    // changed: the fonts did.
    void invalidate();

    // Lays the tree out ahead of the frame (only when it or the size changed), so that the fonts
    // learn what its texts need before the frame begins and can grow in time for it.
    void prepare(Resources&, Size viewport);

    std::vector<Emitted> frame(const Theme&, Resources&);

    // Something moves or waits for the pointer: a drag, a pressed control, an open menu, a
    // shown tool tip. The host keeps drawing frames while this holds.
    bool animating() const;

    // Queries on the last layout, in window coordinates after scrolling.
    Rect visible_rect(const Node&) const;
    // Root first, the deepest node under the point last; layers of a stack that show nothing
    // interactive or opaque there let the pointer through to the layers below.
    std::vector<const Node*> hit_chain(Point) const;
    // The elements with explicit IDs whose visible rectangles contain the point, outermost first.
    std::vector<DropZone> zones_at(Point) const;
    const Node* find_id(std::string_view id) const;
    // Nodes whose text (a text, a label, a text input's value or placeholder) equals `text`.
    std::vector<const Node*> find_text(std::string_view text) const;

    // The open pick list's menu, if any: its owner and the rectangle of option `index`.
    const Node* open_menu() const;
    Rect menu_rect() const;
    Rect menu_option_rect(std::size_t index) const;
    Point scroll_offset(const Node&) const;

private:
    struct State;
    std::unique_ptr<State> m;
};

// The zone query answered from the surface's last layout: the zones a drag let go at the point
// would report, kept to the IDs asked for when any are.
runtime::Zones find_zones(const Surface&, const runtime::window_action::FindZones&);

}
