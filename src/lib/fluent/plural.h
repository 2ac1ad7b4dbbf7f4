// CLDR plural categories of the locales the program ships.
#pragma once

#include <optional>
#include <string_view>

namespace fluent {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };
enum class PluralType { Cardinal, Ordinal };

std::string_view plural_category_name(PluralCategory);
std::optional<PluralCategory> plural_category_from_name(std::string_view name);

// The locale is read by its language subtag: en, nl, es, fr, pt (pt-PT has its own rule) and
// zh or cn (Chinese: always other); any other language has "other" only. A number whose
// fraction needs more digits than visible_fraction_digits counts with the digits it needs.
PluralCategory plural_category(std::string_view locale, double n, int visible_fraction_digits = 0,
    PluralType type = PluralType::Cardinal);

}
