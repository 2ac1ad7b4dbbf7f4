// The interface languages, their order and the names they go by in files and folders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

// The order is fixed: a language's index selects its translation bundle and is stored as a
// number in option records.
enum class Language : std::uint8_t { English, Portuguese, Spanish, French, Chinese, Dutch };

inline constexpr std::size_t language_count = 6;
inline constexpr std::array<Language, language_count> all_languages { Language::English,
    Language::Portuguese, Language::Spanish, Language::French, Language::Chinese, Language::Dutch };

constexpr std::size_t language_index(Language language)
{
    return static_cast<std::size_t>(language);
}
// None for an index past the last language.
std::optional<Language> language_from_index(std::size_t index);

// The member's name, which is also its JSON form in the settings file ("English", "Dutch").
std::string_view language_json_name(Language);
// Exact match only: letter case counts, and nothing else names a language.
std::optional<Language> language_from_json_name(std::string_view name);

// The folder of the language's translation file under translations/ ("en-US", "cn").
std::string_view language_folder(Language);
// The locale its bundle is made for ("pt-BR", "cn").
std::string_view language_locale(Language);
// The message id of the language's own name in the language pick list ("english").
std::string_view language_name_id(Language);

// One entry of the language pick list: the language the label is shown in, and the language
// that choosing the entry selects.
struct LanguageOption {
    Language display = Language::English;
    Language offered = Language::English;

    bool operator==(const LanguageOption&) const = default;
};

}
