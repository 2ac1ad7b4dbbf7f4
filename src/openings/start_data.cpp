#include "openings/start_data.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include "base/json.h"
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

std::optional<MasterCache> master_cache_from_json(std::string_view text)
{
    // A position given twice keeps its later answer; inside an answer a repeated key is an
    // error, as in the explorer's own answers.
    auto json = base::read_json(text, base::RepeatedKey::LaterKeptAtTopLevel);
    if (!json || !json->is_object())
        return std::nullopt;
    MasterCache cache;
    for (const auto& [key, value] : json->items()) {
        auto response = book_response_from_json(value);
        if (!response)
            return std::nullopt;
        cache.emplace(key, std::move(*response));
    }
    return cache;
}

std::string book_size_text(std::uintmax_t bytes)
{
    double size = double(bytes);
    if (bytes <= 1048576)
        return fmt::format("{:.2f} KB", size / 1024.0);
    if (bytes <= 1073741824)
        return fmt::format("{:.2f} MB", size / (1024.0 * 1024.0));
    return fmt::format("{:.2f} GB", size / (1024.0 * 1024.0 * 1024.0));
}

std::vector<std::string> list_book_files(const std::filesystem::path& folder)
{
    std::vector<std::string> labels;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::string extension = path.extension().string();
        if (extension.size() != 4 || extension[0] != '.')
            continue;
        std::string lower;
        for (char c : extension.substr(1))
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (lower != "bin")
            continue;
        std::error_code size_error;
        std::uintmax_t size = std::filesystem::file_size(path, size_error);
        if (size_error)
            continue;
        labels.push_back(fmt::format("{} ({})", path.stem().string(), book_size_text(size)));
    }
    return labels;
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
        if (parts.size() < 4)
            continue;
        names[parts[0] + " " + parts[1] + " " + parts[2] + " " + parts[3]] = label;
        names[parts[0] + " " + parts[1] + " " + parts[2] + " -"] = label;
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
