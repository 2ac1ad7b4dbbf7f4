/*
 * Turns the settings text into a settings record or an error. settings_from_json parses the text,
 * then walks the field table, and for each key it finds read_value picks a reader by the C++ type
 * of the member. The first error stops further reading, and a record is returned only when no
 * field failed. A second walk then unseals the strings marked as sealed, so the caller receives
 * the token in plain form.
 */
#include "app/settings_reader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <nlohmann/json.hpp>
#include "app/settings_fields.h"
#include "app/settings_token.h"
#include "base/json.h"

namespace app {
namespace {
    using json = nlohmann::json;

    // Field readers: each fails with the key's name when the value has the wrong type or range.
    Error wrong(std::string_view key, std::string_view what)
    {
        return Error { std::string(what), std::string(key) };
    }

    Result<std::string> read_text(const json& value, std::string_view key)
    {
        if (!value.is_string())
            return tl::unexpected(wrong(key, "expected a string"));
        return value.get<std::string>();
    }

    Result<bool> read_bool(const json& value, std::string_view key)
    {
        if (!value.is_boolean())
            return tl::unexpected(wrong(key, "expected true or false"));
        return value.get<bool>();
    }

    // Any JSON number, rounded to 32 bits; one that does not fit a 32-bit float is refused.
    Result<float> read_float(const json& value, std::string_view key)
    {
        if (!value.is_number())
            return tl::unexpected(wrong(key, "expected a number"));
        // The narrowing can turn a finite double into infinity: 1e39 is a valid double but exceeds
        // the largest float, so the finite check has to follow the cast, not precede it.
        auto number = static_cast<float>(value.get<double>());
        if (!std::isfinite(number))
            return tl::unexpected(wrong(key, "the number is out of range"));
        return number;
    }

    // Only a whole number written without fraction or exponent, within the type's range.
    template <typename Int> Result<Int> read_integer(const json& value, std::string_view key)
    {
        // The library keeps a literal without a minus sign as unsigned, and is_number_integer is
        // true for those as well, so the unsigned case is tested first. For a 32-bit signed type
        // 2147483647 passes and 2147483648 falls through to the range error, while 3.0 is stored
        // as a float and gets "expected a whole number".
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
                return static_cast<Int>(number);
        } else if (value.is_number_integer()) {
            auto number = value.get<std::int64_t>();
            // Only literals with a minus sign arrive here, so the lower bound is the one left to
            // check. For an unsigned type this block vanishes and -1 ends in the range error.
            if constexpr (std::numeric_limits<Int>::is_signed) {
                if (number >= std::numeric_limits<Int>::min())
                    return static_cast<Int>(number);
            }
        } else {
            return tl::unexpected(wrong(key, "expected a whole number"));
        }
        return tl::unexpected(wrong(key, "the number is out of range"));
    }

    template <typename E> Result<E> read_enum(const json& value, std::string_view key)
    {
        if (!value.is_string())
            return tl::unexpected(wrong(key, "expected a name"));
        auto member = enum_from_name<E>(value.get_ref<const std::string&>());
        if (!member)
            return tl::unexpected(wrong(key, "unknown name \"" + value.get<std::string>() + "\""));
        return *member;
    }

    Result<Variation> read_variation(const json& value, std::string_view key)
    {
        if (!value.is_object())
            return tl::unexpected(wrong(key, "expected an object"));
        auto name = value.find("name");
        auto family = value.find("family");
        if (name == value.end() || family == value.end())
            return tl::unexpected(wrong(key, "needs both \"name\" and \"family\""));
        // The members report under their own dotted names, so the error tells which of the two was
        // wrong; the caller's key is used only when the object itself is unusable.
        auto name_text = read_text(*name, "last_variation.name");
        if (!name_text)
            return tl::unexpected(name_text.error());
        auto family_value = read_enum<Openings>(*family, "last_variation.family");
        if (!family_value)
            return tl::unexpected(family_value.error());
        return Variation { std::move(*name_text), *family_value };
    }

    // The reader of a field follows from its type.
    template <typename T> Result<T> read_value(const json& value, std::string_view key)
    {
        // Optionals are unwrapped first: null gives an empty value, and anything else goes through
        // the reader of the inner type, whose error is passed on. The bool test must stay ahead of
        // the integral one, because bool is an integral type too. A type that matches no branch is
        // read as an enumeration name.
        if constexpr (is_optional_field<T>) {
            if (value.is_null())
                return T();
            auto inner = read_value<typename T::value_type>(value, key);
            if (!inner)
                return tl::unexpected(inner.error());
            return T(std::move(*inner));
        } else if constexpr (std::is_same_v<T, std::string>) {
            return read_text(value, key);
        } else if constexpr (std::is_same_v<T, bool>) {
            return read_bool(value, key);
        } else if constexpr (std::is_same_v<T, float>) {
            return read_float(value, key);
        } else if constexpr (std::is_integral_v<T>) {
            return read_integer<T>(value, key);
        } else if constexpr (std::is_same_v<T, Variation>) {
            return read_variation(value, key);
        } else {
            return read_enum<T>(value, key);
        }
    }
}

Result<PellmoraConfig> settings_from_json(std::string_view text)
{
    auto document = base::read_json(text, base::RepeatedKey::Refused);
    if (!document)
        return tl::unexpected(document.error());
    const json& root = *document;
    if (!root.is_object())
        return fail("the settings are not a JSON object");

    PellmoraConfig settings; // every required key overwrites its field
    std::optional<Error> error;
    // A missing required key is an error; a missing optional key leaves its field empty.
    for_each_settings_field([&](const auto& field) {
        // The walk cannot be broken off from inside the lambda, so later fields return at once and
        // the first error is the one reported.
        if (error)
            return;
        using Value = std::decay_t<decltype(settings.*field.member)>;
        auto found = root.find(field.key);
        if (found == root.end()) {
            if (field.when_missing == WhenMissing::Fails)
                error = wrong(field.key, "the key is missing");
            else
                settings.*field.member = Value();
            return;
        }
        auto value = read_value<Value>(*found, field.key);
        if (!value)
            error = value.error();
        else
            settings.*field.member = std::move(*value);
    });
    if (error)
        return tl::unexpected(*error);
    // Unsealing waits until every field has been read, so a record that fails never reaches the
    // seal. The compile-time test is needed because unsealed_token accepts only strings.
    for_each_settings_field([&](const auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(settings.*field.member)>, std::string>) {
            if (field.stored == Stored::Sealed)
                settings.*field.member = unsealed_token(settings.*field.member);
        }
    });
    return settings;
}

}
