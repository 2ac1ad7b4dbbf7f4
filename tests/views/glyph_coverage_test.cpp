// Every character the program can draw has a glyph: the texts of the six translation files, the
// texts written into the program's sources (labels, headings, status lines) and the diagram
// font's piece letters. The atlas is grown for them as a window grows it for the texts on
// screen, so what is checked is what the fonts installed can draw, not a list fixed beforehand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "base/utf8.h"
#include "lang/lang.h"
#include "toolkit/fonts.h"
#include "views/board_grid.h"
#include "views/embedded.h"

namespace {

namespace fs = std::filesystem;

// The caller must pass a hex digit, as there is no check: whatever is neither 0-9 nor a-f is
// treated as A-F. '7' gives 7, 'b' gives 11 and 'F' gives 15.
int hex_value(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
}

// The string literals of a C++ source, escapes resolved; comments, character literals and
// preprocessor lines are skipped.
std::vector<std::string> string_literals(const std::string& source)
{
    std::vector<std::string> found;
    std::size_t i = 0, n = source.size();
    // Starts true so that a directive on the very first line is recognised. Blanks leave it as it
    // is, so an indented # still counts, while a # later in a line does not.
    bool line_start = true;
    while (i < n) {
        char c = source[i];
        if (line_start && c == '#') {
            // Stops on the newline without consuming it; the next pass sees it and sets line_start
            // again.
            while (i < n && source[i] != '\n')
                ++i;
            continue;
        }
        if (c == '\n')
            line_start = true;
        else if (c != ' ' && c != '\t')
            line_start = false;
        // Comments are tested before quotes, so a quote inside a comment never opens a literal.
        if (source.compare(i, 2, "//") == 0) {
            while (i < n && source[i] != '\n')
                ++i;
        } else if (source.compare(i, 2, "/*") == 0) {
            std::size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '\'') {
            // Without this branch the quote in '"' would open a string and swallow the code after
            // it. The character after a backslash is skipped, so '\'' does not end early.
            for (++i; i < n && source[i] != '\''; ++i)
                if (source[i] == '\\')
                    ++i;
            ++i;
        } else if (source.compare(i, 3, "R\"(") == 0) {
            // Reached at the R, before the scan gets to the quote, so the text is taken as written
            // with no escapes resolved. With no closing mark, substr clamps its count to the end
            // of the source and the scan finishes.
            std::size_t end = source.find(")\"", i + 3);
            found.push_back(source.substr(i + 3, end - i - 3));
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '"') {
            std::string text;
            for (++i; i < n && source[i] != '"'; ++i) {
                if (source[i] != '\\') {
                    text += source[i];
                    continue;
                }
                char e = source[++i];
                if (e == 'u' || e == 'U') {
                    int digits = e == 'u' ? 4 : 8;
                    char32_t code = 0;
                    for (int d = 0; d < digits; ++d)
                        code = code * 16 + char32_t(hex_value(source[++i]));
                    base::append_utf8(text, code);
                } else if (e == 'n' || e == 't') {
                    // Line breaks and tabs need no glyph of their own; a space keeps the words on
                    // either side apart.
                    text += ' ';
                } else if (e == 'x') {
                    text += '?'; // raw bytes: no text a user reads
                    // A \x escape has no fixed length, so every hex digit that follows belongs to
                    // it and the whole escape leaves one '?'.
                    while (i + 1 < n && std::isxdigit(static_cast<unsigned char>(source[i + 1])))
                        ++i;
                } else {
                    // Covers escapes such as \" and \\, which stand for the character itself.
                    text += e;
                }
            }
            ++i;
            found.push_back(std::move(text));
        } else {
            ++i;
        }
    }
    return found;
}

// Where each text came from, for the report.
using Texts = std::vector<std::pair<std::string, std::string>>;

Texts program_texts()
{
    Texts texts;
    for (const std::string& text :
        app::translation_texts(fs::path(TNK_SOURCE_DIR) / "data" / "translations"))
        texts.emplace_back("a translation file", text);
    // Only these folders are searched, so a new source folder with texts to draw has to be added
    // here. A folder that does not exist makes the iterator throw, so a renamed one fails the test
    // instead of dropping out of it.
    for (const char* folder :
        { "app", "board", "games", "lang", "model", "openings", "puzzles", "views" })
        for (const auto& entry :
            fs::recursive_directory_iterator(fs::path(TNK_SOURCE_DIR) / "src" / folder)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream source;
            source << in.rdbuf();
            for (std::string& literal : string_literals(source.str()))
                texts.emplace_back(entry.path().filename().string(), std::move(literal));
        }
    return texts;
}

// The two adjacent literals form one source text with quotes in an include, a line comment, a
// character literal and a block comment. Only the two arguments of f may come back, the second
// with both kinds of Unicode escape and an escaped quote resolved.
TEST(GlyphCoverage, LiteralsAreReadWithTheirEscapes)
{
    auto found = string_literals("#include \"x.h\"\n// \"not\" this\nauto a = '\"'; f(\"🌐 DB\", "
                                 "\"\\u2261 \\U0001F680\\\"\"); /* \"no\" */");
    EXPECT_EQ(found, (std::vector<std::string> { "🌐 DB", "≡ 🚀\"" }));
}

TEST(GlyphCoverage, EveryTextTheProgramDrawsHasItsGlyphs)
{
    Texts texts = program_texts();
    // Guards against an empty pass: with few or no texts collected, the loops below would find
    // nothing missing.
    ASSERT_GT(texts.size(), 1000u);
    auto made = toolkit::Fonts::create({});
    ASSERT_TRUE(made) << made.error().text();
    toolkit::Fonts& fonts = **made;
    const toolkit::FontFace faces[]
        = { toolkit::FontFace::sans(), toolkit::FontFace::sans_bold(), toolkit::FontFace::mono() };
    // All requests are made before the single rebuild, so the atlas is built once for every text
    // and face together.
    for (const auto& [from, text] : texts)
        for (const auto& face : faces)
            fonts.need(face, 16, text);
    ASSERT_TRUE(fonts.rebuild());
    ASSERT_FALSE(fonts.is_stale());

    // Keyed by character, and emplace keeps the first entry, so each missing character is reported
    // once with the first text that needed it.
    std::map<char32_t, std::string> missing; // a character and a text that needs it
    for (const auto& [from, text] : texts)
        for (const auto& face : faces) {
            ImFont* font = fonts.font(face, 16);
            ASSERT_EQ(font->FontSize, 16);
            // The check runs on what display_text returns, not on the raw text, so a character it
            // replaces is looked up in its replaced form.
            for (char32_t c : base::decode_utf8(toolkit::display_text(text))) {
                if (c < 0x20)
                    continue;
                // The lookup without fallback returns null for a missing character; the ordinary
                // one would return the fallback glyph and hide the gap.
                const ImFontGlyph* glyph = font->FindGlyphNoFallback(ImWchar(c));
                // Emoji glyphs exist once painted from the colour font.
                bool emoji = c >= 0xE000 && c <= 0xF8FF;
                // U+FFFD counts as missing even where a font has a glyph for it, because it stands
                // for a character that was lost.
                if (!glyph || (emoji && !glyph->Colored) || c == 0xFFFD)
                    missing.emplace(c, from + ": \"" + text + "\"");
            }
        }
    for (const auto& [c, where] : missing)
        ADD_FAILURE() << "no glyph for U+" << std::hex << std::uppercase << std::uint32_t(c)
                      << " of " << where;
}

TEST(GlyphCoverage, DiagramFontHasEveryPieceLetter)
{
    auto bytes = views::chess_alpha_font();
    toolkit::FontOptions options;
    options.registered.push_back(
        { views::diagram_font_family, std::vector<std::uint8_t>(bytes.begin(), bytes.end()) });
    auto made = toolkit::Fonts::create(std::move(options));
    ASSERT_TRUE(made) << made.error().text();
    toolkit::Fonts& fonts = **made;
    auto face = toolkit::FontFace::named(views::diagram_font_family);
    // Begins with the empty dark and light squares; the loops add 2 colours by 6 kinds by 2 square
    // shades, 24 more.
    std::string letters
        = views::alpha_glyph(std::nullopt, true) + views::alpha_glyph(std::nullopt, false);
    for (auto colour : { chess::Color::White, chess::Color::Black })
        for (int kind = 0; kind < 6; ++kind)
            for (bool dark : { false, true })
                letters
                    += views::alpha_glyph(chess::Piece { colour, chess::PieceType(kind) }, dark);
    fonts.need(face, 64, letters);
    ASSERT_TRUE(fonts.rebuild());
    ImFont* font = fonts.font(face, 64);
    ASSERT_NE(font, fonts.font(toolkit::FontFace::sans(), 64)); // the family itself, not sans
    // Goes through the string byte by byte, which relies on each diagram letter being a single
    // byte.
    for (char letter : letters)
        EXPECT_NE(font->FindGlyphNoFallback(ImWchar(letter)), nullptr) << letter;
}

}
