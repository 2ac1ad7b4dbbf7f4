// Text that takes its colour from around it (the theme's text colour, or the text colour of the
// container or button it sits in) must read against what it is drawn on, in every theme: a
// contrast ratio of at least 4.5 : 1.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "model/state.h"
#include "toolkit/testing.h"
#include "views/root_view.h"
#include "views/window_theme.h"

namespace {

using app::Message;
using toolkit::Color;
using toolkit::Kind;
using toolkit::Node;

// A translucent colour painted over an opaque one.
Color over(Color top, Color below)
{
    // Each channel is weighted by the top colour's alpha: 1 over 0 at alpha 0.25 gives 0.25. The
    // result has alpha 1, so it can serve as the layer below the next colour.
    auto mix = [&](float t, float b) { return t * top.a + b * (1 - top.a); };
    return Color { mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1 };
}

// Findings are collected and not reported on the spot, because the walker does not know which
// theme number or screen it is looking at.
struct Finding {
    std::string text;
    double ratio;
};

// Walks the laid-out tree as the draw pass does, carrying the inherited text colour and the
// colour underneath, and reports every text of inherited colour that reads too faintly.
class Walker {
public:
    // Only a reference to the theme is kept, so the theme must outlive the walker.
    explicit Walker(const toolkit::Theme& theme)
        : m_theme(theme)
    {
    }

    std::vector<Finding> walk(const Node& root)
    {
        // The walk starts with the window's own text and background colours, which hold until a
        // container or button replaces them.
        visit(root, m_theme.palette().text, m_theme.palette().background);
        // Moves the findings out, so a walker is meant for one walk; the test makes a new one for
        // each screen.
        return std::move(m_found);
    }

private:
    void check(const Node& node, const std::string& text, Color ink, Color below)
    {
        // Text that is empty or only spaces leaves no visible mark, so its contrast does not
        // matter.
        if (text.empty() || text.find_first_not_of(' ') == std::string::npos)
            return;
        // The ink may be translucent too, so it is blended first and the ratio is taken from the
        // colour that is really seen.
        double ratio = toolkit::contrast(over(ink, below), below);
        if (ratio < 4.5)
            m_found.push_back({ text, ratio });
        (void)node;
    }

    template <typename F, typename... A> const F* style(const Node& node)
    {
        // The pointer form of any_cast gives null instead of throwing when the node has no style
        // or one of another type; callers then use the inherited colours.
        return std::any_cast<F>(&node.style);
    }

    // Both colours are passed by value, so what a container changes reaches its own children but
    // not its siblings.
    void visit(const Node& node, Color ink, Color below)
    {
        switch (node.kind) {
        case Kind::Container:
            if (auto* fn = style<toolkit::ContainerStyleFn>(node); fn && *fn) {
                toolkit::ContainerStyle s = (*fn)(m_theme);
                // A container without a background leaves the colour below as it was, and a
                // translucent one mixes with it.
                if (s.background)
                    below = over(*s.background, below);
                if (s.text_color)
                    ink = *s.text_color;
            }
            break;
        case Kind::Button: {
            // A negative press value marks a button without an action, which is styled as
            // disabled.
            auto status = node.extras().on.press < 0 ? toolkit::ButtonStatus::Disabled
                                                     : toolkit::ButtonStatus::Active;
            toolkit::ButtonStyle s = toolkit::styles::primary_button(m_theme, status);
            if (auto* fn = style<toolkit::ButtonStyleFn>(node); fn && *fn)
                s = (*fn)(m_theme, status);
            if (s.background)
                below = over(*s.background, below);
            // A button's style replaces the ink in every case, unlike a container's, where the
            // text colour is optional.
            ink = s.text_color;
            break;
        }
        case Kind::Text: {
            // The node's own colour comes first, then the one from its style. If either exists the
            // text does not inherit, and it is not checked.
            std::optional<Color> own = node.color;
            if (auto* fn = style<toolkit::TextStyleFn>(node); fn && *fn && !own)
                own = (*fn)(m_theme).color;
            if (!own)
                check(node, node.text, ink, below);
            break;
        }
        case Kind::Radio:
            if (auto* fn = style<toolkit::RadioStyleFn>(node);
                !node.color && !(fn && *fn && (*fn)(m_theme, { false, node.flag }).text_color))
                check(node, node.text, ink, below);
            break;
        case Kind::Tooltip:
            // The tip floats above everything, on the window's colours.
            if (!node.children.empty())
                visit(node.children[0], ink, below);
            // The second child is the tip itself, so it gets the window's colours and not those of
            // the panel around it.
            if (node.children.size() > 1)
                visit(node.children[1], m_theme.palette().text, m_theme.palette().background);
            // Both children are done; going on to the loop below would visit the tip again with
            // the wrong colours.
            return;
        default:
            break;
        }
        for (const Node& child : node.children)
            visit(child, ink, below);
    }

    const toolkit::Theme& m_theme;
    std::vector<Finding> m_found;
};

struct Screen {
    const char* name;
    std::function<void(app::AppState&)> set;
};

TEST(TextContrast, InheritedTextReadsInEveryTheme)
{
    // The working directory belongs to the whole process, so tests run later in the same program
    // start from the data folder too.
    std::filesystem::current_path(TNK_SOURCE_DIR "/data");
    using views::PanelTab;
    const Screen screens[] = {
        { "search", [](app::AppState& s) { s.panel_tab = PanelTab::Search; } },
        { "settings", [](app::AppState& s) { s.panel_tab = PanelTab::Settings; } },
        { "puzzle", [](app::AppState& s) { s.panel_tab = PanelTab::CurrentPuzzle; } },
        { "about", [](app::AppState& s) { s.panel_tab = PanelTab::About; } },
        { "notation", [](app::AppState& s) { s.panel_tab = PanelTab::Notation; } },
        { "classroom", [](app::AppState& s) { s.mode = board::PlayMode::Classroom; } },
        { "download", [](app::AppState& s) { s.db_present = false; } },
        { "report", [](app::AppState& s) { s.report_open = true; } },
        { "update",
            [](app::AppState& s) {
                s.update_info = app::VersionInfo { "9.0.0", false, "https://example.org/get" };
            } },
    };
    toolkit::testing::Harness<Message> ui({ 1010, 680 });
    // Counting the enum's values brings a newly added theme into this test without a change here.
    for (std::size_t t = 0; t < app::enum_count<app::BoardTheme>(); ++t) {
        auto board_theme = app::BoardTheme(t);
        toolkit::Theme theme = views::window_theme(board_theme);
        ui.set_theme(theme);
        for (const Screen& screen : screens) {
            // A fresh state for each screen keeps a switch such as report_open from leaking into
            // the next one.
            app::AppState state;
            state.db_present = true;
            state.settings.board_theme = board_theme;
            // The theme is held both in the saved settings and in the settings tab, so both are
            // set to agree with the one the walker uses.
            state.settings_tab.board_theme = board_theme;
            screen.set(state);
            ui.show(views::root_view(state));
            // Failures are added without stopping, so one run lists all faint texts across themes
            // and screens.
            for (const Finding& f : Walker(theme).walk(ui.root()))
                ADD_FAILURE() << "theme " << t << ", " << screen.name << ": \"" << f.text
                              << "\" at " << f.ratio << " : 1";
        }
    }
}

}
