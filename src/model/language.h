// The interface languages, their order and the names they go by in files and folders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include "model/vocabulary.h"

// The languages in their fixed order: a language's index selects its translation bundle and
// is stored as a number in option records. Each line: the member (also its name in the
// settings file), the folder of its translation file under translations/, the locale its
// bundle is made for, the message id of its own name in the language pick list, and how the
// message of a translation file that cannot be read names it.
#define TNK_LANGUAGES(X)                                                                           \
    X(English, "en-US", "en-US", "english", "en-US")                                               \
    X(Portuguese, "pt-BR", "pt-BR", "portuguese", "pt-BR")                                         \
    X(Spanish, "es", "es", "spanish", "ES")                                                        \
    X(French, "fr", "fr", "french", "FR")                                                          \
    X(Chinese, "cn", "cn", "chinese", "CN")                                                        \
    X(Dutch, "nl", "nl", "dutch", "NL")

namespace app {

#define TNK_MEMBER(member, ...) member,
enum class Language : std::uint8_t { TNK_LANGUAGES(TNK_MEMBER) };
#undef TNK_MEMBER

struct LanguageEntry {
    Language value;
    std::string_view name;
    std::string_view folder;
    std::string_view locale;
    std::string_view name_id;
    std::string_view read_failure_name;
};

template <> struct Vocabulary<Language> {
#define TNK_ENTRY(member, folder, locale, name_id, read_failure_name)                              \
    LanguageEntry { Language::member, #member, folder, locale, name_id, read_failure_name },
    static constexpr std::array entries { TNK_LANGUAGES(TNK_ENTRY) };
#undef TNK_ENTRY
};
static_assert(is_in_member_order<Language>());

inline constexpr std::size_t language_count = enum_count<Language>();
inline constexpr std::array<Language, language_count> all_languages = all_members<Language>();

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
// How the message of a translation file that cannot be read names the language ("ES").
std::string_view language_read_failure_name(Language);

// One entry of the language pick list: the language the label is shown in, and the language
// that choosing the entry selects.
struct LanguageOption {
    Language display = Language::English;
    Language offered = Language::English;

    bool operator==(const LanguageOption&) const = default;
};

}
