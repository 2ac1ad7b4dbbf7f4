/*
 * Routes every message to the handler of its kind. The path is update, then dispatch, which picks
 * an entry of the table by the kind's index, then handle, which takes the kind out of the message
 * and calls the matching overload of `on`. The table is built at compile time from the
 * alternatives of Message::Kind, so a kind without a handler stops the build. Runtime events and
 * control centre messages may turn into other messages, which are dispatched again with the table
 * they came with, so a substituted table sees those too.
 */
#include "app/update.h"

#include <utility>
#include "app/board_handlers.h"
#include "app/boot.h"
#include "app/engine_handlers.h"
#include "app/export_handlers.h"
#include "app/fetcher_handlers.h"
#include "app/library_handlers.h"
#include "app/master_handlers.h"
#include "app/notation_handlers.h"
#include "app/panel_handlers.h"
#include "app/player_report_handlers.h"
#include "app/puzzle_handlers.h"
#include "app/setup_handlers.h"
#include "app/trainer_handlers.h"
#include "app/window_handlers.h"
#include "model/state.h"
#include "views/control_center.h"

namespace app {
namespace {
    // The control centre's buttons and switches stand for top-level messages; its own moving,
    // resizing and collapsing stay with the panel.
    std::optional<Message> top_level_message(const ControlCenterMessage& message)
    {
        using C = ControlCenterMessage;
        using S = SettingsTabMessage;
        // An empty result means that the message belongs to the panel, and the caller then hands
        // it to views::update_control_center. StopPressed sends StopEngine with false because the
        // same message with true also saves the window state and closes the window.
        return std::visit(
            [](const auto& m) -> std::optional<Message> {
                using M = std::decay_t<decltype(m)>;
                // Types are compared exactly and at compile time. A new alternative that is not
                // listed here still compiles and falls to the last branch, so a new button needs
                // its own line to reach a top-level handler. A switch that belongs to the settings
                // is wrapped twice: FlipBoardToggled with on = true becomes SettingsTab holding
                // the tab's own FlipBoardToggled with true.
                if constexpr (std::is_same_v<M, C::FlipBoardToggled>)
                    return Message::SettingsTab { S::FlipBoardToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::CoordinatesToggled>)
                    return Message::SettingsTab { S::CoordinatesToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::EvalBarToggled>)
                    return Message::EvalBarToggled { m.on };
                else if constexpr (std::is_same_v<M, C::EngineHintsToggled>)
                    return Message::EngineHintsToggled { m.on };
                else if constexpr (std::is_same_v<M, C::TrainingArrowsToggled>)
                    return Message::TrainingArrowsToggled { m.on };
                else if constexpr (std::is_same_v<M, C::CourseArrowsToggled>)
                    return Message::CourseArrowsToggled { m.on };
                else if constexpr (std::is_same_v<M, C::RightPanelToggled>)
                    return Message::ToggleRightPanel {}; // the switch's value is not used
                else if constexpr (std::is_same_v<M, C::PlaySoundToggled>)
                    return Message::SettingsTab { S::PlaySoundToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::AutoLoadToggled>)
                    return Message::SettingsTab { S::AutoLoadToggled { m.on } };
                else if constexpr (std::is_same_v<M, C::PlayerReportPressed>)
                    return Message::OpenPlayerReport {};
                else if constexpr (std::is_same_v<M, C::ModeSelected>)
                    return Message::ModeSelected { m.mode };
                else if constexpr (std::is_same_v<M, C::SideSelected>)
                    return Message::SideSelected { m.side };
                else if constexpr (std::is_same_v<M, C::ResetPressed>)
                    return Message::NewGame {};
                else if constexpr (std::is_same_v<M, C::StartPressed>)
                    return Message::StartEngine {};
                else if constexpr (std::is_same_v<M, C::StopPressed>)
                    return Message::StopEngine { false };
                else if constexpr (std::is_same_v<M, C::TakebackPressed>)
                    return Message::TakebackMove {};
                else if constexpr (std::is_same_v<M, C::PreviousPressed>)
                    return Message::PreviousPuzzle {};
                else if constexpr (std::is_same_v<M, C::NextPressed>)
                    return Message::NextPuzzle {};
                else if constexpr (std::is_same_v<M, C::RetryPressed>)
                    return Message::RetryPuzzle {};
                else if constexpr (std::is_same_v<M, C::FavoritePressed>)
                    return Message::ToggleFavorite {};
                else if constexpr (std::is_same_v<M, C::HintPressed>)
                    return Message::HintRequested {};
                else if constexpr (std::is_same_v<M, C::SetupPressed>)
                    return Message::OpenSetupEditor {};
                else if constexpr (std::is_same_v<M, C::ReviewPressed>)
                    return Message::ReviewGame {};
                else if constexpr (std::is_same_v<M, C::RestorePressed>)
                    return Message::RestoreMainGame {};
                else if constexpr (std::is_same_v<M, C::GoPressed>)
                    return Message::GoToPuzzle {};
                else if constexpr (std::is_same_v<M, C::PuzzleNumberChanged>)
                    return Message::PuzzleNumberChanged { m.text };
                else
                    return std::nullopt; // the panel's own messages
            },
            message.kind);
    }

    // The arrow keys step through the puzzles in Puzzle mode and through the game otherwise.
    std::optional<Message> arrow_key_message(const AppState& state, runtime::Key key)
    {
        bool puzzle = state.mode == board::PlayMode::Puzzle;
        // Both branches are wrapped in Message because the conditional operator needs a common
        // type, which the two kinds alone do not offer.
        if (key == runtime::Key::ArrowLeft)
            return puzzle ? Message(Message::PreviousPuzzle {}) : Message(Message::TakebackMove {});
        if (key == runtime::Key::ArrowRight)
            return puzzle ? Message(Message::NextPuzzle {}) : Message(Message::RedoMove {});
        // Other keys stand for no message, and the event handler answers them with an empty task.
        return std::nullopt;
    }

    // The messages handled here turn into others, which go through the same table again.
    Task on(AppState& state, const Message::EventOccurred& message, const Dispatch& table)
    {
        // Only key presses become messages. Closing and resizing call their handlers directly, so
        // they do not show up as further table entries.
        return std::visit(
            [&](const auto& event) -> Task {
                using E = std::decay_t<decltype(event)>;
                // A key without a message leaves this branch and reaches the empty task at the
                // end, as do events of kinds not named here.
                if constexpr (std::is_same_v<E, runtime::event::KeyPressed>) {
                    if (auto next = arrow_key_message(state, event.key))
                        return dispatch(state, std::move(*next), table);
                } else if constexpr (std::is_same_v<E, runtime::event::CloseRequested>) {
                    // The request does not close the window at once: the handler first asks a
                    // running engine to exit, or asks whether the window is maximized, and the
                    // closing follows from a later message.
                    return on_close_requested(state);
                } else if constexpr (std::is_same_v<E, runtime::event::Resized>) {
                    return on_window_resized(state, event.width, event.height);
                }
                return Task::none();
            },
            message.event);
    }

    Task on(AppState& state, const Message::ControlCenter& message, const Dispatch& table)
    {
        // Translation comes first; the panel sees only what has no top-level meaning.
        if (auto next = top_level_message(message.message))
            return dispatch(state, std::move(*next), table);
        // Changes the panel's part of the state in place, so no task has to follow.
        views::update_control_center(state.control_center, message.message);
        return Task::none();
    }

    // Only makes the toolkit draw again.
    Task on(AppState&, const Message::Tick&)
    {
        return Task::none();
    }

    // Chosen only for a kind that has no handler of its own: an exact match beats it, and a
    // handler reached through a conversion does not.
    template <typename Kind> Task on(AppState&, const Kind&) = delete;

    // Every other kind's handler is an overload of `on` in the handlers header of its family,
    // found by overload resolution (and by the AppState argument, in namespace app).
    template <typename Kind>
    concept redispatched = requires(AppState& state, Kind&& kind, const Dispatch& table)
    {
        // Holds for kinds whose `on` also takes the table, which are the ones that may dispatch
        // again. The deleted template above has two parameters and cannot satisfy it.
        on(state, std::move(kind), table);
    };
    // When overload resolution picks the deleted template, the call is ill-formed and the concept
    // is false. That leads to the readable assertion in handle instead of a bare error about a
    // deleted function.
    template <typename Kind>
    concept handled = requires(AppState& state, Kind&& kind)
    {
        on(state, std::move(kind));
    };

    // Instantiated once per kind, always with the signature of Handling, so that the instances fit
    // into one array.
    template <typename Kind> Task handle(AppState& state, Message&& message, const Dispatch& table)
    {
        // std::get throws if the message holds another kind, so the table entry must match the
        // message's index. The reference points into the message that dispatch owns, which lives
        // until the handler returns; a handler that takes its kind by value moves it out of there.
        Kind&& kind = std::get<Kind>(std::move(message.kind));
        if constexpr (redispatched<Kind>) {
            return on(state, std::move(kind), table);
        } else {
            static_assert(handled<Kind>,
                "a message kind without a handler: declare `Task on(AppState&, const "
                "Message::TheKind&)` in a handlers header and define it in its source file");
            return on(state, std::move(kind));
        }
    }

    template <std::size_t... I> constexpr Dispatch make_dispatch(std::index_sequence<I...>)
    {
        return Dispatch { { &handle<std::variant_alternative_t<I, Message::Kind>>... } };
    }

    // Being constexpr, the table is complete before any code runs, whatever the order in which
    // other globals are initialised.
    constexpr Dispatch program_table
        = make_dispatch(std::make_index_sequence<message_kind_count>());
}

const Dispatch& program_dispatch()
{
    return program_table;
}

Task dispatch(AppState& state, Message message, const Dispatch& table)
{
    // The lookup checks no bounds and no null pointers, so a table made by hand must fill the
    // entry of each kind that can reach it, including those that events and control centre
    // messages turn into.
    auto handling = table.handlings[message.kind.index()];
    return handling(state, std::move(message), table);
}

Task update(AppState& state, Message message)
{
    return dispatch(state, std::move(message), program_dispatch());
}

}
