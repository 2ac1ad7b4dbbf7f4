/*
 * Checks how lists of puzzles are turned into PGN text and into PDF sheets of diagrams with
 * solutions. The PGN side is compared with literal text and also read back through the game
 * reader. The PDF side is compared partly as raw objects and partly through tools such as qpdf,
 * pdfinfo and pdftotext, run on files saved to scratch paths. For the sheets, a puzzle's first
 * move belongs to the opponent: the diagram shows the position after it, and the solution begins
 * with the reply. Most expected captions, board orientations and move numbers follow from that.
 */
#include "puzzles/export.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <gtest/gtest.h>
#include "base/files.h"
#include "chess/fen.h"
#include "pdf/pdf_tools.h"
#include "pgn/games.h"

using namespace puzzles;
using namespace pdf_tools;

namespace {
// Black is to move here, so a first move such as e7e5 is the opponent's and White has to solve.
const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const std::string promotion_fen = "8/4P3/8/8/8/8/k7/7K w - - 0 1";

// The fixed numbers 1500, 75, 90 and 1234, the themes and the address reappear literally in the
// expected PGN tags, so a change here has to be made there too.
Puzzle puzzle(std::string id, std::string fen, std::string moves, std::string opening = {})
{
    return Puzzle { id, std::move(fen), std::move(moves), 1500, 75, 90, 1234, "fork short",
        "https://lichess.org/abcd#12", std::move(opening) };
}

std::string font_bytes()
{
    // Built from the source folder, so it does not depend on the working directory. If the font
    // cannot be read, an empty string lets the caller go on to its own failing checks.
    auto font
        = base::read_whole_file(std::filesystem::path(TNK_SOURCE_DIR) / "data/font/Alpha.ttf");
    EXPECT_TRUE(font);
    return font.value_or("");
}

// These stand between a puzzle's number and the opponent's move: "3", ". White to move after " and
// "e5" make "3. White to move after e5".
const CaptionTexts captions { ". White to move after ", ". Black to move after " };

// The PDF written to a scratch file, checked by qpdf.
std::filesystem::path sheets_file(
    const std::string& name, const PuzzleList& list, std::int32_t pages)
{
    auto sheets = puzzle_pdf(list, pages, app::Language::English, font_bytes(), captions);
    EXPECT_TRUE(sheets);
    // When no sheets were made, an empty file is saved, which the check below then has to judge
    // instead of a null result being dereferenced.
    auto path = save(name, sheets ? sheets->bytes : "");
    ToolRun check = qpdf_check(path);
    EXPECT_EQ(check.status, 0) << check.output;
    return path;
}

int page_count(const std::filesystem::path& file)
{
    ToolRun info = run_tool("pdfinfo '" + file.string() + "'");
    auto at = info.output.find("Pages:");
    // The 6 skips "Pages:", and std::stoi passes over the blanks before the number and stops after
    // its digits. Without that label the result is -1, which matches none of the expected counts.
    return at == std::string::npos ? -1 : std::stoi(info.output.substr(at + 6));
}

std::string page_text(const std::filesystem::path& file, int page)
{
    // Giving the same number as first and last page limits the output to that page; the final dash
    // sends the text to standard output.
    return run_tool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '"
        + file.string() + "' -")
        .output;
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search goes on one character after the last match, so overlapping matches count as well:
    // "aa" occurs twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// `count` puzzles that read, with `other.second` in place of the one at `other.first`.
PuzzleList many(int count, const std::optional<std::pair<int, Puzzle>>& other = {})
{
    // The position of the replacement counts from 0, while captions and solutions count from 1: a
    // puzzle put at 2 appears as number 3. The others are captioned "White to move after e5" and
    // solved by "1. Nf3 Nc6".
    PuzzleList list;
    for (int i = 0; i < count; ++i)
        list.push_back(other && other->first == i
                ? other->second
                : puzzle("p" + std::to_string(i), after_e4, "e7e5 g1f3 b8c6"));
    return list;
}
}

TEST(PgnExport, WritesTagsAndNumberedSolutions)
{
    // The side to move in the FEN is expected as "Player": White in the first puzzle, Black in the
    // second. Only the second has opening tags, so only its game gets an Opening line.
    PuzzleList list { puzzle("00sHx", std::string(chess::start_fen), "e2e4 e7e5 g1f3"),
        puzzle("01abc", after_e4, "e7e5 g1f3 b8c6 f1b5", "Ruy_Lopez Ruy_Lopez_Other") };
    PgnText pgn = puzzle_pgn_text(list, "2026.12.21");
    EXPECT_EQ(pgn.report.exported, 2u);
    EXPECT_TRUE(pgn.report.skipped.empty());
    // These two lines are the same in both games and stand between the player names and the FEN.
    std::string tail = "[Result \"*\"]\n"
                       "[GameID \"https://lichess.org/abcd#12\"]\n";
    EXPECT_EQ(pgn.text,
        "[Event \"Chess Puzzle\"]\n"
        "[Site \"https://lichess.org/training/00sHx\"]\n"
        "[Date \"2026.12.21\"]\n"
        "[White \"Player\"]\n"
        "[Black \"Opponent\"]\n"
            + tail + "[FEN \"" + std::string(chess::start_fen)
            + "\"]\n"
              "[SetUp \"1\"]\n"
              "[PuzzleRating \"1500\"]\n"
              "[PuzzleRatingDeviation \"75\"]\n"
              "[PuzzlePopularity \"90\"]\n"
              "[PuzzleNbPlays \"1234\"]\n"
              "[PuzzleThemes \"fork short\"]\n"
              "\n"
              "1. e4 e5 2. Nf3 *\n"
              "\n"
              "[Event \"Chess Puzzle\"]\n"
              "[Site \"https://lichess.org/training/01abc\"]\n"
              "[Date \"2026.12.21\"]\n"
              "[White \"Opponent\"]\n"
              "[Black \"Player\"]\n"
            + tail + "[FEN \"" + after_e4
            + "\"]\n"
              "[SetUp \"1\"]\n"
              "[Opening \"Ruy_Lopez Ruy_Lopez_Other\"]\n"
              "[PuzzleRating \"1500\"]\n"
              "[PuzzleRatingDeviation \"75\"]\n"
              "[PuzzlePopularity \"90\"]\n"
              "[PuzzleNbPlays \"1234\"]\n"
              "[PuzzleThemes \"fork short\"]\n"
              "\n"
              "1... e5 2. Nf3 Nc6 3. Bb5 *\n"
              "\n");
}

TEST(PgnExport, MovetextIsStandardSan)
{
    struct Case {
        std::string fen, moves, movetext;
    };
    // Moves are given by their squares and expected in SAN. Castling comes in as the king's
    // two-square step, and the capture on d6 is en passant, made possible by the square named in
    // the FEN. Where Black moves first, the text starts with "1...".
    const Case cases[] = {
        { promotion_fen, "e7e8q a2b3", "1. e8=Q Kb3 *" },
        { promotion_fen, "e7e8n a2b3", "1. e8=N Kb3 *" },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8 e1c1", "1... O-O 2. O-O-O *" },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6 e8d7", "1. exd6 Kd7 *" },
        { "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "1. Ra8# *" },
    };
    for (const Case& c : cases) {
        PgnText pgn = puzzle_pgn_text({ puzzle("x", c.fen, c.moves) }, "2026.01.01");
        // The blank lines on both sides pin down the complete movetext, so an additional move
        // before or after it would not match.
        EXPECT_NE(pgn.text.find("\n\n" + c.movetext + "\n\n"), std::string::npos) << pgn.text;
    }
}

TEST(PgnExport, ReadsBackWithTheGameReader)
{
    Puzzle line_break = puzzle("a2", promotion_fen, "e7e8q a2b3");
    // A tag has to stay on one line, so the line break is expected to come back as a blank. The
    // quotes and the backslash in the other puzzle must be escaped to survive the reading.
    line_break.themes = "line\nbreak";
    PuzzleList list { puzzle("a1", after_e4, "e7e5 g1f3 b8c6 f1b5", "Sicilian \"Dragon\" \\"),
        line_break };
    PgnText pgn = puzzle_pgn_text(list, "2026.12.21");
    std::vector<pgn::Game> games = pgn::read_games(pgn.text);
    // Stops the test here on a wrong count, as the loop and the lines after it index both games
    // and the list.
    ASSERT_EQ(games.size(), 2u);
    for (std::size_t i = 0; i < games.size(); ++i) {
        const pgn::Game& game = games[i];
        EXPECT_FALSE(game.replay_error) << game.replay_error->message;
        EXPECT_EQ(game.tag("FEN"), list[i].fen);
        EXPECT_EQ(game.tag("Site"), "https://lichess.org/training/" + list[i].puzzle_id);
        EXPECT_EQ(game.result, "*");
        EXPECT_EQ(chess::to_fen(game.start), list[i].fen);
    }
    EXPECT_EQ(games[0].tag("Opening"), "Sicilian \"Dragon\" \\");
    EXPECT_EQ(games[0].sans, (std::vector<std::string> { "e5", "Nf3", "Nc6", "Bb5" }));
    // The difference of one is the Opening tag, which is left out for a puzzle without opening
    // tags.
    EXPECT_EQ(games[0].tags.size(), 15u);
    EXPECT_EQ(games[1].tags.size(), 14u);
    EXPECT_EQ(games[1].tag("PuzzleThemes"), "line break");
    EXPECT_EQ(games[1].moves.size(), 2u);
}

TEST(PgnExport, LeavesOutPuzzlesThatDoNotReadAndSaysWhich)
{
    // Each bad entry fails in its own way: a king cannot go from e1 to e3, the FEN does not parse,
    // the moves are just blanks, and "e7" is too short for a move. The first shows that one legal
    // move does not save a puzzle whose next move is illegal.
    PuzzleList list { puzzle("bad-move", after_e4, "e7e5 e1e3"), puzzle("good", after_e4, "e7e5"),
        puzzle("bad-fen", "not a fen", "e2e4"), puzzle("no-moves", after_e4, "  "),
        puzzle("short", after_e4, "e7") };
    PgnText pgn = puzzle_pgn_text(list, "2026.12.21");
    EXPECT_EQ(pgn.report.exported, 1u);
    // The skipped ids keep the order of the list.
    EXPECT_EQ(pgn.report.skipped,
        (std::vector<std::string> { "bad-move", "bad-fen", "no-moves", "short" }));
    EXPECT_EQ(count_of(pgn.text, "[Event "), 1u);
    EXPECT_NE(pgn.text.find("training/good\"]"), std::string::npos);
}

TEST(PgnExport, WritesTheFileOrSaysItCouldNot)
{
    auto path = scratch_path("puzzles.pgn");
    // Old content shows that exporting an empty list really replaces the file.
    base::write_file_atomically(path, "old content");
    auto empty = export_pgn({}, path);
    ASSERT_TRUE(empty);
    // The fallback "?" keeps an unreadable file from passing as an empty one.
    EXPECT_EQ(base::read_whole_file(path).value_or("?"), "");

    ASSERT_TRUE(export_pgn(many(2), path));
    std::string text = base::read_whole_file(path).value_or("");
    EXPECT_EQ(count_of(text, "[Event \"Chess Puzzle\"]"), 2u);
    EXPECT_EQ(count_of(text, "[Date \"" + local_pgn_date() + "\"]"), 2u);

    // The export does not create the folder for its file, so a path below an absent one has to
    // fail.
    auto missing = scratch_path("no such folder") / "puzzles.pgn";
    auto failed = export_pgn(many(1), missing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message,
        "Unable to write PGN file: cannot create the file: No such file or directory");
}

TEST(PdfSheets, PageCountLimitsThePuzzles)
{
    struct Case {
        std::size_t count;
        std::int32_t pages;
        std::size_t taken;
    };
    // Six puzzles go on a page, so 2 pages take 12 of 300, and a list of exactly 12 is taken
    // whole. A negative page count means no limit, down to the smallest value the type holds; 0
    // takes nothing.
    const Case cases[] = {
        { 13, 50, 13 },
        { 300, 2, 12 },
        { 300, -1, 300 },
        { 7, std::numeric_limits<std::int32_t>::min(), 7 },
        { 5, 0, 0 },
        { 12, 2, 12 },
        // Six times the count would wrap round to 2 in 32 bits.
        { 300, 715827883, 300 },
        { 10, std::numeric_limits<std::int32_t>::max(), 10 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(puzzles_for_pages(c.count, c.pages), c.taken) << c.count << " " << c.pages;
}

TEST(PdfSheets, DiagramRowsPutTheSideToMoveAtTheBottom)
{
    auto white = chess::parse_fen(chess::start_fen);
    ASSERT_TRUE(white);
    // Letters are in upper case on dark squares and in lower case on light ones; empty squares are
    // "+" when dark and a blank when light. So White's rooks are "R" on a1 and "r" on h1.
    EXPECT_EQ(diagram_rows(*white),
        (std::vector<std::string> { "tJnWlNjT", "OoOoOoOo", " + + + +", "+ + + + ", " + + + +",
            "+ + + + ", "pPpPpPpP", "RhBqKbHr" }));
    auto black = chess::parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    ASSERT_TRUE(black);
    // With Black to move the board is turned by half a circle: both the rows and the squares
    // within them run the other way, so "RhBqKbHr" becomes "rHbKqBhR".
    EXPECT_EQ(diagram_rows(*black),
        (std::vector<std::string> { "rHbKqBhR", "PpPpPpPp", " + + + +", "+ + + + ", " + + + +",
            "+ + + + ", "oOoOoOoO", "TjNlWnJt" }));
}

TEST(PdfSheets, ObjectsAreNumberedAsTheSheetFixesThem)
{
    auto sheets = puzzle_pdf(many(7), 50, app::Language::English, font_bytes(), captions);
    ASSERT_TRUE(sheets);
    const std::string& b = sheets->bytes;
    EXPECT_TRUE(b.starts_with("%PDF-1.7\n"));
    // Checks that an object with this number begins with the given text. What follows in the
    // object is left open, so a prefix is enough for the font and its compressed data.
    auto object = [&](int number, const std::string& text) {
        EXPECT_NE(b.find(std::to_string(number) + " 0 obj\n" + text), std::string::npos) << number;
    };
    // /Length1 states the size of the font before compression, hence the length of the bytes as
    // read from the file.
    object(1, "<< /Length1 " + std::to_string(font_bytes().size()) + " /Filter /FlateDecode");
    object(2,
        "<< /Type /FontDescriptor /FontName /Chess#20Alpha /FontFile2 1 0 R /FontBBox [0 0 1024 "
        "1024] /Flags 33 >>");
    object(3, "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding >>");
    std::string widths = "1024";
    for (int i = 1; i < 256; ++i)
        widths += " 1024";
    object(4,
        "<< /Type /Font /Subtype /TrueType /BaseFont /Chess#20Alpha /FirstChar 32 /LastChar 255 "
        "/Widths ["
            + widths + "] /FontDescriptor 2 0 R /Encoding 3 0 R >>");
    object(6, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial");
    object(7, "<< /Font << /Chess#20Alpha 4 0 R /Regular 6 0 R >> >>");
    // Two diagram pages and one solution page: stream and page object by turns.
    object(9, "<< /Type /Page /Parent 5 0 R /Contents 8 0 R >>");
    // The second page is needed because the seventh puzzle no longer fits on the first.
    object(11, "<< /Type /Page /Parent 5 0 R /Contents 10 0 R >>");
    object(13, "<< /Type /Page /Parent 5 0 R /Contents 12 0 R >>");
    object(5,
        "<< /Type /Pages /Count 3 /Kids [9 0 R 11 0 R 13 0 R] /Resources 7 0 R /MediaBox [0 0 "
        "600 850] >>");
    // The catalog comes last: seven objects precede the pages and three pages take two each, which
    // makes 13, so it gets 14.
    object(14, "<< /Type /Catalog /Pages 5 0 R >>");
    EXPECT_NE(b.find("/Root 14 0 R"), std::string::npos);
}

TEST(PdfSheets, ThirteenPuzzlesFillThreeDiagramPagesAndOneSolutionPage)
{
    // The third puzzle has a shorter solution without Nc6, so the longer line is expected 12 times
    // on the solution page, not 13.
    auto list = many(13, { { 2, puzzle("third", after_e4, "e7e5 g1f3") } });
    auto path = sheets_file("thirteen.pdf", list, 50);
    EXPECT_EQ(page_count(path), 4);
    std::string captions_of[] = { page_text(path, 1), page_text(path, 2), page_text(path, 3) };
    EXPECT_EQ(count_of(captions_of[0], "White to move after e5"), 6u);
    EXPECT_EQ(count_of(captions_of[1], "White to move after e5"), 6u);
    EXPECT_EQ(count_of(captions_of[2], "White to move after e5"), 1u);
    EXPECT_NE(captions_of[0].find("3. White to move after e5"), std::string::npos);
    EXPECT_NE(captions_of[2].find("13. White to move after e5"), std::string::npos);
    // The solver plays White here, so White's men sit at the bottom of the diagram.
    EXPECT_NE(captions_of[0].find("RhBqKbHr"), std::string::npos);

    std::string solutions = page_text(path, 4);
    // Solutions are numbered from the solver's first move, so Nf3 is move 1 here although the PGN
    // text calls it move 2.
    EXPECT_EQ(count_of(solutions, "1. Nf3 Nc6"), 12u);
    EXPECT_NE(solutions.find("3) 1. Nf3"), std::string::npos);
    EXPECT_NE(solutions.find("13) 1. Nf3 Nc6"), std::string::npos);

    // Drawing the pages tests more than the structure qpdf looks at: an image has to result for
    // each of the four.
    ToolRun render = render_pages(path, scratch_path("thirteen"));
    EXPECT_EQ(render.status, 0) << render.output;
    for (int page = 1; page <= 4; ++page)
        EXPECT_TRUE(
            std::filesystem::exists(scratch_path("thirteen-" + std::to_string(page) + ".png")))
            << page;
}

TEST(PdfSheets, SolutionPagesHoldFortyFourLines)
{
    auto path = sheets_file("forty-four.pdf", many(44), -1);
    // Eight diagram pages, a full solution page and the empty page that follows it.
    EXPECT_EQ(page_count(path), 10);
    std::string full = page_text(path, 9);
    EXPECT_NE(full.find("1) 1. Nf3 Nc6"), std::string::npos);
    EXPECT_NE(full.find("44) 1. Nf3 Nc6"), std::string::npos);
    EXPECT_EQ(count_of(page_text(path, 10), "Nf3"), 0u);

    // 45 puzzles still fit on eight diagram pages, which have room for 48. The last solution moves
    // onto the page that was empty before, so the total stays at 10.
    auto more = sheets_file("forty-five.pdf", many(45), -1);
    EXPECT_EQ(page_count(more), 10);
    EXPECT_NE(page_text(more, 10).find("45) 1. Nf3 Nc6"), std::string::npos);
}

TEST(PdfSheets, PageCountAndEmptyListsGiveOneEmptyPage)
{
    // With no puzzle there is no diagram page, and the single page left is the solution page
    // without lines.
    EXPECT_EQ(page_count(sheets_file("none.pdf", {}, 50)), 1);
    EXPECT_EQ(page_count(sheets_file("zero.pdf", many(3), 0)), 1);
    auto two = sheets_file("two-pages.pdf", many(300), 2);
    // The limit counts diagram pages alone: two of them hold 12 puzzles, and the solutions of just
    // these 12 follow on a third page.
    EXPECT_EQ(page_count(two), 3);
    EXPECT_NE(page_text(two, 3).find("12) "), std::string::npos);
    EXPECT_EQ(page_text(two, 3).find("13) "), std::string::npos);
}

TEST(PdfSheets, PromotionAndBlackSolverShowOnTheDiagramAndInTheLines)
{
    // The opponent promotes; the solver plays Black, so the board is seen from Black's side.
    PuzzleList list { puzzle("promo", promotion_fen, "e7e8q a2b3 e8e3") };
    auto sheets = puzzle_pdf(list, 50, app::Language::English, font_bytes(), captions);
    ASSERT_TRUE(sheets);
    auto path = save("promotion.pdf", sheets->bytes);
    EXPECT_EQ(qpdf_check(path).status, 0);
    std::string diagrams = page_text(path, 1);
    EXPECT_NE(diagrams.find("1. Black to move after e8=Q"), std::string::npos) << diagrams;
    // The content streams as written, uncompressed by qpdf.
    auto plain = scratch_path("promotion-plain.pdf");
    run_tool(
        "qpdf --qdf --object-streams=disable '" + path.string() + "' '" + plain.string() + "'");
    std::string streams = base::read_whole_file(plain).value_or("");
    // The caption stands at height 780 and the first row at 750; each row then moves the text
    // position down by 25. Seen from Black's side, the top row begins with h1, where White's king
    // stands, and the second ends with Black's king on a2.
    EXPECT_NE(streams.find("BT\n/Regular 10 Tf\n0 0 0 rg\n75 780 Td\n(1. Black to move after "
                           "e8=Q) Tj\nET\nBT\n/Chess#20Alpha 25 Tf\n0 0 0 rg\n75 750 Td\n"
                           "(k+ + + +) Tj\n0 -25 Td\n(+ + + +l) Tj\n0 -25 Td\n"),
        std::string::npos);
    EXPECT_NE(streams.find("(+ +q+ + ) Tj\n0 -25 Td\nET\n"), std::string::npos);
    // A closing bracket inside a PDF string is escaped, hence the backslash after the number. The
    // dots take White's place in move 1, because the solution starts with a move by Black.
    EXPECT_NE(streams.find("BT\n/Regular 12 Tf\n0 0 0 rg\n75 800 Td\n"
                           "(1\\)  1. ...  Kb3 2. Qe3+) Tj\nET\n"),
        std::string::npos);

    // The position after the promotion, which the sheet draws: its bottom row is rank 8 with the
    // new queen on e8.
    auto position = chess::parse_fen("4Q3/8/8/8/8/8/k7/7K b - - 0 1");
    ASSERT_TRUE(position);
    EXPECT_EQ(diagram_rows(*position).back(), "+ +q+ + ");
}

TEST(PdfSheets, BadPuzzlesAreLeftOutAndNamed)
{
    // The rook on a1 is blocked by its own pawn on a2, so the second puzzle's reply is illegal.
    PuzzleList list = many(3, { { 1, puzzle("broken", after_e4, "e7e5 a1a8") } });
    auto sheets = puzzle_pdf(list, 50, app::Language::English, font_bytes(), captions);
    ASSERT_TRUE(sheets);
    EXPECT_EQ(sheets->report.exported, 2u);
    EXPECT_EQ(sheets->report.skipped, (std::vector<std::string> { "broken" }));
    auto path = save("broken.pdf", sheets->bytes);
    EXPECT_EQ(qpdf_check(path).status, 0);
    // Numbers close up over the puzzle left out: the third of the list becomes number 2.
    EXPECT_NE(page_text(path, 2).find("2) 1. Nf3 Nc6"), std::string::npos);
    EXPECT_EQ(page_text(path, 2).find("3) "), std::string::npos);

    EXPECT_FALSE(puzzle_pdf(list, 50, app::Language::English, "not a font", captions));
}

TEST(PdfSheets, ExportTranslatesCaptionsAndReportsFailures)
{
    // The program runs where data's content lies: translations/ and font/.
    auto here = std::filesystem::current_path();
    // Relative paths such as font/Missing.ttf are resolved against the working directory, which
    // belongs to the whole process. It is put back before the first ASSERT, because a failing
    // ASSERT leaves the test at once.
    std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    auto path = scratch_path("french.pdf");
    auto french = export_pdf(many(2), 50, app::Language::French, path);
    auto chinese = export_pdf(many(2), 50, app::Language::Chinese, scratch_path("chinese.pdf"));
    auto no_font = export_pdf(
        many(2), 50, app::Language::English, scratch_path("no-font.pdf"), "font/Missing.ttf");
    auto unwritable = export_pdf(
        many(2), 50, app::Language::English, scratch_path("no such folder") / "puzzles.pdf");
    std::filesystem::current_path(here);

    ASSERT_TRUE(french) << french.error().message;
    EXPECT_EQ(french->exported, 2u);
    EXPECT_EQ(qpdf_check(path).status, 0);
    // The accents survive and the isolation marks around placeables are gone.
    EXPECT_NE(page_text(path, 1).find("1. Les Blancs jouent apr\xC3\xA8s e5"), std::string::npos)
        << page_text(path, 1);

    ASSERT_TRUE(chinese);
    EXPECT_EQ(qpdf_check(scratch_path("chinese.pdf")).status, 0);

    ASSERT_FALSE(no_font);
    EXPECT_EQ(no_font.error().message, "Unable to read the diagram font font/Missing.ttf");
    // The font failure must not leave a file behind at the target path.
    EXPECT_FALSE(std::filesystem::exists(scratch_path("no-font.pdf")));
    ASSERT_FALSE(unwritable);
    EXPECT_TRUE(unwritable.error().message.starts_with("Unable to write PDF file: "))
        << unwritable.error().message;
}
