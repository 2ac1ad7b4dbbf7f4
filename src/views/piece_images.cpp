/*
 * Builds the SVG paths of a piece set from its folder name and two-character piece codes. Both
 * loaders go through piece_path, so the full set and the White icons share one folder lookup and
 * one fallback; no file is opened here.
 */
#include "views/piece_images.h"

#include <string_view>

namespace views {
namespace {
    constexpr std::array<std::string_view, 12> piece_codes { "wP", "wR", "wN", "wB", "wQ", "wK",
        "bP", "bR", "bN", "bB", "bQ", "bK" };
    constexpr std::array<std::string_view, 5> white_icon_codes { "wP", "wN", "wB", "wR", "wQ" };
}

std::string piece_folder(app::PieceTheme theme)
{
    // A value outside the enumeration falls back to the default set.
    const auto* entry = app::find_entry(theme);
    // The fallback entry is dereferenced unchecked, so Cburnett must stay in the table that
    // app::find_entry searches.
    if (!entry)
        entry = app::find_entry(app::PieceTheme::Cburnett);
    return std::string(entry->folder);
}

std::string piece_path(app::PieceTheme theme, std::string_view code)
{
    return "pieces/" + piece_folder(theme) + "/" + std::string(code) + ".svg";
}

PieceImages load_piece_images(app::PieceTheme theme)
{
    PieceImages images;
    // Each path lands at the index of its code, so the order of piece_codes fixes the layout of
    // `files`.
    for (std::size_t i = 0; i < piece_codes.size(); ++i)
        images.files[i] = piece_path(theme, piece_codes[i]);
    return images;
}

std::vector<std::string> load_white_piece_icons(app::PieceTheme theme)
{
    std::vector<std::string> icons;
    for (std::string_view code : white_icon_codes)
        icons.push_back(piece_path(theme, code));
    return icons;
}

}
