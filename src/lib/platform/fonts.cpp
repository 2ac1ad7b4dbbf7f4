/*
 * Asks fontconfig for its nearest match to a family, weight and spacing, then accepts it only if
 * it passes checks of its own. find_font holds one mutex over the whole lookup, initialises
 * fontconfig and tries the family as named. For a monospace request that fails it tries once more
 * with " Mono" appended. The checks are needed because fontconfig answers with a substitute when
 * the family is not installed.
 */
#include "platform/fonts.h"

#include <memory>
#include <mutex>
#include <string>
#include <fontconfig/fontconfig.h>

namespace platform {
namespace {
    struct PatternDeleter {
        void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
    };
    using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

    // For these names the match carries the family the system maps them to, so match_font must not
    // compare family names.
    bool is_generic(std::string_view family)
    {
        return family == "sans-serif" || family == "sans" || family == "serif"
            || family == "monospace" || family == "mono";
    }

    const FcChar8* fc_text(const std::string& text)
    {
        return reinterpret_cast<const FcChar8*>(text.c_str());
    }

    // A face may carry several family names (localised ones, too); any of them may match.
    bool has_family(FcPattern* match, const std::string& family)
    {
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (FcStrCmpIgnoreCase(name, fc_text(family)) == 0)
                return true;
        }
        return false;
    }

    // Character-cell fonts rank above FC_MONO and count as monospace too. A font that states no
    // spacing is taken as proportional.
    bool is_monospace(FcPattern* match)
    {
        int spacing = FC_PROPORTIONAL;
        return FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch
            && spacing >= FC_MONO;
    }

    std::optional<FontFile> match_font(
        const std::string& family, FontWeight weight, FontSpacing spacing)
    {
        Pattern pattern(FcPatternCreate());
        if (!pattern)
            return std::nullopt;
        FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(family));
        // Weight and slant only steer the match and are not checked afterwards, so a family
        // without a bold face can still answer a bold request.
        FcPatternAddInteger(pattern.get(), FC_WEIGHT,
            weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
        // The spacing is checked on the match, not asked for: fontconfig copies asked-for values
        // into a match whose font does not state them, so a proportional face would pass.
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        // Both substitutions must come before FcFontMatch, which expects a pattern with the
        // configuration's rules and the defaults filled in.
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
        if (!match || result != FcResultMatch)
            return std::nullopt;
        if (!is_generic(family) && !has_family(match.get(), family))
            return std::nullopt;
        if (spacing == FontSpacing::Monospace && !is_monospace(match.get()))
            return std::nullopt;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
            return std::nullopt;
        // The file text belongs to the match pattern, so it is copied into the path while the
        // pattern is still alive. The face index stays 0 when the pattern has none.
        FontFile font { reinterpret_cast<const char*>(file), 0 };
        FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.face_index);
        std::error_code error;
        if (!std::filesystem::exists(font.path, error))
            return std::nullopt;
        return font;
    }

    // fontconfig's configuration is process-wide and not safe to load from two threads at once.
    std::mutex fontconfig_mutex;
}

std::optional<FontFile> find_font(std::string_view family, FontWeight weight, FontSpacing spacing)
{
    std::lock_guard lock(fontconfig_mutex);
    if (!FcInit())
        return std::nullopt;
    std::string name(family);
    if (auto font = match_font(name, weight, spacing))
        return font;
    // The second try must pass the same checks, now against the longer name. Generic families are
    // left out because "monospace Mono" names no generic family.
    if (spacing == FontSpacing::Monospace && !is_generic(family))
        return match_font(name + " Mono", weight, spacing);
    return std::nullopt;
}
}
