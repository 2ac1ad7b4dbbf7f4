/*
 * Looks up the names of a language in the constant table of the header. The table's rows stand in
 * member order, so the enum value itself is the row number. The way back goes by checked index or
 * exact name, and an unknown one gives nothing.
 */
#include "model/language.h"

#include <cassert>

namespace app {
namespace {
    const LanguageEntry& entry_of(Language language)
    {
        // A Language cast from a stored number must be range-checked first, as language_from_index
        // does.
        assert(language_index(language) < language_count);
        return Vocabulary<Language>::entries[language_index(language)];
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
    return entry_of(language).name;
}

std::optional<Language> language_from_json_name(std::string_view name)
{
    return enum_from_name<Language>(name);
}

std::string_view language_folder(Language language)
{
    return entry_of(language).folder;
}
std::string_view language_locale(Language language)
{
    return entry_of(language).locale;
}
std::string_view language_name_id(Language language)
{
    return entry_of(language).name_id;
}
std::string_view language_read_failure_name(Language language)
{
    return entry_of(language).read_failure_name;
}

}
