/*
 * Picks the plural category a language gives a number, and converts categories to and from their
 * names. plural_category first settles infinities and NaN, then reduces the locale to a rule set
 * and the number to its operands, and hands both to the cardinal or ordinal rules. Those rules see
 * the number only through its operands, so the count of visible fraction digits can change the
 * answer for the same value. Nothing here keeps state between calls.
 */
#include "fluent/plural.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <fmt/format.h>

namespace fluent {
namespace {

    // CLDR's operands of a decimal number: i the integer digits, v the count of visible fraction
    // digits, f those digits as a number. The compact exponent e is always 0 here.
    struct Operands {
        double n = 0;
        uint64_t i = 0;
        int v = 0;
        uint64_t f = 0;
    };

    // The sign is dropped, so -1 counts like 1. For 1.5 with no digits asked for, the shortest
    // text "1.5" needs one digit, which gives i = 1, v = 1 and f = 5.
    Operands operands_of(double value, int visible_fraction_digits)
    {
        Operands operands;
        double magnitude = std::fabs(value);
        operands.n = magnitude;
        if (!std::isfinite(magnitude))
            return operands;
        // Beyond 2^53 every double is whole; the integer digits then saturate, which no rule's
        // remainder cares about in practice.
        operands.i = magnitude >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(magnitude);
        int digits = std::clamp(visible_fraction_digits, 0, 15);
        if (magnitude < 1e15) {
            // The shortest text that reads back as the same number tells the digits it needs.
            std::string shortest = fmt::format("{}", magnitude);
            size_t point = shortest.find('.');
            // Text with an exponent, such as 1.5e-07, is passed over because the characters after
            // its point do not count the fraction digits.
            if (point != std::string::npos && shortest.find('e') == std::string::npos)
                digits = std::max(digits, static_cast<int>(shortest.size() - point - 1));
            // Fifteen digits keep f below 10^15, well inside 64 bits. 0.1 + 0.2 needs 17, so it is
            // cut to 0.300000000000000.
            digits = std::min(digits, 15);
            std::string fixed = fmt::format("{:.{}f}", magnitude, digits);
            point = fixed.find('.');
            if (point != std::string::npos) {
                // Rounding can carry into the integer part: 0.9999999999999999 prints as
                // 1.000000000000000, so i is read again from the text and becomes 1.
                operands.i = std::stoull(fixed.substr(0, point));
                operands.f = std::stoull(fixed.substr(point + 1));
            }
        }
        operands.v = digits;
        return operands;
    }

    enum class Rules { English, Dutch, Spanish, French, Portuguese, EuropeanPortuguese, None };

    Rules rules_of(std::string_view locale)
    {
        size_t end = locale.find_first_of("-_");
        std::string language(locale.substr(0, end));
        for (char& c : language)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (language == "en")
            return Rules::English;
        if (language == "nl")
            return Rules::Dutch;
        if (language == "es")
            return Rules::Spanish;
        if (language == "fr")
            return Rules::French;
        if (language == "pt") {
            // Everything after the first separator is compared as one piece, in any letter case:
            // "pt_pt" gets the European rule, plain "pt" the other one.
            std::string region(end == std::string_view::npos ? "" : locale.substr(end + 1));
            for (char& c : region)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return region == "PT" ? Rules::EuropeanPortuguese : Rules::Portuguese;
        }
        return Rules::None; // zh, and "cn" as the program names Chinese: other only
    }

    PluralCategory cardinal(Rules rules, const Operands& o)
    {
        // e = 0 and i != 0 and i % 1000000 = 0 and v = 0
        bool millions = o.i != 0 && o.i % 1000000 == 0 && o.v == 0;
        switch (rules) {
        case Rules::English: // one: i = 1 and v = 0
        case Rules::Dutch:
            return o.i == 1 && o.v == 0 ? PluralCategory::One : PluralCategory::Other;
        // The test on n ignores visible zeros: 1 shown as 1.0 is still one here, while English
        // gives other because v is 1.
        case Rules::Spanish: // one: n = 1
            if (o.n == 1)
                return PluralCategory::One;
            return millions ? PluralCategory::Many : PluralCategory::Other;
        case Rules::French: // one: i = 0,1
        case Rules::Portuguese: // one: i = 0..1
            // i drops the fraction, so 0, 0.5 and 1.9 all give one.
            if (o.i <= 1)
                return PluralCategory::One;
            return millions ? PluralCategory::Many : PluralCategory::Other;
        case Rules::EuropeanPortuguese: // one: i = 1 and v = 0
            if (o.i == 1 && o.v == 0)
                return PluralCategory::One;
            return millions ? PluralCategory::Many : PluralCategory::Other;
        case Rules::None:
            break;
        }
        return PluralCategory::Other;
    }

    // 21 ends in 1 and gives one in English; 11 and 111 do too, but their last two digits hold
    // them back and they give other.
    PluralCategory ordinal(Rules rules, const Operands& o)
    {
        bool whole = o.f == 0;
        if (rules == Rules::English && whole) {
            uint64_t last = o.i % 10;
            uint64_t last_two = o.i % 100;
            if (last == 1 && last_two != 11)
                return PluralCategory::One;
            if (last == 2 && last_two != 12)
                return PluralCategory::Two;
            if (last == 3 && last_two != 13)
                return PluralCategory::Few;
        }
        if (rules == Rules::French && o.n == 1)
            return PluralCategory::One;
        return PluralCategory::Other;
    }

    // The order must follow PluralCategory, because both lookups below convert between index and
    // enumerator by a plain cast.
    constexpr std::array<std::string_view, 6> names
        = { "zero", "one", "two", "few", "many", "other" };

}

std::string_view plural_category_name(PluralCategory category)
{
    return names[static_cast<size_t>(category)];
}

std::optional<PluralCategory> plural_category_from_name(std::string_view name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<PluralCategory>(i);
    }
    return std::nullopt;
}

PluralCategory plural_category(
    std::string_view locale, double n, int visible_fraction_digits, PluralType type)
{
    if (!std::isfinite(n))
        return PluralCategory::Other;
    Rules rules = rules_of(locale);
    Operands operands = operands_of(n, visible_fraction_digits);
    return type == PluralType::Cardinal ? cardinal(rules, operands) : ordinal(rules, operands);
}

}
