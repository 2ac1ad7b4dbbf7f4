// The opening trainer's messages through update: the book's dialog and picker, a picked
// candidate, the book list's filter and the reset of the trainer's board.
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include "app/settings.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "base/files.h"
#include "board/game_record.h"
#include "chess/fen.h"
#include "chess/polyglot.h"
#include "chess/uci.h"
#include "model/state.h"
#include "openings/polyglot_book.h"
#include "openings/start_data.h"
#include "openings/trainer_book.h"
#include "platform/recording_dialogs.h"

namespace {
namespace fs = std::filesystem;
using app::Message;
using board::PlayMode;

// The name must be a valid square such as "e4", because the parse result is dereferenced without a
// check.
std::uint8_t sq(const char* name)
{
    return static_cast<std::uint8_t>(*chess::parse_square(name));
}

// Builds a value of the shape of state.last_move, the square left first and the square reached
// second, so that the two compare directly.
std::pair<std::optional<std::uint8_t>, std::optional<std::uint8_t>> marked(
    const char* from, const char* to)
{
    return { sq(from), sq(to) };
}

// A Polyglot book of the given moves (UCI text, weight) per position, sorted by key.
struct Book {
    fs::path path;
    std::vector<openings::PolyglotEntry> entries;

    explicit Book(fs::path file)
        : path(std::move(file))
    {
    }
    // Entries may be added in any key order, since write() sorts them. Returning the book itself
    // lets calls be chained.
    Book& add(const chess::Position& position, const std::string& uci, std::uint16_t weight)
    {
        // Packs a square into six bits, the file in the low three and the rank above them: "e2"
        // gives 4 | (1 << 3) = 12.
        auto square = [&](std::size_t at) {
            return std::uint16_t((uci[at] - 'a') | ((uci[at + 1] - '1') << 3));
        };
        // Zero means no promotion; a fifth letter gives 1 to 4 by its place in "nbrq", so "e7e8q"
        // yields 4.
        std::uint16_t promotion = 0;
        if (uci.size() == 5)
            promotion = std::uint16_t(std::string("nbrq").find(uci[4]) + 1);
        // The target square takes the lowest six bits, the origin the next six and the promotion
        // the bits above. For "e2e4" that is 28 | (12 << 6) = 796.
        entries.push_back({ chess::polyglot_key(position),
            std::uint16_t(square(2) | (square(0) << 6) | (promotion << 12)), weight, 0 });
        return *this;
    }
    std::string write()
    {
        // Moves of one position share a key, and the stable sort leaves them in the order they
        // were added, whatever their weights.
        std::stable_sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
        std::string bytes(entries.size() * openings::polyglot_entry_size, '\0');
        for (std::size_t i = 0; i < entries.size(); ++i)
            openings::write_entry(entries[i],
                reinterpret_cast<unsigned char*>(bytes.data()) + i * openings::polyglot_entry_size);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a string.
        EXPECT_TRUE(base::write_file_atomically(path, bytes));
        return path.string();
    }
};

// Plays the moves from the start position. Each text is parsed against the position reached so
// far, so the list must be in playing order and every move must parse there.
chess::Position after(std::initializer_list<const char*> ucis)
{
    chess::Position position = chess::start_position();
    for (const char* uci : ucis)
        chess::make_move(position, *chess::parse_uci(position, uci));
    return position;
}

// The messages the task's jobs deliver, run on this thread.
std::vector<Message> delivered(app::Task task)
{
    std::vector<Message> messages;
    // Parts of the task that are not jobs are skipped, and a job that yields no message adds
    // nothing to the result.
    for (auto& part : std::move(task).take_parts())
        if (auto* job = std::get_if<app::Task::Job>(&part))
            if (auto message = job->run())
                messages.push_back(std::move(*message));
    return messages;
}

// Each test gets its own folder, dialogs and state, while the settings file lies in the home that
// the whole test program shares. Tests drive the state through send() and then compare its fields.
struct Trainer : ::testing::Test {
    fs::path folder = app_test::fresh_folder("trainer");
    platform::RecordingDialogs dialogs;
    app::AppState state;

    Trainer()
    {
        // The dialogs are a member of the fixture, so the destructor has to unregister this
        // pointer before the object goes away.
        platform::set_dialogs(&dialogs);
        // A settings file left by an earlier test would otherwise still be there, and one test
        // checks that none exists.
        fs::remove(app::settings_path());
        state.settings.play_sound = false;
        state.puzzle_solved = app::no_puzzle;
    }
    ~Trainer() override { platform::set_dialogs(nullptr); }

    // Sends the message and then what its tasks deliver, as the program's loop would.
    void send(Message message)
    {
        std::vector<Message> queue { std::move(message) };
        // The answers of one round become the queue of the next. The limit of ten rounds ends a
        // chain of messages that keeps producing more. FetchMasterMoves answers are dropped here
        // instead of being passed back to update.
        for (int round = 0; !queue.empty() && round < 10; ++round) {
            std::vector<Message> next;
            for (auto& pending : queue)
                for (auto& answer : delivered(app::update(state, std::move(pending))))
                    if (!std::holds_alternative<Message::FetchMasterMoves>(answer.kind))
                        next.push_back(std::move(answer));
            queue = std::move(next);
        }
    }
    // Course mode with the given book chosen through the file dialog.
    void course(const std::string& book, views::SideOption side = views::SideOption::White)
    {
        // The dialog's answer must be queued before LoadTrainerBook is sent, because send() runs
        // the dialog's job before it returns. With no answer queued, the dialog counts as
        // cancelled.
        send(Message::ModeSelected { PlayMode::Course });
        send(Message::SideSelected { side });
        dialogs.queue_answer(fs::path(book));
        send(Message::LoadTrainerBook {});
    }
    // Reads the file from disk again, so a check against it shows what was saved and not merely
    // what the state holds.
    std::optional<std::string> saved_book_path() { return app::load_settings().trainer_book_path; }
};

// Keeps the order of the moves, so comparing the texts also checks how the candidates are ordered.
std::vector<std::string> ucis(const std::vector<openings::BookMove>& moves)
{
    std::vector<std::string> texts;
    for (const auto& move : moves)
        texts.push_back(move.uci);
    return texts;
}

TEST_F(Trainer, PickedCandidateIsPlayedAndAnsweredFromTheBook)
{
    Book book(folder / "open.bin");
    book.add(chess::start_position(), "e2e4", 60).add(chess::start_position(), "d2d4", 30);
    // Only 1. e4 has a reply in this book. After d2d4 the trainer finds nothing to answer with,
    // which is why the first line below stays at a single move.
    book.add(after({ "e2e4" }), "e7e5", 3);
    book.add(after({ "e2e4", "e7e5" }), "g1f3", 2);
    course(book.write());
    ASSERT_EQ(ucis(state.trainer_book_moves), (std::vector<std::string> { "e2e4", "d2d4" }));

    // A first line taken back leaves moves to redo; the picked move starts a new line.
    send(Message::CandidateMovePicked { "d2d4" });
    ASSERT_EQ(state.san_moves, (std::vector<std::string> { "d4" }));
    send(Message::TakebackMove {});
    ASSERT_FALSE(state.redo_history.empty());

    send(Message::CandidateMovePicked { "e2e4" });
    EXPECT_EQ(state.san_moves, (std::vector<std::string> { "e4", "e5" }));
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4", "e5" }));
    // Three positions: the start, the one after the picked e4 and the one after the book's reply
    // e5.
    EXPECT_EQ(state.history.size(), 3u);
    EXPECT_EQ(state.history.back(), after({ "e2e4", "e7e5" }));
    EXPECT_EQ(state.last_move, marked("e7", "e5"));
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_TRUE(state.redo_san_moves.empty());
    EXPECT_TRUE(state.redo_english_san_moves.empty());
    EXPECT_TRUE(state.redo_eval_history.empty());
    // The candidates belong to the position after the reply, so it is the user's next move that is
    // listed.
    EXPECT_EQ(ucis(state.trainer_book_moves), (std::vector<std::string> { "g1f3" }));
    EXPECT_NE(state.opening_label, "Starting Position");
    EXPECT_EQ(board::record_fault(state), std::nullopt);

    // Texts that name no two squares change nothing.
    for (const char* text : { "", "e2e", "z2e4", "e2e9" }) {
        // The texts are empty, one character short, on a file outside a to h, and on a rank
        // outside 1 to 8.
        send(Message::CandidateMovePicked { text });
        EXPECT_EQ(state.history.size(), 3u) << text;
    }
}

// The pick names a knight, which is also the heavier book move, yet the pawn becomes a queen: the
// promotion letter of the picked text does not decide the piece.
TEST_F(Trainer, PickedPromotionIsTheMoveHandlersChoice)
{
    const chess::Position position = *chess::parse_fen("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
    Book book(folder / "promote.bin");
    book.add(position, "e7e8n", 9).add(position, "e7e8q", 1);
    send(Message::ModeSelected { PlayMode::Course });
    // The position is set up before the book is loaded, so that the candidates checked below are
    // those of this board and not of the usual start.
    board::reset_game(state, position);
    dialogs.queue_answer(fs::path(book.write()));
    send(Message::LoadTrainerBook {});
    ASSERT_EQ(ucis(state.trainer_book_moves), (std::vector<std::string> { "e7e8n", "e7e8q" }));

    send(Message::CandidateMovePicked { "e7e8n" });
    // The book holds nothing for the position after the promotion, so no reply follows and the
    // history has just two entries.
    ASSERT_EQ(state.history.size(), 2u);
    auto piece = state.history.back().piece_at(sq("e8"));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->type, chess::PieceType::Queen);
}

TEST_F(Trainer, FileDialogChoosesTheBookWithoutWaiting)
{
    const std::string path
        = Book(folder / "dialog.bin").add(chess::start_position(), "c2c4", 7).write();
    send(Message::ModeSelected { PlayMode::Course });

    // The dialog is a task's job, not a wait inside update.
    app::Task task = app::update(state, Message::LoadTrainerBook {});
    // update has returned its task but no job has run yet, so no dialog may have been shown.
    // Running the job on the next line is what opens it.
    EXPECT_TRUE(dialogs.shown().empty());
    std::vector<Message> answers = delivered(std::move(task));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].filters,
        (std::vector<platform::FileFilter> { { "Opening Book", { "bin", "pgn" } } }));
    // A cancelled dialog still delivers one message, which is handed to update by hand here.
    ASSERT_EQ(answers.size(), 1u);
    // Cancelled: nothing changes, not even the settings file.
    app::update(state, std::move(answers[0]));
    EXPECT_FALSE(state.trainer_book_path);
    EXPECT_EQ(state.settings_tab.trainer_book_path_text, "");
    // The fixture deleted this file, so its absence shows that neither the mode change nor the
    // cancelled dialog saved any settings.
    EXPECT_FALSE(fs::exists(app::settings_path()));

    dialogs.queue_answer(fs::path(path));
    send(Message::LoadTrainerBook {});
    EXPECT_EQ(state.trainer_book_path, path);
    EXPECT_EQ(state.settings_tab.trainer_book_path_text, path);
    EXPECT_EQ(saved_book_path(), path);
    EXPECT_EQ(ucis(state.trainer_book_moves), (std::vector<std::string> { "c2c4" }));

    // A settings file that does not parse keeps its bytes.
    app_test::write_file(app::settings_path(), "{ broken");
    dialogs.queue_answer(fs::path(path));
    send(Message::LoadTrainerBook {});
    // Read as raw bytes, because the content is deliberately not something load_settings could
    // parse.
    std::ifstream kept(app::settings_path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ broken");
}

// A listed label stands for the file the list found, whatever its name looks like.
TEST_F(Trainer, PickerLabelChoosesTheListedFile)
{
    fs::path bin = folder / "bin";
    fs::create_directories(bin / "f.bin");
    // The name itself contains " (", the same characters that set off the suffix of a label, so
    // cutting the label at the first one would give "Sicilian" and miss the file.
    Book(bin / "Sicilian (Najdorf).bin").add(chess::start_position(), "e2e4", 4).write();
    // The upper-case extension must be listed like the lower-case one.
    Book(bin / "A.BIN").add(chess::start_position(), "d2d4", 5).write();
    openings::set_book_list(state, openings::list_book_files(bin));
    send(Message::ModeSelected { PlayMode::Course });

    // Finds a label by its stem and the " (" after it, so that the test need not know the rest.
    // When nothing matches, the failure is recorded and an empty text returned, since the end
    // iterator must not be dereferenced.
    auto label_of = [&](const std::string& stem) {
        auto found = std::find_if(state.book_files.begin(), state.book_files.end(),
            [&](const std::string& label) { return label.starts_with(stem + " ("); });
        EXPECT_NE(found, state.book_files.end()) << stem;
        return found == state.book_files.end() ? std::string() : *found;
    };
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        { "Sicilian (Najdorf)", { "e2e4" } },
        { "A", { "d2d4" } },
        // A folder named like a book is a book without moves.
        { "f", {} },
    };
    for (const auto& [stem, moves] : cases) {
        const std::string label = label_of(stem);
        send(Message::TrainerBookSelected { label });
        EXPECT_EQ(state.selected_book, label);
        EXPECT_TRUE(state.trainer_book_path) << stem;
        EXPECT_EQ(ucis(state.trainer_book_moves), moves) << stem;
        EXPECT_EQ(saved_book_path(), state.trainer_book_path) << stem;
    }
    // The folder was the last case of the loop, so its path is still the chosen one.
    EXPECT_EQ(state.trainer_book_path, (bin / "f.bin").string());

    // A text the list does not hold names bin/{name}.bin; gone, it is forgotten in the state
    // but kept in the settings file.
    send(Message::TrainerBookSelected { "My Book (2.50 MB)" });
    EXPECT_EQ(state.selected_book, "My Book (2.50 MB)");
    EXPECT_FALSE(state.trainer_book_path);
    EXPECT_TRUE(state.trainer_book_moves.empty());
    // The suffix in brackets is taken off before the path is built, and the path is relative to
    // the working folder.
    EXPECT_EQ(saved_book_path(), "bin/My Book.bin");
}

TEST_F(Trainer, FilterKeepsTheLabelsThatContainItInAnyCase)
{
    fs::path bin = folder / "bin";
    fs::create_directories(bin);
    for (const char* name : { "sicilian.bin", "école.bin", "French.bin" })
        app_test::write_file(bin / name, std::string(16, 'x'));
    openings::set_book_list(state, openings::list_book_files(bin));
    // A copy taken before any filter is sent, used both for the expected results and to show at
    // the end that filtering leaves the full list alone.
    const std::vector<std::string> all = state.book_files;
    auto holding = [&](const std::string& stem) {
        std::vector<std::string> kept;
        for (const std::string& label : all)
            if (label.starts_with(stem + " ("))
                kept.push_back(label);
        return kept;
    };
    // The cases run in turn on one state, so each filter has to start from the full list: "ÉCOLE"
    // would find nothing among the results of "SICIL". It also needs case folding beyond ASCII,
    // and "french (" matches past the stem into the rest of the label.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        { "SICIL", holding("sicilian") },
        { "ÉCOLE", holding("école") },
        { "french (", holding("French") },
        { "", all },
        { "caro", {} },
    };
    for (const auto& [text, kept] : cases) {
        send(Message::OpeningFilterChanged { text });
        EXPECT_EQ(state.book_filter, text);
        EXPECT_EQ(state.filtered_book_files, kept) << text;
    }
    EXPECT_EQ(state.book_files, all);
}

TEST_F(Trainer, ResetAsBlackOpensWithWhitesHeaviestMove)
{
    Book book(folder / "reset.bin");
    // The heaviest move is added between the other two, so taking simply the first or the last one
    // added would not pass.
    book.add(chess::start_position(), "d2d4", 30)
        .add(chess::start_position(), "e2e4", 60)
        .add(chess::start_position(), "c2c4", 10);
    book.add(after({ "e2e4" }), "c7c5", 5);
    course(book.write());
    // Moves played and taken back, so that every list has something to redo.
    send(Message::CandidateMovePicked { "e2e4" });
    // The book answered e4 with c5, so there are two moves to take back.
    send(Message::TakebackMove {});
    send(Message::TakebackMove {});
    ASSERT_FALSE(state.redo_history.empty());
    // Set directly rather than through SideSelected, so that the White move expected below comes
    // from the reset itself.
    state.human_side = 1;

    send(Message::ResetTrainerBoard { "" });
    EXPECT_EQ(state.board.start, chess::start_position());
    EXPECT_EQ(state.history,
        (std::vector<chess::Position> { chess::start_position(), after({ "e2e4" }) }));
    EXPECT_EQ(state.san_moves, (std::vector<std::string> { "e4" }));
    EXPECT_EQ(state.english_san_moves, (std::vector<std::string> { "e4" }));
    EXPECT_EQ(state.last_move, marked("e2", "e4"));
    EXPECT_TRUE(state.redo_history.empty());
    EXPECT_TRUE(state.redo_san_moves.empty());
    EXPECT_TRUE(state.redo_english_san_moves.empty());
    EXPECT_TRUE(state.redo_eval_history.empty());
    // With e4 already played it is Black's turn, and the candidates are the replies to it.
    EXPECT_EQ(ucis(state.trainer_book_moves), (std::vector<std::string> { "c7c5" }));
    EXPECT_EQ(state.puzzle_board, chess::start_position());
    EXPECT_EQ(board::record_fault(state), std::nullopt);
    // Nothing is left to redo.
    send(Message::RedoMove {});
    // Still the start and the position after e4: a redo with empty lists must leave the history as
    // it is.
    EXPECT_EQ(state.history.size(), 2u);
}

}
