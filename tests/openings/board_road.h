// A game board driven as the user drives it: messages into the update function, and the
// one-shot tasks they return run and answered the way the program's loop does.
#pragma once

#include <string>
#include <vector>
#include "app/update.h"
#include "chess/uci.h"
#include "games/pgn_reading.h"
#include "model/message.h"
#include "model/state.h"

namespace openings_test {

inline std::uint8_t sq(const char* name)
{
    return static_cast<std::uint8_t>(*chess::parse_square(name));
}

// The messages of the task's jobs, run on this thread.
inline std::vector<app::Message> delivered(runtime::Task<app::Message> task)
{
    std::vector<app::Message> messages;
    for (auto& part : std::move(task).take_parts())
        if (auto* job = std::get_if<runtime::Task<app::Message>::Job>(&part))
            if (auto message = job->run())
                messages.push_back(std::move(*message));
    return messages;
}

template <typename M> bool holds(const app::Message& message)
{
    return std::holds_alternative<M>(message.kind);
}

struct BoardRoad {
    app::AppState state;

    BoardRoad()
    {
        state.settings.play_sound = false;
        state.puzzle_solved = app::no_puzzle;
    }

    // Sends the message and answers what its tasks deliver, as the loop would, until nothing
    // more comes. Explorer requests are not answered: no test here reaches the network.
    void send(app::Message message)
    {
        std::vector<app::Message> queue { std::move(message) };
        for (int round = 0; !queue.empty() && round < 20; ++round) {
            std::vector<app::Message> next;
            for (auto& pending : queue) {
                if (holds<app::Message::FetchMasterMoves>(pending))
                    continue;
                for (auto& answer : delivered(app::update(state, std::move(pending))))
                    next.push_back(std::move(answer));
            }
            queue = std::move(next);
        }
    }
    void mode(board::PlayMode m) { send(app::Message::ModeSelected { m }); }
    void side(views::SideOption s) { send(app::Message::SideSelected { s }); }
    void click(const char* from, const char* to)
    {
        send(app::Message::SquareClicked { sq(from) });
        send(app::Message::SquareClicked { sq(to) });
    }
    void play(std::initializer_list<const char*> sans)
    {
        for (const char* san : sans)
            send(app::Message::PlayMove { san });
    }
    void library(const std::string& pgn)
    {
        send(app::Message::GamesLoaded { games::parse_pgn_games(pgn) });
    }
};

}
