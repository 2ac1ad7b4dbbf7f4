/*
 * Tests PDF output from the bottom up: the text of single objects, then page content, then whole
 * documents and font streams. Content bytes go into a small document built by one_page, whose
 * write call returns either the file's bytes or an error. Some tests search those bytes directly,
 * while one saves them and lets external tools check, read and render the file. A document needs
 * its reserved objects filled and its root set before it can be written.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include "pdf/content.h"
#include "pdf/document.h"
#include "pdf/object.h"
#include "pdf/pdf_tools.h"

namespace {
using namespace pdf_tools;

// A one-page document: the page tree after the page, as reserved numbers allow.
pdf::Document one_page(const std::string& content)
{
    // Numbers follow the order of the calls: font 1, pages 2, content 3, page 4, catalog 5. The
    // cross-reference test relies on these five objects and on root 5, so an added object changes
    // its expected text.
    pdf::Document doc;
    pdf::Ref font = doc.add(pdf::Dictionary { { "Type", pdf::Name { "Font" } },
        { "Subtype", pdf::Name { "Type1" } }, { "BaseFont", pdf::Name { "Helvetica" } },
        { "Encoding", pdf::Name { "WinAnsiEncoding" } } });
    // The page names its parent and the parent lists the page, so one number has to exist before
    // its object does.
    pdf::Ref pages = doc.reserve();
    pdf::Ref stream = doc.add(pdf::Stream { {}, content });
    pdf::Ref page = doc.add(pdf::Dictionary {
        { "Type", pdf::Name { "Page" } }, { "Parent", pages }, { "Contents", stream } });
    // Resources and MediaBox sit on the tree node, and the page inherits them. The font key must
    // equal the name given to set_font.
    doc.set(pages,
        pdf::Dictionary { { "Type", pdf::Name { "Pages" } }, { "Count", 1 },
            { "Kids", pdf::Array { page } },
            { "Resources",
                pdf::Dictionary { { "Font", pdf::Dictionary { { "Body Text", font } } } } },
            { "MediaBox", pdf::Array { 0, 0, 600, 850 } } });
    doc.set_root(
        doc.add(pdf::Dictionary { { "Type", pdf::Name { "Catalog" } }, { "Pages", pages } }));
    return doc;
}
}

TEST(PdfObjects, WriteTheirTextForm)
{
    struct Case {
        pdf::Object object;
        std::string text;
    };
    // Names write special and non-ASCII bytes as # and two hex digits, while strings use
    // backslashes. Reals are rounded to four decimals and lose trailing zeros, so 0.1 + 0.2 gives
    // 0.3.
    const Case cases[] = {
        { pdf::Name { "Chess Alpha" }, "/Chess#20Alpha" },
        { pdf::Name { "a#b/c(d)" }, "/a#23b#2Fc#28d#29" },
        { pdf::Name { "\xC3\xA9" }, "/#C3#A9" },
        { pdf::String { "7)  1. ...  Nf6" }, "(7\\)  1. ...  Nf6)" },
        { pdf::String { "a\\b(c\rd" }, "(a\\\\b\\(c\\rd)" },
        { 1.5, "1.5" },
        { 25.0, "25" },
        { -0.12345, "-0.1235" },
        { 0.1 + 0.2, "0.3" },
        { std::int64_t { -7 }, "-7" },
        { pdf::Array { 0, 0, pdf::Ref { 5 } }, "[0 0 5 0 R]" },
        { pdf::Dictionary {
              { "Type", pdf::Name { "Page" } }, { "Flag", true }, { "None", nullptr } },
            "<< /Type /Page /Flag true /None null >>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdf::write_object(c.object), c.text);
}

TEST(PdfObjects, DictionaryKeysKeepOrderAndReplace)
{
    pdf::Dictionary d { { "B", 1 }, { "A", 2 } };
    // Setting an existing key changes its value in place, so B stays ahead of A.
    d.set("B", 3);
    EXPECT_EQ(pdf::write_object(d), "<< /B 3 /A 2 >>");
    ASSERT_NE(d.find("A"), nullptr);
    EXPECT_EQ(d.find("C"), nullptr);
}

TEST(PdfContent, WritesOneOperationALine)
{
    // Operands come before their operator. The second move is relative to the first, so it leads
    // to y = 780 - 25 = 755.
    pdf::Content content;
    content.begin_text()
        .set_font("Chess Alpha", 25)
        .fill_rgb(0, 0, 0)
        .move_text(75, 780)
        .show_text("tJnWlNjT")
        .move_text(0, -25)
        .end_text();
    EXPECT_EQ(content.bytes(),
        "BT\n/Chess#20Alpha 25 Tf\n0 0 0 rg\n75 780 Td\n(tJnWlNjT) Tj\n0 -25 Td\nET\n");
}

TEST(PdfContent, TextBecomesWinAnsiBytes)
{
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        { "Nf3", "Nf3" }, { "apr\xC3\xA8s", "apr\xE8s" }, // è
        { "\xE2\x82\xAC \xE2\x80\x94", "\x80 \x97" }, // euro sign, em dash
        { "a\xE2\x81\xA8"
          "e5\xE2\x81\xA9",
            "ae5" }, // isolation marks dropped
        { "\xE7\x99\xBD", "?" }, // a character the encoding lacks
        { "x\xFFy\xC3", "x?y?" }, // malformed and cut-off sequences
        { "\xC0\xAF", "??" }, // overlong form
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdf::to_win_ansi(c.utf8), c.bytes) << c.utf8;
}

TEST(PdfDocument, WritesAFileThatToolsAcceptAndRead)
{
    // Long enough to be compressed, with the characters a literal string must escape.
    pdf::Content content;
    // BT resets the text position, so each line can give absolute coordinates. The last one lies
    // at 800 - 18 * 39 = 98, still on the page.
    for (int line = 0; line < 40; ++line)
        content.begin_text()
            .set_font("Body Text", 12)
            .fill_rgb(0, 0, 0)
            .move_text(75, 800 - 18 * line)
            .show_text(
                pdf::to_win_ansi(std::to_string(line + 1) + ")  1. ...  Nf6 (\\) apr\xC3\xA8s"))
            .end_text();
    auto bytes = one_page(content.bytes()).write();
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_TRUE(bytes->starts_with("%PDF-1.7\n"));
    EXPECT_NE(bytes->find("/Filter /FlateDecode"), std::string::npos);
    auto path = save("document.pdf", *bytes);

    ToolRun check = qpdf_check(path);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
        << check.output;

    ToolRun text = pdf_text(path);
    EXPECT_EQ(text.status, 0) << text.output;
    // The extractor folds runs of blanks, so only the characters are compared.
    EXPECT_NE(text.output.find("40) 1. ... Nf6 (\\) apr\xC3\xA8s"), std::string::npos)
        << text.output;

    // The renderer takes a stem and adds the page number and extension itself.
    auto image = scratch_path("document");
    ToolRun render = render_pages(path, image);
    EXPECT_EQ(render.status, 0) << render.output;
    EXPECT_TRUE(std::filesystem::exists(image.string() + "-1.png"));
}

TEST(PdfDocument, CompressesOnlyWhenThatSavesEnough)
{
    std::string data;
    for (int i = 0; i < 30; ++i)
        data += "0 -25 Td\n";
    // The saving is measured, not fixed, because the compressed size can differ between zlib
    // builds.
    std::size_t saving = data.size() - pdf::deflate(data).size();
    ASSERT_GT(saving, 20u);

    auto compressed = [&](std::size_t min_saving) {
        auto bytes = one_page(data).write({ min_saving, true });
        EXPECT_TRUE(bytes);
        return bytes->find("/Filter /FlateDecode") != std::string::npos;
    };
    // The limit is inclusive: a saving equal to the minimum compresses, and asking for one byte
    // more does not.
    EXPECT_TRUE(compressed(saving));
    EXPECT_FALSE(compressed(saving + 1));
    // A short stream stays as it is under the usual 20 bytes.
    auto small = one_page("BT ET\n").write();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->find("/FlateDecode"), std::string::npos);
    // Length counts the 6 content bytes, without the newline written before endstream.
    EXPECT_NE(small->find("<< /Length 6 >>\nstream\nBT ET\n\nendstream"), std::string::npos);
}

TEST(PdfDocument, CrossReferenceOffsetsPointAtTheirObjects)
{
    auto bytes = one_page("BT ET\n").write();
    ASSERT_TRUE(bytes);
    // Including "0 6" keeps the search from stopping at the "xref" inside "startxref". The six
    // entries are the free entry and five objects.
    std::size_t xref = bytes->rfind("xref\n0 6\n");
    ASSERT_NE(xref, std::string::npos);
    // The header "xref\n0 6\n" has 9 bytes and each entry has 20, the first ten being the object's
    // offset in decimal digits.
    std::size_t at = xref + 9 + 20; // past the free entry
    for (int number = 1; number <= 5; ++number, at += 20) {
        std::size_t offset = std::stoul(bytes->substr(at, 10));
        // The added 6 is the length of " 0 obj".
        EXPECT_EQ(bytes->substr(offset, std::to_string(number).size() + 6),
            std::to_string(number) + " 0 obj");
    }
    EXPECT_NE(bytes->find("trailer\n<< /Size 6 /Root 5 0 R >>\nstartxref\n" + std::to_string(xref)
                  + "\n%%EOF\n"),
        std::string::npos);
}

TEST(PdfDocument, RefusesAnIncompleteDocument)
{
    pdf::Document unfilled;
    // The reserved number is the first one handed out and is never filled, hence "object 1" in the
    // error.
    pdf::Ref reserved = unfilled.reserve();
    unfilled.set_root(unfilled.add(pdf::Dictionary { { "Pages", reserved } }));
    auto a = unfilled.write();
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().where, "object 1");

    pdf::Document dangling;
    // Number 9 was never handed out by this document, so the reference has no target.
    dangling.set_root(dangling.add(pdf::Dictionary { { "Pages", pdf::Ref { 9 } } }));
    EXPECT_FALSE(dangling.write());

    pdf::Document rootless;
    rootless.add(pdf::Dictionary {});
    EXPECT_FALSE(rootless.write());
}

TEST(PdfFont, EmbedsOnlyTrueTypeFiles)
{
    // The explicit length is needed because the literal starts with a zero byte and would
    // otherwise give an empty string. With 20 filler bytes the total is 24, the value expected in
    // Length1.
    std::string font("\0\1\0\0", 4);
    font += std::string(20, 'x');
    auto stream = pdf::truetype_font_file(font);
    ASSERT_TRUE(stream);
    EXPECT_EQ(pdf::write_object(stream->dictionary), "<< /Length1 24 >>");
    EXPECT_FALSE(pdf::truetype_font_file("<html>not a font</html>"));
    EXPECT_FALSE(pdf::truetype_font_file(""));
}
