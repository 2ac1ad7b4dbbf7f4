// The program's scrambled form of files and of its built-in opening table: byte i XOR-ed with
// byte i mod 15 of a fixed key. It hides text from a casual look and protects nothing; the key
// ships inside the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace openings {

// Scrambles or unscrambles: the transform is its own inverse.
std::string scramble(std::string_view bytes);

// The text of a file scrambled with the program's key; none when the file cannot be read or
// its unscrambled bytes are not UTF-8. An empty file gives the empty text.
std::optional<std::string> read_scrambled_file(const std::filesystem::path&);

// The built-in opening table, unscrambled, with any invalid UTF-8 replaced by U+FFFD. Its
// lines are "moves|name|variation": SAN moves from the start position with English letters,
// separated by single blanks; the variation is optional.
std::string embedded_opening_table();

// The table's lines split at every "|", one trailing "\r" dropped per line; lines with fewer
// than two fields are left out.
std::vector<std::vector<std::string_view>> opening_table_fields(std::string_view table);

}
