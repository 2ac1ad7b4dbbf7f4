/*
 * Checks which handling a message reaches, and how a few steps shared by the handlings act on the
 * state. The routing tests send one message through app::dispatch with a table of recorders and
 * compare the kinds recorded with the kind expected. Events and control centre messages keep the
 * program's own handlings there, so what gets recorded is the message they were turned into. The
 * recorders write to one shared list, which has to be emptied before each dispatch. The other
 * tests call the program's functions directly and look at the state, the channel or the value that
 * comes back.
 */
#include "app/update.h"

#include <gtest/gtest.h>
#include "app/boot.h"
#include "app/settings.h"
#include "app/shared_steps.h"
#include "app/temp_home.h"
#include "app/test_messages.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "lang/lang.h"
#include "model/state.h"

namespace {
using app::Message;
using C = app::ControlCenterMessage;
using S = app::SettingsTabMessage;

// Every handling replaced by a recorder of the kind it was given, except the two that turn
// messages into others, which stay the program's own.
std::vector<std::size_t> recorded;

// The kind is a template argument, so every instantiation has the signature of a handling and
// still knows which slot it fills. It leaves the state alone and returns no task.
template <std::size_t I> app::Task record(app::AppState&, Message&&, const app::Dispatch&)
{
    recorded.push_back(I);
    return app::Task::none();
}

template <std::size_t... I> app::Dispatch recording_dispatch(std::index_sequence<I...>)
{
    app::Dispatch table { { &record<I>... } };
    for (std::size_t kind :
        { app::kind_of<Message::EventOccurred>(), app::kind_of<Message::ControlCenter>() })
        table.handlings[kind] = app::program_dispatch().handlings[kind];
    return table;
}

const app::Dispatch& recorders()
{
    // Built on the first call and shared by all later ones. A test that needs other handlings has
    // to change a copy.
    static const app::Dispatch table
        = recording_dispatch(std::make_index_sequence<app::message_kind_count>());
    return table;
}

app::AppState fresh_state()
{
    return app::initial_state(app::default_settings(), app::default_settings(), true);
}

// Returns the kinds recorded by one dispatch: the kind sent for a plain message, the kind it
// became for a converted one, and nothing when the message was not passed on. The list is returned
// as a copy, so the next call can clear it without touching an earlier result.
std::vector<std::size_t> route(app::AppState& state, Message message)
{
    recorded.clear();
    auto task = app::dispatch(state, std::move(message), recorders());
    // Recorders return no task, so one found here could only come from a converting handling.
    EXPECT_TRUE(task.is_none());
    return recorded;
}

// Only the key is filled in and the other two fields stay empty, so a conversion tested with this
// event has to rest on the key and the state.
Message key(runtime::Key pressed)
{
    return Message::EventOccurred { runtime::event::KeyPressed { pressed, "", {} } };
}

TEST(Update, EveryMessageKindReachesItsOwnHandling)
{
    auto samples = app_test::one_message_of_each_kind();
    // A message kind without a sample stops the test here, before samples are looked up by kind.
    ASSERT_EQ(samples.size(), app::message_kind_count);
    for (std::size_t kind = 0; kind < samples.size(); ++kind) {
        SCOPED_TRACE(kind);
        // Sample number k must hold kind k, because the loop counter serves both as the position
        // in the list and as the kind expected from the recorder.
        ASSERT_EQ(samples[kind].kind.index(), kind);
        // These two have no recorder in the table, so they would not record their own kind. The
        // tests below cover what they turn into.
        if (kind == app::kind_of<Message::EventOccurred>()
            || kind == app::kind_of<Message::ControlCenter>())
            continue;
        auto state = fresh_state();
        EXPECT_EQ(route(state, samples[kind]), std::vector<std::size_t> { kind });
    }
}

// The same key gives different messages depending on state.mode. ArrowRight becomes NextPuzzle in
// Puzzle mode, but with mode Engine it records the kind of RedoMove and nothing else.
TEST(Update, ArrowKeysStepPuzzlesInPuzzleModeAndTheGameOtherwise)
{
    struct Case {
        board::PlayMode mode;
        runtime::Key key;
        std::size_t becomes;
    };
    const Case cases[] = {
        { board::PlayMode::Puzzle, runtime::Key::ArrowLeft,
            app::kind_of<Message::PreviousPuzzle>() },
        { board::PlayMode::Puzzle, runtime::Key::ArrowRight, app::kind_of<Message::NextPuzzle>() },
        { board::PlayMode::Classroom, runtime::Key::ArrowLeft,
            app::kind_of<Message::TakebackMove>() },
        { board::PlayMode::Engine, runtime::Key::ArrowRight, app::kind_of<Message::RedoMove>() },
        { board::PlayMode::Course, runtime::Key::ArrowLeft, app::kind_of<Message::TakebackMove>() },
        { board::PlayMode::Training, runtime::Key::ArrowRight, app::kind_of<Message::RedoMove>() },
    };
    for (const auto& [mode, pressed, becomes] : cases) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto state = fresh_state();
        // The mode has to be set before routing, since the conversion reads it from the state
        // while the event is handled.
        state.mode = mode;
        EXPECT_EQ(route(state, key(pressed)), std::vector<std::size_t> { becomes });
    }
    // A fresh state is in Puzzle mode, where left and right do convert. The empty record therefore
    // shows that the up arrow and a pointer move are passed on to no other handling.
    auto state = fresh_state();
    EXPECT_TRUE(route(state, key(runtime::Key::ArrowUp)).empty());
    EXPECT_TRUE(
        route(state, Message::EventOccurred { runtime::event::PointerMoved { 1, 2 } }).empty());
}

TEST(Update, ControlCentreButtonsAndSwitchesBecomeTheirMessages)
{
    struct Case {
        app::ControlCenterMessage from;
        Message to;
    };
    // The loop below compares kinds only, so the four rows that expect a SettingsTab message all
    // expect the same index, whatever they wrap. Both values of RightPanelToggled lead to the same
    // ToggleRightPanel, which carries no value of its own.
    const std::vector<Case> cases = {
        { C::FlipBoardToggled { true }, Message::SettingsTab { S::FlipBoardToggled { true } } },
        { C::CoordinatesToggled { false },
            Message::SettingsTab { S::CoordinatesToggled { false } } },
        { C::EvalBarToggled { false }, Message::EvalBarToggled { false } },
        { C::EngineHintsToggled { true }, Message::EngineHintsToggled { true } },
        { C::TrainingArrowsToggled { false }, Message::TrainingArrowsToggled { false } },
        { C::CourseArrowsToggled { true }, Message::CourseArrowsToggled { true } },
        { C::RightPanelToggled { true }, Message::ToggleRightPanel {} },
        { C::RightPanelToggled { false }, Message::ToggleRightPanel {} },
        { C::PlaySoundToggled { false }, Message::SettingsTab { S::PlaySoundToggled { false } } },
        { C::AutoLoadToggled { true }, Message::SettingsTab { S::AutoLoadToggled { true } } },
        { C::PlayerReportPressed {}, Message::OpenPlayerReport {} },
        { C::ModeSelected { board::PlayMode::Training },
            Message::ModeSelected { board::PlayMode::Training } },
        { C::SideSelected { views::SideOption::Black },
            Message::SideSelected { views::SideOption::Black } },
        { C::ResetPressed {}, Message::NewGame {} },
        { C::StartPressed {}, Message::StartEngine {} },
        { C::StopPressed {}, Message::StopEngine { false } },
        { C::TakebackPressed {}, Message::TakebackMove {} },
        { C::PreviousPressed {}, Message::PreviousPuzzle {} },
        { C::NextPressed {}, Message::NextPuzzle {} },
        { C::RetryPressed {}, Message::RetryPuzzle {} },
        { C::FavoritePressed {}, Message::ToggleFavorite {} },
        { C::HintPressed {}, Message::HintRequested {} },
        { C::SetupPressed {}, Message::OpenSetupEditor {} },
        { C::ReviewPressed {}, Message::ReviewGame {} },
        { C::RestorePressed {}, Message::RestoreMainGame {} },
        { C::GoPressed {}, Message::GoToPuzzle {} },
        { C::PuzzleNumberChanged { "17" }, Message::PuzzleNumberChanged { "17" } },
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(from.kind.index());
        auto state = fresh_state();
        EXPECT_EQ(route(state, Message::ControlCenter { from }),
            std::vector<std::size_t> { to.kind.index() });
    }
    // The payloads travel with the message.
    recorded.clear();
    // Handlings that write what they received into state.status, where the test can read it after
    // the dispatch.
    struct Capture {
        static app::Task keep(app::AppState& state, Message&& message, const app::Dispatch&)
        {
            // std::get throws when the variant holds another alternative, so a wrongly wrapped
            // message ends the test with an exception instead of a mismatched text.
            auto& inner = std::get<Message::SettingsTab>(message.kind).message;
            state.status = std::get<S::FlipBoardToggled>(inner.kind).on ? "on" : "off";
            return app::Task::none();
        }
        static app::Task stop(app::AppState& state, Message&& message, const app::Dispatch&)
        {
            state.status = std::get<Message::StopEngine>(message.kind).exiting ? "exiting" : "stop";
            return app::Task::none();
        }
    };
    // A copy, because replacing entries in the shared table would change it for every later test
    // in the same run.
    app::Dispatch table = recorders();
    table.handlings[app::kind_of<Message::SettingsTab>()] = &Capture::keep;
    table.handlings[app::kind_of<Message::StopEngine>()] = &Capture::stop;
    auto state = fresh_state();
    app::dispatch(state, Message::ControlCenter { C::FlipBoardToggled { true } }, table);
    EXPECT_EQ(state.status, "on");
    // The button must give StopEngine with exiting false, hence "stop". The value true belongs to
    // closing the window.
    app::dispatch(state, Message::ControlCenter { C::StopPressed {} }, table);
    EXPECT_EQ(state.status, "stop");
}

TEST(Update, ThePanelsOwnMessagesStayWithThePanel)
{
    // An empty record means the control centre's handling sent nothing further through the table.
    // What it does to the panel's own state is not compared here.
    const std::vector<app::ControlCenterMessage> own
        = { C::ToggleCollapsed {}, C::DragStarted {}, C::ResizeStarted {}, C::DragEnded {},
              C::TextChanged { "x" }, C::PointerMoved { { 4, 5 } } };
    for (const auto& message : own) {
        auto state = fresh_state();
        EXPECT_TRUE(route(state, Message::ControlCenter { message }).empty());
    }
}

TEST(Update, TickChangesNothing)
{
    auto state = fresh_state();
    state.status = "before";
    // Goes through app::update instead of the recorders, so the program's own handling of Tick
    // runs. The single history entry is the start position every fresh state holds.
    auto task = app::update(state, Message::Tick {});
    EXPECT_TRUE(task.is_none());
    EXPECT_EQ(state.status, "before");
    EXPECT_EQ(state.history.size(), 1u);
}

// Two kinds of copying meet in a message. The book answer is copied by value, so writing 9 into
// the copy leaves 3 in the original, while a copied sender still feeds the same channel, so text
// sent through the copy reaches the one receiver.
TEST(Update, MessagesCopyWholeAndShareTheEngineChannel)
{
    openings::LichessBookResponse answer;
    answer.white = 3;
    Message original = Message::MasterMovesReceived { "key", answer };
    Message copy = original;
    std::get<Message::MasterMovesReceived>(copy.kind).answer->white = 9;
    EXPECT_EQ(std::get<Message::MasterMovesReceived>(original.kind).answer->white, 3u);

    auto [sender, receiver] = runtime::channel<std::string>(4);
    Message ready = Message::EngineReady { sender };
    Message ready_copy = ready;
    std::get<Message::EngineReady>(ready_copy.kind).sender.send("fen");
    EXPECT_EQ(receiver.try_receive(), "fen");
}
}

namespace {
TEST(SharedSteps, MoveSoundFollowsThePositionAndTheText)
{
    struct Case {
        const char* fen;
        const char* san;
        std::size_t sound;
    };
    // Checkmate gives 2, check 5, a capture 6 and the other moves here 0. Mate and check may come
    // from the position, as in the first and third rows whose text has no mark, or from a # or +
    // in the text while the board shows the start position. Qxf7# is a capture as well as a mate
    // and gives 2, so mate goes first.
    const Case cases[] = {
        { "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "Qh4", 2 },
        { app::start_fen, "Qxf7#", 2 },
        { "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3", "Bb5", 5 },
        { app::start_fen, "Bb5+", 5 },
        { app::start_fen, "exd5", 6 },
        { app::start_fen, "e4", 0 },
        { app::start_fen, "O-O", 0 },
    };
    auto state = fresh_state();
    for (const auto& [fen, san, sound] : cases) {
        SCOPED_TRACE(san);
        auto position = chess::parse_fen(fen);
        // Stops the test before an empty result would be dereferenced on the next line.
        ASSERT_TRUE(position);
        // One state serves all rows, so each row must put its own position on the board before
        // asking for the sound.
        board::reset_game(state, *position);
        EXPECT_EQ(app::move_sound_index(state, san), sound);
    }
}

TEST(SharedSteps, EngineCommandsFromUpdateNeverWait)
{
    auto state = fresh_state();
    EXPECT_FALSE(app::offer_engine_command(state, "STOP")); // no engine
    // Room for a single command, so the second offer meets a full channel without any other setup.
    auto [sender, commands] = runtime::channel<std::string>(1);
    state.engine_sender = sender;
    EXPECT_TRUE(app::offer_engine_command(state, "fen one"));
    EXPECT_FALSE(app::offer_engine_command(state, "STOP")); // full: dropped at once
    EXPECT_EQ(commands.try_receive(), "fen one");
    // The refused STOP was not kept for later: once the first command is taken out, nothing
    // follows it.
    EXPECT_FALSE(commands.try_receive());
}

TEST(SharedSteps, EngineDisplayClearingEmptiesArrowsAndTexts)
{
    auto state = fresh_state();
    state.user_arrows = { { 12, 28 } };
    state.engine_arrow = app::SquarePair { 1, 18 };
    // An entry other than the first, so that clearing only the start of the array would not be
    // enough to pass.
    state.engine_line_arrows[2] = app::SquarePair { 6, 21 };
    state.engine_eval_text = "0.35";
    state.engine_lines = { "0.35 | e2e4" };
    state.master_arrows = { { 11, 27 } };
    app::clear_engine_display(state);
    EXPECT_TRUE(state.user_arrows.empty());
    EXPECT_FALSE(state.engine_arrow);
    EXPECT_FALSE(state.engine_line_arrows[2]);
    EXPECT_EQ(state.engine_eval_text, "");
    EXPECT_TRUE(state.engine_lines.empty());
    EXPECT_EQ(state.master_arrows.size(), 1u); // not the engine's
}

TEST(State, FreshStateStartsAsANewUserSeesIt)
{
    auto state = fresh_state();
    EXPECT_EQ(state.mode, board::PlayMode::Puzzle);
    EXPECT_TRUE(state.engine_off);
    EXPECT_TRUE(state.right_panel_visible);
    EXPECT_TRUE(state.master_moves_enabled);
    EXPECT_TRUE(state.view_flags.eval_bar && state.view_flags.engine_hints
        && state.view_flags.training_arrows && state.view_flags.course_arrows);
    EXPECT_EQ(state.side_choice, views::SideOption::BothSides);
    EXPECT_EQ(state.status, app::translate(app::Language::English, "use_search"));
    // Rules out a translation that merely hands its key back, which the comparison above could not
    // tell from a real text.
    EXPECT_NE(state.status, "use_search");
    EXPECT_EQ(state.puzzle_number_text, "1");
    EXPECT_EQ(state.white_label, "White Player");
    EXPECT_EQ(state.black_label, "Black Player");
    EXPECT_EQ(state.result_label, "*");
    EXPECT_EQ(state.puzzle_solved, app::no_puzzle);
    // An assertion that stops the test, because the next line reads the first entry.
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0], chess::start_position());
    EXPECT_EQ(state.eval_history, std::vector<float> { 0.0f });
    EXPECT_EQ(state.square_ids[63], "63");
    EXPECT_EQ(state.drop_zones.at("0"), 0);
    EXPECT_EQ(state.control_center.position, (toolkit::Point { 30, 80 }));

    // The second half changes single settings and follows them into the state. The engine path
    // shows up twice, as the path in use and as the text of the settings field, and the number 12
    // becomes the text "12".
    app::PellmoraConfig settings = app::default_settings();
    settings.engine_path = "/usr/games/stockfish";
    settings.lang = app::Language::French;
    // With no remembered opening side, the search tab is expected to hold 3.
    settings.last_opening_side.reset();
    settings.export_pgs = 12;
    auto configured = app::initial_state(settings, settings, false);
    EXPECT_EQ(configured.engine_fen, app::start_fen);
    EXPECT_EQ(configured.engine_path, "/usr/games/stockfish");
    EXPECT_EQ(configured.lang, app::Language::French);
    EXPECT_EQ(configured.search_tab.side, 3);
    EXPECT_EQ(configured.search_tab.promotion_piece, 4);
    EXPECT_EQ(configured.settings_tab.pdf_pages_text, "12");
    EXPECT_EQ(configured.settings_tab.engine_path_text, "/usr/games/stockfish");
    EXPECT_FALSE(configured.db_present);
}
}

namespace {
TEST(Boot, PuzzleFileCountsAsPresentWhenItsPathExists)
{
    auto folder = app_test::fresh_folder("puzzle-file");
    // Needs a folder that does not hold the file yet, so this check has to come before the write.
    EXPECT_FALSE(app::puzzle_file_present((folder / "lichess_db_puzzle.csv").string()));
    app_test::write_file(folder / "lichess_db_puzzle.csv", "PuzzleId,FEN\n");
    EXPECT_TRUE(app::puzzle_file_present((folder / "lichess_db_puzzle.csv").string()));
    EXPECT_TRUE(app::puzzle_file_present(folder.string())); // a folder counts too
    EXPECT_FALSE(app::puzzle_file_present(""));
}
}
