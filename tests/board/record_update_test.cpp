// The game record's in-step rule under a user's random actions, each one a message through the
// program's update: clicked and dropped moves, moves picked from the move list, takebacks,
// redos, jumps, the engine's outputs (which play its moves), mode and side changes, new games,
// puzzles, reviews and restores. The jobs of the tasks are not run (some reach the network);
// the messages they would deliver are among the random ones.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include "app/boot.h"
#include "app/settings.h"
#include "app/update.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "games/pgn_reading.h"
#include "model/message.h"
#include "model/state.h"
#include "runtime/channel.h"

namespace {
using app::Message;
using board::PlayMode;

puzzles::PuzzleList puzzles_to_solve()
{
    return {
        { "00008", "r6k/pp2r2p/4Rp1Q/3p4/8/1N1P2R1/PqP2bPP/7K b - - 0 24",
            "f2g3 e6e7 b2b1 b3c1 b1c1 h6c1", 1913, 75, 94, 6230, "crushing", "", "" },
        { "0009B", "r2qr1k1/b1p2ppp/pp4n1/P1P1p3/4P1n1/B2P2Pb/3NBP1P/RN1QR1K1 b - - 1 16",
            "b6c5 e2g4 h3g4 d1g4", 1850, 75, 95, 300, "advantage", "", "" },
    };
}

// What a user does next, at random but mostly moves.
class RandomUser {
public:
    explicit RandomUser(unsigned seed)
        : m_random(seed)
    {
    }

    std::size_t below(std::size_t n) { return n == 0 ? 0 : m_random() % n; }

    // A legal move of the board the user sees, or two random squares now and then.
    std::pair<app::Square, app::Square> move_squares(const app::AppState& state)
    {
        const chess::Position position = state.mode == PlayMode::Puzzle
            ? state.puzzle_board
            : board::current_position(state.board);
        const auto legal = chess::legal_moves(position);
        if (legal.empty() || below(10) == 0)
            return { app::Square(below(64)), app::Square(below(64)) };
        chess::Move move = legal[static_cast<int>(below(legal.size()))];
        return { app::Square(move.from()), app::Square(move.to()) };
    }

    std::string legal_uci(const app::AppState& state)
    {
        const auto legal = chess::legal_moves(board::current_position(state.board));
        if (legal.empty())
            return "e2e4";
        return chess::to_uci(legal[static_cast<int>(below(legal.size()))]);
    }

    // The square under the pointer where the last dropped piece was let go.
    app::Square drop_target = 0;

    std::vector<Message> next(const app::AppState& state)
    {
        const PlayMode modes[] = { PlayMode::Puzzle, PlayMode::Classroom, PlayMode::Engine,
            PlayMode::Training, PlayMode::Course };
        const views::SideOption sides[]
            = { views::SideOption::White, views::SideOption::Black, views::SideOption::BothSides };
        const std::size_t pick = below(40);
        if (pick < 14) {
            auto [from, to] = move_squares(state);
            return { Message::SquareClicked { from }, Message::SquareClicked { to } };
        }
        if (pick < 20) {
            auto [from, to] = move_squares(state);
            drop_target = to;
            return { Message::PieceDropped { from, { 100, 100 }, {} } };
        }
        switch (pick - 20) {
        case 0:
        case 1: {
            const chess::Position position = board::current_position(state.board);
            const auto legal = chess::legal_moves(position);
            if (legal.empty())
                return {};
            return { Message::PlayMove {
                chess::to_san(position, legal[static_cast<int>(below(legal.size()))]) } };
        }
        case 2:
        case 3:
            return { Message::TakebackMove {} };
        case 4:
        case 5:
            return { Message::RedoMove {} };
        case 6:
            return { Message::JumpToMove {
                below(state.history.size() + state.redo_history.size() + 2) } };
        case 7:
        case 8:
        case 9: {
            // The engine's report: mostly a legal move here, else one of another position.
            std::string best = below(4) ? legal_uci(state) : "e7e5";
            return { Message::EngineOutputReceived {
                board::EngineOutput { "0.25", best, { "0.25 | " + best, "", "" } } } };
        }
        case 10:
            return { Message::ModeSelected { modes[below(std::size(modes))] } };
        case 11:
            return { Message::SideSelected { sides[below(std::size(sides))] } };
        case 12:
            return { below(2) ? Message(Message::NewGame {})
                              : Message(Message::OpponentReplyDue {}) };
        case 13:
            return { Message::SearchResultsLoaded { puzzles_to_solve() } };
        case 14: {
            board::ReviewSummary review;
            for (std::size_t i = 0; i + 1 < state.history.size(); ++i)
                review.move_labels[i] = "Good Move";
            return { Message::ReviewFinished { review } };
        }
        case 15:
            return { Message::RestoreMainGame {} };
        default:
            return { below(2) ? Message(Message::StartEngine {})
                              : Message(Message::ToggleMasterMoves {}) };
        }
    }

private:
    std::mt19937 m_random;
};

TEST(GameRecordThroughUpdate, RandomUserActionsKeepEveryListInStep)
{
    std::filesystem::current_path(TNK_SOURCE_DIR "/data"); // the translations, as the program
    for (unsigned seed : { 11u, 12u, 13u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        app::AppState state
            = app::initial_state(app::default_settings(), app::default_settings(), true);
        state.settings.play_sound = false;
        // An engine that never runs here (the stream is not started) and its command channel,
        // emptied after every action.
        auto [sender, commands] = runtime::channel<std::string>(100);
        app::update(state, Message::EnginePathChosen { std::string(TNK_SOURCE_DIR) });
        app::update(state, Message::EngineReady { sender });
        app::update(state,
            Message::GamesLoaded { games::parse_pgn_games(
                "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 c5 2. Nf3 d6 1-0\n\n"
                "[White \"C\"]\n[Black \"D\"]\n[Result \"0-1\"]\n\n1. d4 d5 2. c4 e6 0-1\n") });
        RandomUser user(seed);
        for (int step = 0; step < 2000; ++step) {
            std::deque<Message> messages;
            for (Message& message : user.next(state))
                messages.push_back(std::move(message));
            while (!messages.empty()) {
                const std::size_t kind = messages.front().kind.index();
                app::Task task = app::update(state, std::move(messages.front()));
                messages.pop_front();
                // A drop asks the window which squares lie under the pointer: the window
                // answers with the square where the piece was let go.
                for (auto& part : std::move(task).take_parts())
                    if (auto* query = std::get_if<app::Task::WindowJob>(&part))
                        if (std::holds_alternative<runtime::window_action::FindZones>(
                                query->action))
                            if (auto found = query->then(runtime::Zones {
                                    { state.square_ids[user.drop_target], 0, 0, 68, 68 } }))
                                messages.push_back(std::move(*found));
                auto fault = board::record_fault(state);
                ASSERT_FALSE(fault) << *fault << " at step " << step << ", message kind " << kind
                                    << ", mode " << int(state.mode);
            }
            while (commands.try_receive()) { }
        }
    }
}

}
