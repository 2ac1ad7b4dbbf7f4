// Finding installed font files through fontconfig.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {
enum class FontWeight { Regular, Bold };
enum class FontSpacing { Proportional, Monospace };

struct FontFile {
    std::filesystem::path path;
    int face_index = 0; // the face within a collection (.ttc), such as Noto Sans CJK SC
};

// The best installed face of `family` ("DejaVu Sans", "Noto Sans CJK SC"), or none when the
// family is not installed: fontconfig's substitute from another family does not count. The
// generic families "sans-serif", "serif" and "monospace" take whatever the system maps them
// to. Monospace asks for a fixed-pitch face: the family's own, else "<family> Mono" ("DejaVu
// Sans" gives DejaVu Sans Mono), else none.
std::optional<FontFile> find_font(std::string_view family, FontWeight weight = FontWeight::Regular,
    FontSpacing spacing = FontSpacing::Proportional);

inline std::optional<std::filesystem::path> find_font_file(std::string_view family,
    FontWeight weight = FontWeight::Regular, FontSpacing spacing = FontSpacing::Proportional)
{
    if (auto font = find_font(family, weight, spacing))
        return font->path;
    return std::nullopt;
}
}
