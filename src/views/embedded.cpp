/*
 * Wraps the font's externally defined byte array in a span without copying it.
 */
#include "views/embedded.h"

#include <cstddef>

namespace views {

extern const std::uint8_t chess_alpha_font_data[];
extern const std::size_t chess_alpha_font_size;

std::span<const std::uint8_t> chess_alpha_font()
{
    return { chess_alpha_font_data, chess_alpha_font_size };
}

}
