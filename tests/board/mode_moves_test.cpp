/*
 * Checks how a move on the board is accepted, refused or redirected in each play mode, and how the
 * computer's database reply is played. The tests set the mode, the side choice and any list of
 * allowed moves on a shared fixture, call app::make_user_move or app::check_and_make_pgn_move, and
 * then read the result from the game record, the status text and the counts of started sounds.
 * Work that a move hands back as a task is run on the spot by delivered, so its messages can be
 * checked without an event loop.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include "app/board_moves.h"
#include "board/game_record.h"
#include "board/mode_moves.h"
#include "board/puzzle_moves.h"
#include "board/sounds.h"
#include "board/training_replies.h"
#include "chess/fen.h"
#include "chess/uci.h"
#include "model/state.h"

namespace {
using board::PlayMode;

std::uint8_t sq(const char* name)
{
    // The parse result is dereferenced unchecked, so the name must be a real square such as "e4".
    return static_cast<std::uint8_t>(*chess::parse_square(name));
}

// What the one-shot parts of a task deliver.
// A move taken back, as the takeback control does it.
void take_back(app::AppState& state)
{
    ASSERT_TRUE(board::take_back(state));
}

// Takes the task apart and runs its one-shot jobs here, in order. Parts of another kind are passed
// over, and a job that yields no message adds nothing to the result.
std::vector<app::Message> delivered(runtime::Task<app::Message> task)
{
    std::vector<app::Message> messages;
    for (auto& part : std::move(task).take_parts())
        if (auto* job = std::get_if<runtime::Task<app::Message>::Job>(&part))
            if (auto message = job->run())
                messages.push_back(std::move(*message));
    return messages;
}

struct ModeMoves : ::testing::Test {
    app::AppState state;
    void SetUp() override
    {
        // Sound is off and both sides belong to the user by default, so a test can play White's
        // and Black's moves in turn without audio. Tests about sounds or sides override this.
        state.settings.play_sound = false;
        state.side_choice = views::SideOption::BothSides;
    }
    void start_at(const char* fen)
    {
        auto position = chess::parse_fen(fen);
        // A bad FEN leaves only this helper, with the state still at its previous position.
        ASSERT_TRUE(position) << fen << ": " << position.error().message;
        board::reset_game(state, *position);
    }
    // The returned task is dropped, so only the immediate effect on the state is seen. A test that
    // needs the task or its messages calls make_user_move itself.
    void play(const char* from, const char* to) { app::make_user_move(state, sq(from), sq(to)); }
    // The started sounds since the output opened: needs the shipped sound files.
    void with_sounds()
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The driver setting above does not overwrite one already in the environment; otherwise
        // SDL's dummy driver lets the output open on a machine without a sound device. The data
        // directory has to be current before the output opens.
        std::filesystem::current_path(TNK_SOURCE_DIR "/data");
        state.audio = board::AudioOutput::open_default();
        ASSERT_TRUE(state.audio);
        state.settings.play_sound = true;
    }
    // Needed because with_sounds moves the whole process into the data directory.
    void TearDown() override { std::filesystem::current_path(TNK_SOURCE_DIR); }
};
}

TEST(VariationText, NumbersTheTakenBackMovesFromTheirPly)
{
    struct Case {
        std::vector<std::string> redo; // most recently taken back last
        std::size_t ply;
        board::VariationSpacing spacing;
        std::string text;
    };
    using enum board::VariationSpacing;
    // The move number is ply / 2 + 1, and an odd ply means Black moves first. Ply 22 gives "12."
    // with White to move; ply 3 gives "2..." before Nc6. BlankAfterEach shows as a double blank
    // between White's move and the reply, as in "2. Nf3  Nc6".
    const Case cases[] = {
        { { "Nf3", "e5", "e4" }, 0, Single, "1. e4 e5 2. Nf3" },
        { { "d4", "Nf6", "Nf3" }, 22, Single, "12. Nf3 Nf6 13. d4" },
        { { "Bb5", "Nc6" }, 3, Single, "2...Nc6 3. Bb5" },
        { { "Nc6", "Nf3" }, 2, BlankAfterEach, "2. Nf3  Nc6" },
        { { "Bb5", "Nc6" }, 3, BlankAfterEach, "2...Nc6 3. Bb5" },
        { {}, 4, Single, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(board::variation_text(c.redo, c.ply, c.spacing), c.text) << c.text;
}

TEST_F(ModeMoves, ClassroomRedoesTheNextMoveAndKeepsAnotherLineAsVariation)
{
    state.mode = PlayMode::Classroom;
    // A leftover arrow, there to show that playing a move clears the list.
    state.master_arrows = { { 1, 2 } };
    play("e2", "e4");
    play("e7", "e5");
    play("g1", "f3");
    EXPECT_TRUE(state.master_arrows.empty());
    ASSERT_EQ(state.english_san_moves, (std::vector<std::string> { "e4", "e5", "Nf3" }));
    EXPECT_EQ(state.eval_history.size(), state.history.size());
    for (int i = 0; i < 3; ++i)
        take_back(state);
    ASSERT_EQ(state.redo_history.size(), 3u);

    // e4 is the next taken-back move, so playing it again does not add a move. The task carries a
    // RedoMove message instead, and until that is handled the record stays as it was, with one
    // position and three entries ahead.
    auto redo = app::make_user_move(state, sq("e2"), sq("e4"));
    auto messages = delivered(std::move(redo));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<app::Message::RedoMove>(messages[0].kind));
    EXPECT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.redo_history.size(), 3u);
    EXPECT_FALSE(state.main_game_backup);
    EXPECT_TRUE(state.variation_map.empty());

    // d4 differs from the next taken-back move, so it starts another line. The whole old game,
    // four positions with the start, goes to the backup, its text is filed under ply 0 where the
    // lines part, and the redo lists are emptied.
    play("d2", "d4");
    ASSERT_TRUE(state.main_game_backup);
    EXPECT_EQ(state.main_game_backup->history.size(), 4u);
    EXPECT_EQ(state.main_game_backup->english_san_moves,
        (std::vector<std::string> { "e4", "e5", "Nf3" }));
    EXPECT_EQ(state.main_game_backup->eval_history.size(), 4u);
    EXPECT_EQ(state.variation_map.at(0), "1. e4 e5 2. Nf3");
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "d4" }));
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_TRUE(state.redo_english_san_moves.empty());
    EXPECT_TRUE(state.redo_eval_history.empty());
    EXPECT_EQ(state.last_move, (decltype(state.last_move) { sq("d2"), sq("d4") }));
}

TEST_F(ModeMoves, KingOntoItsOwnRookCastlesAndIllegalMovesChangeNothing)
{
    state.mode = PlayMode::Classroom;
    start_at("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // The target is the rook's square, not g1. The move is turned into ordinary castling, so the
    // king ends on g1.
    play("e1", "h1");
    EXPECT_EQ(state.english_san_moves.back(), "0-0");
    EXPECT_EQ(state.history.back().piece_at(sq("g1"))->type, chess::PieceType::King);
    play("e8", "a8");
    EXPECT_EQ(state.english_san_moves.back(), "0-0-0");

    // The king off its start square, or a rook of the other side: an ordinary illegal move.
    for (const char* fen : { "4k3/8/8/8/8/8/8/3K3R w - - 0 1", "4k3/8/8/8/8/8/8/4K2r w - - 0 1" }) {
        start_at(fen);
        // The king stands on d1 in the first position and e1 in the second, so its square is read
        // from the board.
        std::uint8_t king = state.history.back().king_square(chess::Color::White);
        auto task = app::make_user_move(state, king, sq("h1"));
        // An empty task together with an unchanged history is how a refusal shows.
        EXPECT_TRUE(task.is_none()) << fen;
        EXPECT_EQ(state.history.size(), 1u) << fen;
    }
}

TEST_F(ModeMoves, APawnOnTheLastRankBecomesThePromotionChoice)
{
    state.mode = PlayMode::Classroom;
    start_at("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    // play passes only two squares, so the piece a pawn becomes has to come from this setting.
    state.search_tab.promotion_piece = 1; // knight
    play("e7", "e8");
    EXPECT_EQ(state.english_san_moves.back(), "e8=N");
    EXPECT_EQ(state.history.back().piece_at(sq("e8"))->type, chess::PieceType::Knight);

    start_at("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    // From e8 the queen sees along the empty eighth rank to the king on a8, hence the "+" that the
    // knight's move lacks.
    state.search_tab.promotion_piece = 4; // queen, with check
    play("e7", "e8");
    EXPECT_EQ(state.english_san_moves.back(), "e8=Q+");
}

TEST_F(ModeMoves, EngineModeMovesOnlyForTheHumansSide)
{
    state.mode = PlayMode::Engine;
    start_at("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    state.side_choice = views::SideOption::White;
    state.human_side = 0;
    // Black is to move but the user has White, so the move is refused although it is legal.
    EXPECT_TRUE(app::make_user_move(state, sq("e7"), sq("e5")).is_none());
    EXPECT_EQ(state.history.size(), 1u);
    // With both sides chosen, human_side no longer matters: it is still 0, and Black's move now
    // goes through.
    state.side_choice = views::SideOption::BothSides;
    play("e7", "e5");
    EXPECT_EQ(state.history.size(), 2u);
}

TEST_F(ModeMoves, TrainingAcceptsOnlyTheDatabaseMovesWithThePlainSound)
{
    with_sounds();
    state.mode = PlayMode::Training;
    start_at("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    // In this mode the arrows serve as the list of accepted moves. Kd2 is legal in this position
    // but not among them, so it is refused.
    state.master_arrows = { { sq("e4"), sq("e5") }, { sq("e4"), sq("d5") } };
    state.status = "";
    state.selected_square = sq("e1");
    EXPECT_TRUE(app::make_user_move(state, sq("e1"), sq("d2")).is_none());
    EXPECT_EQ(state.status, "Move not in PGN database!");
    // A refusal also drops the selected square, so the user starts again by picking a piece.
    EXPECT_FALSE(state.selected_square);
    EXPECT_EQ(state.audio->started()[board::sound_two_pieces], 1u);
    EXPECT_EQ(state.history.size(), 1u);

    play("e4", "d5"); // a capture, but always the plain sound
    EXPECT_EQ(state.status, "Correct!");
    EXPECT_EQ(state.english_san_moves.back(), "exd5");
    // The counts run from the opening of the output, so exactly 1 also shows that the refused move
    // did not start this sound.
    EXPECT_EQ(state.audio->started()[board::sound_move], 1u);
    EXPECT_EQ(state.audio->started()[board::sound_capture], 0u);
}

TEST_F(ModeMoves, CourseAcceptsOnlyTheBookCandidates)
{
    with_sounds();
    state.mode = PlayMode::Course;
    // The candidates are written as from and to squares. d2d4 is legal from the start position but
    // not listed, so it is turned down.
    state.trainer_book_moves = { { "e2e4", 10 } };
    state.pending_arrow = app::SquarePair(1, 2);
    EXPECT_TRUE(app::make_user_move(state, sq("d2"), sq("d4")).is_none());
    EXPECT_EQ(state.status, "Not in Book!");
    EXPECT_EQ(state.audio->started()[board::sound_two_pieces], 1u);
    EXPECT_EQ(state.history.size(), 1u);

    play("e2", "e4");
    EXPECT_EQ(state.status, "Correct Book Move!");
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4" }));
    EXPECT_EQ(state.audio->started()[board::sound_move], 1u);
}

TEST_F(ModeMoves, DatabaseReplyPlaysOnlyOnTheComputersTurnInTraining)
{
    state.mode = PlayMode::Training;
    state.side_choice = views::SideOption::White;
    state.human_side = 0;
    start_at("3q3k/4P3/8/8/8/8/8/4K3 w - - 0 1");
    state.trainer_reply = "exd8=Q+";
    struct Case {
        PlayMode mode;
        views::SideOption side;
        std::uint8_t human;
    };
    // Another mode, both sides played by the user, or the user's own turn: nothing is played.
    for (Case c : { Case { PlayMode::Classroom, views::SideOption::Black, 1 },
             Case { PlayMode::Training, views::SideOption::BothSides, 1 },
             Case { PlayMode::Training, views::SideOption::White, 0 } }) {
        state.mode = c.mode;
        state.side_choice = c.side;
        state.human_side = c.human;
        // The function prints this line on each of these calls, even when it goes on to play
        // nothing. Capturing it keeps the test output readable and checks the text as well.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(app::check_and_make_pgn_move(state).is_none());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CHECK_AND_MAKE_PGN_MOVE CALLED\n");
        EXPECT_EQ(state.history.size(), 1u);
    }

    state.mode = PlayMode::Training;
    state.side_choice = views::SideOption::Black;
    state.human_side = 1;
    // The conditions for a reply now hold, so only the unplayable text stops the move.
    state.trainer_reply = "Nf3"; // no knight on the board
    app::check_and_make_pgn_move(state);
    EXPECT_EQ(state.history.size(), 1u);

    with_sounds();
    state.lang = app::Language::French;
    // The reply is written in English whatever the user's language. It is kept that way in
    // english_san_moves, while san_moves gets the translated text.
    state.trainer_reply = "exd8=Q+";
    state.engine_arrow = app::SquarePair(1, 2);
    app::check_and_make_pgn_move(state);
    ASSERT_EQ(state.history.size(), 2u);
    EXPECT_EQ(state.english_san_moves.back(), "exd8=Q+");
    EXPECT_NE(state.san_moves.back(), "exd8=Q+"); // the French queen text
    EXPECT_EQ(state.san_moves.back().substr(0, 4), "exd8");
    EXPECT_FALSE(state.engine_arrow);
    EXPECT_EQ(state.eval_history.size(), 2u);
    // The engine's position follows the reply: Black is to move, the half-move clock is 0 after a
    // capture, and the move number stays 1 because it rises only after Black's move.
    EXPECT_EQ(state.engine_fen, "3Q3k/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(state.last_move, (decltype(state.last_move) { sq("e7"), sq("d8") }));
    auto started = state.audio->started();
    EXPECT_EQ(started[board::sound_move], 1u); // a capture with check, still the plain sound
    // The counts are unsigned, so a sum of 0 means that neither sound was started.
    EXPECT_EQ(started[board::sound_check] + started[board::sound_capture], 0u);
}
