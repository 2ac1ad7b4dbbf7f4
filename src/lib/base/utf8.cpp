/*
 * Checks, repairs, decodes and encodes UTF-8. The length of the sequence at a position, with 0 for
 * malformed, is the basis for the rest: validation adds up lengths until it meets a 0, while
 * repair and decoding put U+FFFD in place of one byte and resume at the next. Encoding goes the
 * other way and replaces code points that have no UTF-8 form.
 */
#include "base/utf8.h"

namespace base {
namespace {
    constexpr std::string_view replacement_bytes = "\xEF\xBF\xBD";

    // The sequence at `at`, given that its first byte is not ASCII: the ranges of the Unicode
    // standard's table of well-formed byte sequences.
    std::size_t multibyte_length(std::string_view text, std::size_t at)
    {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
        unsigned char lead = byte(0);
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            // A continuation byte cannot lead; C0 and C1 would only start overlong forms, and F5
            // and above would pass U+10FFFF.
            return 0;
        }
        // The size test comes first so that byte(1) is not read past the end. The subtraction
        // cannot wrap, as callers pass an `at` inside the text.
        if (text.size() - at < length || byte(1) < low || byte(1) > high)
            return 0;
        // The second byte has passed its narrower range; the others need only be continuation
        // bytes.
        for (std::size_t i = 2; i < length; ++i)
            if (!is_utf8_continuation(static_cast<char>(byte(i))))
                return 0;
        return length;
    }

    // Expects a sequence already found well-formed. For E2 82 AC the lead is masked with 0x7F >> 3
    // = 0x0F, leaving 2; adding six bits from each following byte gives 0x82, then 0x20AC.
    char32_t code_point_of(std::string_view sequence)
    {
        auto lead = static_cast<unsigned char>(sequence[0]);
        if (sequence.size() == 1)
            return lead;
        char32_t code = lead & (0x7F >> sequence.size());
        for (std::size_t i = 1; i < sequence.size(); ++i)
            code = (code << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
        return code;
    }
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    if (static_cast<unsigned char>(text[at]) < 0x80)
        return 1;
    return multibyte_length(text, at);
}

std::size_t valid_utf8_prefix(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII is stepped over here without a call, which keeps the common case short.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = multibyte_length(text, i);
        if (length == 0)
            break;
        i += length;
    }
    return i;
}

bool is_valid_utf8(std::string_view text)
{
    return valid_utf8_prefix(text) == text.size();
}

// Alternates between copying the longest valid run and replacing one bad byte. In E2 82 41 the
// cut-off sequence gives two U+FFFD, one for E2 and one for 82, and then 41 is kept.
std::string to_valid_utf8(std::string_view text)
{
    std::string out;
    // Only a first guess: each replaced byte grows to three, so the result can be longer than the
    // input.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t valid = valid_utf8_prefix(text.substr(i));
        out.append(text.substr(i, valid));
        i += valid;
        if (i < text.size()) {
            out.append(replacement_bytes);
            ++i;
        }
    }
    return out;
}

std::u32string decode_utf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = utf8_sequence_length(text, i);
        // The loop condition rules out the end of the text, so 0 can only mean a bad byte here.
        if (length == 0) {
            out.push_back(replacement_character);
            ++i;
        } else {
            out.push_back(code_point_of(text.substr(i, length)));
            i += length;
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t code)
{
    // Done before the length is chosen, so the replacement takes the three-byte branch like any
    // other code point of its size.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = replacement_character;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // The top four bits go into the lead and six into each following byte: U+20AC gives E2,
        // 82, AC.
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}
