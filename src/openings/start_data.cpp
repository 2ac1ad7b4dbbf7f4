/*
 * Turns small texts and a folder listing into the values the opening features work with. The JSON
 * readers stop at the first bad entry and pass its error up, so a library is read whole or not at
 * all. The name map replays each table line from the start position and files its label under
 * several shortened FEN keys, while the book list pairs each path with a label that holds its
 * size.
 */
#include "openings/start_data.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include "base/json.h"
#include "base/utf8.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "openings/explorer_client.h"
#include "openings/scrambled.h"

namespace openings {

Result<OpeningEntry> read_opening_entry(const nlohmann::json& value)
{
    if (!value.is_object())
        return fail("an opening entry is not an object", "read_opening_entry");
    auto name = value.find("name");
    auto moves = value.find("moves");
    if (name == value.end() || !name->is_string() || moves == value.end() || !moves->is_array())
        return fail("an opening entry lacks its name or moves", "read_opening_entry");
    OpeningEntry entry;
    entry.name = name->get<std::string>();
    for (const auto& move : *moves) {
        if (!move.is_string())
            return fail("an opening move is not text", "read_opening_entry");
        entry.moves.push_back(move.get<std::string>());
    }
    return entry;
}

Result<std::vector<OpeningEntry>> read_opening_library(std::string_view text)
{
    auto json = base::read_json(text, base::RepeatedKey::Refused);
    if (!json)
        return tl::unexpected(json.error());
    // end() stands both for a top level that is no object and for a missing key, so the one test
    // below refuses either.
    auto list = json->is_object() ? json->find("openings") : json->end();
    if (list == json->end() || !list->is_array())
        return fail("openings.json holds no list of openings", "read_opening_library");
    std::vector<OpeningEntry> entries;
    for (const auto& value : *list) {
        auto entry = read_opening_entry(value);
        if (!entry)
            return tl::unexpected(entry.error());
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::string book_size_text(std::uintmax_t bytes)
{
    double size = double(bytes);
    // The bounds belong to the smaller unit: 1048576 bytes gives "1024.00 KB", and one byte more
    // gives "1.00 MB".
    if (bytes <= 1048576)
        return fmt::format("{:.2f} KB", size / 1024.0);
    if (bytes <= 1073741824)
        return fmt::format("{:.2f} MB", size / (1024.0 * 1024.0));
    return fmt::format("{:.2f} GB", size / (1024.0 * 1024.0 * 1024.0));
}

std::vector<BookFile> list_book_files(const std::filesystem::path& folder)
{
    std::vector<BookFile> books;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    // The error_code forms do not throw; a failure while listing ends the loop and keeps the books
    // found so far.
    for (; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        // A name's extension follows its last "." unless that "." starts the name.
        std::string name = path.filename().string();
        auto dot = name.rfind('.');
        // name.size() - dot counts the dot and the extension: "a.bin" gives 5 - 1 = 4. The test
        // for 0 also leaves out a file named just ".bin".
        if (dot == std::string::npos || dot == 0 || name.size() - dot != 4)
            continue;
        std::string extension;
        // tolower is undefined for negative values, so bytes above 127 must pass through unsigned
        // char first.
        for (char c : name.substr(dot + 1))
            extension += char(std::tolower(static_cast<unsigned char>(c)));
        if (extension != "bin")
            continue;
        // stat, not file_size: a folder has a size of its own too.
        struct stat info { };
        if (::stat(path.c_str(), &info) != 0)
            continue;
        books.push_back({ fmt::format("{} ({})", base::to_valid_utf8(name.substr(0, dot)),
                              book_size_text(std::uintmax_t(info.st_size))),
            path });
    }
    return books;
}

std::map<std::string, std::string> build_opening_names(const OpeningLines& lines)
{
    std::map<std::string, std::string> names;
    for (const OpeningLine& line : lines) {
        std::string label = line.variation.empty()
            ? line.name
            : fmt::format("{} | {}", line.name, line.variation);

        chess::Position position = chess::start_position();
        bool legal = true;
        std::istringstream moves { line.moves };
        for (std::string token; moves >> token;) {
            // SAN has a meaning only in the position it is played from, so each move is made
            // before the next token is parsed.
            auto move = chess::parse_san(position, token);
            if (!move) {
                legal = false;
                break;
            }
            chess::make_move(position, *move);
        }
        if (!legal)
            continue;
        std::istringstream fen { chess::to_fen(position) };
        std::vector<std::string> parts;
        for (std::string part; fen >> part;)
            parts.push_back(part);
        // The keys below index the first four FEN fields: board, side to move, castling rights and
        // en passant square.
        if (parts.size() < 4)
            continue;
        names[parts[0] + " " + parts[1] + " " + parts[2] + " " + parts[3]] = label;
        // A position whose fourth field is "e3" is also found by a FEN that writes "-" there. When
        // the field is "-" already, this sets the same key again.
        names[parts[0] + " " + parts[1] + " " + parts[2] + " -"] = label;
        // emplace leaves a present key alone, unlike the assignments above, so the first line
        // keeps this loosest key, which ignores castling and en passant.
        names.emplace(parts[0] + " " + parts[1], label);
    }
    return names;
}

std::map<std::string, std::string> build_opening_names(std::string_view table)
{
    return build_opening_names(parse_opening_lines(table));
}

std::pair<std::string, std::string> read_player_ids(std::string_view text)
{
    auto comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return {};
    return { std::string(text.substr(0, comma)), std::string(text.substr(comma + 1)) };
}

}
