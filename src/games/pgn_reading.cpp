#include "games/pgn_reading.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <fmt/core.h>
#include "base/utf8.h"
#include "chess/fen.h"
#include "chess/san.h"
#include "pgn/visitor.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace games {
namespace {

    std::string_view trimmed(std::string_view text)
    {
        constexpr std::string_view blanks = " \t\r\n\f\v";
        std::size_t first = text.find_first_not_of(blanks);
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }

    void replace_all(std::string& text, std::string_view from, std::string_view to)
    {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    // The move as the library keeps it: no check or annotation marks, castling with letters.
    std::string cleaned_move(std::string_view san)
    {
        std::string text(san);
        replace_all(text, "o-o-o", "O-O-O");
        replace_all(text, "o-o", "O-O");
        replace_all(text, "+", "");
        replace_all(text, "#", "");
        replace_all(text, "0-0-0", "O-O-O");
        replace_all(text, "0-0", "O-O");
        replace_all(text, "!", "");
        replace_all(text, "?", "");
        return text;
    }

    // The first four bytes of the date, unless they end inside a character.
    std::optional<std::string> year_of(std::string_view date)
    {
        if (date.size() <= 3)
            return std::nullopt;
        if (date.size() > 4 && base::is_utf8_continuation(date[4]))
            return std::nullopt;
        return std::string(date.substr(0, 4));
    }

    std::string annotation_text(int number)
    {
        constexpr std::string_view glyphs[] = { "!", "?", "!!", "??", "!?", "?!" };
        if (number >= 1 && number <= 6)
            return std::string(glyphs[number - 1]);
        return fmt::format(" ${}", number);
    }

    // A side line written back as PGN movetext, with move numbers counted from the ply it
    // replaces: "1... c5 2. Nf3 (2. c3 d5) 2... d6".
    class VariationWriter {
    public:
        explicit VariationWriter(std::size_t first_ply) { m_plies.push_back(first_ply); }

        void move(std::string_view san)
        {
            std::size_t& ply = m_plies.back();
            separate();
            if (ply % 2 == 0)
                m_text += fmt::format("{}. ", ply / 2 + 1);
            else if (m_number_due)
                m_text += fmt::format("{}... ", ply / 2 + 1);
            m_text += san;
            m_number_due = false;
            ++ply;
        }

        void annotation(int number) { m_text += annotation_text(number); }

        void comment(std::string_view text)
        {
            separate();
            m_text += fmt::format("{{{}}}", trimmed(text));
            m_number_due = true;
        }

        // A nested line replaces the move just written.
        void begin_nested()
        {
            separate();
            m_text += "(";
            std::size_t ply = m_plies.back();
            m_plies.push_back(ply > 0 ? ply - 1 : 0);
            m_number_due = true;
        }

        void end_nested()
        {
            if (m_plies.size() > 1)
                m_plies.pop_back();
            m_text += ")";
            m_number_due = true;
        }

        std::string text() const { return std::string(trimmed(m_text)); }

    private:
        void separate()
        {
            if (!m_text.empty() && m_text.back() != '(')
                m_text += ' ';
        }

        std::string m_text;
        std::vector<std::size_t> m_plies; // the next ply of each open line
        bool m_number_due = true;
    };

    class GameReader final : public pgn::Visitor {
    public:
        std::vector<PgnGame> games;

        // The reading stops at the cap, so that no game after it is replayed.
        bool done() const override { return games.size() >= max_games_per_text; }

        void begin_game(int) override
        {
            m_game = PgnGame {};
            m_white = "Unknown";
            m_black = "Unknown";
            m_white_elo.clear();
            m_black_elo.clear();
            m_position = chess::start_position();
            m_replaying = true;
            m_set_up = false;
            m_words = 0;
            m_variation.reset();
        }

        void tag(std::string_view name, std::string_view value) override
        {
            if (name == "White")
                m_white = trimmed(value);
            else if (name == "Black")
                m_black = trimmed(value);
            else if (name == "WhiteElo")
                m_white_elo = trimmed(value);
            else if (name == "BlackElo")
                m_black_elo = trimmed(value);
            else if (name == "Result")
                m_game.result = value;
            else if (name == "Date") {
                if (auto year = year_of(trimmed(value)))
                    m_game.year = *year;
            } else if (name == "FEN") {
                // The library replays every game from the standard start, so a game set up
                // elsewhere would show moves that were never played from there.
                auto position = chess::parse_fen(trimmed(value));
                if (!position || !(*position == chess::start_position()))
                    m_set_up = true;
            }
        }

        void move(std::string_view san, int depth) override
        {
            if (depth > 0) {
                if (m_variation)
                    m_variation->move(san);
                return;
            }
            ++m_words;
            if (!m_replaying)
                return;
            std::string text = cleaned_move(san);
            auto move = chess::parse_san(m_position, text);
            if (!move) {
                m_replaying = false;
                return;
            }
            chess::make_move(m_position, *move);
            m_game.moves.push_back(std::move(text));
            m_game.position_hashes.push_back(position_hash(m_position));
        }

        void nag(int number, int depth) override
        {
            if (depth > 0 && m_variation)
                m_variation->annotation(number);
        }

        void comment(std::string_view text, int depth) override
        {
            if (depth > 0) {
                if (m_variation)
                    m_variation->comment(text);
                return;
            }
            std::string_view kept = trimmed(text);
            if (!kept.empty())
                m_game.comments[note_key()] = std::string(kept);
        }

        void begin_variation(int depth) override
        {
            if (depth == 1)
                m_variation.emplace(m_words > 0 ? m_words - 1 : 0);
            else if (m_variation)
                m_variation->begin_nested();
        }

        void end_variation(int depth) override
        {
            if (!m_variation)
                return;
            if (depth > 1)
                return m_variation->end_nested();
            std::string text = m_variation->text();
            if (!text.empty())
                m_game.variations[note_key()] = std::move(text);
            m_variation.reset();
        }

        void end_game() override
        {
            if (m_game.moves.empty() || m_set_up)
                return;
            m_game.white
                = m_white_elo.empty() ? m_white : fmt::format("{} ({})", m_white, m_white_elo);
            m_game.black
                = m_black_elo.empty() ? m_black : fmt::format("{} ({})", m_black, m_black_elo);
            games.push_back(std::move(m_game));
        }

    private:
        // Notes belong to the move they follow, as the move list shows them: index 0 is the
        // first move, which also takes a note written before any move.
        std::uint64_t note_key() const { return m_words > 0 ? m_words - 1 : 0; }

        PgnGame m_game;
        std::string m_white, m_black, m_white_elo, m_black_elo;
        chess::Position m_position;
        bool m_replaying = true;
        bool m_set_up = false;
        std::uint64_t m_words = 0; // main-line move words read, legal or not
        std::optional<VariationWriter> m_variation;
    };

    // Counts the games of a file as its text is read, and tells where the games that cannot be
    // read begin and where the reading takes up again after them.
    class GameCounter final : public pgn::Visitor {
    public:
        const pgn::StreamReader* reader = nullptr;

        struct Skip {
            std::uint64_t from; // where the skipped game begins
            std::optional<std::uint64_t> to; // where the next game begins, once known
        };
        std::vector<Skip> skips;

        void begin_game(int) override
        {
            if (!skips.empty() && !skips.back().to)
                skips.back().to = reader->game_offset();
        }
        void end_game() override { ++m_games; }
        void skip_game(const Error&) override { skips.push_back({ reader->game_offset(), {} }); }
        bool done() const override { return m_games >= max_games_per_file; }

    private:
        std::size_t m_games = 0;
    };

    struct FileCloser {
        int fd;
        ~FileCloser() { ::close(fd); }
    };

} // namespace

std::vector<PgnGame> parse_pgn_games(std::string_view text)
{
    GameReader reader;
    pgn::visit(text, reader);
    return std::move(reader.games);
}

std::vector<PgnGame> parse_pgn_file(const std::filesystem::path& path)
{
    GameReader reader;
    if (!pgn::visit_file(path, reader))
        return {};
    return std::move(reader.games);
}

std::string read_pgn_file(const std::filesystem::path& path)
{
    std::string text;
    text.reserve(5'000'000);
    // O_NONBLOCK lets a FIFO open without a writer; only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return text;
    FileCloser closer { fd };
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return text;

    // The text goes through the game reader as it is read, with LF line ends, so that the count
    // of games is the reader's own whatever the file's line ends and tags. `text` is what the
    // reader read, less the games it skipped: `dropped` counts the bytes taken out before the
    // end of `text`.
    GameCounter counter;
    pgn::StreamReader reader(counter);
    counter.reader = &reader;
    std::uint64_t dropped = 0;
    std::size_t skips_done = 0;
    // Takes out of `text` the skipped games that the last piece ended, and, while a game is
    // being skipped, all that follows its beginning.
    auto drop_skipped = [&] {
        for (; skips_done < counter.skips.size(); ++skips_done) {
            const auto& skip = counter.skips[skips_done];
            std::size_t from = static_cast<std::size_t>(skip.from - dropped);
            if (!skip.to) {
                std::size_t removed = text.size() - from;
                text.resize(from);
                dropped += removed;
                counter.skips[skips_done].from += removed; // the skip goes on where `text` ends
                return;
            }
            std::size_t count = static_cast<std::size_t>(*skip.to - skip.from);
            text.erase(from, count);
            dropped += count;
        }
    };
    char buffer[8192];
    std::string piece;
    bool after_cr = false;
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // a read error ends the reading like the file's end does
        piece.clear();
        for (ssize_t i = 0; i < got; ++i) {
            char c = buffer[i];
            if (c == '\n' && after_cr) {
                after_cr = false;
                continue;
            }
            after_cr = c == '\r';
            piece += after_cr ? '\n' : c;
        }
        std::uint64_t piece_end = dropped + text.size() + piece.size();
        text += piece;
        bool more = reader.push(piece);
        drop_skipped();
        if (!more) {
            std::uint64_t stop = std::min(reader.offset(), piece_end);
            if (stop - dropped < text.size())
                text.resize(static_cast<std::size_t>(stop - dropped));
            break;
        }
    }
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}
}
