// The opening trainer's choices: the book picked from the list or with the file dialog, and the
// filter of the book list.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {
struct AppState;
}

namespace openings {
struct BookFile;

// The book list found at start: its labels (and a copy as the filtered list), each with the
// file it was made from.
void set_book_list(app::AppState&, const std::vector<BookFile>&);

// Keeps the chosen book path in the settings file.
using SaveBookPath = std::function<void(const std::string& path)>;

// The book file of a picker label: the file the book list found for it, else
// "bin/{name}.bin" with the label up to its first " (", trimmed.
std::string book_path_of_label(const app::AppState&, const std::string& label);

// The picker's choice: the label is selected, its book becomes the trainer's book (saved), and
// in the Course mode the candidates follow the new book.
void select_trainer_book(app::AppState&, const std::string& label, const SaveBookPath&);

// The file dialog's choice; none (cancelled) changes nothing. The path becomes the trainer's
// book and the settings tab's book text, and is saved; in the Course mode the candidates follow.
void set_trainer_book_path(
    app::AppState&, const std::optional<std::string>& path, const SaveBookPath&);

// The index of the first label from `from` on whose lower case contains `lower_text` (already
// lower-cased); the size of the list when none does.
std::size_t next_matching_name(
    const std::vector<std::string>& labels, std::size_t from, const std::string& lower_text);

// The filter text and the book labels that contain it, both in full Unicode lower case.
void filter_opening_list(app::AppState&, const std::string& text);

}
