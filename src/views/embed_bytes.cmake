# Writes a C++ source holding the bytes of INPUT as views::SYMBOL_data / SYMBOL_size.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${NAME} at build time.\n#include <cstddef>\n#include <cstdint>\nnamespace views {\nextern const std::uint8_t ${SYMBOL}_data[];\nextern const std::size_t ${SYMBOL}_size;\nconst std::uint8_t ${SYMBOL}_data[] = {\n${bytes}\n};\nconst std::size_t ${SYMBOL}_size = ${size};\n}\n")
