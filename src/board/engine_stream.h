// The engine stream: runs the engine at `path`, analyses from `fen` with the search `limit`,
// hands its command sender over in EngineReady, then reports EngineOutputReceived after each
// pause of the engine (at least every cycle_cap while it never pauses) in which a line arrived
// or the position changed, and StopEngine when the engine has ended.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include "base/result.h"
#include "runtime/channel.h"
#include "runtime/clock.h"
#include "runtime/process.h"
#include "runtime/subscription.h"

namespace app {
struct Message;
}

namespace board {

// The recipe of the stream while the engine is on; the three texts are its identity, so a
// change of any of them restarts the engine.
runtime::Subscription<app::Message> engine_subscription(
    std::string path, std::string limit, std::string fen);

void run_engine(std::string path, std::string limit, std::string fen,
    runtime::Sender<app::Message> out, std::stop_token stop);

// What the stream needs of the engine process; tests put a scripted engine in its place.
class EngineLink {
public:
    virtual ~EngineLink() = default;
    virtual Result<void> write_line(std::string_view line) = 0;
    virtual runtime::ChildProcess::ReadResult read_line(
        std::chrono::milliseconds timeout, std::stop_token stop)
        = 0;
    // The exit code once the engine has exited, nullopt while it still runs after `timeout`.
    virtual std::optional<int> wait_for(std::chrono::milliseconds timeout) = 0;
    virtual void kill() = 0;
};

struct EngineTimings {
    // The whole handshake, from "uci" to "readyok", however much else the engine prints.
    std::chrono::milliseconds handshake { 7000 };
    std::chrono::milliseconds silence { 50 }; // a pause this long ends a reading cycle
    std::chrono::milliseconds cycle_cap { 200 }; // a cycle reports after this even without a pause
    std::chrono::milliseconds bestmove_wait { 1000 }; // for the old search to end after "stop"
    std::chrono::milliseconds quit_wait { 1000 };
    std::chrono::milliseconds kill_wait { 500 };
};

// The stream's work over a started engine; returns when the stream is dropped (`stop`), when
// the engine failed its start-up or ended, or when the messages can no longer be delivered.
void drive_engine(EngineLink& engine, const runtime::Clock& clock, const std::string& limit,
    const std::string& fen, runtime::Sender<app::Message>& out, std::stop_token stop,
    const EngineTimings& timings = {});

}
