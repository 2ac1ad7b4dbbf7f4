/*
 * Writes small Polyglot books to a temporary file and checks what the trainer's computer side
 * plays from them. Each test fills a Book, writes it and puts its path into an application state.
 * Three tests then call the reply function directly with a seeded random source, while the last
 * one goes through mode choice and clicks. The outcome is read back from the state: history, move
 * texts, last move and status.
 */
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include "base/files.h"
#include "board/game_record.h"
#include "board_road.h"
#include "chess/fen.h"
#include "chess/polyglot.h"
#include "openings/opening_names.h"
#include "openings/polyglot_book.h"

namespace {
using namespace openings_test;
using board::PlayMode;
namespace fs = std::filesystem;

// A Polyglot book of the given moves (UCI text, weight) per position, sorted by key.
struct Book {
    // The process id keeps test programs that run side by side apart. Two Books in one process
    // share this path, so one must be gone before the next is written.
    fs::path path
        = fs::temp_directory_path() / ("openings-course-" + std::to_string(::getpid()) + ".bin");
    std::vector<openings::PolyglotEntry> entries;

    // Packs the move into 16 bits: target square in bits 0-5, origin in bits 6-11, promotion from
    // bit 12. For e2e4 the origin is 12 and the target 28, so the value is 28 + 12 * 64 = 796. The
    // squares are taken as spelled, with no conversion for castling.
    void add(const chess::Position& position, const std::string& uci, std::uint16_t weight)
    {
        auto square = [&](std::size_t at) {
            return std::uint16_t((uci[at] - 'a') | ((uci[at + 1] - '1') << 3));
        };
        std::uint16_t promotion = 0;
        // A fifth letter gives n = 1, b = 2, r = 3, q = 4; four-character text leaves 0, no
        // promotion.
        if (uci.size() == 5)
            promotion = std::uint16_t(std::string("nbrq").find(uci[4]) + 1);
        entries.push_back({ chess::polyglot_key(position),
            std::uint16_t(square(2) | (square(0) << 6) | (promotion << 12)), weight, 0 });
    }
    void write()
    {
        // Lookup in a Polyglot file relies on ascending keys. The stable sort keeps the moves of
        // one position in the order they were added.
        std::stable_sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
        std::string bytes(entries.size() * openings::polyglot_entry_size, '\0');
        for (std::size_t i = 0; i < entries.size(); ++i)
            openings::write_entry(entries[i],
                reinterpret_cast<unsigned char*>(bytes.data()) + i * openings::polyglot_entry_size);
        // A fatal assertion leaves just this function, so a test that called write() still runs on
        // after a failure here.
        ASSERT_TRUE(base::write_file_atomically(path, bytes));
    }
    // Runs on early returns from a failed assertion too, so the file does not outlive the test.
    ~Book() { fs::remove(path); }
};

chess::Position position_of(const char* fen)
{
    // The parse result is dereferenced unchecked, so the text must be a valid FEN.
    return *chess::parse_fen(fen);
}

// A trainer whose user plays `human` on the given position, the computer the other side.
app::AppState trainer(
    const Book& book, const chess::Position& position, views::SideOption choice, std::uint8_t human)
{
    app::AppState state;
    state.settings.play_sound = false;
    state.mode = PlayMode::Course;
    state.side_choice = choice;
    // 0 is White and 1 is Black, the side the user plays.
    state.human_side = human;
    state.trainer_book_path = book.path.string();
    board::reset_game(state, position);
    return state;
}

// The weights order the candidates but play no part in the draw.
TEST(ComputerBookMove, DrawsEveryCandidateEquallyOften)
{
    Book book;
    const chess::Position start = chess::start_position();
    book.add(start, "e2e4", 100);
    book.add(start, "d2d4", 1);
    book.add(start, "c2c4", 1);
    book.write();

    // The fixed seed makes the draws repeatable. The generator lives outside the loop because one
    // seeded anew for each draw would give the same move every time.
    openings::BookMoveRandom random(20240611);
    std::map<std::string, int> drawn;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        app::AppState state = trainer(book, start, views::SideOption::Black, 1);
        openings::make_computer_book_move(state, random);
        ASSERT_EQ(state.english_san_moves.size(), 1u);
        ++drawn[state.english_san_moves[0]];
    }
    ASSERT_EQ(drawn.size(), 3u);
    // An equal draw gives about 1000 each, and 150 either way is allowed. A draw by weight would
    // give e4 about 2941 of 3000 and the others about 29 each, far outside that range.
    for (const auto& [move, count] : drawn)
        EXPECT_NEAR(count, draws / 3, draws / 20) << move;
}

TEST(ComputerBookMove, OnlyOnTheComputersTurnWithOneSidePlayed)
{
    Book book;
    chess::Position after_e4
        = position_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    book.add(after_e4, "c7c5", 5);
    book.write();
    openings::BookMoveRandom random(7);

    struct Case {
        views::SideOption choice;
        std::uint8_t human;
        PlayMode mode;
        bool moves;
    };
    // Black is to move in every row. The first row is the one where that side belongs to the
    // computer in Course mode; the last differs from it in the mode alone.
    for (const Case& c : {
             Case { views::SideOption::White, 0, PlayMode::Course, true },
             Case { views::SideOption::BothSides, 0, PlayMode::Course, false },
             Case { views::SideOption::BothSides, 1, PlayMode::Course, false },
             Case { views::SideOption::Black, 1, PlayMode::Course, false }, // the user's turn
             Case { views::SideOption::White, 0, PlayMode::Classroom, false },
         }) {
        app::AppState state = trainer(book, after_e4, c.choice, c.human);
        state.mode = c.mode;
        openings::make_computer_book_move(state, random);
        // The history starts with the position itself, so 1 means no move was made and 2 means one
        // reply.
        EXPECT_EQ(state.history.size(), c.moves ? 2u : 1u) << int(c.choice) << int(c.mode);
    }
}

// The candidate's text decides the promotion: none without a letter, which a pawn on the
// seventh cannot play, and the named piece with one.
TEST(ComputerBookMove, PromotionFollowsTheCandidatesText)
{
    const chess::Position before = position_of("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    struct Case {
        const char* uci;
        std::optional<chess::PieceType> promoted;
        const char* san;
    };
    for (const Case& c :
        { Case { "e7e8", std::nullopt, "" }, Case { "e7e8n", chess::PieceType::Knight, "e8=N" },
            Case { "e7e8q", chess::PieceType::Queen, "e8=Q+" } }) {
        // Built inside the loop so that each case's file is removed before the next case writes to
        // the same path.
        Book book;
        book.add(before, c.uci, 1);
        book.write();
        openings::BookMoveRandom random(1);
        app::AppState state = trainer(book, before, views::SideOption::Black, 1);
        openings::make_computer_book_move(state, random);
        // The unplayable candidate must leave the state as it was, with no half-made move in the
        // history or on the board.
        if (!c.promoted) {
            EXPECT_EQ(state.history.size(), 1u);
            EXPECT_TRUE(state.board.moves.empty());
            continue;
        }
        ASSERT_EQ(state.history.size(), 2u) << c.uci;
        auto piece = state.history.back().piece_at(sq("e8"));
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->type, *c.promoted);
        EXPECT_EQ(state.last_move,
            (std::pair<std::optional<std::uint8_t>, std::optional<std::uint8_t>> {
                sq("e7"), sq("e8") }));
        // From e8 the queen checks the king on a8 along the empty eighth rank, hence the plus
        // sign; the knight does not reach it.
        EXPECT_EQ(state.english_san_moves.back(), c.san);
    }
}

// The user's book move in Course mode, by clicks: accepted, and the trainer answers from the
// book.
TEST(ComputerBookMove, AnswersTheUsersBookMove)
{
    Book book;
    const chess::Position start = chess::start_position();
    // Reached by playing the move, so the book key comes from the position the move itself leads
    // to.
    chess::Position after_e4 = start;
    chess::make_move(after_e4, *chess::parse_uci(start, "e2e4"));
    book.add(start, "e2e4", 10);
    book.add(after_e4, "c7c5", 3);
    book.write();

    BoardRoad road;
    road.state.trainer_book_path = book.path.string();
    road.mode(PlayMode::Course);
    road.side(views::SideOption::White);
    road.click("e2", "e4");
    EXPECT_EQ(road.state.status, "Correct Book Move!");
    // One click by the user yields both half-moves, so the reply has already been made when click
    // returns.
    EXPECT_EQ(road.state.english_san_moves, (std::vector<std::string> { "e4", "c5" }));
    EXPECT_EQ(road.state.last_move.first, sq("c7"));
    EXPECT_EQ(road.state.opening_label, "Opening: Sicilian Defense");
    EXPECT_TRUE(road.state.trainer_book_moves.empty()); // nothing after 1...c5

    // A legal move, but the book holds no entry for the position after 1.e4 c5, so it is turned
    // down.
    road.click("g1", "f3");
    EXPECT_EQ(road.state.status, "Not in Book!");
}

}
