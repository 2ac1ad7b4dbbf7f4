// The opening trainer's candidate list in the application state, and the trainer's choices.
#include "openings/trainer_book.h"

#include <fmt/format.h>
#include <iostream>
#include "base/text_case.h"
#include "base/utf8.h"
#include "model/state.h"
#include "openings/opening_names.h"
#include "openings/polyglot_book.h"
#include "openings/start_data.h"

namespace openings {
namespace {
    const char* side_choice_name(views::SideOption side)
    {
        // Without a default label, compilers that check switches over enums can point out an
        // enumerator added later. A value outside the list still reaches the final return.
        switch (side) {
        case views::SideOption::White:
            return "White";
        case views::SideOption::Black:
            return "Black";
        case views::SideOption::BothSides:
            break;
        }
        return "Both Sides";
    }

    std::string trimmed(std::string_view text)
    {
        constexpr std::string_view blanks = " \t\r\n\f\v";
        auto first = text.find_first_not_of(blanks);
        if (first == std::string_view::npos)
            return {};
        // A first non-blank guarantees a last one, so the length is at least 1: for " a " both are
        // at index 1, giving 1 - 1 + 1 = 1.
        return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
    }

    void use_book(app::AppState& state, const std::string& path, const SaveBookPath& save)
    {
        // The path has to be stored before the update below, which reads it from the state and may
        // set it to none when nothing on disk has that name.
        state.trainer_book_path = path;
        save(path);
        if (state.mode == board::PlayMode::Course)
            update_trainer_book_moves(state);
    }
}

void update_trainer_book_moves(app::AppState& state)
{
    // The current position is rebuilt by replaying the board's moves from its start on a local
    // copy, so the board itself is not changed.
    chess::Position position = state.board.start;
    for (chess::Move move : state.board.moves)
        chess::make_move(position, move);
    // The book path and the move list are passed by reference and changed in place. The relative
    // repertoire name is resolved against the working directory.
    refresh_trainer_moves(state.trainer_book_path, state.trainer_book_moves, position,
        "repertoire.enc", std::cout, side_choice_name(state.side_choice));
}

void set_book_list(app::AppState& state, const std::vector<BookFile>& books)
{
    state.book_files.clear();
    state.book_file_paths.clear();
    for (const BookFile& book : books) {
        state.book_files.push_back(book.label);
        // Two files of one label: the first listed keeps it.
        state.book_file_paths.emplace(book.label, book.path.string());
    }
    // The filtered list starts as a full copy, so every book shows until a filter is applied.
    state.filtered_book_files = state.book_files;
}

std::string book_path_of_label(const app::AppState& state, const std::string& label)
{
    if (auto found = state.book_file_paths.find(label); found != state.book_file_paths.end())
        return found->second;
    // "Club (1.20 MB)" gives "bin/Club.bin". A label without " (" makes find return npos, and
    // substr then takes it whole.
    return fmt::format("bin/{}.bin", trimmed(std::string_view(label).substr(0, label.find(" ("))));
}

void select_trainer_book(app::AppState& state, const std::string& label, const SaveBookPath& save)
{
    state.selected_book = label;
    use_book(state, book_path_of_label(state, label), save);
}

void set_trainer_book_path(
    app::AppState& state, const std::optional<std::string>& path, const SaveBookPath& save)
{
    if (!path)
        return;
    // The same repaired text goes to the settings tab, the state and the saved setting, so the
    // three agree.
    std::string text = base::to_valid_utf8(*path);
    state.settings_tab.trainer_book_path_text = text;
    use_book(state, text, save);
}

std::size_t next_matching_name(
    const std::vector<std::string>& labels, std::size_t from, const std::string& lower_text)
{
    // An empty `lower_text` is found at position 0 of each label, so an empty filter keeps the
    // whole list.
    for (; from < labels.size(); ++from)
        if (base::to_lower_unicode(labels[from]).find(lower_text) != std::string::npos)
            return from;
    return labels.size();
}

void filter_opening_list(app::AppState& state, const std::string& text)
{
    state.book_filter = text;
    const std::string lower = base::to_lower_unicode(text);
    state.filtered_book_files.clear();
    // Each search resumes one past the last hit, which keeps the list's order and visits each
    // label once. The list's size, returned when nothing matches, ends the loop.
    for (std::size_t i = next_matching_name(state.book_files, 0, lower);
         i < state.book_files.size(); i = next_matching_name(state.book_files, i + 1, lower))
        state.filtered_book_files.push_back(state.book_files[i]);
}

}
