/*
 * Holds the UTF-8 functions of base to one table of byte strings, then to exact code points,
 * lengths and offsets. Checking, repairing and decoding get the same samples, so they must agree
 * on which bytes are bad and that each bad byte counts as one U+FFFD.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace {
struct Sample {
    const char* what;
    std::string_view bytes;
    std::string_view repaired; // the valid form: the same bytes, or U+FFFD per bad byte
};

// U+FFFD in UTF-8. As a macro for a literal it joins its neighbours, so R R is two marks in one
// string.
#define R "\xEF\xBF\xBD"
// Each bad sample breaks one rule. C0 AF would decode to a slash, which has a one-byte form; ED A0
// 80 would be the surrogate U+D800; F4 90 80 80 would be U+110000, one past the last code point. A
// truncated E2 82 gives two marks, not one for the pair. In C3 C3 A9 only the first byte is lost,
// since the second starts a valid é.
const Sample samples[] = {
    { "empty", "", "" },
    { "ASCII", "e4 e5", "e4 e5" },
    { "two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x86", "é€🏆" },
    { "the extremes", "\x7F\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
        "\x7F\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF" },
    { "overlong slash", "\xC0\xAF", R R },
    { "overlong in three bytes", "\xE0\x80\xAF", R R R },
    { "overlong in four bytes", "\xF0\x80\x80\xAF", R R R R },
    { "high surrogate", "\xED\xA0\x80", R R R },
    { "low surrogate", "\xED\xBF\xBF", R R R },
    { "past U+10FFFF", "\xF4\x90\x80\x80", R R R R },
    { "lead bytes that start nothing", "\xF5\xF8\xFF", R R R },
    { "a lone continuation byte", "a\x80z", "a" R "z" },
    { "truncated at the end", "b\xE2\x82", "b" R R },
    { "truncated before ASCII", "\xE2\x82(", R R "(" },
    { "a bad second byte keeps the next character", "\xC3\xC3\xA9", R "é" },
};
#undef R
}

TEST(Utf8, ChecksAndRepairsByteSequences)
{
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.what);
        // A sample counts as valid exactly when repairing leaves it as it is, so the table needs
        // no separate flag.
        bool valid = sample.bytes == sample.repaired;
        EXPECT_EQ(base::is_valid_utf8(sample.bytes), valid);
        EXPECT_EQ(base::to_valid_utf8(sample.bytes), sample.repaired);
        EXPECT_TRUE(base::is_valid_utf8(base::to_valid_utf8(sample.bytes)));
        // Decoding and encoding again gives the repaired text.
        std::string encoded;
        for (char32_t c : base::decode_utf8(sample.bytes))
            base::append_utf8(encoded, c);
        EXPECT_EQ(encoded, sample.repaired);
    }
}

TEST(Utf8, DecodesCodePointsAndMeasuresSequences)
{
    EXPECT_EQ(base::decode_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x86\xFF"),
        (std::u32string { U'a', 0xE9, 0x20AC, 0x1F3C6, base::replacement_character }));
    // The characters start at offsets 0, 1, 3 and 6, and the truncated one at 10. The text is 12
    // bytes long, so the valid prefix is 1 + 2 + 3 + 4 = 10.
    std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x86\xE2\x82";
    EXPECT_EQ(base::utf8_sequence_length(text, 0), 1u);
    EXPECT_EQ(base::utf8_sequence_length(text, 1), 2u);
    EXPECT_EQ(base::utf8_sequence_length(text, 2), 0u) << "inside a character";
    EXPECT_EQ(base::utf8_sequence_length(text, 3), 3u);
    EXPECT_EQ(base::utf8_sequence_length(text, 6), 4u);
    EXPECT_EQ(base::utf8_sequence_length(text, 10), 0u) << "truncated";
    EXPECT_EQ(base::utf8_sequence_length(text, 12), 0u) << "past the end";
    EXPECT_EQ(base::valid_utf8_prefix(text), 10u);
}

TEST(Utf8, EncodesOnlyWhatHasAForm)
{
    std::string out;
    // One code point for each encoded length, from one byte to four.
    for (char32_t c : { char32_t(0x24), char32_t(0xA2), char32_t(0x20AC), char32_t(0x10348) })
        base::append_utf8(out, c);
    EXPECT_EQ(out, "$\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88");
    out.clear();
    // The first and the last surrogate and the first value past U+10FFFF: each is written as
    // U+FFFD instead of being skipped.
    for (char32_t c : { char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000) })
        base::append_utf8(out, c);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}
