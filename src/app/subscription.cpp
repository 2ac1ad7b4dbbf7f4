/*
 * Derives the set of running message sources from the state. The list is rebuilt on each call, so
 * a source is started or dropped by changing the flag or text it depends on, not by a direct call.
 * The fixed identities must stay distinct from one another.
 */
#include "app/subscription.h"

#include "app/settings.h"
#include "board/engine_stream.h"
#include "model/engine_output.h"
#include "model/state.h"
#include "puzzles/download.h"

namespace app {
namespace {
    // Messages a stream may have sent that the loop has not taken yet; its next send waits.
    constexpr std::size_t stream_capacity = 100;
}

std::uint64_t window_events_identity()
{
    return runtime::identity("window events");
}
std::uint64_t control_center_pointer_identity()
{
    return runtime::identity("control centre pointer");
}
std::uint64_t download_identity()
{
    return runtime::identity("puzzle database download");
}

std::uint64_t engine_identity(
    const std::string& path, const std::string& limit, const std::string& fen)
{
    return runtime::identity("engine", path, limit, fen);
}

std::optional<Message> control_center_pointer_filter(const runtime::Event& event)
{
    using Pointer = ControlCenterMessage;
    // Each get_if gives null for another kind of event, so whatever is neither a pointer move nor
    // a left release yields no message; releasing another button does not end the drag.
    if (auto* moved = std::get_if<runtime::event::PointerMoved>(&event))
        return Message::ControlCenter { Pointer::PointerMoved { { moved->x, moved->y } } };
    if (auto* released = std::get_if<runtime::event::ButtonReleased>(&event);
        released && released->button == runtime::event::Button::Left)
        return Message::ControlCenter { Pointer::DragEnded {} };
    return std::nullopt;
}

Subscription subscription(const AppState& state)
{
    std::vector<Subscription> sources;
    sources.push_back(Subscription::events(window_events_identity(),
        runtime::EventScope::Uncaptured, [](const runtime::Event& event) -> std::optional<Message> {
            return Message::EventOccurred { event };
        }));
    // Asks for all events, not just uncaptured ones, so a move or release that a widget captures
    // still reaches the drag.
    if (state.control_center.dragging || state.control_center.resizing)
        sources.push_back(Subscription::events(control_center_pointer_identity(),
            runtime::EventScope::All, control_center_pointer_filter));
    // The location comes from the startup settings, so a location edited since then does not
    // affect this download.
    if (state.downloading)
        sources.push_back(Subscription::stream(download_identity(),
            stream_capacity,
            puzzles::download_db_stream(startup_settings().puzzle_db_location)));
    if (!state.engine_off)
        sources.push_back(
            board::engine_subscription(state.engine_path, state.engine_limit, state.engine_fen));
    return Subscription::batch(std::move(sources));
}

}
