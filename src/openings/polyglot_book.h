// Opening books in the Polyglot format, the opening trainer's candidate moves, and the
// program's own enciphered repertoire book.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "base/result.h"
#include "chess/position.h"
#include "model/book_move.h"

namespace openings {

// One 16-byte record of a book; every field is stored big-endian.
struct PolyglotEntry {
    std::uint64_t key = 0;
    std::uint16_t move = 0;
    std::uint16_t weight = 0;
    std::uint32_t learn = 0;
    bool operator==(const PolyglotEntry&) const = default;
};
inline constexpr std::size_t polyglot_entry_size = 16;

PolyglotEntry read_entry(const unsigned char* bytes);
void write_entry(const PolyglotEntry&, unsigned char* bytes);

// The packed move as UCI text in the position it is played from: promotion bits 1-4 give
// "n", "b", "r", "q", other values none. A king's move from e1 or e8 onto its own rook's
// corner is the book's way of writing castling and becomes e1g1, e1c1, e8g8 or e8c8; the same
// squares moved by any other piece stay as they are.
std::string decode_book_move(std::uint16_t move, const chess::Position&);

// The moves of every record whose key is `key`, heaviest first, equal weights in file order.
// The book is searched by seeking and never loaded; a file that cannot be opened, measured or
// read, one shorter than a record, or a key it lacks gives an empty list. Trailing bytes of an
// incomplete record are not read.
std::vector<BookMove> get_book_moves(
    const std::filesystem::path& path, std::uint64_t key, const chess::Position&);
// The same for a book held in memory.
std::vector<BookMove> get_book_moves(
    std::string_view book, std::uint64_t key, const chess::Position&);

// The book's moves for the position, looked up by its Polyglot key.
std::vector<BookMove> book_moves_for(const std::filesystem::path& path, const chess::Position&);

// The repertoire file: "TRP1", a 12-byte nonce, a Polyglot book enciphered with AES-256-GCM,
// and the 16-byte tag. Its key is a constant of the program: the file ships with the program
// that reads it and protects nothing of the user's, so the cipher only keeps the book opaque.
Result<std::string> decipher_repertoire(std::string_view file_bytes);
Result<std::string> encipher_repertoire(std::string_view book, std::string_view nonce);

// The trainer's candidate list for the position, refreshed from the book at `book_path`:
// - no book path: the repertoire at `repertoire_path` is used when it can be read and
//   deciphered; otherwise the list stays as it was;
// - a path that names nothing on disk: the path is forgotten (set to none) and the list emptied;
// - otherwise the list is replaced with the book's moves (empty when the file cannot be read).
// Diagnostic lines go to `trace`; `side_choice` names the trainer's side choice in them.
void refresh_trainer_moves(std::optional<std::string>& book_path, std::vector<BookMove>& moves,
    const chess::Position&, const std::filesystem::path& repertoire_path, std::ostream& trace,
    std::string_view side_choice = "Both Sides");

}
