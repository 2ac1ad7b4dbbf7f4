/*
 * Builds the settings text by appending to one string, field by field in the order of the field
 * table. write_value chooses the form from the member's type, much as the reader chooses its
 * parser, so a new field type needs a branch on both sides. Strings marked as sealed bypass it and
 * are sealed before they are written.
 */
#include "app/settings_writer.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>
#include "app/settings_fields.h"
#include "app/settings_token.h"
#include "base/json.h"
#include "base/utf8.h"

namespace app {
namespace {
    // Each byte that is not UTF-8 becomes U+FFFD, so that what is written always reads back.
    void write_string(std::string& out, std::string_view raw)
    {
        base::append_json_string(out, base::to_valid_utf8(raw));
    }

    // The shortest text that reads back as the same 32-bit value, with ".0" after a whole
    // number.
    void write_float(std::string& out, float value)
    {
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
        // The shortest form of a float is far below 64 characters, so the conversion cannot run
        // out of room and its error code is not consulted.
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out += text;
        // 1 becomes "1.0", while "0.1" and "1e+20" already show that they are not integers and
        // stay as they are.
        if (text.find_first_of(".e") == std::string_view::npos)
            out += ".0";
    }

    // The writer of a field follows from its type.
    template <typename T> void write_value(std::string& out, const T& value)
    {
        if constexpr (is_optional_field<T>) {
            if (value)
                write_value(out, *value);
            else
                out += "null";
        } else if constexpr (std::is_same_v<T, std::string>) {
            write_string(out, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            // Must come before the integral branch, which would write a bool as 1 or 0.
            out += value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, float>) {
            write_float(out, value);
        } else if constexpr (std::is_integral_v<T>) {
            out += std::to_string(value);
        } else if constexpr (std::is_same_v<T, Variation>) {
            out += "{\n    \"name\": ";
            write_string(out, value.name);
            out += ",\n    \"family\": ";
            write_string(out, enum_name(value.family));
            out += "\n  }";
        } else {
            write_string(out, enum_name(value));
        }
    }
}

std::string settings_to_json(const PellmoraConfig& settings)
{
    std::string out = "{\n";
    for_each_settings_field([&](const auto& field) {
        // The opening brace and newline take two characters, so a longer text means a field has
        // already been written and needs a comma after it.
        if (out.size() > 2)
            out += ",\n";
        out += "  \"";
        out += field.key;
        out += "\": ";
        const auto& value = settings.*field.member;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            if (field.stored == Stored::Sealed) {
                write_string(out, sealed_token(value));
                return;
            }
        }
        write_value(out, value);
    });
    out += "\n}";
    return out;
}

}
