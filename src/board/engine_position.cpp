/*
 * Wraps one send to the engine in a task, so that a full channel holds up a worker and not the
 * caller.
 */
#include "board/engine_position.h"

#include <utility>
#include "model/message.h"

namespace board {

runtime::Task<app::Message> send_engine_position(EngineSender sender, std::string fen)
{
    return runtime::Task<app::Message>::perform(
        [sender = std::move(sender), fen = std::move(fen)]() mutable {
            sender.send(std::move(fen)); // fails only once the engine stream has ended
        },
        [] { return app::Message { app::Message::Tick {} }; });
}

}
