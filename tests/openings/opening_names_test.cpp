#include "openings/opening_names.h"

#include <gtest/gtest.h>
#include "board/game_record.h"
#include "board_road.h"
#include "chess/fen.h"
#include "openings/opening_lines.h"
#include "openings/start_data.h"

namespace {
using namespace openings_test;
using board::PlayMode;
using Message = app::Message;

struct OpeningNames : BoardRoad, ::testing::Test {
    OpeningNames() { mode(PlayMode::Classroom); }
};

// The mark goes to the last square, from a1 to h8, that holds a piece it did not hold before.
TEST_F(OpeningNames, LastMoveMarkGoesToTheLastChangedSquare)
{
    struct Case {
        std::initializer_list<const char*> moves;
        const char* to;
    };
    const Case cases[] = {
        { { "e4" }, "e4" },
        { { "e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O" }, "g1" }, // the king, after the rook
        { { "d4", "d5", "Nc3", "Nc6", "Bf4", "Bf5", "Qd2", "Qd7", "O-O-O" }, "d1" }, // the rook
        { { "e4", "Nf6", "Nc3", "Nxe4", "Nxe4" }, "e4" }, // a knight takes a knight
        { { "e4", "a6", "e5", "d5", "exd6" }, "d6" }, // en passant: d5 is empty now
    };
    for (const Case& c : cases) {
        send(Message::NewGame {});
        play(c.moves);
        ASSERT_EQ(state.english_san_moves.size(), c.moves.size()) << *c.moves.begin();
        EXPECT_EQ(state.last_move.second, sq(c.to)) << *(c.moves.end() - 1);
    }

    // Back at the start the mark has no destination.
    send(Message::NewGame {});
    play({ "e4" });
    send(Message::TakebackMove {});
    EXPECT_EQ(state.last_move.second, std::nullopt);
}

TEST_F(OpeningNames, LabelOfThePlayedSequence)
{
    struct Case {
        const char* table;
        std::initializer_list<const char*> moves;
        views::SideOption side;
        const char* label;
    };
    const char* nested = "e4|King's Pawn|\n"
                         "e4 e5|Open|\n"
                         "e4 e5 N|Broken|\n"
                         "e4 e5 Nf3|King's Knight opening|Main\n"
                         "d4 d5|Closed|\n";
    const Case cases[] = {
        { nested, { "e4", "e5", "Nf3" }, views::SideOption::White,
            "Opening: King's Knight | Variation: Main" },
        { nested, { "e4", "e5", "Nf3", "Nc6" }, views::SideOption::Black,
            "Defense: King's Knight | Variation: Main" },
        // "e4 e5 N" is only part of the third move's text.
        { nested, { "e4", "e5", "Nc3" }, views::SideOption::White, "Opening: Open" },
        { nested, { "c4" }, views::SideOption::White, "Starting Position" },
        { "e4 e5|First|one\ne4 e5|Second|two\ne4|Short|\n", { "e4", "e5" },
            views::SideOption::White, "Opening: Second | Variation: two" },
        { "e4 e5|Later|\ne4|Short|\n", { "e4", "e5", "Nf3" }, views::SideOption::Black,
            "Defense: Later" },
        // Cleaning is case-sensitive and also takes " game" from inside the name.
        { "e4|Italian game|\n", { "e4" }, views::SideOption::White, "Opening: Italian" },
        { "e4|Sicilian defence|\n", { "e4" }, views::SideOption::White, "Opening: Sicilian" },
        { "e4|Pawn Opening|\n", { "e4" }, views::SideOption::White, "Opening: Pawn Opening" },
        { "e4|Old game Attack defense|\n", { "e4" }, views::SideOption::White,
            "Opening: Old Attack" },
        { "e4|Plain|\n", { "e4" }, views::SideOption::White, "Opening: Plain" },
    };
    for (const Case& c : cases) {
        send(Message::NewGame {});
        side(c.side);
        play(c.moves);
        openings::update_opening_name(state, openings::parse_opening_lines(c.table));
        EXPECT_EQ(state.opening_label, c.label) << c.table;
    }

    send(Message::NewGame {});
    openings::update_opening_name(state, openings::parse_opening_lines(nested));
    EXPECT_EQ(state.opening_label, "");
}

// Boot's map and the move handlers together, with the built-in table.
TEST_F(OpeningNames, BuiltInTableNamesTheSicilian)
{
    play({ "e4", "c5" });
    EXPECT_EQ(state.opening_label, "Opening: Sicilian Defense"); // " Defense" is not cleaned
    state.opening_names = openings::build_opening_names(openings::builtin_opening_lines());
    send(Message::NewGame {});
    EXPECT_EQ(state.opening_label, "Starting Position");
    click("e2", "e4");
    click("c7", "c5");
    EXPECT_EQ(state.opening_label, "Sicilian Defense");
}

struct PositionNames : OpeningNames {
    // The three keys of the position after 1.e4, whose FEN names the en-passant square e3.
    const std::string placement = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b";
    std::string full() const { return placement + " KQkq e3"; }
    std::string without_en_passant() const { return placement + " KQkq -"; }
};

TEST_F(PositionNames, FullKeyThenWithoutEnPassantThenShort)
{
    struct Case {
        bool full, without, short_key;
        const char* label;
    };
    const Case cases[] = {
        { true, true, true, "full" },
        { false, true, true, "without" },
        { false, false, true, "short" },
        { true, false, true, "full" },
    };
    for (const Case& c : cases) {
        state.opening_names.clear();
        if (c.full)
            state.opening_names[full()] = "full";
        if (c.without)
            state.opening_names[without_en_passant()] = "without";
        if (c.short_key)
            state.opening_names[placement] = "short";
        send(Message::NewGame {});
        play({ "e4" });
        EXPECT_EQ(state.opening_label, c.label);
    }
}

TEST_F(PositionNames, NewestKnownPositionOfTheGame)
{
    state.opening_names = openings::build_opening_names("e4|King's Pawn|\n"
                                                        "Nf3 d5 d4|Zukertort|Transposed\n");
    // A takeback to an unknown position shows the label of an earlier known one.
    play({ "e4", "e5", "Nf3" });
    EXPECT_EQ(state.opening_label, "King's Pawn");
    send(Message::TakebackMove {});
    EXPECT_EQ(state.opening_label, "King's Pawn");

    // Keys are positions: another move order finds the line that the sequence does not.
    send(Message::NewGame {});
    play({ "d4", "d5" });
    EXPECT_NE(state.opening_label, "Zukertort | Transposed");
    play({ "Nf3" });
    EXPECT_EQ(state.opening_label, "Zukertort | Transposed");

    // A known position with an empty label ends the walk and keeps the sequence's label.
    state.opening_names[full()] = "";
    send(Message::NewGame {});
    play({ "e4" });
    EXPECT_EQ(state.opening_label, "Opening: King's Pawn Game"); // the built-in table's line

    // Nothing known: the start position is named, a later position keeps its label.
    state.opening_names = { { "8/8/8/8/8/8/8/k1K5 w", "elsewhere" } };
    send(Message::NewGame {});
    EXPECT_EQ(state.opening_label, "Starting Position");
    play({ "e4" });
    EXPECT_EQ(state.opening_label, "Opening: King's Pawn Game");
}

// The work that follows a position change, by mode, engine and explorer switch.
TEST(PositionFollowUp, BatchByModeEngineAndSwitch)
{
    enum Engine { Off, OnWithoutSender, OnWithSender };
    struct Case {
        PlayMode mode;
        Engine engine;
        bool explorer;
        bool sends; // the position goes to the engine, then Tick
        const char* follow_up; // the one-shot message, or none
    };
    const Case cases[] = {
        { PlayMode::Classroom, Off, true, false, "fetch" },
        { PlayMode::Classroom, Off, false, false, "reply" },
        { PlayMode::Training, OnWithSender, true, true, "fetch" },
        { PlayMode::Training, Off, false, false, "reply" },
        { PlayMode::Engine, OnWithSender, true, true, nullptr },
        { PlayMode::Engine, OnWithoutSender, true, false, nullptr },
        { PlayMode::Course, Off, true, false, nullptr },
        { PlayMode::Puzzle, OnWithSender, false, true, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.engine);
        app::AppState state;
        state.mode = c.mode;
        state.master_moves_enabled = c.explorer;
        state.engine_off = c.engine == Off;
        auto [sender, receiver] = runtime::channel<std::string>(board::engine_channel_capacity);
        if (c.engine == OnWithSender)
            state.engine_sender = sender;
        const chess::Position start = state.board.start;
        ASSERT_TRUE(board::play_move(state,
            board::describe_move(start, *chess::parse_uci(start, "e2e4"), state.lang, "e2e4", 0)));

        auto messages = delivered(openings::find_opening_name(state));
        std::size_t expected = (c.sends ? 1 : 0) + (c.follow_up ? 1 : 0);
        ASSERT_EQ(messages.size(), expected);
        if (c.sends) {
            EXPECT_TRUE(holds<Message::Tick>(messages[0]));
            EXPECT_EQ(
                receiver.receive(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
        }
        if (c.follow_up) {
            const Message& last = messages.back();
            if (std::string(c.follow_up) == "fetch")
                EXPECT_TRUE(holds<Message::FetchMasterMoves>(last));
            else
                EXPECT_TRUE(holds<Message::OpponentReplyDue>(last));
        }
    }
}

}
