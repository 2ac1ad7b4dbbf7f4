// The loaded puzzles as files: a PGN file with one game per puzzle, and a PDF of diagram pages,
// six puzzles a page, followed by solution pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "base/result.h"
#include "chess/position.h"
#include "chess/types.h"
#include "model/language.h"
#include "model/puzzle.h"
#include "model/puzzle_list.h"

namespace puzzles {

inline constexpr std::string_view lichess_site = "https://lichess.org";

// A puzzle's position and its whole solution, the opponent's first move included, read and
// checked move by move.
struct PuzzleLine {
    chess::Position start;
    std::vector<chess::Move> moves; // never empty
};

// None when the FEN does not read, the move text is empty, or a move is not legal where it is
// played; a puzzle like that is left out of the exports rather than written wrong.
std::optional<PuzzleLine> read_puzzle_line(const Puzzle&);

// What an export wrote, and which puzzles (by id) it left out because they did not read.
struct ExportReport {
    std::size_t exported = 0;
    std::vector<std::string> skipped;
};

struct PgnText {
    std::string text;
    ExportReport report;
};

// The games of the puzzles, each dated `date` ("%Y.%m.%d"). Moves are standard SAN with English
// letters, whatever the interface language, so that other PGN readers take the file.
PgnText puzzle_pgn_text(const PuzzleList&, std::string_view date);

// Today's local date as "%Y.%m.%d".
std::string local_pgn_date();

// Writes the PGN file at the path, replacing any file of that name. Fails with "Unable to
// write PGN file" when the file cannot be written; the old file is then left as it was.
Result<ExportReport> export_pgn(const PuzzleList&, const std::filesystem::path& path);

// The texts a diagram caption puts between the puzzle's number and the opponent's move.
struct CaptionTexts {
    std::string white_to_move;
    std::string black_to_move;
};

struct PdfSheets {
    std::string bytes;
    ExportReport report;
};

// How many of `count` puzzles a sheet of `pages` diagram pages takes: six a page; a negative
// page count takes every puzzle.
std::size_t puzzles_for_pages(std::size_t count, std::int32_t pages);

// The document: diagram pages of the first puzzles that `pages` allows, then the solution
// pages. `font` is the bytes of the diagram font; SAN and captions in the language. Fails
// only for a font that is no TrueType file.
Result<PdfSheets> puzzle_pdf(
    const PuzzleList&, std::int32_t pages, app::Language, std::string font, const CaptionTexts&);

// The eight rows of the diagram of the position, top row first, in the diagram font's letters;
// the side to move sits at the bottom.
std::vector<std::string> diagram_rows(const chess::Position&);

inline const std::filesystem::path default_diagram_font = "font/Alpha.ttf";

// Reads the diagram font, builds the document with the translated captions and writes it at
// the path, replacing any file of that name. Fails, writing nothing, when the font cannot be
// read ("Unable to read the diagram font ..."), or with "Unable to write PDF file".
Result<ExportReport> export_pdf(const PuzzleList&, std::int32_t pages, app::Language,
    const std::filesystem::path& path,
    const std::filesystem::path& font_path = default_diagram_font);

}
