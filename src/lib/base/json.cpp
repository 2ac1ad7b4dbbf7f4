/*
 * Turns JSON text into a document through parser events, and writes strings in JSON form. The
 * parser calls the builder for each value, key and bracket; the builder keeps a stack of the open
 * containers and puts each new value into the innermost one. A handler that returns false stops
 * the parse, and the reason it left in the error text becomes the result's message.
 */
#include "base/json.h"

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

namespace base {
namespace {
    using json = nlohmann::json;

    // Builds the document from the parser's events, so that a repeated key and deep nesting
    // are seen as they come (the library's own builder lets the last key win and has no limit).
    class Builder : public nlohmann::json_sax<json> {
    public:
        explicit Builder(RepeatedKey repeated_key)
            : m_repeated_key(repeated_key)
        {
        }

        json root;
        std::string error;

        bool null() override { return add(json(nullptr)); }
        bool boolean(bool value) override { return add(json(value)); }
        bool number_integer(number_integer_t value) override { return add(json(value)); }
        bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
        bool number_float(number_float_t value, const string_t&) override
        {
            return add(json(value));
        }
        bool string(string_t& value) override { return add(json(std::move(value))); }
        bool binary(binary_t&) override { return refuse("binary values are not JSON"); }
        bool start_object(std::size_t) override { return open(json::object()); }
        bool key(string_t& name) override
        {
            // A start_object event has already pushed the object, so the stack is not empty here
            // and its top is the object that owns this key.
            if (refuses_repeats() && m_stack.back()->contains(name))
                return refuse("the key \"" + name + "\" is given twice");
            // Kept until the value arrives in the next event, when place() uses it.
            m_key = std::move(name);
            return true;
        }
        bool end_object() override { return close(); }
        bool start_array(std::size_t) override { return open(json::array()); }
        bool end_array() override { return close(); }
        bool parse_error(
            std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
        {
            // Keeps an earlier reason rather than overwriting it with the parser's own.
            if (error.empty())
                error = ex.what();
            return false;
        }

    private:
        RepeatedKey m_repeated_key;
        // Points into `root`. Only the innermost container grows, and it has no open child at that
        // moment, so the pointers to the outer ones stay valid.
        std::vector<json*> m_stack;
        std::string m_key;

        bool refuses_repeats() const
        {
            switch (m_repeated_key) {
            case RepeatedKey::Refused:
                return true;
            case RepeatedKey::LaterKept:
                return false;
            case RepeatedKey::LaterKeptAtTopLevel:
                // With one container open, the key belongs to the outermost object. In an
                // outermost array, the objects inside are already at depth 2 and refuse repeats.
                return m_stack.size() > 1;
            }
            return true;
        }
        bool refuse(std::string message)
        {
            error = std::move(message);
            return false;
        }
        // Stores the value as the root, as an array's next element or under the pending key, and
        // returns its final address so that open() can push it.
        json* place(json value)
        {
            if (m_stack.empty()) {
                root = std::move(value);
                return &root;
            }
            json& parent = *m_stack.back();
            if (parent.is_array()) {
                parent.push_back(std::move(value));
                return &parent.back();
            }
            // operator[] creates the key or finds the existing one; where repeats are allowed, the
            // later value replaces the earlier one whole, without merging.
            auto& slot = parent[m_key];
            slot = std::move(value);
            return &slot;
        }
        bool add(json value)
        {
            place(std::move(value));
            return true;
        }
        bool open(json container)
        {
            // Checked before the container is stored: the 64th open container is accepted and a
            // 65th is refused. A scalar inside the 64th still passes, as only containers count.
            if (m_stack.size() >= max_json_depth)
                return refuse("the document is nested too deeply");
            m_stack.push_back(place(std::move(container)));
            return true;
        }
        bool close()
        {
            m_stack.pop_back();
            return true;
        }
    };
}

Result<json> read_json(std::string_view text, RepeatedKey repeated_key)
{
    Builder builder(repeated_key);
    bool parsed = json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true);
    if (!parsed)
        return fail(builder.error.empty() ? "not a JSON document" : builder.error);
    // `root` is a member, not a local variable, so without the explicit move the whole document
    // would be copied.
    return std::move(builder.root);
}

// Copies unescaped characters in runs rather than singly. For a"b, the quote at index 1 flushes
// "a" and moves `plain` to 2, and the final append adds "b".
void append_json_string(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0; // start of the run copied as it stands
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and get escaped as
        // control characters.
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // `plain` is at most the text's size, where substr gives an empty view, so text that ends in
    // an escaped character adds nothing.
    out.append(text.substr(plain));
    out += '"';
}

}
