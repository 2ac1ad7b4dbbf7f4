#include "pgn/visitor.h"

#include <string>
#include <fmt/core.h>
#include "base/utf8.h"

namespace pgn {
namespace {

    bool is_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    }
    bool is_digit(char c)
    {
        return c >= '0' && c <= '9';
    }
    bool is_letter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    bool is_symbol_char(char c)
    {
        return is_letter(c) || is_digit(c) || c == '_' || c == '+' || c == '#' || c == '='
            || c == ':' || c == '-' || c == '/';
    }

    // `text` itself when it is valid UTF-8, else a copy in `buffer` with U+FFFD for each bad byte.
    std::string_view as_utf8(std::string_view text, std::string& buffer, bool& had_bad_bytes)
    {
        std::size_t valid = base::valid_utf8_prefix(text);
        if (valid == text.size())
            return text;
        had_bad_bytes = true;
        buffer.assign(text.substr(0, valid));
        buffer += base::to_valid_utf8(text.substr(valid));
        return buffer;
    }

    constexpr int max_problems_per_game = 10;

    class Parser {
    public:
        Parser(std::string_view text, Visitor& visitor)
            : m_text(text)
            , m_visitor(visitor)
        {
        }

        void run()
        {
            if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
                m_pos = 3;
            bool line_start = true;
            while (m_pos < m_text.size()) {
                char c = m_text[m_pos];
                if (c == '\n') {
                    ++m_line;
                    ++m_pos;
                    line_start = true;
                    continue;
                }
                bool at_line_start = line_start;
                line_start = false;
                if (is_space(c) || c == '.') {
                    ++m_pos;
                    continue;
                }
                if (c == '%' && at_line_start) {
                    skip_line();
                    continue;
                }
                if (c == '[') {
                    if (m_in_movetext)
                        end_game();
                    begin_game();
                    read_tag();
                    continue;
                }
                begin_game();
                // A comment before the tags belongs to the game they open.
                if (c != '{' && c != ';')
                    m_in_movetext = true;
                read_movetext_token(c);
            }
            if (m_in_game)
                end_game();
        }

    private:
        void begin_game()
        {
            if (m_in_game)
                return;
            m_in_game = true;
            m_problems = 0;
            m_reported_bad_bytes = false;
            m_visitor.begin_game(m_line);
        }

        void end_game()
        {
            if (m_depth > 0)
                report(fmt::format("{} variation(s) not closed at the end of the game", m_depth));
            m_depth = 0;
            m_in_game = false;
            m_in_movetext = false;
            m_visitor.end_game();
        }

        void report(std::string message)
        {
            if (++m_problems <= max_problems_per_game)
                m_visitor.problem(Error { std::move(message), fmt::format("line {}", m_line) });
        }

        std::string_view checked_text(std::string_view text)
        {
            bool had_bad_bytes = false;
            std::string_view checked = as_utf8(text, m_buffer, had_bad_bytes);
            if (had_bad_bytes && !m_reported_bad_bytes) {
                m_reported_bad_bytes = true;
                report("bytes that are not UTF-8 were replaced");
            }
            return checked;
        }

        void skip_line()
        {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                ++m_pos;
        }

        // [Name "value"], the value with \" and \\ escapes, all on one line.
        void read_tag()
        {
            ++m_pos;
            skip_spaces();
            std::size_t name_start = m_pos;
            while (m_pos < m_text.size()
                && (is_letter(m_text[m_pos]) || is_digit(m_text[m_pos]) || m_text[m_pos] == '_'))
                ++m_pos;
            std::string_view name = m_text.substr(name_start, m_pos - name_start);
            skip_spaces();
            if (name.empty() || m_pos >= m_text.size() || m_text[m_pos] != '"')
                return skip_bad_tag("a tag needs a name and a quoted value");
            ++m_pos;
            std::string value;
            bool closed = false;
            while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
                char c = m_text[m_pos++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && m_pos < m_text.size()
                    && (m_text[m_pos] == '"' || m_text[m_pos] == '\\'))
                    c = m_text[m_pos++];
                value += c;
            }
            if (!closed)
                return skip_bad_tag(fmt::format("the value of tag {} has no closing quote", name));
            skip_spaces();
            if (m_pos >= m_text.size() || m_text[m_pos] != ']')
                return skip_bad_tag(fmt::format("expected ']' after the value of tag {}", name));
            ++m_pos;
            std::string checked_value(checked_text(value));
            m_visitor.tag(name, checked_value);
        }

        void skip_bad_tag(std::string message)
        {
            report(std::move(message));
            skip_line();
        }

        void skip_spaces()
        {
            while (m_pos < m_text.size() && is_space(m_text[m_pos]))
                ++m_pos;
        }

        void read_movetext_token(char c)
        {
            switch (c) {
            case '{':
                return read_brace_comment();
            case ';': {
                std::size_t start = ++m_pos;
                skip_line();
                m_visitor.comment(checked_text(m_text.substr(start, m_pos - start)), m_depth);
                return;
            }
            case '(':
                ++m_pos;
                m_visitor.begin_variation(++m_depth);
                return;
            case ')':
                ++m_pos;
                if (m_depth == 0)
                    return report("a ')' closes no variation");
                m_visitor.end_variation(m_depth--);
                return;
            case '$':
                return read_nag();
            case '!':
            case '?':
                return read_annotation();
            case '*':
                ++m_pos;
                return read_result("*");
            default:
                break;
            }
            if (m_text.substr(m_pos, 4) == "e.p.") {
                m_pos += 4;
                return;
            }
            if (is_symbol_char(c))
                return read_symbol();
            std::size_t length = base::utf8_sequence_length(m_text, m_pos);
            report(fmt::format("unexpected character '{}' in the moves",
                length ? m_text.substr(m_pos, length) : std::string_view("\xEF\xBF\xBD")));
            m_pos += length ? length : 1;
        }

        void read_brace_comment()
        {
            int line = m_line;
            std::size_t start = ++m_pos;
            std::size_t end = m_text.find('}', start);
            bool closed = end != std::string_view::npos;
            if (!closed)
                end = m_text.size();
            std::string_view text = m_text.substr(start, end - start);
            for (char c : text)
                m_line += c == '\n';
            m_pos = closed ? end + 1 : end;
            if (!closed) {
                report(fmt::format("the comment opened on line {} is not closed", line));
            }
            m_visitor.comment(checked_text(text), m_depth);
        }

        void read_nag()
        {
            std::size_t start = ++m_pos;
            int number = 0;
            while (m_pos < m_text.size() && is_digit(m_text[m_pos]) && m_pos - start < 4)
                number = number * 10 + (m_text[m_pos++] - '0');
            if (m_pos == start || number > 255)
                return report("a '$' is not followed by a glyph number from 0 to 255");
            m_visitor.nag(number, m_depth);
        }

        void read_annotation()
        {
            std::size_t start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos] == '!' || m_text[m_pos] == '?'))
                ++m_pos;
            std::string_view marks = m_text.substr(start, m_pos - start);
            constexpr std::string_view glyphs[] = { "!", "?", "!!", "??", "!?", "?!" };
            for (int i = 0; i < 6; ++i)
                if (marks == glyphs[i])
                    return m_visitor.nag(i + 1, m_depth);
            report(fmt::format("unknown annotation \"{}\"", marks));
        }

        // A result ends the game; inside a variation, where some writers put one, it is ignored.
        void read_result(std::string_view text)
        {
            if (m_depth > 0)
                return;
            m_visitor.result(text);
            end_game();
        }

        void read_symbol()
        {
            std::size_t start = m_pos;
            bool digits_only = true;
            while (m_pos < m_text.size() && is_symbol_char(m_text[m_pos])) {
                digits_only = digits_only && is_digit(m_text[m_pos]);
                ++m_pos;
            }
            std::string_view symbol = m_text.substr(start, m_pos - start);
            if (digits_only)
                return; // a move number; its dots are skipped as spaces
            if (symbol == "1-0" || symbol == "0-1" || symbol == "1/2-1/2")
                return read_result(symbol);
            m_visitor.move(symbol, m_depth);
        }

        std::string_view m_text;
        Visitor& m_visitor;
        std::size_t m_pos = 0;
        int m_line = 1;
        bool m_in_game = false;
        bool m_in_movetext = false;
        int m_depth = 0;
        int m_problems = 0;
        bool m_reported_bad_bytes = false;
        std::string m_buffer;
    };

} // namespace

void visit(std::string_view text, Visitor& visitor)
{
    Parser(text, visitor).run();
}

} // namespace pgn
