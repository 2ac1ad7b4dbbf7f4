#include "pgn/visitor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>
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

    bool is_line_end(char c)
    {
        return c == '\n' || c == '\r';
    }

    // The first LF or CR in `text` from `from` on, or npos.
    std::size_t find_line_end(std::string_view text, std::size_t from)
    {
        for (std::size_t at = from; at < text.size(); ++at)
            if (is_line_end(text[at]))
                return at;
        return std::string_view::npos;
    }

    // "Qxf7#1-0": the result written against the last move, as some writers do.
    std::size_t glued_result_length(std::string_view symbol)
    {
        for (std::string_view result : { "1-0", "0-1", "1/2-1/2" }) {
            if (symbol.size() <= result.size() || !symbol.ends_with(result))
                continue;
            std::string_view move = symbol.substr(0, symbol.size() - result.size());
            for (char c : move)
                if (is_letter(c))
                    return result.size();
        }
        return 0;
    }

    std::string mib_text(std::size_t bytes)
    {
        return fmt::format("{} MiB", bytes >> 20);
    }

} // namespace

// The tokenizer. It reads a window of the text at a time: the window ends at a line end (a piece
// of text may leave a line open), and what the window does not hold whole (a comment that goes
// on past it) is left for the next window, which begins there.
class StreamReader::Parser {
public:
    explicit Parser(Visitor& visitor)
        : m_visitor(visitor)
    {
    }

    // Reads the window's tokens and answers how many bytes it took. `at_end`: nothing follows.
    std::size_t feed(std::string_view window, bool at_end)
    {
        m_text = window;
        m_pos = 0;
        m_checked_to = 0;
        m_at_end = at_end;
        if (m_base == 0 && m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
        while (m_pos < m_text.size() && !m_stopped) {
            if (m_skipping) {
                if (!pass_skipped_line())
                    break;
                continue;
            }
            if (m_pos >= m_checked_to && !check_line())
                continue;
            char c = m_text[m_pos];
            if (is_line_end(c)) {
                take_line_end();
                continue;
            }
            bool at_line_start = m_line_start;
            m_line_start = false;
            if (is_space(c) || c == '.') {
                ++m_pos;
                continue;
            }
            if (c == '%' && at_line_start) {
                skip_line();
                continue;
            }
            if (c == '[') {
                if (m_in_movetext) {
                    end_game();
                    if (m_stopped)
                        break;
                }
                begin_game();
                read_tag();
                continue;
            }
            begin_game();
            // A comment before the tags belongs to the game they open.
            if (c != '{' && c != ';')
                m_in_movetext = true;
            if (c == '{') {
                if (!read_brace_comment()) {
                    m_line_start = at_line_start;
                    break; // the comment goes on in the next window
                }
                continue;
            }
            read_movetext_token(c);
        }
        m_base += m_pos;
        return m_pos;
    }

    void finish()
    {
        if (m_in_game && !m_stopped)
            end_game();
    }

    bool stopped() const { return m_stopped; }
    bool skipping() const { return m_skipping; }
    std::uint64_t offset() const { return m_base; }
    std::uint64_t game_offset() const { return m_game_offset; }

private:
    void begin_game()
    {
        if (m_in_game)
            return;
        m_in_game = true;
        m_problems = 0;
        m_reported_bad_bytes = false;
        m_game_offset = m_base + m_pos;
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
        m_stopped = m_visitor.done();
    }

    // The game at hand is passed over up to the next tag section after its moves.
    void skip_game(std::string message)
    {
        begin_game();
        m_visitor.skip_game(Error { std::move(message), fmt::format("line {}", m_line) });
        m_skip_in_moves = m_in_movetext || m_pos >= m_text.size() || m_text[m_pos] != '[';
        m_depth = 0;
        m_in_game = false;
        m_in_movetext = false;
        m_skipping = true;
        m_line_start = false;
        m_stopped = m_visitor.done();
    }

    // Takes the rest of a skipped line, or of the window; false when the window ends first.
    bool pass_skipped_line()
    {
        if (m_line_start && m_text[m_pos] == '[' && m_skip_in_moves) {
            m_skipping = false;
            return true;
        }
        if (m_line_start && !is_line_end(m_text[m_pos]) && m_text[m_pos] != '[')
            m_skip_in_moves = true;
        std::size_t end = find_line_end(m_text, m_pos);
        if (end == std::string_view::npos) {
            m_pos = m_text.size();
            m_line_start = false;
            return false;
        }
        m_pos = end;
        take_line_end();
        return true;
    }

    void take_line_end()
    {
        if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
        m_line_start = true;
    }

    // Finds where the line at hand ends; a line longer than max_line_bytes skips its game.
    bool check_line()
    {
        std::size_t last = std::min(m_text.size(), m_pos + max_line_bytes + 1);
        std::size_t end = find_line_end(m_text.substr(0, last), m_pos);
        if (end != std::string_view::npos || last - m_pos <= max_line_bytes) {
            m_checked_to = end == std::string_view::npos ? m_text.size() : end + 1;
            return true;
        }
        skip_game(fmt::format(
            "line {} is longer than {}: the game is skipped", m_line, mib_text(max_line_bytes)));
        return false;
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
        while (m_pos < m_text.size() && !is_line_end(m_text[m_pos]))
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
        while (m_pos < m_text.size() && !is_line_end(m_text[m_pos])) {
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
        while (m_pos < m_text.size() && is_space(m_text[m_pos]) && m_text[m_pos] != '\r')
            ++m_pos;
    }

    void read_movetext_token(char c)
    {
        switch (c) {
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

    // False when the comment goes on past the window: it is read again from its "{" with the
    // next window.
    bool read_brace_comment()
    {
        int line = m_line;
        std::size_t start = m_pos + 1;
        std::size_t searched = start;
        if (m_comment_searched > m_base + start)
            searched = static_cast<std::size_t>(m_comment_searched - m_base);
        std::size_t end = m_text.find('}', searched);
        bool closed = end != std::string_view::npos;
        if (!closed && !m_at_end) {
            if (m_text.size() - m_pos > max_line_bytes) {
                m_comment_searched = 0;
                skip_game(fmt::format("the comment opened on line {} is longer than {}: the game "
                                      "is skipped",
                    line, mib_text(max_line_bytes)));
                return true;
            }
            m_comment_searched = m_base + m_text.size();
            return false;
        }
        m_comment_searched = 0;
        if (!closed)
            end = m_text.size();

        std::string_view text = m_text.substr(start, end - start);
        for (std::size_t at = 0; at < text.size(); ++at)
            if (text[at] == '\n'
                || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')))
                ++m_line;
        m_pos = closed ? end + 1 : end;
        m_checked_to = 0;
        if (text.size() >= max_line_bytes) {
            skip_game(
                fmt::format("the comment opened on line {} is longer than {}: the game is skipped",
                    line, mib_text(max_line_bytes)));
            return true;
        }
        if (!closed) {
            report(fmt::format("the comment opened on line {} is not closed", line));
        }
        if (text.find('\r') != std::string_view::npos) {
            // Comments come with LF line ends, whatever the file's are.
            m_comment.clear();
            for (std::size_t at = 0; at < text.size(); ++at) {
                if (text[at] != '\r')
                    m_comment += text[at];
                else if (at + 1 == text.size() || text[at + 1] != '\n')
                    m_comment += '\n';
            }
            text = m_comment;
        }
        m_visitor.comment(checked_text(text), m_depth);
        return true;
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
        std::size_t glued = glued_result_length(symbol);
        std::string_view result = symbol.substr(symbol.size() - glued);
        symbol.remove_suffix(glued);
        if (symbol.starts_with("o-o")) {
            // Castling written with small letters.
            m_castling.assign(symbol);
            for (char& c : m_castling)
                if (c == 'o')
                    c = 'O';
            symbol = m_castling;
        }
        m_visitor.move(symbol, m_depth);
        if (glued)
            read_result(result);
    }

    Visitor& m_visitor;
    std::string_view m_text; // the window
    std::size_t m_pos = 0;
    std::size_t m_checked_to = 0; // the line at hand is known to end before this
    bool m_at_end = false;
    std::uint64_t m_base = 0; // where the window begins in the whole text
    std::uint64_t m_game_offset = 0;
    std::uint64_t m_comment_searched = 0; // no "}" before this, in the whole text
    int m_line = 1;
    bool m_line_start = true;
    bool m_in_game = false;
    bool m_in_movetext = false;
    bool m_skipping = false;
    bool m_skip_in_moves = false; // the skipped text has reached the moves
    bool m_stopped = false;
    int m_depth = 0;
    int m_problems = 0;
    bool m_reported_bad_bytes = false;
    std::string m_buffer;
    std::string m_comment;
    std::string m_castling;
};

StreamReader::StreamReader(Visitor& visitor)
    : m_parser(std::make_unique<Parser>(visitor))
{
}

StreamReader::~StreamReader() = default;

namespace {
    // How much of `text` a window takes: up to its last line end, but never between the CR and
    // the LF of a CR LF; all of it when the reader passes a skipped game over or when it holds a
    // line too long to keep.
    std::size_t window_size(std::string_view text, bool skipping)
    {
        std::size_t end = text.size();
        if (end > 0 && text[end - 1] == '\r')
            --end;
        if (skipping)
            return end;
        while (end > 0 && !is_line_end(text[end - 1]))
            --end;
        if (end == 0 && text.size() > max_line_bytes)
            return text.size();
        return end;
    }
}

bool StreamReader::push(std::string_view bytes)
{
    if (m_parser->stopped())
        return false;
    // Read in place what needs no earlier bytes; keep only what the windows leave.
    std::string_view text = bytes;
    if (!m_pending.empty()) {
        m_pending.append(bytes);
        text = m_pending;
        // A line left open stays open until a line end arrives or it grows too long.
        if (m_open_line && find_line_end(bytes, 0) == std::string_view::npos
            && m_pending.size() <= max_line_bytes)
            return true;
    }
    for (;;) {
        std::size_t size = window_size(text, m_parser->skipping());
        if (size == 0)
            break;
        std::size_t taken = m_parser->feed(text.substr(0, size), false);
        text.remove_prefix(taken);
        if (m_parser->stopped() || taken == 0)
            break;
    }
    if (m_parser->stopped()) {
        m_pending.clear();
        return false;
    }
    m_open_line = find_line_end(text, 0) == std::string_view::npos;
    if (m_pending.empty())
        m_pending.assign(text);
    else
        m_pending.erase(0, m_pending.size() - text.size());
    return true;
}

void StreamReader::finish()
{
    if (!m_parser->stopped()) {
        std::string_view text = m_pending;
        while (!text.empty() && !m_parser->stopped()) {
            std::size_t taken = m_parser->feed(text, true);
            if (taken == 0)
                break;
            text.remove_prefix(taken);
        }
        m_parser->finish();
    }
    m_pending.clear();
}

std::uint64_t StreamReader::offset() const
{
    return m_parser->offset();
}

std::uint64_t StreamReader::game_offset() const
{
    return m_parser->game_offset();
}

void visit(std::string_view text, Visitor& visitor)
{
    StreamReader reader(visitor);
    reader.push(text);
    reader.finish();
}

Result<void> visit_file(const std::filesystem::path& path, Visitor& visitor)
{
    // O_NONBLOCK lets a FIFO open without a writer; the check below refuses it before any read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(fmt::format("cannot open the file: {}", std::strerror(errno)), path.string());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail("not a regular file", path.string());
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    StreamReader reader(visitor);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(
                fmt::format("cannot read the file: {}", std::strerror(errno)), path.string());
        if (got == 0)
            break;
        if (!reader.push(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return {};
    }
    reader.finish();
    return {};
}

} // namespace pgn
