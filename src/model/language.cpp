#include "model/language.h"

#include <cassert>

namespace app {
namespace {
    struct LanguageNames {
        std::string_view json;
        std::string_view folder;
        std::string_view locale;
        std::string_view name_id;
    };

    // In index order.
    constexpr std::array<LanguageNames, language_count> names { {
        { "English", "en-US", "en-US", "english" },
        { "Portuguese", "pt-BR", "pt-BR", "portuguese" },
        { "Spanish", "es", "es", "spanish" },
        { "French", "fr", "fr", "french" },
        { "Chinese", "cn", "cn", "chinese" },
        { "Dutch", "nl", "nl", "dutch" },
    } };

    const LanguageNames& names_of(Language language)
    {
        assert(language_index(language) < language_count);
        return names[language_index(language)];
    }
}

std::optional<Language> language_from_index(std::size_t index)
{
    if (index >= language_count)
        return std::nullopt;
    return all_languages[index];
}

std::string_view language_json_name(Language language)
{
    return names_of(language).json;
}

std::optional<Language> language_from_json_name(std::string_view name)
{
    for (Language language : all_languages) {
        if (names_of(language).json == name)
            return language;
    }
    return std::nullopt;
}

std::string_view language_folder(Language language)
{
    return names_of(language).folder;
}
std::string_view language_locale(Language language)
{
    return names_of(language).locale;
}
std::string_view language_name_id(Language language)
{
    return names_of(language).name_id;
}

}
