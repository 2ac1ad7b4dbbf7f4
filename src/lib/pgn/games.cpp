/*
 * Replays PGN games from the events of a tokenizer. The collector keeps one game and one board
 * position at a time: tags may replace the start position, main-line moves advance it, and the end
 * of the game hands the result to a callback. Both readers share this path; one gathers the games
 * in a vector, the other passes them on from a file. A move that does not replay stops the replay
 * but not the game, which is still delivered with its error.
 */
#include "pgn/games.h"

#include <functional>
#include <fmt/core.h>
#include "chess/fen.h"
#include "chess/san.h"
#include "pgn/visitor.h"

namespace pgn {
namespace {

    class GameCollector final : public Visitor {
    public:
        // Keeps a reference to the callback, not a copy, so the function object must outlive the
        // collector.
        explicit GameCollector(const std::function<void(Game&&)>& take)
            : m_take(take)
        {
        }

        std::vector<Error> skipped;

        // Resets all per-game state; m_game was moved from if a game ended before. The number goes
        // up here, so a skipped game still uses one.
        void begin_game(int line) override
        {
            m_game = Game {};
            m_game.number = ++m_count;
            m_game.line = line;
            m_game.start = chess::start_position();
            m_position = m_game.start;
            m_moves_seen = false;
            m_main_line_words = 0;
        }

        void tag(std::string_view name, std::string_view value) override
        {
            m_game.tags.emplace_back(name, value);
            // A FEN tag that comes after a move is stored as a tag but no longer changes the start
            // position.
            if (name == "FEN" && !m_moves_seen) {
                auto position = chess::parse_fen(value);
                if (position) {
                    m_game.start = *position;
                    m_position = *position;
                } else {
                    // Setting the error here also stops move from replaying anything, since the
                    // moves belong to a position that could not be set up.
                    m_game.replay_error
                        = Error { fmt::format("game {}: the FEN tag is not a playable position: {}",
                                      m_game.number, position.error().message),
                              {} };
                }
            }
        }

        void skip_game(const Error& error) override
        {
            skipped.push_back(Error { fmt::format("game {}: {}", m_game.number, error.message),
                fmt::format("line {}", m_game.line) });
        }

        void move(std::string_view san, int depth) override
        {
            // Set before the depth test, so a move in a variation counts as well.
            m_moves_seen = true;
            if (depth > 0)
                return;
            ++m_main_line_words;
            // After a failure the position no longer matches the text, so later moves are not
            // tried.
            if (m_game.replay_error)
                return;
            auto move = chess::parse_san(m_position, san);
            if (!move) {
                // The failing move follows those already replayed: with 16 in the list, it is ply
                // 17.
                int ply = static_cast<int>(m_game.moves.size()) + 1;
                m_game.replay_error = Error {
                    fmt::format("game {}, ply {}: {}", m_game.number, ply, move.error().message), {}
                };
                return;
            }
            chess::make_move(m_position, *move);
            m_game.moves.push_back(*move);
            m_game.sans.emplace_back(san);
        }

        void comment(std::string_view text, int depth) override
        {
            // The count before the comment is its position: 0 stands before the first move.
            // Comments inside variations are dropped.
            if (depth == 0)
                m_game.comments.emplace_back(
                    static_cast<int>(m_game.moves.size()), std::string(text));
        }

        void result(std::string_view text) override { m_game.result = text; }

        void problem(const Error& error) override { m_game.problems.push_back(error); }

        void end_game() override
        {
            // Must run before the game is moved out, because the fallback reads its tags.
            if (m_game.result.empty())
                m_game.result = m_game.tag("Result").value_or("*");
            if (m_game.replay_error)
                m_game.replay_error->where = fmt::format("line {}", m_game.line);
            m_take(std::move(m_game));
        }

    private:
        const std::function<void(Game&&)>& m_take;
        int m_count = 0;
        Game m_game;
        chess::Position m_position;
        bool m_moves_seen = false;
        int m_main_line_words = 0;
    };

} // namespace

// The view points into this game's tags and is valid while they stay unchanged.
std::optional<std::string_view> Game::tag(std::string_view name) const
{
    for (const auto& [tag_name, value] : tags)
        if (tag_name == name)
            return std::string_view(value);
    return std::nullopt;
}

std::vector<Game> read_games(std::string_view text)
{
    std::vector<Game> games;
    // A named function object, because the collector only refers to it; a temporary would be gone
    // before visit runs.
    std::function<void(Game &&)> keep = [&](Game&& game) { games.push_back(std::move(game)); };
    GameCollector collector(keep);
    visit(text, collector);
    return games;
}

Result<std::vector<Error>> for_each_game(
    const std::filesystem::path& path, const std::function<void(Game&&)>& take)
{
    GameCollector collector(take);
    auto read = visit_file(path, collector);
    if (!read)
        return tl::unexpected(read.error());
    // A member is not moved implicitly on return; without std::move the list would be copied.
    return std::move(collector.skipped);
}

} // namespace pgn
