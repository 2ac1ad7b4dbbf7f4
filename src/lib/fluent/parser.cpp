/*
 * Turns the text of a translation resource into messages, terms and comments, together with the
 * line and column of each broken entry. parse() runs a recursive descent parser that moves a
 * single position through the text; run() picks a parse method from the first character of a line,
 * and that method calls the others for patterns, placeables and expressions. A method that fails
 * records a fault in shared state and returns nullopt, which its callers pass up unchanged. run()
 * then reports the fault, skips to a later line that may start an entry and goes on, so one
 * mistake does not lose the entries after it. parse_resource() is the strict form, which gives a
 * resource only when there was no error at all.
 */
#include "fluent/parser.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <fmt/format.h>
#include "base/utf8.h"

namespace fluent {
namespace {

    // Deeper nesting than this is no translation anyone writes, and recursion must not run out of
    // stack on a hostile file.
    constexpr int max_nesting = 64;

    // The character tests compare ASCII ranges directly. They do not depend on the locale, and
    // bytes of a UTF-8 sequence, which may be negative as char, simply match nothing.
    bool is_alpha(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    bool is_digit(char c)
    {
        return c >= '0' && c <= '9';
    }
    // Holds for the characters after the first one; parse_identifier() asks for a letter at the
    // start.
    bool is_identifier_char(char c)
    {
        return is_alpha(c) || is_digit(c) || c == '_' || c == '-';
    }
    // Has to agree with the branches in run(): skip_junk() stops only at lines that pass this
    // test, so an entry starting with another character would be skipped after a fault.
    bool is_entry_start(char c)
    {
        return is_alpha(c) || c == '-' || c == '#';
    }

    // Stricter than an identifier: NUMBER and DATE_2 pass, Number does not. Asked only once a '('
    // has been seen, so a name in capitals without parentheses is still a message reference.
    bool is_function_name(std::string_view name)
    {
        if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z'))
            return false;
        return std::all_of(name.begin(), name.end(),
            [](char c) { return (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '-'; });
    }

    // Returns -1 for anything else, including the '\0' that peek() gives past the end, so an
    // escape cut short by the end of the text is refused like any other bad digit.
    int hex_value(char c)
    {
        if (is_digit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A pattern as read, before the common indentation is known.
    struct Indent {
        // Line ends crossed before the continuation line, so 1 for the next line and 2 when a
        // blank line lies between.
        size_t newlines = 0;
        // Spaces in front of the continuation line itself; those on blank lines in between are not
        // counted.
        size_t width = 0;
    };
    using RawElement = std::variant<std::string_view, Indent, Placeable>;

    // Serves one run over one text. The text is only viewed and must outlive the parser. A parse
    // method that returns nullopt has set m_fault, directly or through a callee; run()
    // dereferences it without a check, so a new failure path must go through fail() or fail_at().
    class Parser {
    public:
        explicit Parser(std::string_view text)
            : m_text(text)
        {
        }

        ParseOutcome run();

    private:
        struct Fault {
            size_t position;
            std::string message;
        };

        // Counts one level of recursion for as long as it lives. Placeables and call arguments
        // share the counter, so mixing the two cannot get past the limit. The destructor also runs
        // on the failing returns, which brings the depth back to 0 before the next entry.
        class NestingGuard {
        public:
            explicit NestingGuard(int& depth)
                : m_depth(++depth)
            {
            }
            ~NestingGuard() { --m_depth; }
            NestingGuard(const NestingGuard&) = delete;
            NestingGuard& operator=(const NestingGuard&) = delete;
            // The level just entered is already counted: the 64th is accepted and the 65th
            // refused.
            bool too_deep() const { return m_depth > max_nesting; }

        private:
            int& m_depth;
        };

        std::string_view m_text;
        size_t m_pos = 0;
        int m_depth = 0;
        std::optional<Fault> m_fault;
        // These three are the running state of locate(): how far the text has been counted, the
        // line number there, and where that line starts.
        size_t m_counted = 0; // the text before this is counted into lines
        int m_counted_line = 1;
        size_t m_counted_line_start = 0;

        bool at_end() const { return m_pos >= m_text.size(); }
        // Gives '\0' past the end, so lookahead needs no bounds check. A NUL byte in the text
        // reads the same, which is why loops that accept arbitrary characters test at_end() or
        // at_line_end() as well.
        char peek(size_t ahead = 0) const
        {
            return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
        }
        // A '\r' without a '\n' after it is not a line end; it stays in the text as an ordinary
        // character.
        bool at_newline() const { return peek() == '\n' || (peek() == '\r' && peek(1) == '\n'); }
        bool at_line_end() const { return at_end() || at_newline(); }
        // Call only when at_newline() holds. It takes any '\r' to be the first half of "\r\n" and
        // steps over both, and at the end of the text it would move past it.
        void skip_line_end() { m_pos += peek() == '\r' ? 2 : 1; }
        // Only spaces count as blank. A tab is ordinary text in a pattern and a fault where syntax
        // is expected.
        void skip_blank_inline()
        {
            while (peek() == ' ')
                ++m_pos;
        }
        void skip_blank()
        {
            for (;;) {
                if (peek() == ' ')
                    ++m_pos;
                else if (at_newline())
                    skip_line_end();
                else
                    return;
            }
        }

        // Keeps the first fault of an entry: later ones are consequences of it.
        std::nullopt_t fail(std::string message) { return fail_at(m_pos, std::move(message)); }
        // Returns nullopt so that a parse method can record the fault and leave in one statement,
        // whatever its optional holds. The position may lie behind m_pos, to point at the start of
        // the construct that is wrong.
        std::nullopt_t fail_at(size_t position, std::string message)
        {
            if (!m_fault)
                m_fault = Fault { position, std::move(message) };
            return std::nullopt;
        }

        SyntaxError locate(const Fault&);
        void skip_junk(size_t entry_start);

        std::optional<Comment> parse_comment();
        std::optional<Message> parse_message();
        std::optional<Term> parse_term();
        std::optional<std::vector<Attribute>> parse_attributes();
        std::optional<Pattern> parse_pattern();
        std::optional<Placeable> parse_placeable();
        std::optional<std::vector<Variant>> parse_variants();
        std::optional<VariantKey> parse_variant_key();
        std::optional<Expression> parse_inline_expression();
        std::optional<CallArguments> parse_call_arguments();
        std::optional<StringLiteral> parse_string_literal();
        std::optional<NumberLiteral> parse_number_literal();
        std::string_view parse_identifier();
    };

    // Every pass of the loop takes a blank line, takes an entry or skips a broken one, so m_pos
    // always grows. Entries keep the order of the text, except that a comment may move into the
    // message or term below it.
    ParseOutcome Parser::run()
    {
        ParseOutcome outcome;
        auto& entries = outcome.resource.entries;
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3; // a byte order mark is not content
        // Position just after the last comment read. An entry starting exactly there has no blank
        // line in between; npos matches no start.
        size_t comment_end = std::string_view::npos;

        while (!at_end()) {
            size_t line = m_pos;
            skip_blank_inline();
            if (at_line_end()) {
                if (!at_end())
                    skip_line_end();
                continue;
            }
            // Goes back over the leading spaces, so an indented line has ' ' as its first
            // character and ends up in the last branch as a fault. Entries start in the first
            // column.
            m_pos = line;
            // fail_at() keeps an existing fault, so without this reset a later entry would be
            // reported with the fault of an earlier one.
            m_fault.reset();
            size_t start = m_pos;

            // A "#" comment directly above a message or term belongs to it.
            auto take_comment = [&]() -> std::string {
                // Called only after the entry has been parsed. If parsing fails, the comment above
                // stays in the list as an entry of its own.
                if (comment_end != start || entries.empty())
                    return {};
                auto* comment = std::get_if<Comment>(&entries.back());
                if (!comment || comment->level != CommentLevel::Comment)
                    return {};
                std::string content = std::move(comment->content);
                entries.pop_back();
                return content;
            };

            char first = peek();
            if (first == '#') {
                if (auto comment = parse_comment()) {
                    auto* previous
                        = entries.empty() ? nullptr : std::get_if<Comment>(&entries.back());
                    // Adjacent comment lines of one level become a single comment: "# a" and "# b"
                    // give "a\nb". A blank line or a change from '#' to '##' starts a new one.
                    if (previous && comment_end == start && previous->level == comment->level)
                        previous->content += "\n" + comment->content;
                    else
                        entries.emplace_back(std::move(*comment));
                    comment_end = m_pos;
                    continue;
                }
            } else if (first == '-') {
                if (auto term = parse_term()) {
                    term->comment = take_comment();
                    entries.emplace_back(std::move(*term));
                    continue;
                }
            } else if (is_alpha(first)) {
                if (auto message = parse_message()) {
                    message->comment = take_comment();
                    entries.emplace_back(std::move(*message));
                    continue;
                }
            } else {
                fail("expected a message, a term or a comment at the start of the line");
            }
            // Reached only when a branch above failed, so m_fault is set here. It must be read
            // before the next pass resets it.
            outcome.errors.push_back(locate(*m_fault));
            skip_junk(start);
        }
        return outcome;
    }

    // Faults come in the order of the text, so lines are counted once for the whole resource.
    SyntaxError Parser::locate(const Fault& fault)
    {
        // The counting below indexes the text up to this position, so it may not exceed the size.
        size_t position = std::min(fault.position, m_text.size());
        // A fault can lie before the previous one when skip_junk() resumed on the faulty line. In
        // "a = {", then "b =" on the next line, the first fault is at the '=' of b; b is then
        // parsed by itself and faulted at its start, two characters earlier. Counting starts over
        // from the top.
        if (position < m_counted) {
            m_counted = 0;
            m_counted_line = 1;
            m_counted_line_start = 0;
        }
        for (; m_counted < position; ++m_counted) {
            if (m_text[m_counted] == '\n') {
                ++m_counted_line;
                m_counted_line_start = m_counted + 1;
            }
        }
        int column = 1;
        // Columns count code points, not bytes: continuation bytes add nothing, so a fault right
        // after a single "é" at the line start is in column 2, though two bytes precede it.
        for (size_t i = m_counted_line_start; i < position; ++i) {
            if (!base::is_utf8_continuation(m_text[i]))
                ++column;
        }
        return SyntaxError { m_counted_line, column, fault.message };
    }

    // Skips the broken entry up to the next line that may start an entry. The line holding the
    // fault may itself be such a start (a message after an unclosed placeable, say).
    void Parser::skip_junk(size_t entry_start)
    {
        auto next_line = [&](size_t from) {
            size_t newline = m_text.find('\n', from);
            return newline == std::string_view::npos ? m_text.size() : newline + 1;
        };
        // Finds the start of the line holding the fault. Searching from fault - 1 keeps a fault
        // that sits on a '\n' on the line this '\n' ends; a fault at 0 is handled apart because
        // the subtraction would wrap.
        size_t fault = std::min(m_fault->position, m_text.size());
        size_t newline = fault == 0 ? std::string_view::npos : m_text.rfind('\n', fault - 1);
        size_t fault_line = newline == std::string_view::npos ? 0 : newline + 1;
        // The faulty line is a candidate only if it starts after the entry does. Otherwise the
        // search begins one line further on; resuming at entry_start would parse the same broken
        // entry forever.
        size_t line = fault_line > entry_start ? fault_line : next_line(entry_start);
        // Indented lines, closing braces and attribute lines of the broken entry do not pass the
        // test, so they are dropped without an error each.
        while (line < m_text.size() && !is_entry_start(m_text[line]))
            line = next_line(line);
        m_pos = line;
    }

    // Reads a single line; run() joins the lines of a longer comment. A bare '#' is a valid
    // comment with empty content.
    std::optional<Comment> Parser::parse_comment()
    {
        int level = 0;
        // Stops after three, so a fourth '#' is left for the check below, which gives it a message
        // of its own.
        while (peek() == '#' && level < 3) {
            ++m_pos;
            ++level;
        }
        Comment comment;
        comment.level = level == 1 ? CommentLevel::Comment
            : level == 2           ? CommentLevel::Group
                                   : CommentLevel::Resource;
        // Only this one space is syntax. Further spaces belong to the content, so "#   x" keeps
        // two of them.
        if (peek() == ' ') {
            ++m_pos;
            size_t start = m_pos;
            while (!at_line_end())
                ++m_pos;
            comment.content = std::string(m_text.substr(start, m_pos - start));
        } else if (!at_line_end()) {
            return fail(peek() == '#' ? "a comment starts with at most three '#'"
                                      : "expected a space after the '#' of a comment");
        }
        if (!at_end())
            skip_line_end();
        return comment;
    }

    // run() has already seen a letter, so the id is not empty. The line end after the entry is
    // consumed, which leaves m_pos at the start of the next line.
    std::optional<Message> Parser::parse_message()
    {
        size_t start = m_pos;
        Message message;
        message.id = std::string(parse_identifier());
        skip_blank_inline();
        if (peek() != '=')
            return fail("expected '=' after the message id");
        ++m_pos;
        skip_blank_inline();
        auto pattern = parse_pattern();
        if (!pattern)
            return std::nullopt;
        auto attributes = parse_attributes();
        if (!attributes)
            return std::nullopt;
        // Can be decided only after the attributes are read, since a message may consist of
        // attributes alone. The fault points at the id, because m_pos is by now past the whole
        // entry.
        if (pattern->elements.empty() && attributes->empty())
            return fail_at(
                start, fmt::format("message '{}' has neither a value nor attributes", message.id));
        if (!at_line_end())
            return fail("expected the end of the line");
        if (!at_end())
            skip_line_end();
        // An empty pattern leaves the value unset, which keeps a message with attributes only
        // apart from one that has text.
        if (!pattern->elements.empty())
            message.value = std::move(*pattern);
        message.attributes = std::move(*attributes);
        return message;
    }

    // Differs from a message in that a value is required: attributes alone are not enough, so the
    // check comes before they are read.
    std::optional<Term> Parser::parse_term()
    {
        size_t start = m_pos;
        ++m_pos; // '-'
        Term term;
        term.id = std::string(parse_identifier());
        if (term.id.empty())
            return fail("expected a term id after '-'");
        skip_blank_inline();
        if (peek() != '=')
            return fail("expected '=' after the term id");
        ++m_pos;
        skip_blank_inline();
        auto pattern = parse_pattern();
        if (!pattern)
            return std::nullopt;
        if (pattern->elements.empty())
            return fail_at(start, fmt::format("term '-{}' has no value", term.id));
        auto attributes = parse_attributes();
        if (!attributes)
            return std::nullopt;
        if (!at_line_end())
            return fail("expected the end of the line");
        if (!at_end())
            skip_line_end();
        term.value = std::move(*pattern);
        term.attributes = std::move(*attributes);
        return term;
    }

    // Expects m_pos at the line end where parse_pattern() stopped. Finding no attribute is a
    // success with an empty list. Repeated names are not refused here.
    std::optional<std::vector<Attribute>> Parser::parse_attributes()
    {
        std::vector<Attribute> attributes;
        for (;;) {
            // Looking for the '.' may cross several blank lines. When none follows, m_pos returns
            // to the line end, so the caller still finds the end of the entry there.
            size_t save = m_pos;
            if (!at_newline())
                break;
            skip_blank();
            if (peek() != '.') {
                m_pos = save;
                break;
            }
            ++m_pos;
            Attribute attribute;
            attribute.id = std::string(parse_identifier());
            if (attribute.id.empty())
                return fail("expected an attribute name after '.'");
            skip_blank_inline();
            if (peek() != '=')
                return fail("expected '=' after the attribute name");
            ++m_pos;
            skip_blank_inline();
            size_t value_start = m_pos;
            auto pattern = parse_pattern();
            if (!pattern)
                return std::nullopt;
            if (pattern->elements.empty())
                return fail_at(
                    value_start, fmt::format("attribute '{}' has no value", attribute.id));
            attribute.value = std::move(*pattern);
            attributes.push_back(std::move(attribute));
        }
        return attributes;
    }

    // Text continues on a following line when that line is indented and does not start with a
    // character that opens something else ('[', '*', '.', '}'); a placeable continues it at any
    // indentation. Blank lines in between belong to the text.
    std::optional<Pattern> Parser::parse_pattern()
    {
        // Works in two passes. Pieces are collected first, because the indentation to remove is
        // the smallest of all continuation lines and is known only at the end.
        std::vector<RawElement> raw;
        size_t common_indent = std::numeric_limits<size_t>::max();
        while (!at_end()) {
            char c = peek();
            if (c == '{') {
                auto placeable = parse_placeable();
                if (!placeable)
                    return std::nullopt;
                raw.emplace_back(std::move(*placeable));
                continue;
            }
            if (c == '}')
                return fail("unbalanced '}' in text (write {\"}\"} for a literal brace)");
            if (at_newline()) {
                // Looks ahead over blank lines to the next line with content. If that line does
                // not continue the text, m_pos goes back here, since parse_attributes() and
                // parse_variants() both begin by testing for a line end.
                size_t save = m_pos;
                size_t newlines = 0;
                for (;;) {
                    skip_line_end();
                    ++newlines;
                    size_t line = m_pos;
                    skip_blank_inline();
                    if (at_newline())
                        continue;
                    // The line is not blank, so its spaces are given back and measured below as
                    // its indentation.
                    m_pos = line;
                    break;
                }
                size_t indent_start = m_pos;
                skip_blank_inline();
                size_t width = m_pos - indent_start;
                char first = peek();
                bool continues = !at_line_end()
                    && (first == '{'
                        || (width > 0 && first != '}' && first != '[' && first != '*'
                            && first != '.'));
                if (!continues) {
                    m_pos = save;
                    break;
                }
                raw.emplace_back(Indent { newlines, width });
                // Text on the same line as the '=' has no part in this. A placeable in the first
                // column has width 0, which makes the common indentation 0, so the other lines
                // keep all their spaces.
                common_indent = std::min(common_indent, width);
                continue;
            }
            size_t start = m_pos;
            while (!at_end()) {
                c = peek();
                if (c == '{' || c == '}' || c == '\n' || (c == '\r' && peek(1) == '\n'))
                    break;
                ++m_pos;
            }
            raw.emplace_back(m_text.substr(start, m_pos - start));
        }

        // Join the text, taking the common indentation off every continuation line.
        Pattern pattern;
        std::string text;
        bool has_text = false;
        auto flush = [&] {
            if (has_text)
                pattern.elements.emplace_back(TextElement { std::move(text) });
            // A moved-from string has unspecified content, so it is emptied explicitly before it
            // is reused.
            text.clear();
            has_text = false;
        };
        for (auto& element : raw) {
            if (auto* run = std::get_if<std::string_view>(&element)) {
                text += *run;
                has_text = true;
            } else if (auto* indent = std::get_if<Indent>(&element)) {
                text.append(indent->newlines, '\n');
                // Cannot wrap, as common_indent is the minimum over these widths. With lines
                // indented by 4 and 6, "one" and "two" join to "\none\n  two"; the leading newline
                // is removed below, leaving "one\n  two".
                text.append(indent->width - common_indent, ' ');
                has_text = true;
            } else {
                flush();
                pattern.elements.emplace_back(std::move(std::get<Placeable>(element)));
            }
        }
        flush();
        auto& elements = pattern.elements;
        // A value that starts on the line below the '=' begins with a newline that is not content,
        // and spaces at the very end are dropped. Spaces at the start stay if they exceed the
        // common indentation. To keep outer spaces, a translator writes them as a string literal
        // in a placeable.
        if (!elements.empty()) {
            if (auto* first = std::get_if<TextElement>(&elements.front()))
                first->value.erase(0, first->value.find_first_not_of('\n'));
            if (auto* last = std::get_if<TextElement>(&elements.back())) {
                size_t end = last->value.find_last_not_of(' ');
                last->value.erase(end == std::string::npos ? 0 : end + 1);
            }
        }
        // Trimming can leave an empty element, such as the lone newline before a placeable on the
        // next line. Removing it also lets callers tell a missing value by an empty element list.
        std::erase_if(elements, [](const PatternElement& element) {
            auto* text_element = std::get_if<TextElement>(&element);
            return text_element && text_element->value.empty();
        });
        return pattern;
    }

    // Reads the expression first and learns only from a following "->" that it was a selector.
    // That is why the limits on selectors are checked afterwards and point back at
    // expression_start.
    std::optional<Placeable> Parser::parse_placeable()
    {
        NestingGuard guard(m_depth);
        if (guard.too_deep())
            return fail("placeables nest too deeply");
        ++m_pos; // '{'
        skip_blank();
        size_t expression_start = m_pos;
        auto expression = parse_inline_expression();
        if (!expression)
            return std::nullopt;
        skip_blank();

        // Literals, variables, function calls and attributes of terms get through the checks below
        // as selectors.
        if (peek() == '-' && peek(1) == '>') {
            auto& value = expression->value;
            if (auto* message = std::get_if<MessageReference>(&value)) {
                return fail_at(expression_start,
                    message->attribute.empty()
                        ? "a message cannot be used as a selector"
                        : "a message attribute cannot be used as a selector");
            }
            if (auto* term = std::get_if<TermReference>(&value); term && term->attribute.empty())
                return fail_at(
                    expression_start, "a term cannot be used as a selector, only its attributes");
            if (std::holds_alternative<Placeable>(value))
                return fail_at(expression_start, "a placeable cannot be used as a selector");
            m_pos += 2;
            skip_blank_inline();
            auto variants = parse_variants();
            if (!variants)
                return std::nullopt;
            // The closing brace has to be on a line after the last variant, because
            // parse_pattern() takes a '}' within the variant's text as unbalanced.
            skip_blank();
            if (peek() != '}')
                return fail("expected '}' to close the select expression");
            ++m_pos;
            SelectExpression select;
            select.selector = std::make_unique<Expression>(std::move(*expression));
            select.variants = std::move(*variants);
            return Placeable { std::make_unique<Expression>(Expression { std::move(select) }) };
        }

        // The reverse of the selector rule: {-brand.gender} alone is refused, while {-brand.gender
        // -> ...} is accepted.
        if (auto* term = std::get_if<TermReference>(&expression->value);
            term && !term->attribute.empty())
            return fail_at(expression_start, "a term attribute can only be used as a selector");
        if (peek() != '}')
            return fail("expected '}' to close the placeable");
        ++m_pos;
        return Placeable { std::make_unique<Expression>(std::move(*expression)) };
    }

    // Each variant starts on a new line. The list ends at the first line that opens neither with
    // '[' nor with "*[", and m_pos then returns to the line end before it. On success there is at
    // least one variant and exactly one is the default, so a selection always has a fallback.
    std::optional<std::vector<Variant>> Parser::parse_variants()
    {
        std::vector<Variant> variants;
        bool has_default = false;
        for (;;) {
            size_t save = m_pos;
            if (!at_newline())
                break;
            skip_blank();
            size_t variant_start = m_pos;
            bool is_default = peek() == '*';
            if (is_default)
                ++m_pos;
            if (peek() != '[') {
                if (is_default)
                    return fail("expected '[' after '*'");
                m_pos = save;
                break;
            }
            // Tested before the key is read, so a second default is reported at its '*'.
            if (is_default && has_default)
                return fail_at(variant_start, "only one variant can be the default (*)");
            has_default = has_default || is_default;
            auto key = parse_variant_key();
            if (!key)
                return std::nullopt;
            skip_blank_inline();
            size_t value_start = m_pos;
            auto pattern = parse_pattern();
            if (!pattern)
                return std::nullopt;
            if (pattern->elements.empty())
                return fail_at(value_start, "expected a value for the variant");
            variants.push_back(Variant { std::move(*key), std::move(*pattern), is_default });
        }
        if (variants.empty())
            return fail("expected a variant on the line after '->'");
        if (!has_default)
            return fail("expected one of the variants to be the default (*)");
        return variants;
    }

    // Entered with m_pos on the '['. A name is stored as a string and a number as a NumberLiteral,
    // so [1] and [one] are keys of different kinds.
    std::optional<VariantKey> Parser::parse_variant_key()
    {
        ++m_pos; // '['
        skip_blank();
        VariantKey key;
        if (is_digit(peek()) || peek() == '-') {
            auto number = parse_number_literal();
            if (!number)
                return std::nullopt;
            key = std::move(*number);
        } else if (is_alpha(peek())) {
            key = std::string(parse_identifier());
        } else {
            return fail("expected a variant key: a name or a number");
        }
        skip_blank();
        if (peek() != ']')
            return fail("expected ']' to close the variant key");
        ++m_pos;
        return key;
    }

    // Decides on the first character, with one more for '-'. Blanks before the expression must
    // already be skipped; blanks after it are left to the caller.
    std::optional<Expression> Parser::parse_inline_expression()
    {
        char c = peek();
        if (c == '"') {
            auto literal = parse_string_literal();
            if (!literal)
                return std::nullopt;
            return Expression { std::move(*literal) };
        }
        // Must come before the test for a term: "-1" is a number and "-brand" a term, and ids
        // cannot start with a digit.
        if (is_digit(c) || (c == '-' && is_digit(peek(1)))) {
            auto literal = parse_number_literal();
            if (!literal)
                return std::nullopt;
            return Expression { std::move(*literal) };
        }
        if (c == '-') {
            ++m_pos;
            TermReference term;
            term.id = std::string(parse_identifier());
            if (term.id.empty())
                return fail("expected a term id after '-'");
            if (peek() == '.') {
                ++m_pos;
                term.attribute = std::string(parse_identifier());
                if (term.attribute.empty())
                    return fail("expected an attribute name after '.'");
            }
            // The '(' may follow after blanks or even on another line. If there is none, the
            // reference ends right after its name and m_pos returns there.
            size_t save = m_pos;
            skip_blank();
            if (peek() == '(') {
                auto arguments = parse_call_arguments();
                if (!arguments)
                    return std::nullopt;
                term.arguments = std::move(*arguments);
            } else {
                m_pos = save;
            }
            return Expression { std::move(term) };
        }
        if (c == '$') {
            ++m_pos;
            VariableReference variable { std::string(parse_identifier()) };
            if (variable.id.empty())
                return fail("expected a variable name after '$'");
            return Expression { std::move(variable) };
        }
        if (c == '{') {
            auto placeable = parse_placeable();
            if (!placeable)
                return std::nullopt;
            return Expression { std::move(*placeable) };
        }
        // A name can be a message reference, a message attribute or a function. The '.' is tested
        // first and an attribute returns at once, so only a plain name can be a call.
        if (is_alpha(c)) {
            size_t start = m_pos;
            std::string id(parse_identifier());
            if (peek() == '.') {
                ++m_pos;
                std::string attribute(parse_identifier());
                if (attribute.empty())
                    return fail("expected an attribute name after '.'");
                return Expression { MessageReference { std::move(id), std::move(attribute) } };
            }
            size_t save = m_pos;
            skip_blank();
            if (peek() == '(') {
                if (!is_function_name(id))
                    return fail_at(
                        start, "a function name is written in capitals (A-Z, 0-9, _ and -)");
                auto arguments = parse_call_arguments();
                if (!arguments)
                    return std::nullopt;
                return Expression { FunctionReference { std::move(id), std::move(*arguments) } };
            }
            m_pos = save;
            return Expression { MessageReference { std::move(id), {} } };
        }
        return fail("expected an expression: a literal, a reference or a function call");
    }

    // Used for functions and for terms with parameters. A comma before the ')' is accepted,
    // because the loop tests for ')' again after each comma.
    std::optional<CallArguments> Parser::parse_call_arguments()
    {
        NestingGuard guard(m_depth);
        if (guard.too_deep())
            return fail("calls nest too deeply");
        ++m_pos; // '('
        skip_blank();
        CallArguments arguments;
        for (;;) {
            if (peek() == ')') {
                ++m_pos;
                return arguments;
            }
            size_t argument_start = m_pos;
            auto expression = parse_inline_expression();
            if (!expression)
                return std::nullopt;
            skip_blank();
            // An argument name looks like a message reference and has already been parsed as one;
            // the ':' shows what it was. In NUMBER($n, digits: 2), "digits" is read that way and
            // its id moved into the named argument.
            if (peek() == ':') {
                auto* name = std::get_if<MessageReference>(&expression->value);
                if (!name || !name->attribute.empty())
                    return fail_at(argument_start, "an argument name must be a plain identifier");
                ++m_pos;
                skip_blank();
                NamedArgument named;
                named.name = std::move(name->id);
                // Values of named arguments are literals only. A variable or a nested call is
                // possible just in positional arguments.
                if (peek() == '"') {
                    auto literal = parse_string_literal();
                    if (!literal)
                        return std::nullopt;
                    named.value = std::move(*literal);
                } else if (is_digit(peek()) || (peek() == '-' && is_digit(peek(1)))) {
                    auto literal = parse_number_literal();
                    if (!literal)
                        return std::nullopt;
                    named.value = std::move(*literal);
                } else {
                    return fail("expected a string or number literal as the argument's value");
                }
                bool duplicate = std::any_of(arguments.named.begin(), arguments.named.end(),
                    [&](const NamedArgument& other) { return other.name == named.name; });
                if (duplicate)
                    return fail_at(
                        argument_start, fmt::format("argument '{}' is given twice", named.name));
                arguments.named.push_back(std::move(named));
                skip_blank();
            } else {
                // Once a named argument has been read, a positional one is a fault, so (a: 1, $n)
                // is refused.
                if (!arguments.named.empty())
                    return fail_at(
                        argument_start, "positional arguments must come before named ones");
                arguments.positional.push_back(std::move(*expression));
            }
            if (peek() == ',') {
                ++m_pos;
                skip_blank();
                continue;
            }
            if (peek() != ')')
                return fail("expected ',' or ')' in the argument list");
        }
    }

    // Returns the decoded value, without quotes or escapes. A literal cannot span lines, so a
    // forgotten quote is reported on its own line and does not swallow the entries below.
    std::optional<StringLiteral> Parser::parse_string_literal()
    {
        ++m_pos; // '"'
        StringLiteral literal;
        for (;;) {
            if (at_line_end())
                return fail(
                    "unterminated string literal: expected '\"' before the end of the line");
            char c = peek();
            if (c == '"') {
                ++m_pos;
                return literal;
            }
            if (c != '\\') {
                literal.value += c;
                ++m_pos;
                continue;
            }
            char kind = peek(1);
            if (kind == '"' || kind == '\\') {
                literal.value += kind;
                m_pos += 2;
            } else if (kind == 'u' || kind == 'U') {
                int digits = kind == 'u' ? 4 : 6;
                char32_t code = 0;
                for (int i = 0; i < digits; ++i) {
                    int value = hex_value(peek(2 + i));
                    if (value < 0) {
                        return fail(fmt::format(
                            "invalid Unicode escape: \\{} takes {} hex digits", kind, digits));
                    }
                    code = code * 16 + value;
                }
                base::append_utf8(literal.value, code);
                m_pos += 2 + digits;
            } else {
                return fail("unknown escape sequence: a string literal knows \\\", \\\\, \\uXXXX "
                            "and \\UXXXXXX");
            }
        }
    }

    // Keeps the number as written beside its value: "1.50" has value 1.5, source "1.50" and
    // fraction_digits 2, so the trailing zero is not lost.
    std::optional<NumberLiteral> Parser::parse_number_literal()
    {
        size_t start = m_pos;
        if (peek() == '-')
            ++m_pos;
        if (!is_digit(peek()))
            return fail("expected a digit");
        while (is_digit(peek()))
            ++m_pos;
        NumberLiteral literal;
        if (peek() == '.') {
            ++m_pos;
            if (!is_digit(peek()))
                return fail("expected a digit after the decimal point");
            size_t fraction_start = m_pos;
            while (is_digit(peek()))
                ++m_pos;
            literal.fraction_digits = static_cast<int>(m_pos - fraction_start);
        }
        literal.source = std::string(m_text.substr(start, m_pos - start));
        // The scan above has fixed the form, so only the range can fail. std::from_chars ignores
        // the locale, so '.' is the decimal point everywhere.
        auto [end, error] = std::from_chars(
            literal.source.data(), literal.source.data() + literal.source.size(), literal.value);
        if (error != std::errc {}) {
            // Only far too many digits get here: past the largest double, or below the smallest.
            bool huge = literal.source.find('.') > 300 + (literal.source[0] == '-');
            // On a range error std::from_chars leaves the value untouched, so it is set here. The
            // place of the '.' tells the two cases apart: 400 digits without one give npos and so
            // infinity, while "0." with hundreds of zeros before a 1 has it at 1 and gives 0. A
            // minus sign shifts the limit by one.
            literal.value = huge ? std::numeric_limits<double>::infinity() : 0.0;
            if (literal.source[0] == '-')
                literal.value = -literal.value;
        }
        return literal;
    }

    // Returns an empty view and does not move when no letter is next; callers turn that into their
    // own message. As '-' is part of a name, "$count->" would read the name as "count-", so a
    // space has to separate a selector's name from the arrow.
    std::string_view Parser::parse_identifier()
    {
        size_t start = m_pos;
        if (!is_alpha(peek()))
            return {};
        while (is_identifier_char(peek()))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

} // namespace

std::string SyntaxError::text() const
{
    return fmt::format("line {}, column {}: {}", line, column, message);
}

// Does not fail as a whole: the outcome holds the entries that could be read along with one error
// for each broken one.
ParseOutcome parse(std::string_view text)
{
    return Parser(text).run();
}

// On failure the message lists the errors of all broken entries, one per line in the order they
// were found, and the entries that did parse are discarded.
Result<Resource> parse_resource(std::string_view text)
{
    ParseOutcome outcome = parse(text);
    // The explicit move is needed because a member of a local variable is not moved implicitly on
    // return.
    if (outcome.errors.empty())
        return std::move(outcome.resource);
    std::string message;
    for (const auto& error : outcome.errors) {
        if (!message.empty())
            message += '\n';
        message += error.text();
    }
    return fail(std::move(message));
}

// Gives the first attribute with that name, or nullptr. The pointer leads into the attributes
// vector, so it ends with the message or with any change that reallocates the vector.
const Attribute* Message::attribute(std::string_view name) const
{
    for (const auto& candidate : attributes) {
        if (candidate.id == name)
            return &candidate;
    }
    return nullptr;
}

// Same search and same lifetime of the result as for a message.
const Attribute* Term::attribute(std::string_view name) const
{
    for (const auto& candidate : attributes) {
        if (candidate.id == name)
            return &candidate;
    }
    return nullptr;
}

}
