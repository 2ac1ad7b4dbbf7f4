/*
 * Turns the game in the state into PGN text, finds player names and the first readable game in
 * pasted PGN, and cuts the board out of a window screenshot. Text and pictures are built in memory
 * first and then written by separate functions, which hand failures back as a Result. New files
 * and pictures go through an atomic write, while appending works on the file in place and shortens
 * it again on failure. For a picture, the size comes from board_picture_size, goes with the
 * screenshot into crop_board_picture, and the cut part is then encoded as JPEG.
 */
#include "app/notation_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>
#include <fmt/core.h>
#include "base/files.h"
#include "chess/fen.h"
#include "games/pgn_reading.h"
#include "model/state.h"
#include "toolkit/images.h"

namespace app {
namespace {

    constexpr std::string_view blanks = " \t\r\n\f\v";

    std::string_view trimmed(std::string_view text)
    {
        std::size_t first = text.find_first_not_of(blanks);
        // Text of blanks alone ends here, since the substr below needs a valid start.
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }

    void erase_all(std::string& text, std::string_view part)
    {
        // The search goes on at the cut, where the following text has moved up, so repeats in a
        // row are all found.
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
            text.erase(at, part.size());
    }

    void replace_all(std::string& text, std::string_view from, std::string_view to)
    {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    // The lines of the text split at line feeds, a carriage return before one dropped.
    template <typename Visit> void for_each_line(std::string_view text, Visit visit)
    {
        // The visitor gets each line with a pointer to its start in the original text, and stops
        // the walk by returning false. A line feed at the very end adds no empty last line.
        while (!text.empty()) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!visit(line, text.data()))
                return;
            if (end == std::string_view::npos)
                return;
            text.remove_prefix(end + 1);
        }
    }

    // Removes the opening and the closing quote with bracket, then the blanks: [White "Ann"] gives
    // Ann.
    std::string tag_value(std::string_view line, std::string_view opening)
    {
        std::string value(line);
        erase_all(value, opening);
        erase_all(value, "\"]");
        return std::string(trimmed(value));
    }

    std::string label(const std::string& name, const std::string& elo)
    {
        return elo.empty() ? name : fmt::format("{} ({})", name, elo);
    }

    // The text of the move as standard SAN: castling with letters, no en-passant suffix.
    std::string standard_san(std::string text)
    {
        erase_all(text, " e.p.");
        // Long castling must be replaced first: the shorter pattern would turn 0-0-0 into O-O-0,
        // which the longer one no longer matches.
        replace_all(text, "0-0-0", "O-O-O");
        replace_all(text, "0-0", "O-O");
        return text;
    }

    std::string tag_pair(std::string_view name, std::string_view value)
    {
        return fmt::format("[{} \"{}\"]\n", name, value);
    }

} // namespace

PlayerLabels scan_player_labels(std::string_view text)
{
    std::string white = "White Player", black = "Black Player", white_elo, black_elo;
    for_each_line(text, [&](std::string_view line, const char*) {
        if (line.size() >= 8) {
            // The space and quote in the pattern keep this from matching a WhiteElo line.
            if (line.starts_with("[White \""))
                white = tag_value(line, "[White \"");
            else if (line.starts_with("[Black \""))
                black = tag_value(line, "[Black \"");
        }
        if (line.size() >= 11) {
            if (line.starts_with("[WhiteElo \""))
                white_elo = tag_value(line, "[WhiteElo \"");
            else if (line.starts_with("[BlackElo \""))
                black_elo = tag_value(line, "[BlackElo \"");
        }
        return true;
    });
    // Names and ratings are joined only after the last line, so their tags may come in either
    // order.
    return { label(white, white_elo), label(black, black_elo) };
}

std::string_view first_read_game(std::string_view text)
{
    std::string_view rest = text;
    // Each round cuts off one game and tries to read it; a piece that yields no game is skipped.
    // The loop ends because `end` is never 0: a tag line can stop the walk only after an earlier
    // line held moves.
    while (!rest.empty()) {
        // The game runs to the first tag line after its move text.
        bool moves_seen = false;
        std::size_t end = rest.size();
        for_each_line(rest, [&](std::string_view line, const char* at) {
            std::string_view kept = trimmed(line);
            if (kept.starts_with('[')) {
                if (moves_seen) {
                    // The line's pointer lies inside `rest`, so the difference is the length of
                    // the game before this tag line.
                    end = static_cast<std::size_t>(at - rest.data());
                    return false;
                }
            } else if (!kept.empty())
                moves_seen = true;
            return true;
        });
        std::string_view game = rest.substr(0, end);
        if (!games::parse_pgn_games(game).empty())
            return game;
        rest.remove_prefix(end);
    }
    return {};
}

// Needs at least one position in the history, as the first one decides whether SetUp and FEN tags
// are written.
std::string saved_game_pgn(const AppState& state, SavedGameForm form)
{
    bool human_white = state.human_side == 0;
    std::string text = form == SavedGameForm::Appended ? "\n" : "";
    text += tag_pair("Event", "Vs Engine");
    text += tag_pair("Site", form == SavedGameForm::NewFile ? "Tarnwick" : "Pellmora");
    text += tag_pair("White", human_white ? "Human" : "Engine");
    text += tag_pair("Black", human_white ? "Engine" : "Human");
    text += tag_pair("Result", "*");
    // A game set up elsewhere names its first position, or its moves replay from nowhere.
    const chess::Position& first = state.history.front();
    // Both sides are compared with reset counters, so differing counters alone do not make the
    // start position count as set up.
    bool set_up = chess::to_fen(first, chess::Counters::Reset)
        != chess::to_fen(chess::start_position(), chess::Counters::Reset);
    if (set_up) {
        text += tag_pair("SetUp", "1");
        text += tag_pair("FEN", chess::to_fen(first));
    }
    text += "\n";
    bool black_first = set_up && first.side_to_move() == chess::Color::Black;
    std::size_t number = 1;
    for (std::size_t i = 0; i < state.english_san_moves.size(); ++i) {
        std::string san = standard_san(state.english_san_moves[i]);
        // Even indexes are White's moves unless Black began, which swaps them. A normal game gives
        // "1. e4 e5 2. Nf3"; with Black first, index 0 gives "1... e5" and index 1 gives "2. Nf3".
        bool white_move = (i % 2 == 0) != black_first;
        if (white_move)
            text += fmt::format("{}. {} ", number, san);
        else if (i == 0)
            text += fmt::format("{}... {} ", number, san);
        else
            text += fmt::format("{} ", san);
        // The number rises after Black's move, which also holds when Black made the first one.
        if (!white_move)
            ++number;
    }
    // The closing asterisk agrees with the Result tag above.
    text += "*\n\n";
    return text;
}

Result<void> save_game_file(const std::filesystem::path& path, std::string_view pgn)
{
    return base::write_file_atomically(path, pgn);
}

Result<void> append_game_file(const std::filesystem::path& path, std::string_view pgn)
{
    std::error_code error;
    // The length is taken before the file is opened for writing, as it is the point to cut back
    // to. It stays 0 for a new file, so a failed first write leaves an empty file.
    std::uintmax_t old_size = 0;
    if (std::filesystem::exists(path, error)) {
        old_size = std::filesystem::file_size(path, error);
        if (error)
            return fail(error.message(), path.string());
    }
    bool written = false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (!out)
            return fail("could not open the file", path.string());
        out.write(pgn.data(), static_cast<std::streamsize>(pgn.size()));
        // Without the flush, a failure to write buffered data would show only on closing, after
        // `written` was set. The block closes the stream before the file is resized.
        out.flush();
        written = static_cast<bool>(out);
    }
    if (written)
        return {};
    // An error of the resize is not looked at, as the caller gets the write failure either way.
    std::filesystem::resize_file(path, old_size, error);
    return fail("could not write the game", path.string());
}

PictureSize board_picture_size(float window_height, bool show_coordinates)
{
    auto whole = [](float value) -> std::uint32_t {
        // Written as a negated test so that NaN also gives 0. Both limits matter because casting a
        // float outside the target's range is undefined. A height of 800 gives 665 by 665, or 670
        // by 675 with coordinates.
        if (!(value > 0.0f))
            return 0;
        if (value >= 4294967295.0f)
            return std::numeric_limits<std::uint32_t>::max();
        return static_cast<std::uint32_t>(value);
    };
    if (show_coordinates)
        return { whole(window_height - 130.0f), whole(window_height - 125.0f) };
    return { whole(window_height - 135.0f), whole(window_height - 135.0f) };
}

std::optional<runtime::Screenshot> crop_board_picture(
    const runtime::Screenshot& shot, PictureSize size)
{
    // A screenshot without a positive scale is taken as one pixel per logical pixel. Sizes are
    // rounded down: 665 at scale 1.5 is 997.5, so 997 pixels are cut.
    double scale = shot.scale > 0.0f ? shot.scale : 1.0;
    double width = std::floor(size.width * scale), height = std::floor(size.height * scale);
    if (width < 1.0 || height < 1.0 || width > shot.width || height > shot.height)
        return std::nullopt;
    std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::size_t stride = static_cast<std::size_t>(shot.width) * 4;
    // The buffer must hold four bytes for each pixel the screenshot claims, or the row copies
    // below would run past its end.
    if (shot.rgba.size() < stride * static_cast<std::size_t>(shot.height))
        return std::nullopt;
    runtime::Screenshot picture { static_cast<int>(w), static_cast<int>(h), {}, 1.0f };
    picture.rgba.reserve(w * h * 4);
    for (std::size_t row = 0; row < h; ++row) {
        // Each row starts a full screenshot width further on, but only the picture's width is
        // copied, which drops everything to the right of the board.
        auto first = shot.rgba.begin() + static_cast<std::ptrdiff_t>(row * stride);
        picture.rgba.insert(picture.rgba.end(), first, first + static_cast<std::ptrdiff_t>(w * 4));
    }
    return picture;
}

Result<void> save_jpeg_picture(const std::filesystem::path& path, const runtime::Screenshot& shot)
{
    // Encoding comes before any writing, so a failure here leaves an existing file untouched.
    auto bytes = toolkit::encode_jpeg(toolkit::Picture { shot.width, shot.height, shot.rgba }, 92);
    if (!bytes)
        return tl::unexpected(bytes.error());
    return base::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}
