// UTF-8 in its strict form (no overlong forms, no surrogates, nothing past U+10FFFF) and the
// repair of text that is not: each byte that starts no well-formed sequence stands for one
// U+FFFD, so that outside text never stops a reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t replacement_character = 0xFFFD;

// The length of the well-formed sequence that starts at `at`, or 0 when none does.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at = 0);
bool is_valid_utf8(std::string_view text);
// The bytes before the first one that starts no well-formed sequence.
std::size_t valid_utf8_prefix(std::string_view text);

inline bool is_utf8_continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Valid text unchanged; each bad byte becomes U+FFFD.
std::string to_valid_utf8(std::string_view text);
// The code points, each bad byte read as U+FFFD.
std::u32string decode_utf8(std::string_view text);

// Surrogates and values past U+10FFFF have no UTF-8 form and are written as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

}
