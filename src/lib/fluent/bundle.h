// A locale's messages, and formatting them into display text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>
#include "base/result.h"
#include "fluent/ast.h"

namespace fluent {

using Value = std::variant<std::string, double>;
using Arguments = std::map<std::string, Value>;

struct Options {
    // Wraps each placeable of a pattern with more than one element in U+2068 ... U+2069, so
    // that right-to-left values cannot reorder the text around them.
    bool use_isolating = true;
};

// Once its resources are added a bundle is read-only, and its const members may be called from
// any thread.
class Bundle {
public:
    explicit Bundle(std::string locale, Options options = {});

    const std::string& locale() const { return m_locale; }
    const Options& options() const { return m_options; }

    // All or nothing: an id that the resource defines twice, or that the bundle already has,
    // refuses the whole resource. Messages and terms have separate ids ("x" and "-x").
    Result<void> add_resource(Resource);

    bool has_message(std::string_view id) const;
    const Message* get_message(std::string_view id) const;
    const Term* get_term(std::string_view id) const; // id without the '-'

    struct Formatted {
        std::string text;
        std::vector<std::string> errors; // faults met on the way; the text is still usable
    };

    // What cannot be resolved shows as "{id}", "{-term}" or "{$variable}" and adds an error;
    // cyclic references end the same way. Numbers print with '.' and no grouping.
    Formatted format_pattern(const Pattern&, const Arguments& arguments = {}) const;
    // None when there is no such message or it has no value.
    std::optional<Formatted> format_message(
        std::string_view id, const Arguments& arguments = {}) const;
    // None when there is no such message or attribute.
    std::optional<Formatted> format_attribute(
        std::string_view id, std::string_view attribute, const Arguments& arguments = {}) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view> {}(text);
        }
    };

    std::string m_locale;
    Options m_options;
    std::unordered_map<std::string, Message, Hash, std::equal_to<>> m_messages;
    std::unordered_map<std::string, Term, Hash, std::equal_to<>> m_terms;
};

}
