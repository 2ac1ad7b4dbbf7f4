// The program's scrambled form of files and of its built-in opening table: byte i XOR-ed with
// byte i mod 15 of a fixed key. It hides text from a casual look and protects nothing; the key
// ships inside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "base/result.h"

namespace openings {

// Scrambles or unscrambles: the transform is its own inverse.
std::string scramble(std::string_view bytes);

// A scrambled game file larger than this is not read: the game readers keep a few thousand
// games of it at most.
inline constexpr std::uint64_t max_scrambled_file_size = std::uint64_t(256) << 20;

// The text of a file scrambled with the program's key; an error when the file cannot be read
// (not a regular file, larger than the limit above) or its unscrambled bytes are not UTF-8.
// An empty file gives the empty text.
Result<std::string> read_scrambled_file(const std::filesystem::path&);

// The built-in opening table, unscrambled, with any invalid UTF-8 replaced by U+FFFD. Its
// lines are "moves|name|variation": SAN moves from the start position with English letters,
// separated by single blanks; the variation is optional.
std::string embedded_opening_table();

// The table's lines split at every "|", one trailing "\r" dropped per line; lines with fewer
// than two fields are left out.
std::vector<std::vector<std::string_view>> opening_table_fields(std::string_view table);

}
