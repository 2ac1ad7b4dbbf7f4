/*
 * Plays games against a simulated engine: a test hands an EngineOutput to the app and looks at the
 * state and at the commands that went out. An output updates the shown evaluation, lines and
 * arrows; if the engine is to move, its best move is also recorded and the new position is sent
 * through state.engine_sender. The fixture holds the other end of that channel, so sent() shows
 * what an engine would have been told. Several tests finish with expect_lists_in_step(), because
 * the game is kept in parallel lists that must grow and shrink together. The last test alone calls
 * run_engine.
 */
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include "app/board_moves.h"
#include "app/update.h"
#include "board/engine_control.h"
#include "board/engine_stream.h"
#include "board/game_record.h"
#include "board/vs_engine_controller.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/uci.h"
#include "model/message.h"
#include "model/state.h"
#include "runtime/channel.h"

namespace {
using board::EngineOutput;

// The name must be a real square such as "e4"; the parsed result is used unchecked.
std::uint8_t sq(const char* name)
{
    return static_cast<std::uint8_t>(*chess::parse_square(name));
}

app::SquarePair arrow(const char* from, const char* to)
{
    return { sq(from), sq(to) };
}

// A state in Engine mode with a running engine whose commands the test reads.
struct EngineGame : testing::Test {
    app::AppState state;
    runtime::Receiver<std::string> commands;

    // The user has White (human_side 0) and the engine Black, so from the start position the
    // engine has to wait for a move.
    EngineGame()
    {
        auto [sender, receiver] = runtime::channel<std::string>(board::engine_channel_capacity);
        state.engine_sender = sender;
        commands = std::move(receiver);
        state.engine_off = false;
        state.mode = board::PlayMode::Engine;
        state.side_choice = views::SideOption::White;
        state.human_side = 0;
        state.settings.play_sound = false;
    }

    // Empties the channel without waiting. A call whose result is unused therefore discards the
    // commands of the preparation, and the next call sees only what came after.
    std::vector<std::string> sent()
    {
        std::vector<std::string> all;
        while (auto command = commands.try_receive())
            all.push_back(*command);
        return all;
    }

    // The user's move, recorded through the game record as the move handlers record it.
    void user_move(const char* uci)
    {
        // The text is read against the current position, so the move must be legal there. It also
        // fills both move text fields: after user_move("e2e4") the lists hold "e2e4", not "e4".
        chess::Position position = board::current_position(state.board);
        auto move = chess::parse_uci(position, uci);
        ASSERT_TRUE(move) << uci;
        ASSERT_TRUE(board::play_move(state, { *move, uci, uci, state.current_eval }));
    }

    std::string fen() const { return chess::to_fen(board::current_position(state.board)); }

    void expect_lists_in_step() const
    {
        // The history begins with the start position, and so does the list of evaluations. After
        // e2e4 c7c5 it has three entries beside two move texts. The redo lists have no such extra
        // entry and are equally long.
        EXPECT_EQ(state.history.size(), state.san_moves.size() + 1);
        EXPECT_EQ(state.english_san_moves.size(), state.san_moves.size());
        EXPECT_EQ(state.eval_history.size(), state.history.size());
        EXPECT_EQ(state.redo_san_moves.size(), state.redo_history.size());
        EXPECT_EQ(state.redo_english_san_moves.size(), state.redo_history.size());
        EXPECT_EQ(state.redo_eval_history.size(), state.redo_history.size());
        // The position reached by the board's own moves must be the last one in the history,
        // though the two are stored separately.
        EXPECT_EQ(board::current_position(state.board), state.history.back());
        EXPECT_EQ(board::record_fault(state), std::nullopt);
    }
};
}

TEST(EngineEvaluation, ReadsNumbersAndMates)
{
    struct Case {
        const char* text;
        float eval;
    };
    // A mate counts as 100 for the side that gives it, whatever its distance. Text that is not a
    // number as a whole gives 0, so "0.35x" is not read as 0.35, and "nan" does not get into the
    // evaluations.
    for (auto [text, eval] :
        { Case { "Mate in -2", -100.0f }, Case { "Mate in 3", 100.0f }, Case { "M-1", -100.0f },
            Case { "-0.35", -0.35f }, Case { "1.20", 1.2f }, Case { "junk", 0.0f },
            Case { "", 0.0f }, Case { "0.35x", 0.0f }, Case { "nan", 0.0f } })
        EXPECT_FLOAT_EQ(board::eval_from_text(text), eval) << text;
}

TEST_F(EngineGame, OutputIsDroppedInPuzzleModeAndWhenTheEngineIsOff)
{
    // Evaluation, best move and lines are all filled in, so that any one of them getting through
    // would show.
    EngineOutput output { "0.50", "e2e4", { "0.50 | e2e4 e7e5" } };
    // Each reason is tried alone: first puzzle mode with the engine on, then another mode with the
    // engine off. Nothing is reset in between, so the checks at the end cover both calls.
    state.mode = board::PlayMode::Puzzle;
    app::apply_engine_output(state, output);
    state.mode = board::PlayMode::Classroom;
    state.engine_off = true;
    app::apply_engine_output(state, output);
    EXPECT_TRUE(state.engine_lines.empty());
    EXPECT_TRUE(state.engine_eval_text.empty());
    EXPECT_FALSE(state.engine_arrow);
    EXPECT_TRUE(state.engine_best_move.empty());
}

TEST_F(EngineGame, OutputShowsLinesAndArrowsOfLegalMovesOnly)
{
    state.mode = board::PlayMode::Classroom;
    // The moves of a line follow the bar, and its arrow comes from the first of them. A line
    // without a usable first move keeps its place with an empty arrow, so arrow and line share an
    // index.
    app::apply_engine_output(state, { "-1.25", "g1f3", { "x | e2e4", "y | e2e5", "z" } });
    EXPECT_EQ(state.engine_eval_text, "-1.25");
    EXPECT_FLOAT_EQ(state.current_eval, -1.25f);
    EXPECT_EQ(state.engine_line_arrows[0], arrow("e2", "e4"));
    EXPECT_FALSE(state.engine_line_arrows[1]); // no legal move e2-e5
    EXPECT_FALSE(state.engine_line_arrows[2]); // no moves at all
    EXPECT_EQ(state.engine_arrow, arrow("g1", "f3"));
    EXPECT_EQ(state.engine_best_move, "g1f3");

    // Without an evaluation the last one stays; the lines and their arrows follow the output.
    app::apply_engine_output(state, { std::nullopt, std::nullopt, { "", "0.1 | d2d4 d7d5" } });
    EXPECT_EQ(state.engine_eval_text, "-1.25");
    EXPECT_FLOAT_EQ(state.current_eval, -1.25f);
    EXPECT_EQ(state.engine_lines.size(), 2u);
    EXPECT_FALSE(state.engine_line_arrows[0]);
    EXPECT_EQ(state.engine_line_arrows[1], arrow("d2", "d4"));
    EXPECT_EQ(state.engine_arrow, arrow("g1", "f3")); // no best move: kept

    // A late answer about another position is only remembered; a malformed one changes nothing.
    app::apply_engine_output(state, { std::nullopt, "e7e5", {} });
    // Black's e7e5 is well formed but not legal with White to move, hence stored without changing
    // the arrow.
    EXPECT_EQ(state.engine_best_move, "e7e5");
    EXPECT_EQ(state.engine_arrow, arrow("g1", "f3"));
    app::apply_engine_output(state, { std::nullopt, "z9", {} });
    app::apply_engine_output(state, { std::nullopt, "i2i4", {} });
    EXPECT_EQ(state.engine_best_move, "e7e5");
    // Classroom mode only displays: no output above made a move or sent a command.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(state.history.size(), 1u);
}

TEST_F(EngineGame, EnginePlaysOnlyOnItsOwnTurn)
{
    // White (the user) to move: the best move is shown, not played.
    app::apply_engine_output(state, { "0.30", "e2e4", {} });
    EXPECT_EQ(state.engine_arrow, arrow("e2", "e4"));
    EXPECT_EQ(state.engine_best_move, "e2e4");
    EXPECT_TRUE(state.board.moves.empty());

    user_move("e2e4");
    state.engine_best_move.clear();
    // It is Black's turn now, so the same kind of output that was only shown before is played, and
    // its 0.40 is recorded as the evaluation of the new position.
    auto task = app::apply_engine_output(state, { "0.40", "c7c5", { "0.40 | c7c5 g1f3" } });
    ASSERT_EQ(state.board.moves.size(), 2u);
    EXPECT_EQ(chess::to_uci(state.board.moves[1]), "c7c5");
    EXPECT_EQ(state.san_moves.back(), "c5");
    EXPECT_EQ(state.english_san_moves.back(), "c5");
    EXPECT_FLOAT_EQ(state.eval_history.back(), 0.40f);
    EXPECT_EQ(state.last_move.first, sq("c7"));
    EXPECT_EQ(state.last_move.second, sq("c5"));
    // Arrows, lines and evaluation text described the position before the move, so they are
    // cleared with it.
    EXPECT_FALSE(state.engine_arrow);
    EXPECT_FALSE(state.engine_line_arrows[0]);
    EXPECT_TRUE(state.engine_lines.empty());
    EXPECT_TRUE(state.engine_eval_text.empty());
    EXPECT_TRUE(state.engine_best_move.empty());
    // The only command since the test began: recording the user's move through play_move() sent
    // nothing, and the engine's move sent the position after it.
    EXPECT_EQ(sent(), std::vector<std::string> { fen() });
    expect_lists_in_step();

    // A later report of the same search is about the position before the move.
    app::apply_engine_output(state, { "0.40", "c7c5", {} });
    EXPECT_EQ(state.board.moves.size(), 2u);
}

TEST_F(EngineGame, EngineNeverMovesWhenTheUserPlaysBothSides)
{
    // With both sides in the user's hands there is no engine turn. The best move is still
    // remembered, but neither an output, a new game nor a change of side sends a command.
    state.side_choice = views::SideOption::BothSides;
    user_move("e2e4");
    app::apply_engine_output(state, { "0.30", "e7e5", {} });
    EXPECT_EQ(state.board.moves.size(), 1u);
    EXPECT_EQ(state.engine_best_move, "e7e5");
    app::new_vs_engine_game(state);
    board::set_human_side(state, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(EngineGame, PromotionFollowsTheFifthCharacter)
{
    // A best move of four characters promotes to a queen, and so does one with an unknown fifth
    // character. Only a known letter such as n picks another piece.
    struct Case {
        const char* best;
        chess::PieceType piece;
        const char* san;
    };
    for (auto [best, piece, san] : { Case { "e7e8", chess::PieceType::Queen, "e8=Q" },
             Case { "e7e8n", chess::PieceType::Knight, "e8=N" },
             Case { "e7e8x", chess::PieceType::Queen, "e8=Q" } }) {
        // Each case starts afresh, as the move of the one before has used up the pawn. The black
        // king on a2 is not attacked from e8, so the move text has no check sign.
        board::reset_game(state, *chess::parse_fen("8/4P3/8/8/8/8/k7/7K w - - 0 1"));
        // The user has Black here, which makes White's promotion the engine's move.
        state.human_side = 1;
        app::apply_engine_output(state, { "9.00", best, {} });
        ASSERT_EQ(state.board.moves.size(), 1u) << best;
        EXPECT_EQ(board::current_position(state.board).piece_at(sq("e8")),
            (chess::Piece { chess::Color::White, piece }))
            << best;
        EXPECT_EQ(state.english_san_moves.back(), san) << best;
    }
}

TEST_F(EngineGame, NewGameResetsTheGameAndTellsTheEngine)
{
    // Leaves something behind for the new game to clear: a move in the history, another in the
    // redo lists, a user arrow and an evaluation.
    user_move("e2e4");
    user_move("e7e5");
    app::takeback_move(state);
    state.user_arrows = { arrow("a1", "a8") };
    state.engine_eval_text = "1.00";
    state.current_eval = 1.0f;
    // Discards what the moves and the takeback sent, so that the check below sees the new game's
    // command alone.
    sent();

    // Only human_side changes and side_choice still says White. That the engine moves below shows
    // that human_side decides whose turn it is, as long as the user does not play both sides.
    state.human_side = 1;
    app::new_vs_engine_game(state);
    EXPECT_EQ(state.history.size(), 1u);
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_TRUE(state.redo_san_moves.empty());
    EXPECT_EQ(state.eval_history, std::vector<float> { 0.0f });
    EXPECT_TRUE(state.user_arrows.empty());
    EXPECT_TRUE(state.engine_eval_text.empty());
    EXPECT_FLOAT_EQ(state.current_eval, 0.0f);
    EXPECT_EQ(state.puzzle_board, chess::start_position());
    expect_lists_in_step();
    EXPECT_EQ(sent(), std::vector<std::string> { std::string(chess::start_fen) });

    // The engine has White: its first output makes its move.
    app::apply_engine_output(state, { "0.20", "d2d4", {} });
    EXPECT_EQ(state.board.moves.size(), 1u);

    app::redo_move(state); // nothing to redo after a new game
    // The start position and d2d4: the move taken back in the old game did not return.
    EXPECT_EQ(state.history.size(), 2u);
}

TEST_F(EngineGame, ChoosingASideAsksTheEngineOnlyWhenItIsToMove)
{
    state.mode = board::PlayMode::Classroom;
    // The engine would have White and be to move, but in classroom mode a choice of side only
    // records the side.
    board::set_human_side(state, 1);
    EXPECT_EQ(state.human_side, 1);
    EXPECT_TRUE(sent().empty());

    state.mode = board::PlayMode::Engine;
    board::set_human_side(state, 0); // White to move, the user's turn
    EXPECT_TRUE(sent().empty());
    board::set_human_side(state, 1);
    EXPECT_EQ(sent(), std::vector<std::string> { std::string(chess::start_fen) });
}

TEST_F(EngineGame, TakebackOfTheEnginesReplyLetsItMoveAgain)
{
    app::takeback_move(state); // only the start position
    EXPECT_EQ(state.history.size(), 1u);
    EXPECT_TRUE(state.redo_history.empty());

    user_move("e2e4");
    app::apply_engine_output(state, { "0.30", "e7e5", {} });
    ASSERT_EQ(state.history.size(), 3u);
    sent();

    // One call takes back one move, here the engine's reply. That leaves Black to move, so the
    // position is sent again and the engine may choose anew.
    app::takeback_move(state);
    EXPECT_EQ(state.history.size(), 2u);
    EXPECT_EQ(state.redo_english_san_moves, std::vector<std::string> { "e5" });
    // The length of board.moves is therefore not the number of moves played: the history still has
    // two positions while this list is empty.
    EXPECT_TRUE(state.board.moves.empty()); // the board starts at the new last position
    EXPECT_EQ(sent(), std::vector<std::string> { fen() });
    expect_lists_in_step();

    // A different reply than before: e7e5 was waiting in the redo lists and must not survive c7c5.
    app::apply_engine_output(state, { "0.30", "c7c5", {} });
    EXPECT_EQ(state.english_san_moves.back(), "c5");
    EXPECT_TRUE(state.redo_history.empty()); // a new move ends the redo line
    expect_lists_in_step();
}

TEST_F(EngineGame, ParallelListsStayInStepThroughMixedSequences)
{
    state.side_choice = views::SideOption::White;
    // A fixed seed repeats the same sequence on every run, so a failing step can be found again.
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        chess::Position position = board::current_position(state.board);
        auto moves = chess::legal_moves(position);
        // Four actions are mixed: a user move on White's turn, an engine output with some legal
        // move, a takeback and a redo. Outputs also come on White's turn, where they must not be
        // played, and takebacks and redos also when there is nothing to take back or redo.
        switch (random() % 4) {
        case 0:
            if (!moves.empty() && position.side_to_move() == chess::Color::White)
                user_move(chess::to_uci(
                    moves[static_cast<int>(random() % static_cast<unsigned>(moves.size()))])
                              .c_str());
            break;
        case 1:
            // After mate or stalemate there is no move to pick, and the modulo below would divide
            // by zero.
            if (!moves.empty())
                app::apply_engine_output(state,
                    { "0.10",
                        chess::to_uci(moves[static_cast<int>(
                            random() % static_cast<unsigned>(moves.size()))]),
                        {} });
            break;
        case 2:
            app::takeback_move(state);
            break;
        default:
            app::redo_move(state);
            break;
        }
        expect_lists_in_step();
        // Keeps the channel from filling up over the 300 steps.
        sent();
        // The checks above do not stop the test themselves. Ending at the first bad step makes the
        // reported number the place where the lists parted.
        if (HasFailure())
            FAIL() << "at step " << step;
    }
}

TEST_F(EngineGame, AFullCommandChannelNeverHoldsUpTheBoard)
{
    // Fills the channel to the brim. As nobody reads from it, a send that waits for room would
    // never return.
    for (std::size_t i = 0; i < board::engine_channel_capacity; ++i)
        ASSERT_TRUE(state.engine_sender->try_send("x"));
    user_move("e2e4");
    app::apply_engine_output(state, { "0.30", "e7e5", {} }); // would wait on a blocking send
    app::takeback_move(state);
    board::stop_engine(state);
    // Start position, e2e4 and e7e5 make three entries and the takeback leaves two: the game went
    // on although the commands found no room.
    EXPECT_EQ(state.history.size(), 2u);
    EXPECT_TRUE(state.engine_off);
}

TEST_F(EngineGame, SwitchingTheEngineOnAndOff)
{
    board::stop_engine(state);
    EXPECT_EQ(sent(), std::vector<std::string> { "STOP" });
    EXPECT_TRUE(state.engine_off);
    EXPECT_FALSE(state.engine_sender); // a stale sender would swallow the next "EXIT"

    // Neither an empty path nor a path to nothing turns the engine on.
    for (const char* missing : { "", "/nonexistent/engine" }) {
        state.engine_path = missing;
        app::update(state, app::Message::StartEngine {});
        EXPECT_TRUE(state.engine_off) << missing;
    }

    state.engine_path = TNK_TEST_DIR; // any entry counts
    // The board is set directly, with the en passant square e3 in its position, to show that the
    // whole FEN reaches engine_fen.
    state.board
        = { *chess::parse_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), {} };
    app::update(state, app::Message::StartEngine {});
    EXPECT_FALSE(state.engine_off);
    EXPECT_EQ(state.engine_fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");

    auto [sender, receiver] = runtime::channel<std::string>(4);
    // Starting only sets the flag and the position; the sender arrives with this separate message,
    // and from then on commands have somewhere to go.
    app::update(state, app::Message::EngineReady { sender });
    ASSERT_TRUE(state.engine_sender);
    state.side_choice = views::SideOption::BothSides; // only the analysis, no engine move
    app::update(state, app::Message::EngineOutputReceived { { "0.5", "e7e5", {} } });
    EXPECT_EQ(state.engine_eval_text, "0.5");
    app::update(state, app::Message::StopEngine { false });
    EXPECT_TRUE(state.engine_off);
    EXPECT_TRUE(state.engine_eval_text.empty());
    EXPECT_FALSE(state.engine_arrow);
    // STOP is the first command in the new channel, so the output handled before it sent nothing.
    EXPECT_EQ(receiver.try_receive(), "STOP");
}

// Debian's stockfish through the engine stream: the first report that carries a best move on
// the engine's turn makes its move, and the new position goes back to the engine.
TEST_F(EngineGame, PlaysAgainstARealEngine)
{
    const char* stockfish = "/usr/games/stockfish";
    if (!std::filesystem::exists(stockfish))
        GTEST_SKIP() << "no stockfish";
    // Removes what the fixture set up, so that the start message begins from an engine that is off
    // and has no channel.
    state.engine_sender.reset();
    state.engine_off = true;
    state.engine_path = stockfish;
    // Played before the start, so that engine_fen has Black to move and the first search is
    // already for the engine's own move.
    user_move("e2e4");
    board::on_engine_message(state, app::Message::StartEngine {});
    ASSERT_FALSE(state.engine_off);

    auto [out, messages] = runtime::channel<app::Message>(100);
    // The thread is declared after the channel and so is stopped and joined before the channel
    // goes, even when an ASSERT leaves the test early. The sender is copied into the lambda
    // because run_engine gets it on the other thread.
    std::jthread stream([&, out = out](std::stop_token stop) mutable {
        board::run_engine(state.engine_path, "depth 12", state.engine_fen, out, stop);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Three entries are the start position, e2e4 and the engine's reply. Each wait is at most half
    // a second, so the deadline is checked even when the engine stays silent.
    while (state.history.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        auto message = messages.receive_for(std::chrono::milliseconds(500));
        if (message)
            app::update(state, std::move(*message));
    }
    stream.request_stop();
    ASSERT_EQ(state.history.size(), 3u);
    EXPECT_EQ(board::current_position(state.board).side_to_move(), chess::Color::White);
    EXPECT_FALSE(state.english_san_moves.back().empty());
    expect_lists_in_step();
}
