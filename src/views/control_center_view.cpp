/*
 * Builds the panel's widget tree from its stored state and a set of plain values, and changes
 * neither. Presses leave as control-centre messages, which panel() wraps into the application's
 * Message. The overload taking the application state gathers the values and hands them to the
 * other one, which adds the body and the resize grip only while the panel is expanded. Within the
 * body the play mode decides which quick actions appear, and an action without a message stays
 * visible but sends nothing.
 */
#include "views/control_center_view.h"

#include <vector>
#include "lang/lang.h"
#include "views/control_center.h"
#include "views/main_view.h"
#include "views/screens.h"
#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using C = app::ControlCenterMessage;
    using toolkit::Color;
    using toolkit::Element;
    using toolkit::fill;

    // The widgets here carry the application's Message, so each control-centre message has to pass
    // through this wrapper before it is attached to one.
    Message panel(C message)
    {
        return Message::ControlCenter { std::move(message) };
    }

    toolkit::Widget section_heading(const char* text)
    {
        return toolkit::text(text).size(13).color(Color::rgb(0.6f, 0.75f, 1.0f));
    }

    // Takes any widget type and forwards it, so callers can move a freshly built column in without
    // first converting it to an Element.
    template <typename C2> auto section(C2&& content)
    {
        return toolkit::container(std::forward<C2>(content))
            .width(fill)
            .padding(12)
            .style(control_center_section_style);
    }

    // A switch and its label; a press beside the switch toggles it too.
    template <typename Kind> Element<Message> switch_cell(const char* label, bool value)
    {
        // Kind is a message type built from the new value. The switch passes on the value the
        // toolkit reports, while the area around it sends the opposite of the value shown: with
        // value true, a press on the label sends Kind { false }. Neither changes the value here;
        // the switch moves once the state behind it does.
        return toolkit::mouse_area(toolkit::row(toolkit::toggler(value).on_toggle(
                                                    [](bool on) { return panel(Kind { on }); }),
                                       toolkit::text(label).size(14).color(toolkit::white))
                                       .spacing(10)
                                       .align_y(toolkit::Alignment::Center))
            .width(fill)
            .on_press(panel(Kind { !value }));
    }

    Element<Message> switch_row(Element<Message> left, Element<Message> right)
    {
        return toolkit::row(std::move(left), std::move(right)).spacing(12).width(fill);
    }

    // An empty message gives a button with the same look settings but no press handler, so callers
    // can keep a button in its place while its action is unavailable.
    Element<Message> action(std::string label, std::optional<C> message)
    {
        auto b = toolkit::button(toolkit::text(std::move(label)).size(14).center_x())
                     .padding({ 5, 10 })
                     .style(panel_button_style);
        if (message)
            return std::move(b).on_press(panel(std::move(*message)));
        return Element<Message>(std::move(b));
    }

    // Both halves get the same fill portion, so the two buttons share the row equally however long
    // their labels are.
    Element<Message> pair(Element<Message> left, Element<Message> right)
    {
        return toolkit::row(std::move(left).width(toolkit::fill_portion(1)),
            std::move(right).width(toolkit::fill_portion(1)))
            .width(fill)
            .spacing(8);
    }

    Element<Message> lone(Element<Message> button)
    {
        return std::move(button).width(fill);
    }

    Element<Message> start_stop(const ControlCenterValues& v)
    {
        // One flag picks both the label and the message, so the button cannot offer Stop while
        // sending Start.
        return v.engine_running ? action("🛑 Stop", C::StopPressed {})
                                : action("🚀 Start", C::StartPressed {});
    }

    Element<Message> takeback(const ControlCenterValues& v)
    {
        // Needs at least two history entries. A length of 1, the default, leaves nothing to step
        // back to and gives a button without a message; a length of 2 enables it.
        return action("↩️ Takeback",
            v.history_length >= 2 ? std::optional<C>(C::TakebackPressed {}) : std::nullopt);
    }

    // Turns a condition into the optional message that action() expects. The message is built
    // either way and dropped when the condition is false.
    template <typename M> std::optional<C> when(bool enabled, M message)
    {
        return enabled ? std::optional<C>(std::move(message)) : std::nullopt;
    }

    Element<Message> puzzle_actions(const ControlCenterValues& v)
    {
        auto t = [&](const char* id) { return app::translate(v.lang, id); };
        // State 0 makes both flags true, 1 leaves only loaded true, and 2 makes both false. Hint,
        // number entry and Go therefore need an unsolved puzzle, while redo and favourite also
        // work on a solved one.
        bool unsolved = v.puzzle_state == 0;
        bool loaded = v.puzzle_state != 2;
        Color label = Color::rgb(0.92f, 0.94f, 0.98f);
        // The current number serves as both the placeholder and the value.
        auto number = toolkit::text_input(v.puzzle_number_text, v.puzzle_number_text)
                          .width(60)
                          .padding(4)
                          .id("puzzle-number");
        // The input handler is attached only while the puzzle is unsolved; otherwise the box shows
        // the number but reports no typing. Both branches must yield the same type, hence the
        // explicit Element.
        Element<Message> box = unsolved ? std::move(number).on_input([](std::string text) {
            return panel(C::PuzzleNumberChanged { std::move(text) });
        })
                                        : Element<Message>(std::move(number));
        auto go_button = toolkit::button(toolkit::text(t("go")));
        // Follows the same condition as the number box, so a number can be submitted only when it
        // can also be edited.
        Element<Message> go = unsolved
            ? std::move(go_button).style(panel_button_style).on_press(panel(C::GoPressed {}))
            : Element<Message>(std::move(go_button).style(panel_button_style));
        auto go_to = toolkit::column(
            toolkit::row(toolkit::text(t("puzzle")).size(14).color(label), std::move(box),
                toolkit::text(t("of") + " " + std::to_string(v.puzzle_count)).size(14).color(label))
                .spacing(8)
                .align_y(toolkit::Alignment::Center),
            std::move(go))
                         .spacing(8);
        // Previous and next depend on the navigation flags alone, not on the puzzle's state. The
        // favourite button sends the same message in both cases and only its label changes, so the
        // receiver has to work out the direction of the toggle.
        return toolkit::column(lone(start_stop(v)),
            pair(action(t("previous"), when(v.has_previous, C::PreviousPressed {})),
                action(t("next"), when(v.has_next, C::NextPressed {}))),
            pair(action(t("redo"), when(loaded, C::RetryPressed {})),
                action(t(v.is_favourite ? "unfav" : "fav"), when(loaded, C::FavoritePressed {}))),
            lone(action(t("hint"), when(unsolved, C::HintPressed {}))), std::move(go_to))
            .spacing(10)
            .width(fill);
    }

    Element<Message> quick_actions(const ControlCenterValues& v)
    {
        using board::PlayMode;
        // Every case but Course returns its own layout. Course leaves the switch and gets the
        // plain one at the end: reset, takeback and start or stop.
        switch (v.mode) {
        case PlayMode::Puzzle:
            return puzzle_actions(v);
        case PlayMode::Engine:
        case PlayMode::Training:
            return toolkit::column(
                pair(action("🔄 Reset", C::ResetPressed {}), start_stop(v)), lone(takeback(v)))
                .spacing(10)
                .width(fill);
        case PlayMode::Classroom: {
            // While a review runs, its button is replaced by one without a message, so a second
            // review cannot be started from here. The "control-review" id is absent during that
            // time.
            Element<Message> column = toolkit::column(
                pair(action("🔄 Reset", C::ResetPressed {}), takeback(v)),
                pair(action("🧩 Setup", C::SetupPressed {}).id("control-setup"), start_stop(v)),
                lone(v.reviewing
                        ? action("⏳ Analyzing...", std::nullopt)
                        : action("🤖 Review", C::ReviewPressed {}).id("control-review")));
            // Restore is appended after the fixed rows, so its appearance does not shift the
            // buttons above it.
            if (v.restore_available)
                column.adopt(lone(action("🔙 Restore", C::RestorePressed {})));
            return std::move(column).spacing(10).width(fill);
        }
        case PlayMode::Course:
            break;
        }
        return toolkit::column(
            pair(action("🔄 Reset", C::ResetPressed {}), takeback(v)), lone(start_stop(v)))
            .spacing(10)
            .width(fill);
    }

    // The drag area covers the grip mark and the title but not the arrow, which has a press area
    // of its own. A press on the arrow thus toggles the panel without starting a drag.
    Element<Message> title_bar(const ControlCenterState& state)
    {
        return toolkit::container(
            toolkit::row(
                toolkit::mouse_area(
                    toolkit::row(toolkit::text(" ≡ ").size(18).color(Color::rgb(0.6f, 0.6f, 0.6f)),
                        toolkit::text(" Control Center").size(15).color(toolkit::white).width(fill))
                        .width(fill)
                        .align_y(toolkit::Alignment::Center))
                    .width(fill)
                    .on_press(panel(C::DragStarted {}))
                    .on_release(panel(C::DragEnded {})),
                toolkit::mouse_area(toolkit::container(toolkit::text(state.expanded ? " ▼ " : " ◀ ")
                                                           .size(13)
                                                           .color(Color::rgb(0.8f, 0.8f, 0.8f)))
                                        .padding(6))
                    .on_press(panel(C::ToggleCollapsed {})))
                .align_y(toolkit::Alignment::Center))
            .width(fill)
            .padding({ 8, 12 })
            .style(control_center_header_style);
    }

    Element<Message> body(const ControlCenterValues& v)
    {
        // The nine switches stand two to a row. The empty text in the last row fills the second
        // half, so that Auto Load keeps the same width as the switches above.
        auto display = toolkit::column(section_heading("DISPLAY OPTIONS"),
            switch_row(switch_cell<C::FlipBoardToggled>("Flip Board", v.flip_board),
                switch_cell<C::CoordinatesToggled>("Coordinates", v.coordinates)),
            switch_row(switch_cell<C::EvalBarToggled>("Eval Bar", v.eval_bar),
                switch_cell<C::EngineHintsToggled>("Engine Hints", v.engine_hints)),
            switch_row(switch_cell<C::TrainingArrowsToggled>("Training Arrows", v.training_arrows),
                switch_cell<C::CourseArrowsToggled>("Course Arrows", v.course_arrows)),
            switch_row(switch_cell<C::RightPanelToggled>("Right Panel", v.right_panel),
                switch_cell<C::PlaySoundToggled>("Play Sound", v.play_sound)),
            switch_row(switch_cell<C::AutoLoadToggled>("Auto Load", v.auto_load),
                Element<Message>(toolkit::text("").width(fill))))
                           .spacing(12);
        auto menu = toolkit::column(section_heading("MAIN MENU"),
            toolkit::button(toolkit::text("📊 Player Report").size(14).center_x())
                .width(fill)
                .padding(8)
                .style(panel_button_style)
                .on_press(panel(C::PlayerReportPressed {})))
                        .spacing(10);
        auto actions = toolkit::column(section_heading("QUICK ACTIONS"), quick_actions(v))
                           .spacing(10)
                           .width(fill);
        // The scrollable takes the height left between the title bar and the grip, so sections
        // that do not fit a small panel can still be reached.
        return toolkit::scrollable(
            toolkit::container(toolkit::column(section(std::move(display)),
                                   section(std::move(menu)), section(std::move(actions)))
                                   .spacing(16))
                .padding(12))
            .height(fill);
    }

    // Release sends DragEnded as the title bar does, because that message ends a resize too.
    Element<Message> grip()
    {
        return toolkit::mouse_area(
            toolkit::container(toolkit::text("◢").size(16).color(Color::rgb(0.5f, 0.5f, 0.5f)))
                .width(fill)
                .padding(6)
                .align_x(toolkit::Alignment::End)
                .align_y(toolkit::Alignment::End))
            .width(fill)
            .on_press(panel(C::ResizeStarted {}))
            .on_release(panel(C::DragEnded {}));
    }
}

Element<Message> control_center_view(const ControlCenterState& state, const ControlCenterValues& v)
{
    Element<Message> inner = state.expanded ? toolkit::column(title_bar(state), body(v), grip())
                                            : toolkit::column(title_bar(state));
    auto panel_box = toolkit::container(std::move(inner)).style(control_center_panel_style);
    // The stored size applies only to the expanded panel. Collapsed, the width is fixed and no
    // height is set, so the title bar determines it; the stored size is kept for the next
    // expansion.
    if (state.expanded)
        panel_box.width(state.size.width).height(state.size.height);
    else
        panel_box.width(control_center_collapsed_width);
    // Shown where the window still holds part of the title bar, whatever the stored position.
    toolkit::Point at = kept_in_window(state, state.position);
    // The panel is placed by padding an outer container that fills the available area. The order
    // is top, right, bottom, left, so a position of { 30, 80 } puts 80 above the panel and 30 to
    // its left.
    return toolkit::container(std::move(panel_box))
        .width(fill)
        .height(fill)
        .padding({ at.y, 0, 0, at.x })
        .id("control-center");
}

// Copies what the panel shows out of the application state. Facts about neighbouring puzzles, the
// favourite mark and the restore option come from nav, which the caller must have worked out for
// the same state.
Element<Message> control_center_view(const app::AppState& state, const PuzzleNavigation& nav)
{
    ControlCenterValues v;
    v.flip_board = state.settings_tab.flip_board;
    v.coordinates = state.settings_tab.show_coordinates;
    v.eval_bar = state.view_flags.eval_bar;
    v.engine_hints = state.view_flags.engine_hints;
    v.training_arrows = state.view_flags.training_arrows;
    v.course_arrows = state.view_flags.course_arrows;
    v.right_panel = state.right_panel_visible;
    v.play_sound = state.settings_tab.play_sound;
    v.auto_load = state.settings_tab.auto_load_next;
    v.mode = state.mode;
    // The state stores the opposite flag, so it is inverted here.
    v.engine_running = !state.engine_off;
    v.history_length = state.history.size();
    v.reviewing = state.reviewing;
    v.restore_available = nav.restore_available;
    v.has_previous = nav.has_previous;
    v.has_next = nav.has_next;
    // The quick actions compare this with 0 and 2, so it is read as a code of three values and not
    // as a yes or no.
    v.puzzle_state = state.puzzle_solved;
    v.is_favourite = nav.is_favourite;
    v.puzzle_number_text = state.puzzle_number_text;
    v.puzzle_count = state.puzzles.size();
    v.lang = state.lang;
    return control_center_view(state.control_center, v);
}

}
