/*
 * Converts PDF values to their text form and implements the ordered dictionary. write_object
 * starts a recursive walk that appends to a single string: containers call back into the walk for
 * their items, while names, strings and reals go to their own writers. References are written as
 * numbers and not followed, so the depth is that of the nested value itself.
 */
#include "pdf/object.h"

#include <cmath>
#include <cstdio>
#include <fmt/format.h>

namespace pdf {
namespace {
    bool is_delimiter(unsigned char c)
    {
        return std::string_view("()<>[]{}/%").find(static_cast<char>(c)) != std::string_view::npos;
    }

    // Declared early because the array and dictionary writers call it and it calls them.
    void append(std::string& out, const Object& object);

    void append_array(std::string& out, const Array& array)
    {
        out += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ' ';
            append(out, array[i]);
        }
        out += ']';
    }

    // Entries come out in insertion order, as in "<< /Size 5 /Root 1 0 R >>"; an empty dictionary
    // gives "<< >>".
    void append_dictionary(std::string& out, const Dictionary& dictionary)
    {
        out += "<<";
        for (const auto& [key, value] : dictionary.entries()) {
            out += ' ';
            out += write_name(key);
            out += ' ';
            append(out, value);
        }
        out += " >>";
    }

    // The last branch takes whatever the tests before it leave, which is Dictionary. A new
    // alternative in Object::Value needs its own branch ahead of it.
    void append(std::string& out, const Object& object)
    {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    out += "null";
                else if constexpr (std::is_same_v<T, bool>)
                    out += v ? "true" : "false";
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    out += std::to_string(v);
                else if constexpr (std::is_same_v<T, double>)
                    out += write_number(v);
                else if constexpr (std::is_same_v<T, Name>)
                    out += write_name(v.value);
                else if constexpr (std::is_same_v<T, String>)
                    out += write_string(v.bytes);
                else if constexpr (std::is_same_v<T, Ref>)
                    out += fmt::format("{} 0 R", v.number);
                else if constexpr (std::is_same_v<T, Array>)
                    append_array(out, v);
                else
                    append_dictionary(out, v);
            },
            object.value());
    }
}

// Goes through set, so a key listed twice keeps its first place and its last value.
Dictionary::Dictionary(std::initializer_list<std::pair<std::string, Object>> entries)
{
    for (const auto& [key, value] : entries)
        set(key, value);
}

Dictionary& Dictionary::set(std::string key, Object value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return *this;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
    return *this;
}

// Null means that the key is absent; a key holding a PDF null gives a pointer to that object. The
// pointer may dangle after a later set adds an entry.
const Object* Dictionary::find(std::string_view key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// Order counts: the same pairs added in a different order compare unequal.
bool Dictionary::operator==(const Dictionary& other) const
{
    return m_entries == other.m_entries;
}

std::string write_name(std::string_view name)
{
    std::string out = "/";
    for (char ch : name) {
        // Without the cast, bytes from 0x80 up could be negative and would not format as two hex
        // digits.
        auto c = static_cast<unsigned char>(ch);
        // NUL cannot be written at all, not even escaped.
        if (c == 0)
            continue;
        // "#" is escaped because it introduces an escape itself: "A#B" becomes "/A#23B", and "A/B"
        // becomes "/A#2FB".
        if (c < 0x21 || c > 0x7e || c == '#' || is_delimiter(c))
            out += fmt::format("#{:02X}", c);
        else
            out += ch;
    }
    return out;
}

std::string write_string(std::string_view bytes)
{
    std::string out = "(";
    for (char c : bytes) {
        // Parentheses are escaped even when balanced, which spares counting them. Other bytes,
        // line feeds included, are written raw.
        switch (c) {
        case '(':
        case ')':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\r':
            // A bare CR would be read back as a line feed.
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += ')';
    return out;
}

std::string write_number(double value)
{
    if (!std::isfinite(value))
        return "0";
    // Rounding comes before the whole-number test, so 2.00001 is written as "2" and -0.00001 as
    // "0", not "-0".
    double rounded = std::round(value * 10000.0) / 10000.0;
    // The bound keeps the value well inside the range of int64_t, where the cast is defined.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15)
        return std::to_string(static_cast<std::int64_t>(rounded));
    // Fixed notation, since PDF numbers have no exponent form. 1.5 gives "1.5000" and then "1.5";
    // the loop stops at the point, so zeros before it are kept.
    std::string text = fmt::format("{:.4f}", rounded);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string write_object(const Object& object)
{
    std::string out;
    append(out, object);
    return out;
}

}
