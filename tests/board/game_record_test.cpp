/*
 * Drives the game record inside an app state through plays, takebacks, redos, jumps, backups,
 * restores and loads, and checks that its parallel lists stay in step with each other and with the
 * board. Hand-written scripts go through run, which turns each word into one operation and asks
 * board::record_fault for a verdict straight after it. Other tests cover puzzle lists, loaded
 * games and records spoiled on purpose. The last test applies random operations to both the state
 * and a simple Model of the game and compares the two after each step.
 */
#include "board/game_record.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "model/state.h"

namespace {
using Texts = std::vector<std::string>;

// A state whose game is on the game board (Puzzle mode plays elsewhere).
app::AppState classroom()
{
    app::AppState state;
    state.mode = board::PlayMode::Classroom;
    return state;
}

// Plays a SAN move through the record, its evaluation the ply it reaches.
bool play_san(app::AppState& state, const std::string& san)
{
    // SAN has a meaning only relative to a position, so the text is read against where the board
    // stands now. A text that does not parse there returns false before the state is touched.
    const chess::Position position = board::current_position(state.board);
    auto move = chess::parse_san(position, san);
    if (!move)
        return false;
    // The history already holds the start position, so the first move gets 0.5, the second 1.0 and
    // so on: a different value for each ply of a line, and not the 0.0 that belongs to the start.
    const float eval = 0.5f * static_cast<float>(state.history.size());
    return board::play_move(
        state, board::describe_move(position, *move, app::Language::English, san, eval));
}

// Runs a script of SAN moves and controls: "<" takes back, ">" redoes, "jN" jumps to N moves,
// "keep"/"replace" back up the main line, "restore" restores it, "new" resets to the start.
void run(app::AppState& state, const std::string& script)
{
    // The ASSERT macros return from this function only. After a failure the rest of the script is
    // dropped, but the calling test carries on with its own checks.
    std::istringstream words(script);
    // Controls are tried before SAN. A jump is recognised by its first letter alone, which hides
    // no move because no SAN text begins with "j"; what follows must be a number, or std::stoul
    // throws.
    for (std::string word; words >> word;) {
        SCOPED_TRACE(word);
        if (word == "<")
            board::take_back(state);
        else if (word == ">")
            board::redo(state);
        else if (word[0] == 'j')
            board::jump_to(state, std::stoul(word.substr(1)));
        else if (word == "keep")
            board::back_up_main_line(state, board::Backup::KeepExisting);
        else if (word == "replace")
            board::back_up_main_line(state, board::Backup::Replace);
        else if (word == "restore")
            board::restore_main_line(state);
        else if (word == "new")
            board::reset_game(state, chess::start_position());
        else
            ASSERT_TRUE(play_san(state, word));
        // Checking after each word, not just at the end, pins a fault to the operation that caused
        // it, and the trace above names that word.
        ASSERT_EQ(board::record_fault(state), std::nullopt);
    }
}

// The taken-back texts in game order.
Texts ahead(const app::AppState& state)
{
    // The redo lists keep the most recently taken back entry last. After "e4 e5 Nf3 < <" the list
    // is Nf3, e5, and reading it backwards gives e5, Nf3.
    return Texts(state.redo_english_san_moves.rbegin(), state.redo_english_san_moves.rend());
}

TEST(GameRecord, OperationsMoveEntriesBetweenPlayedAndTakenBack)
{
    struct Case {
        const char* script;
        Texts played;
        Texts taken_back;
        // A takeback, a redo or an effective jump sets the board up afresh at the position
        // reached, with no moves. In "e4 e5 < d5" the takeback brings the count to 0 and d5 makes
        // it 1.
        std::size_t board_moves; // moves on the board since it last started over
    };
    // A backup covers the taken-back moves too, and restoring plays them all: "e4 e5 Nf3 < < keep
    // d5 restore" ends with three moves played and none ahead, although only e4 was on the board
    // when the backup was made.
    const Case cases[] = {
        { "e4 e5 Nf3", { "e4", "e5", "Nf3" }, {}, 3 },
        { "< >", {}, {}, 0 }, // nothing to take back or redo
        { "e4 e5 Nf3 < <", { "e4" }, { "e5", "Nf3" }, 0 },
        { "e4 e5 Nf3 < < >", { "e4", "e5" }, { "Nf3" }, 0 },
        { "e4 e5 < d5", { "e4", "d5" }, {}, 1 }, // a new move ends the taken-back line
        { "e4 e5 Nf3 j1", { "e4" }, { "e5", "Nf3" }, 0 },
        { "e4 e5 Nf3 j0 j2", { "e4", "e5" }, { "Nf3" }, 0 },
        { "e4 e5 Nf3 j0 j9", { "e4", "e5", "Nf3" }, {}, 0 }, // as far as the game goes
        { "e4 e5 Nf3 j3", { "e4", "e5", "Nf3" }, {}, 3 }, // where it stands: nothing changes
        { "e4 e5 < new", {}, {}, 0 },
        { "e4 e5 Nf3 < < keep d5 restore", { "e4", "e5", "Nf3" }, {}, 3 },
        { "e4 e5 keep < d5 keep Nc3 restore", { "e4", "e5" }, {}, 2 }, // the first backup stays
        { "e4 e5 keep < d5 replace restore", { "e4", "d5" }, {}, 2 },
        { "e4 restore", { "e4" }, {}, 1 }, // no backup: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        app::AppState state = classroom();
        run(state, c.script);
        EXPECT_EQ(state.english_san_moves, c.played);
        EXPECT_EQ(ahead(state), c.taken_back);
        EXPECT_EQ(state.board.moves.size(), c.board_moves);
        // The board and the last history entry are two separate records of where the game stands,
        // so they must agree after any script.
        EXPECT_EQ(board::current_position(state.board), state.history.back());
        // The first evaluation belongs to the start position, not to a move, which is why it stays
        // 0.0 and why this list is one longer than the texts.
        EXPECT_EQ(state.eval_history.front(), 0.0f);
    }
}

// The working directory belongs to the whole process, so TearDown moves it away from the data
// directory again for the tests that run later.
struct GameRecordTexts : ::testing::Test {
    // The translation files are read from the working directory, as the program does.
    void SetUp() override { std::filesystem::current_path(TNK_SOURCE_DIR "/data"); }
    void TearDown() override { std::filesystem::current_path(TNK_SOURCE_DIR); }
};

TEST_F(GameRecordTexts, AMoveCarriesItsTextsEvaluationAndMark)
{
    app::AppState state = classroom();
    state.lang = app::Language::French;
    const chess::Position start = chess::start_position();
    auto knight = chess::parse_san(start, "Nf3");
    ASSERT_TRUE(knight);
    // The text passed in is "g1f3", yet the lists below hold "Cf3" and "Nf3": the recorded texts
    // are worked out from the position and the move, one in the state's language and one in
    // English.
    ASSERT_TRUE(
        board::play_move(state, board::describe_move(start, *knight, state.lang, "g1f3", 0.25f)));
    EXPECT_EQ(state.san_moves, Texts { "Cf3" });
    EXPECT_EQ(state.english_san_moves, Texts { "Nf3" });
    EXPECT_EQ(state.eval_history, (std::vector<float> { 0.0f, 0.25f }));
    EXPECT_EQ(state.last_move.first, chess::parse_square("g1"));
    EXPECT_EQ(state.last_move.second, chess::parse_square("f3"));

    // A move of another position is refused and changes nothing.
    const app::AppState before = state;
    // After Nf3 the g1 square is empty and Black is to move, so the same knight move no longer
    // fits the position.
    EXPECT_FALSE(board::play_move(state, { *knight, "Nf3", "Nf3", 0.0f }));
    EXPECT_EQ(state.history, before.history);
    EXPECT_EQ(state.san_moves, before.san_moves);
}

TEST(GameRecord, RestoreBringsBackTheMovesAndTheReview)
{
    app::AppState state = classroom();
    // Two moves stay played and two are taken back, so the backup has to gather the main line from
    // both sides of the record.
    run(state, "e4 e5 Nf3 Nc6 < <");
    state.review = { { 0, "Book" }, { 3, "Good" } };
    board::back_up_main_line(state, board::Backup::KeepExisting);
    run(state, "d4 exd4");
    // With the review emptied here, the two entries found after the restore can come only from the
    // backup.
    state.review.clear();

    ASSERT_TRUE(board::restore_main_line(state));
    // Restoring uses the backup up, so a second restore would find none.
    EXPECT_FALSE(state.main_game_backup);
    EXPECT_EQ(state.english_san_moves, (Texts { "e4", "e5", "Nf3", "Nc6" }));
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_EQ(state.review.size(), 2u);
    // The board holds the whole main line from its first position, as it was played.
    EXPECT_EQ(state.board.start, chess::start_position());
    ASSERT_EQ(state.board.moves.size(), 4u);
    // Nc6 was among the moves taken back before the backup, so finding it as the board's fourth
    // move shows that the taken-back part was played out again.
    EXPECT_EQ(chess::to_uci(state.board.moves[3]), "b8c6");
    EXPECT_EQ(board::record_fault(state), std::nullopt);
}

TEST(GameRecord, ALoadedGameWaitsAtItsStart)
{
    app::AppState state = classroom();
    run(state, "d4 d5");
    const chess::Position start = *chess::parse_fen("k7/7P/8/8/8/8/8/4K2R w K - 0 1");
    // A text that cannot be played is skipped, and the next one is read from the position reached
    // so far: "nonsense" drops out and Kb7 is still Black's answer to h8=N.
    board::load_game(state, start, { "h8=N", "nonsense", "Kb7", "O-O", "Qxd8+" });
    EXPECT_EQ(state.history, std::vector<chess::Position> { start });
    EXPECT_TRUE(state.board.moves.empty());
    // The texts are the program's own (castling with zeros); no queen takes on d8.
    EXPECT_EQ(ahead(state), (Texts { "h8=N", "Kb7", "0-0" }));
    // Loaded moves come without evaluations, so each of the three gets 0.0 to keep the list as
    // long as the others.
    EXPECT_EQ(state.redo_eval_history, (std::vector<float> { 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ(board::record_fault(state), std::nullopt);

    // Each redo plays the game's next move.
    ASSERT_TRUE(board::redo(state));
    EXPECT_EQ(board::current_position(state.board).piece_at(*chess::parse_square("h8")),
        (chess::Piece { chess::Color::White, chess::PieceType::Knight }));
    // The number counts played moves from the start, so 3 is the whole game here: the jump adds
    // Kb7 and castling to the one move already redone, which puts the king on g1.
    board::jump_to(state, 3);
    EXPECT_EQ(board::current_position(state.board).piece_at(*chess::parse_square("g1")),
        (chess::Piece { chess::Color::White, chess::PieceType::King }));
    EXPECT_TRUE(state.redo_history.empty());
}

TEST(GameRecord, PuzzleListKeepsItsGapAndComesBackToThePuzzleBoard)
{
    app::AppState state; // Puzzle mode
    const chess::Position start
        = *chess::parse_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    auto puzzle_move = [&](const char* san) {
        // The position is copied before make_move changes the puzzle board, because the record
        // needs the position the move was played from as well as the move.
        const chess::Position before = state.puzzle_board;
        auto move = chess::parse_san(before, san);
        // The assertion leaves only the lambda, so a text that fails to parse changes neither the
        // puzzle board nor the list.
        ASSERT_TRUE(move) << san;
        chess::make_move(state.puzzle_board, *move);
        board::append_puzzle_move(state, before, *move, san, san);
    };
    state.puzzle_board = start;
    board::start_puzzle_moves(state, start);
    // The gap fills White's place in the list with the text "..." and repeats the position. The
    // history then holds start, start and the position after e5, three entries for two texts.
    board::append_puzzle_gap(state); // Black moves first
    puzzle_move("e5");
    EXPECT_EQ(state.english_san_moves, (Texts { "...", "e5" }));
    EXPECT_EQ(state.history.size(), 3u);
    EXPECT_EQ(state.history[1], start);
    EXPECT_EQ(board::record_fault(state), std::nullopt);

    // A takeback leaves the puzzle board where it is; the puzzle's next move brings the list
    // back to it before it is added.
    ASSERT_TRUE(board::take_back(state));
    // The first takeback removes e5 and this one removes the gap, so the list is back at its first
    // position while the puzzle board still stands after e5.
    ASSERT_TRUE(board::take_back(state));
    puzzle_move("Nf3");
    EXPECT_EQ(state.english_san_moves, (Texts { "...", "e5", "Nf3" }));
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_EQ(state.history.back(), state.puzzle_board);
    EXPECT_EQ(board::record_fault(state), std::nullopt);

    // After the last puzzle the texts stay over the board's position alone.
    state.puzzle_solved = app::no_puzzle;
    // Closing cuts the history to one position but leaves three texts, and record_fault accepts
    // that. With no earlier position left, a takeback returns false and a jump changes nothing.
    board::close_puzzle_moves(state);
    EXPECT_EQ(state.history, std::vector<chess::Position> { state.puzzle_board });
    EXPECT_EQ(state.english_san_moves.size(), 3u);
    EXPECT_EQ(board::record_fault(state), std::nullopt);
    EXPECT_FALSE(board::take_back(state));
    board::jump_to(state, 0);
    EXPECT_EQ(state.history.size(), 1u);

    // A main line kept from the puzzle's list holds its gap; restored on the game board, the
    // board stands at its last position.
    board::start_puzzle_moves(state, start);
    // The second list starts over in the same way, so the backup made below holds start, gap and
    // e5.
    board::append_puzzle_gap(state);
    state.puzzle_board = start;
    puzzle_move("e5");
    board::back_up_main_line(state, board::Backup::Replace);
    state.mode = board::PlayMode::Classroom;
    board::reset_game(state, chess::start_position());
    ASSERT_TRUE(board::restore_main_line(state));
    // No chess move joins the two equal positions around the gap, so the line cannot be replayed
    // as board moves from its start. The board is therefore set up at the final position with an
    // empty move list.
    EXPECT_EQ(state.board.start, state.history.back());
    EXPECT_TRUE(state.board.moves.empty());
    EXPECT_EQ(board::record_fault(state), std::nullopt);
}

TEST(GameRecord, FaultsAreNamed)
{
    // Each case damages a sound record in one way. The third field is a piece of text that the
    // reported fault must contain, so the wording around it may change freely.
    struct Case {
        const char* what;
        void (*spoil)(app::AppState&);
        const char* names;
    };
    const Case cases[] = {
        { "an evaluation lost", [](app::AppState& s) { s.eval_history.pop_back(); },
            "eval_history" },
        { "a text too many", [](app::AppState& s) { s.san_moves.push_back("x"); }, "san_moves" },
        { "a taken-back text lost", [](app::AppState& s) { s.redo_english_san_moves.clear(); },
            "redo_english_san_moves" },
        { "a position that no move reaches",
            [](app::AppState& s) { s.history[1] = chess::start_position(); }, "played" },
        { "a taken-back move of another position",
            [](app::AppState& s) { std::swap(s.redo_moves.front(), s.redo_moves.back()); },
            "taken back" },
        { "the board elsewhere",
            [](app::AppState& s) {
                // The lists stay intact here and only the board is put back to the start, three
                // moves away from the last history entry.
                s.board = board::Game { chess::start_position(), {} };
            },
            "board" },
        { "a backup with a text short",
            [](app::AppState& s) {
                // A sound backup is made first, so the one text removed next is all that is wrong
                // with it.
                board::back_up_main_line(s, board::Backup::Replace);
                s.main_game_backup->english_san_moves.pop_back();
            },
            "backup" },
        { "no position", [](app::AppState& s) { s.history.clear(); }, "history" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::AppState state = classroom();
        // This leaves three moves played and two taken back. Both sides then have entries to
        // spoil, and the two taken-back moves differ, so swapping them matters.
        run(state, "e4 e5 Nf3 Nc6 Bb5 < <");
        c.spoil(state);
        auto fault = board::record_fault(state);
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find(c.names), std::string::npos) << *fault;
    }
}

// The game as the test keeps it beside the record: a start, the moves of the whole game with
// their texts, and how many of them are played.
struct Model {
    chess::Position start = chess::start_position();
    std::vector<chess::Move> moves;
    Texts texts;
    // At most moves.size(). The moves before this index are played, the rest are taken back.
    std::size_t played = 0;

    // Replays the whole game from the start and returns one position more than there are moves, so
    // index n is the position after n moves.
    std::vector<chess::Position> positions() const
    {
        std::vector<chess::Position> all { start };
        for (chess::Move move : moves) {
            chess::Position next = all.back();
            chess::make_move(next, move);
            all.push_back(next);
        }
        return all;
    }
};

void expect_matches(const app::AppState& state, const Model& model)
{
    ASSERT_EQ(board::record_fault(state), std::nullopt);
    const auto positions = model.positions();
    // The sizes are asserted before the comparisons because std::equal with three iterators reads
    // as many positions as the state's list holds. With 5 moves and 3 played, the history must
    // match positions 0 to 3 and the reversed redo list positions 4 and 5.
    ASSERT_EQ(state.history.size(), model.played + 1);
    ASSERT_EQ(state.redo_history.size(), model.moves.size() - model.played);
    EXPECT_TRUE(std::equal(state.history.begin(), state.history.end(), positions.begin()));
    EXPECT_TRUE(std::equal(state.redo_history.rbegin(), state.redo_history.rend(),
        positions.begin() + static_cast<std::ptrdiff_t>(model.played) + 1));
    EXPECT_EQ(
        board::whole_game(state.english_san_moves, state.redo_english_san_moves), model.texts);
    EXPECT_EQ(board::current_position(state.board), positions[model.played]);
}

TEST(GameRecord, RandomOperationsKeepEveryListInStep)
{
    // Besides the usual start, one position has a pawn of each side a step from promotion and one
    // offers castling and an en passant capture, so random play soon meets the special moves.
    const std::string_view starts[] = { chess::start_fen, "4k3/P7/8/8/8/8/7p/4K3 w - - 0 1",
        "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 2" };
    for (unsigned seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A fixed seed gives the same run each time, so a failing step can be reached again.
        std::mt19937 random(seed);
        auto below = [&](std::size_t n) { return n == 0 ? 0 : random() % n; };
        app::AppState state = classroom();
        Model model;
        std::optional<Model> backup;
        for (int step = 0; step < 3000; ++step) {
            const chess::Position position = board::current_position(state.board);
            const auto legal = chess::legal_moves(position);
            // Of 20 values, 9 play a move, 3 take back, 3 redo, 2 jump, and one each backs up,
            // restores and resets. When the side to move has no legal move, the values below 9
            // fall through to the takeback.
            const unsigned kind = random() % 20;
            if (kind < 9 && !legal.empty()) {
                chess::Move move = legal[static_cast<int>(below(legal.size()))];
                auto played = board::describe_move(position, move, app::Language::English,
                    chess::to_uci(move), static_cast<float>(step));
                ASSERT_TRUE(board::play_move(state, played));
                // Cutting the lists to the played part before adding the move drops the taken-back
                // line, as the record does when a new move is played.
                model.moves.resize(model.played);
                model.texts.resize(model.played);
                model.moves.push_back(move);
                model.texts.push_back(played.english_san);
                ++model.played;
            } else if (kind < 12) {
                if (board::take_back(state))
                    --model.played;
            } else if (kind < 15) {
                if (board::redo(state))
                    ++model.played;
            } else if (kind < 17) {
                // The target can be up to two past the end of the game, so the clamp below is
                // exercised as well.
                std::size_t target = below(model.moves.size() + 3);
                board::jump_to(state, target);
                model.played = std::min(target, model.moves.size());
            } else if (kind == 17) {
                const auto mode
                    = random() % 2 ? board::Backup::Replace : board::Backup::KeepExisting;
                // KeepExisting leaves an earlier backup alone, so the model's copy is replaced
                // only by Replace or when there is none.
                if (mode == board::Backup::Replace || !backup)
                    backup = model;
                board::back_up_main_line(state, mode);
            } else if (kind == 18) {
                if (board::restore_main_line(state)) {
                    ASSERT_TRUE(backup);
                    model = *backup;
                    // The model may have been copied with moves taken back, but a restored game
                    // has them all played.
                    model.played = model.moves.size();
                    backup.reset();
                }
            } else {
                model = Model { *chess::parse_fen(starts[below(std::size(starts))]) };
                // The backup is left in place on both sides, so a later restore can bring back a
                // game from before this reset.
                board::reset_game(state, model.start);
            }
            expect_matches(state, model);
            // Assertions inside expect_matches return only from that function. Stopping here
            // reports the first step that went wrong instead of the failures that would follow
            // from it.
            if (HasFailure())
                FAIL() << "at step " << step << " (operation " << kind << ")";
        }
    }
}
}
