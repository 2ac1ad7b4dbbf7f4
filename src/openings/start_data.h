// The small data files read at start: the saved opening sequences, the explorer cache, the
// list of opening books, and the opening-name map built from the built-in opening table.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "base/result.h"
#include "model/explorer.h"
#include "model/opening_entry.h"
#include "openings/master_cache.h"
#include "openings/opening_lines.h"

namespace openings {

// One entry: its "name" (text) and "moves" (list of texts); fails on a missing field.
Result<OpeningEntry> read_opening_entry(const nlohmann::json&);

// openings.json: one object whose "openings" holds the entries; white space may surround it.
Result<std::vector<OpeningEntry>> read_opening_library(std::string_view text);

// One entry of the book list: its label "name (size)" and the entry it was made from.
struct BookFile {
    std::string label;
    std::filesystem::path path;
    bool operator==(const BookFile&) const = default;
};
// The entries of the folder whose extension is "bin" in any mix of letter case, in listing
// order; an entry whose size cannot be read is left out, and a folder that is named like a
// book is listed with the size the system reports for it. Empty when the folder cannot be
// listed.
std::vector<BookFile> list_book_files(const std::filesystem::path& folder);
// The size text of a book: "{:.2} KB", "{:.2} MB" or "{:.2} GB".
std::string book_size_text(std::uintmax_t bytes);

// Position key (FEN fields) to opening label, from table lines "moves|name|variation": the
// first four FEN fields and the first three with "-" take the later line's label, the first two
// the first line's. Lines whose moves do not replay are left out.
std::map<std::string, std::string> build_opening_names(const OpeningLines&);
std::map<std::string, std::string> build_opening_names(std::string_view table);

// player_ids.txt: "lichess,chesscom"; anything but exactly two parts gives two empty ids.
std::pair<std::string, std::string> read_player_ids(std::string_view text);

}
