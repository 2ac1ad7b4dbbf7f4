/*
 * Turns a list of puzzles into PGN text or into a PDF of diagrams and solutions, and writes either
 * to disk. Both ways go through read_puzzle_line, which replays a puzzle's moves from its FEN;
 * puzzles that fail there are listed as skipped and do not end the export. The PGN keeps the whole
 * line from the FEN position. The PDF plays the first move before drawing, names it in the caption
 * and starts the solution at the second. In puzzle_pdf the order in which objects are added
 * matters, because one font is referred to by its object number.
 */
#include "puzzles/export.h"

#include <ctime>
#include <string>
#include <fmt/format.h>
#include "base/files.h"
#include "board/move_text.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "lang/lang.h"
#include "pdf/content.h"
#include "pdf/document.h"

namespace puzzles {
namespace {
    // Splits at runs of blanks, so leading, trailing and doubled blanks yield no empty moves.
    // read_puzzle_line, diagram and solution_line all split with it, which keeps the n-th word
    // matched to the n-th parsed move.
    std::vector<std::string> split_moves(std::string_view text)
    {
        std::vector<std::string> moves;
        std::size_t i = 0;
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (i < text.size()) {
            while (i < text.size() && blank(text[i]))
                ++i;
            std::size_t start = i;
            while (i < text.size() && !blank(text[i]))
                ++i;
            if (i > start)
                moves.emplace_back(text.substr(start, i - start));
        }
        return moves;
    }

    // A tag value stays one quoted value: quotes and backslashes are escaped, and line breaks
    // and other control characters, which a tag line cannot hold, become blanks.
    std::string tag_value(std::string_view value)
    {
        std::string out;
        for (char c : value) {
            if (c == '"' || c == '\\')
                out += '\\';
            // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
            // compare as negative and turn into blanks.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
        return out;
    }

    void append_tag(std::string& out, std::string_view name, std::string_view value)
    {
        out += fmt::format("[{} \"{}\"]\n", name, tag_value(value));
    }

    std::string pgn_game(const Puzzle& puzzle, const PuzzleLine& line, std::string_view date)
    {
        bool white_first = line.start.side_to_move() == chess::Color::White;
        std::string out;
        append_tag(out, "Event", "Chess Puzzle");
        append_tag(out, "Site", fmt::format("{}/training/{}", lichess_site, puzzle.puzzle_id));
        append_tag(out, "Date", date);
        append_tag(out, "White", white_first ? "Player" : "Opponent");
        append_tag(out, "Black", white_first ? "Opponent" : "Player");
        append_tag(out, "Result", "*");
        append_tag(out, "GameID", puzzle.game_url);
        append_tag(out, "FEN", puzzle.fen);
        // PGN asks for SetUp "1" beside a FEN tag, so that a reader starts from that position and
        // not from the usual one.
        append_tag(out, "SetUp", "1");
        if (!puzzle.opening_tags.empty())
            append_tag(out, "Opening", puzzle.opening_tags);
        append_tag(out, "PuzzleRating", std::to_string(puzzle.rating));
        append_tag(out, "PuzzleRatingDeviation", std::to_string(puzzle.rd));
        append_tag(out, "PuzzlePopularity", std::to_string(puzzle.popularity));
        append_tag(out, "PuzzleNbPlays", std::to_string(puzzle.nb_plays));
        append_tag(out, "PuzzleThemes", puzzle.themes);
        out += '\n';

        chess::Position position = line.start;
        // Numbering starts at 1 whatever move number the FEN holds. When Black moves first the
        // text runs "1... a6 2. b4 c5", and when White does, "1. e4 e5 2. Nf3". The number goes up
        // after a black move, except that a black first move sets it to 2 directly.
        int number = 1;
        for (std::size_t i = 0; i < line.moves.size(); ++i) {
            chess::Move move = line.moves[i];
            bool white = position.side_to_move() == chess::Color::White;
            // The notation must be made before make_move below, since it describes the move from
            // the position in which it is played.
            std::string san = chess::to_san(position, move);
            if (i == 0) {
                if (white) {
                    out += fmt::format("{}. {}", number, san);
                } else {
                    out += fmt::format("{}... {}", number, san);
                    number = 2;
                }
            } else if (white) {
                out += fmt::format(" {}. {}", number, san);
            } else {
                out += " " + san;
                ++number;
            }
            chess::make_move(position, move);
        }
        // The asterisk repeats the Result tag, as PGN expects at the end of the moves, and the
        // empty line separates this game from the next.
        out += " *\n\n";
        return out;
    }

    // The diagram font's letter for a square: empty squares and the twelve pieces, each on a
    // dark and on a light square.
    char diagram_letter(std::optional<chess::Piece> piece, bool dark)
    {
        if (!piece)
            return dark ? '+' : ' ';
        // Both strings are indexed by the numeric value of the piece type, so their letters must
        // stay in the order of that enumeration.
        static constexpr char white[] = "phbrqk";
        static constexpr char black[] = "ojntwl";
        char light
            = (piece->color == chess::Color::White ? white : black)[static_cast<int>(piece->type)];
        // A dark square takes the capital of the same letter: index 0 for White gives 'p' on a
        // light square and 'P' on a dark one.
        return dark ? static_cast<char>(light - 'a' + 'A') : light;
    }

    // `uci` must be the text of `move`, and `position` the one before it is played.
    std::string san_in(const chess::Position& position, chess::Move move, const std::string& uci,
        app::Language language)
    {
        // The line was checked, so the writer knows every move; its own form is the fallback.
        return board::move_to_san(position, uci, language).value_or(chess::to_san(position, move));
    }

    // Collects the pages of the document while they are made. pages_ref must be reserved before
    // the first add_page, because each page names it as its parent; the page size and the fonts
    // are not set on the page, which inherits them from that parent.
    struct Sheet {
        pdf::Document doc;
        pdf::Ref pages_ref;
        pdf::Array kids;

        void add_page(const pdf::Content& content)
        {
            pdf::Ref stream = doc.add(pdf::Stream { {}, content.bytes() });
            kids.push_back(doc.add(pdf::Dictionary { { "Type", pdf::Name { "Page" } },
                { "Parent", pages_ref }, { "Contents", stream } }));
        }
    };

    // The move text is kept beside the parsed line because san_in wants each move's own UCI text.
    // The line holds at least one move, which diagram and solution_line rely on when they take the
    // front.
    struct Exported {
        std::string moves; // the puzzle's
        PuzzleLine line;
    };

    void diagram(pdf::Content& content, std::size_t number, const Exported& item,
        app::Language language, const CaptionTexts& texts, double x, double y)
    {
        chess::Position position = item.line.start;
        chess::Move first = item.line.moves.front();
        std::vector<std::string> ucis = split_moves(item.moves);
        bool black_to_move = position.side_to_move() == chess::Color::Black;
        // The caption speaks of the position after the first move, so the sides are swapped: if
        // Black moves first in the FEN, it is White's turn in the diagram. It is built before
        // make_move because san_in needs the position before the move.
        std::string caption = std::to_string(number)
            + (black_to_move ? texts.white_to_move : texts.black_to_move)
            + san_in(position, first, ucis.front(), language);
        chess::make_move(position, first);

        content.begin_text()
            .set_font("Regular", 10)
            .fill_rgb(0, 0, 0)
            .move_text(x, y + 30)
            .show_text(pdf::to_win_ansi(caption))
            .end_text();
        content.begin_text().set_font("Chess Alpha", 25).fill_rgb(0, 0, 0).move_text(x, y);
        // Each step is relative to the row before, and 25 matches the font size, so the eight rows
        // join into one board reaching from y down to y - 175.
        for (const std::string& row : diagram_rows(position))
            content.show_text(row).move_text(0, -25);
        content.end_text();
    }

    std::string solution_line(std::size_t number, const Exported& item, app::Language language)
    {
        chess::Position position = item.line.start;
        chess::make_move(position, item.line.moves.front());
        std::vector<std::string> ucis = split_moves(item.moves);
        std::string text = std::to_string(number) + ") ";
        // An odd `c` marks a white move, which gets a number from `k`; an even one marks a black
        // move, which gets none. If Black is to move, both start at 2, since "1. ..." already
        // stands for the first pair: after Black's reply the next white move is written as "2.".
        int c = 1;
        if (position.side_to_move() == chess::Color::Black) {
            text += " 1. ... ";
            c = 2;
        }
        int k = c;
        // Starts at 1 because move 0 was played above. A puzzle of one move therefore gets a line
        // without any solution moves.
        for (std::size_t i = 1; i < item.line.moves.size(); ++i) {
            chess::Move move = item.line.moves[i];
            std::string san = san_in(position, move, ucis[i], language);
            if (c % 2 == 1)
                text += fmt::format(" {}. {}", k++, san);
            else
                text += " " + san;
            chess::make_move(position, move);
            ++c;
        }
        return text;
    }
}

// Reads the FEN and then each move in the position that the earlier moves lead to, so one
// unreadable move rejects the whole puzzle. A puzzle without moves is rejected too, which spares
// the callers a test before they take the first move.
std::optional<PuzzleLine> read_puzzle_line(const Puzzle& puzzle)
{
    auto start = chess::parse_fen(puzzle.fen);
    if (!start)
        return std::nullopt;
    PuzzleLine line { *start, {} };
    chess::Position position = *start;
    for (const std::string& uci : split_moves(puzzle.moves)) {
        auto move = chess::parse_uci(position, uci, chess::UciForm::Loose);
        if (!move)
            return std::nullopt;
        line.moves.push_back(*move);
        chess::make_move(position, *move);
    }
    if (line.moves.empty())
        return std::nullopt;
    return line;
}

PgnText puzzle_pgn_text(const PuzzleList& puzzles, std::string_view date)
{
    PgnText out;
    for (const Puzzle& puzzle : puzzles) {
        auto line = read_puzzle_line(puzzle);
        if (!line) {
            out.report.skipped.push_back(puzzle.puzzle_id);
            continue;
        }
        out.text += pgn_game(puzzle, *line, date);
        ++out.report.exported;
    }
    return out;
}

std::string local_pgn_date()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::size_t size = std::strftime(text, sizeof text, "%Y.%m.%d", &local);
    return std::string(text, size);
}

// The report is returned only when the file was written. Skipped puzzles are no failure: with none
// readable, an empty file is written and the report lists them all.
Result<ExportReport> export_pgn(const PuzzleList& puzzles, const std::filesystem::path& path)
{
    PgnText pgn = puzzle_pgn_text(puzzles, local_pgn_date());
    if (auto written = base::write_file_atomically(path, pgn.text); !written)
        return fail("Unable to write PGN file: " + written.error().message, path.string());
    return pgn.report;
}

std::size_t puzzles_for_pages(std::size_t count, std::int32_t pages)
{
    // In 64 bits, so that no page count wraps round to a small number of puzzles.
    if (pages < 0)
        return count;
    // Six is the number of diagrams on a page, as in puzzle_pdf. For 20 puzzles, 2 pages take 12
    // and 4 pages take all 20, while 0 pages take none. The limit is cast back only when it is no
    // larger than `count`, so it fits.
    std::uint64_t limit = 6 * static_cast<std::uint64_t>(pages);
    return count < limit ? count : static_cast<std::size_t>(limit);
}

std::vector<std::string> diagram_rows(const chess::Position& position)
{
    bool white = position.side_to_move() == chess::Color::White;
    std::vector<std::string> rows;
    for (int row = 0; row < 8; ++row) {
        // The side to move sits at the bottom. For White the first row is rank index 7 read from
        // file 0; for Black it is rank index 0 read from file 7, so the board is turned and not
        // mirrored.
        int rank = white ? 7 - row : row;
        std::string text;
        for (int column = 0; column < 8; ++column) {
            int file = white ? column : 7 - column;
            // With both indices counted from 0, a1 has the sum 0 and is dark, and h1 has the sum 7
            // and is light. The turned view keeps these colours because the sum uses the real
            // square.
            bool dark = (file + rank) % 2 == 0;
            text += diagram_letter(position.piece_at(chess::make_square(file, rank)), dark);
        }
        rows.push_back(std::move(text));
    }
    return rows;
}

Result<PdfSheets> puzzle_pdf(const PuzzleList& puzzles, std::int32_t pages, app::Language language,
    std::string font, const CaptionTexts& texts)
{
    using pdf::Dictionary;
    using pdf::Name;

    // 1. Fonts and resources
    auto font_file = pdf::truetype_font_file(std::move(font));
    if (!font_file)
        return tl::unexpected(font_file.error());
    Sheet sheet;
    pdf::Document& doc = sheet.doc;
    pdf::Ref file_ref = doc.add(std::move(*font_file));
    pdf::Ref descriptor = doc.add(Dictionary { { "Type", Name { "FontDescriptor" } },
        { "FontName", Name { "Chess Alpha" } }, { "FontFile2", file_ref },
        { "FontBBox", pdf::Array { 0, 0, 1024, 1024 } }, { "Flags", 33 } });
    pdf::Ref encoding = doc.add(Dictionary {
        { "Type", Name { "Encoding" } }, { "BaseEncoding", Name { "WinAnsiEncoding" } } });
    // This must stay the fourth object added, after the font file, the descriptor and the
    // encoding: the resources below refer to it as Ref 4 and not by the value returned here. An
    // object added earlier would shift the number and leave the diagrams without their font.
    doc.add(Dictionary { { "Type", Name { "Font" } }, { "Subtype", Name { "TrueType" } },
        { "BaseFont", Name { "Chess Alpha" } }, { "FirstChar", 32 }, { "LastChar", 255 },
        { "Widths", pdf::Array(256, pdf::Object(1024)) }, { "FontDescriptor", descriptor },
        { "Encoding", encoding } });
    // Reserved now and filled at the end: the pages need it as their parent, but its list of pages
    // is complete only after the last add_page.
    sheet.pages_ref = doc.reserve();
    // Captions are written as WinAnsi bytes, so the text font says so.
    pdf::Ref text_font
        = doc.add(Dictionary { { "Type", Name { "Font" } }, { "Subtype", Name { "TrueType" } },
            { "BaseFont", Name { "Arial" } }, { "Encoding", Name { "WinAnsiEncoding" } } });
    pdf::Ref resources = doc.add(Dictionary {
        { "Font", Dictionary { { "Chess Alpha", pdf::Ref { 4 } }, { "Regular", text_font } } } });

    // 2. The puzzles the pages take; those that do not read are left out
    PdfSheets out;
    std::vector<Exported> items;
    // The page limit is applied before reading, so a skipped puzzle uses up its place and no later
    // one moves in for it.
    std::size_t taken = puzzles_for_pages(puzzles.size(), pages);
    for (std::size_t i = 0; i < taken; ++i) {
        // A copy, because the list is const and the strings are moved out of it below.
        Puzzle puzzle = puzzles[i];
        auto line = read_puzzle_line(puzzle);
        if (!line) {
            out.report.skipped.push_back(std::move(puzzle.puzzle_id));
            continue;
        }
        items.push_back({ std::move(puzzle.moves), std::move(*line) });
    }
    out.report.exported = items.size();

    // 3. Diagram pages, six slots a page in two columns
    for (std::size_t first = 0; first < items.size(); first += 6) {
        pdf::Content content;
        double x = 75;
        double y = 750;
        for (std::size_t slot = 0; slot < 6 && first + slot < items.size(); ++slot) {
            // The number runs on over the pages, so the second page starts at 7, and it equals the
            // number that the solution pages give the same item.
            diagram(content, first + slot + 1, items[first + slot], language, texts, x, y);
            // Slots 0, 2 and 4 are in the left column and only move x to the right. The odd ones
            // go back to the left and down 250, so the three rows start at 750, 500 and 250.
            if (slot % 2 == 0) {
                x = 325;
            } else {
                x = 75;
                y -= 250;
            }
        }
        sheet.add_page(content);
    }

    // 4. Solution pages, 44 lines a page
    pdf::Content content;
    double y = 800;
    for (std::size_t i = 0; i < items.size(); ++i) {
        content.begin_text()
            .set_font("Regular", 12)
            .fill_rgb(0, 0, 0)
            .move_text(75, y)
            .show_text(pdf::to_win_ansi(solution_line(i + 1, items[i], language)))
            .end_text();
        // Lines are written at 800, 782 and so on down to 26. That is the first height not above
        // 35, so the 44th line closes the page and the next begins at the top of a new one.
        if (y > 35) {
            y -= 18;
        } else {
            sheet.add_page(content);
            content = pdf::Content {};
            y = 800;
        }
    }
    // Added whatever it holds, so the document has a page even when no puzzle was exported. It
    // also has to come before the page tree is set, which copies the list of pages.
    sheet.add_page(content);

    // 5. Page tree and catalog
    doc.set(sheet.pages_ref,
        Dictionary { { "Type", Name { "Pages" } },
            { "Count", static_cast<std::int64_t>(sheet.kids.size()) }, { "Kids", sheet.kids },
            { "Resources", resources }, { "MediaBox", pdf::Array { 0, 0, 600, 850 } } });
    doc.set_root(
        doc.add(Dictionary { { "Type", Name { "Catalog" } }, { "Pages", sheet.pages_ref } }));

    // 6. Streams compressed where that pays
    auto bytes = doc.write();
    if (!bytes)
        return tl::unexpected(bytes.error());
    out.bytes = std::move(*bytes);
    return out;
}

Result<ExportReport> export_pdf(const PuzzleList& puzzles, std::int32_t pages,
    app::Language language, const std::filesystem::path& path,
    const std::filesystem::path& font_path)
{
    auto font = base::read_whole_file(font_path);
    if (!font)
        return fail("Unable to read the diagram font " + font_path.string());
    CaptionTexts texts { app::translate(language, "pdf_white_to_move"),
        app::translate(language, "pdf_black_to_move") };
    auto sheets = puzzle_pdf(puzzles, pages, language, std::move(*font), texts);
    if (!sheets)
        return fail("Unable to read the diagram font " + font_path.string());
    // Reached only when the whole PDF is ready in memory, so a failure before this leaves the
    // target path untouched.
    if (auto written = base::write_file_atomically(path, sheets->bytes); !written)
        return fail("Unable to write PDF file: " + written.error().message, path.string());
    return sheets->report;
}

}
