// The values a PDF file is made of: null, booleans, numbers, names, strings, arrays,
// dictionaries and references to numbered objects, and their text form in a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pdf {

struct Name {
    std::string value; // without the slash; any bytes but NUL
    bool operator==(const Name&) const = default;
};

// A literal string of bytes, written with the escapes that keep it one string.
struct String {
    std::string bytes;
    bool operator==(const String&) const = default;
};

// A reference to the indirect object of that number (generation 0).
struct Ref {
    int number = 0;
    bool operator==(const Ref&) const = default;
};

class Object;
using Array = std::vector<Object>;

// Keys keep the order they were added in, so that a file's bytes follow the code that made it.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<std::string, Object>> entries);

    // Replaces the value of a key that is already there.
    Dictionary& set(std::string key, Object value);
    const Object* find(std::string_view key) const;
    const std::vector<std::pair<std::string, Object>>& entries() const { return m_entries; }
    bool operator==(const Dictionary&) const;

private:
    std::vector<std::pair<std::string, Object>> m_entries;
};

class Object {
public:
    using Value = std::variant<std::nullptr_t, bool, std::int64_t, double, Name, String, Ref, Array,
        Dictionary>;

    Object()
        : m_value(nullptr)
    {
    }
    Object(std::nullptr_t)
        : m_value(nullptr)
    {
    }
    Object(bool value)
        : m_value(value)
    {
    }
    Object(int value)
        : m_value(std::int64_t { value })
    {
    }
    Object(std::int64_t value)
        : m_value(value)
    {
    }
    Object(double value)
        : m_value(value)
    {
    }
    Object(Name value)
        : m_value(std::move(value))
    {
    }
    Object(String value)
        : m_value(std::move(value))
    {
    }
    Object(Ref value)
        : m_value(value)
    {
    }
    Object(Array value)
        : m_value(std::move(value))
    {
    }
    Object(Dictionary value)
        : m_value(std::move(value))
    {
    }

    const Value& value() const { return m_value; }
    bool operator==(const Object&) const = default;

private:
    Value m_value;
};

// "/Chess#20Alpha": bytes outside "!" to "~", the delimiters and "#" become #xx.
std::string write_name(std::string_view name);
// "(a\(b\))": backslash, both parentheses and CR are escaped.
std::string write_string(std::string_view bytes);
// Integers as they are; reals with at most four decimals, trailing zeros dropped.
std::string write_number(double value);
std::string write_object(const Object&);

}
