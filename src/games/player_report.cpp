/*
 * Turns PGN text into statistics about one player. The text is cut at its "[Event " tags, and for
 * a piece whose White or Black name is the user's, the header and the main-line moves give an
 * opening, a result and a length. The count_ functions add these to the report, or to a Tally
 * where the answer needs the last game: streak, months, openings, opponents' ratings. The
 * conclusions therefore run after the loop, with the totals final. Games are taken in text order,
 * which decides streaks and ties between openings.
 */
#include "games/player_report.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <fmt/format.h>
#include "base/text_case.h"
#include "openings/scrambled.h"
#include "pgn/visitor.h"

namespace games {
namespace {

    // A limit on the user's own games; games between other players are passed over without using
    // it up.
    constexpr std::size_t max_counted_games = 500;
    // Fifteen plies reach White's eighth move; longer table sequences could not be matched by
    // opening_name.
    constexpr std::size_t max_opening_plies = 15;

    // Compares characters directly, so neither the locale nor bytes above 127 in UTF-8 names
    // affect the answer.
    bool is_blank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }

    // The result is a view into the caller's text, so it must not outlive it; a text of blanks
    // alone gives an empty view.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && is_blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && is_blank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // The keywords of events and time controls are ASCII.
    std::string lower_ascii(std::string_view text)
    {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }

    bool contains(std::string_view text, std::string_view part)
    {
        return text.find(part) != std::string_view::npos;
    }

    // The move sequences of the built-in table and their names ("name | variation").
    std::unordered_map<std::string, std::string> opening_move_table()
    {
        // Held in a named variable so that the text outlives the loop over its fields.
        std::string table = openings::embedded_opening_table();
        std::unordered_map<std::string, std::string> names;
        names.reserve(8192);
        // A row is moves, name and an optional variation, so at least two fields are needed. The
        // moves become the key that opening_name looks up, and so must be in normal_san's form
        // with single spaces between them. When two rows have the same moves, the later one wins.
        for (const auto& fields : openings::opening_table_fields(table)) {
            std::string value = fields.size() >= 3 && !fields[2].empty()
                ? fmt::format("{} | {}", fields[1], fields[2])
                : std::string(fields[1]);
            names[std::string(trimmed(fields[0]))] = std::move(value);
        }
        return names;
    }

    // Like is_rank, this refuses the '\0' that normal_san's at() gives past the end, so a token
    // that is too short fails the check without a length test.
    bool is_file(char c)
    {
        return c >= 'a' && c <= 'h';
    }
    bool is_rank(char c)
    {
        return c >= '1' && c <= '8';
    }

    // The move in its normal SAN form without check or mate marks ("O-O", "e8=Q"), or none
    // when the token is not SAN.
    std::optional<std::string> normal_san(std::string_view token)
    {
        // Marks go first because the piece branch finds the target square by counting from the
        // token's end.
        while (!token.empty() && (token.back() == '+' || token.back() == '#'))
            token.remove_suffix(1);
        if (token == "O-O" || token == "0-0")
            return "O-O";
        if (token == "O-O-O" || token == "0-0-0")
            return "O-O-O";
        std::string san;
        std::size_t i = 0;
        // Reading past the end gives '\0', which matches no file, rank, piece or sign, so the
        // checks below can look ahead freely.
        auto at = [&](std::size_t index) { return index < token.size() ? token[index] : '\0'; };
        if (std::string_view("KQRBN").find(at(0)) != std::string_view::npos && at(0) != '\0') {
            // Piece: a letter, an optional file and rank of origin, an optional capture, a square.
            san += token[i++];
            std::size_t rest = token.size() - i;
            std::string_view tail = token.substr(i);
            bool capture = contains(tail, "x");
            // The square is the last two characters and whatever stands before it is origin and
            // capture sign. For "Nbxd2" square_at is 3, the origin is "b" and the 'x' is at 2; for
            // "Qh4e1" the origin is "h4".
            std::size_t square_at = token.size() - 2;
            // The length test must come first: for a lone "N" the unsigned square_at has wrapped
            // round, and only this test stops the token before it is used in substr.
            if (rest < 2 || !is_file(at(square_at)) || !is_rank(at(square_at + 1)))
                return std::nullopt;
            // With a capture there is at least one character before the square, since a file and a
            // rank cannot be 'x', so the subtraction stays at zero or above.
            std::string_view origin = token.substr(i, square_at - i - (capture ? 1 : 0));
            if (capture && at(square_at - 1) != 'x')
                return std::nullopt;
            // An origin is empty, a file, a rank, or a file followed by a rank; "N1bd2" is refused
            // because its two parts are in the wrong order.
            if (origin.size() > 2
                || (origin.size() == 1 && !is_file(origin[0]) && !is_rank(origin[0]))
                || (origin.size() == 2 && (!is_file(origin[0]) || !is_rank(origin[1]))))
                return std::nullopt;
            san += origin;
            if (capture)
                san += 'x';
            san += token.substr(square_at);
            return san;
        }
        // Pawn: a file, an optional capture onto a file, a rank, an optional promotion.
        if (!is_file(at(0)))
            return std::nullopt;
        san += token[i++];
        // Only the file of the target is taken here; its rank is read by the code shared with
        // plain pawn moves. "exd5" goes through as "e", "xd", "5".
        if (at(i) == 'x') {
            if (!is_file(at(i + 1)))
                return std::nullopt;
            san += token.substr(i, 2);
            i += 2;
        }
        if (!is_rank(at(i)))
            return std::nullopt;
        char rank = token[i++];
        san += rank;
        // A pawn that reaches the first or last rank has to promote, so "e8" alone is not accepted
        // as a move.
        if (i == token.size())
            return rank == '1' || rank == '8' ? std::nullopt : std::optional(san);
        // The sign may be absent in the token but is written in the result, so "e8Q" and "e8=Q"
        // both give "e8=Q".
        if (at(i) == '=')
            ++i;
        // Exactly one character must remain, a promotion piece, and the rank must be 1 or 8; "e4Q"
        // and "e8=" are both refused.
        if (i + 1 != token.size() || std::string_view("QRBN").find(at(i)) == std::string_view::npos
            || (rank != '1' && rank != '8'))
            return std::nullopt;
        san += '=';
        san += token[i];
        return san;
    }

    // The SAN moves of the main line; moves inside variations are not part of the game.
    class MainLineMoves : public pgn::Visitor {
    public:
        void move(std::string_view san, int depth) override
        {
            if (depth != 0)
                return;
            // Tokens that are not SAN are dropped without ending the game. Legality is not
            // checked, so the size of the list, used as the game's length in plies, counts
            // well-formed moves.
            if (auto normal = normal_san(san))
                moves.push_back(std::move(*normal));
        }
        std::vector<std::string> moves;
    };

    // An absent tag leaves its text empty and its rating 0, and later steps read those values as
    // unknown.
    struct Header {
        std::string eco, event, result, opening, time_control, white, black, date, eco_url_name;
        std::uint32_t white_elo = 0, black_elo = 0;
        bool has_date = false;
    };

    // The whole text must be a number that fits: "1500" gives 1500, while "1500?", "-", an empty
    // text or an overflowing one gives 0, which count_opponent takes as no rating.
    std::uint32_t rating_of(std::string_view text)
    {
        std::uint32_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            return 0;
        return value;
    }

    // Reads tag lines from the start and stops at the first line that is empty or does not begin
    // with '[', so moves and comments below are not searched for tags. A repeated tag replaces the
    // earlier value, except for the date.
    Header read_header(std::string_view game)
    {
        Header header;
        while (!game.empty()) {
            std::size_t end = game.find('\n');
            std::string_view line = game.substr(0, end);
            game = end == std::string_view::npos ? std::string_view {} : game.substr(end + 1);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            if (line.empty() || line.front() != '[')
                break;
            // The space and quote after the name are part of the match, so "White" does not accept
            // a "WhiteElo" line. The size test keeps both substr calls within the line.
            auto is_tag = [&](std::string_view name) {
                return line.size() >= name.size() + 3 && line.substr(1, name.size()) == name
                    && line.substr(1 + name.size(), 2) == " \"";
            };
            std::string value = quoted_header_value(line);
            if (is_tag("ECO"))
                header.eco = value;
            else if (is_tag("Event"))
                header.event = value;
            else if (is_tag("Result"))
                header.result = value;
            else if (is_tag("Opening"))
                header.opening = value;
            else if (is_tag("TimeControl"))
                header.time_control = value;
            else if (is_tag("White"))
                header.white = value;
            else if (is_tag("Black"))
                header.black = value;
            else if (is_tag("WhiteElo"))
                header.white_elo = rating_of(value);
            else if (is_tag("BlackElo"))
                header.black_elo = rating_of(value);
            else if (is_tag("Date") || is_tag("UTCDate")) {
                if (!header.has_date && !contains(value, "?")) {
                    header.date = value;
                    header.has_date = true;
                }
            } else if (is_tag("ECOUrl")) {
                // The last part of the address names the opening with dashes for spaces:
                // ".../Sicilian-Defense" becomes "Sicilian Defense". A value without a slash is
                // used whole.
                std::size_t slash = value.rfind('/');
                std::string name = slash == std::string::npos ? value : value.substr(slash + 1);
                for (char& c : name)
                    if (c == '-')
                        c = ' ';
                header.eco_url_name = name;
            }
        }
        return header;
    }

    // Tries the longest opening sequence first and shortens it by one move at a time, so the most
    // specific table entry wins. For e4 e5 Nf3 it looks up "e4 e5 Nf3", then "e4 e5", then "e4".
    // With no moves the loop does not run and the header decides.
    std::string opening_name(const std::vector<std::string>& moves, const Header& header,
        const std::unordered_map<std::string, std::string>& table)
    {
        std::size_t longest = std::min(moves.size(), max_opening_plies);
        for (std::size_t k = longest; k >= 1; --k) {
            std::string sequence = moves[0];
            for (std::size_t i = 1; i < k; ++i)
                (sequence += ' ') += moves[i];
            auto found = table.find(sequence);
            if (found == table.end())
                continue;
            if (!found->second.empty())
                return found->second;
            // A matching row without a name ends the search; a shorter, more general sequence is
            // not tried and the header's names are used instead.
            break;
        }
        if (!header.opening.empty())
            return header.opening;
        if (!header.eco_url_name.empty())
            return header.eco_url_name;
        if (!header.eco.empty())
            return fmt::format("ECO {}", header.eco);
        return "Unknown Opening";
    }

    enum class Outcome { Win, Loss, Draw };

    void add(ResultCounts& counts, Outcome outcome)
    {
        (outcome == Outcome::Win           ? counts.wins
                : outcome == Outcome::Loss ? counts.losses
                                           : counts.draws)
            += 1;
    }

    // Draws are left out here, so these counts do not add up to the number of games.
    void add(WinLoss& counts, Outcome outcome)
    {
        if (outcome == Outcome::Win)
            ++counts.wins;
        else if (outcome == Outcome::Loss)
            ++counts.losses;
    }

    // The phase is judged only by the game's length: up to 41 plies is an opening, 42 to 81 a
    // middlegame, 82 or more an endgame. A whole game thus goes to the phase it ended in.
    WinLoss& phase_of(PhaseBreakdown& phases, std::size_t plies)
    {
        return plies < 42 ? phases.opening : plies < 82 ? phases.middlegame : phases.endgame;
    }

    struct MonthCounters {
        std::uint64_t white_wins = 0, white_games = 0, black_wins = 0, black_games = 0;
    };

    // An empty count gives 0 rather than a division by zero, as for a month in which the player
    // had no game with Black.
    float percent(std::uint64_t part, std::uint64_t whole)
    {
        return whole == 0 ? 0.0f : 100.0f * static_cast<float>(part) / static_cast<float>(whole);
    }

    std::string score_text(const std::string& name, float pct)
    {
        return fmt::format("{} ({}% Win)", name, static_cast<long long>(std::round(pct)));
    }

    // Converting a float outside the integer's range is undefined in C++, so the ends are handled
    // first. The largest int64 rounds up to 2^63 as a float, which no longer fits; hence >= and
    // not > in the upper test.
    std::int64_t saturating_truncate(float value)
    {
        if (std::isnan(value))
            return 0;
        if (value >= static_cast<float>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max();
        if (value <= static_cast<float>(std::numeric_limits<std::int64_t>::min()))
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(value);
    }

    // -- Reading the games --------------------------------------------------------------------

    constexpr std::string_view game_separator = "[Event ";

    // The text after each "[Event " (and the text before the first), in order.
    std::vector<std::string_view> game_pieces(std::string_view pgn)
    {
        // The search steps over the separator, so the pieces lack it and build_player_report puts
        // it back before parsing. The pieces are views into the PGN text; an empty text gives one
        // empty piece.
        std::vector<std::string_view> pieces;
        for (std::size_t start = 0;;) {
            std::size_t next = pgn.find(game_separator, start);
            pieces.push_back(
                pgn.substr(start, next == std::string_view::npos ? next : next - start));
            if (next == std::string_view::npos)
                break;
            start = next + game_separator.size();
        }
        return pieces;
    }

    // The player's side: a name equal to the user's, White first; none when neither is.
    std::optional<bool> plays_white(const Header& header, const std::string& player)
    {
        // The player's name arrives already trimmed and in lower case, so only the header's name
        // is converted. The test for an empty name keeps games with a missing name tag from
        // matching an empty user.
        if (!player.empty() && base::to_lower_unicode(trimmed(header.white)) == player)
            return true;
        if (!player.empty() && base::to_lower_unicode(trimmed(header.black)) == player)
            return false;
        return std::nullopt;
    }

    std::optional<Outcome> outcome_of(const std::string& result, bool as_white)
    {
        if (result == "1/2-1/2")
            return Outcome::Draw;
        if (result == "1-0")
            return as_white ? Outcome::Win : Outcome::Loss;
        if (result == "0-1")
            return as_white ? Outcome::Loss : Outcome::Win;
        // Other results, such as "*" for an unfinished game, have no outcome, and the caller
        // leaves the game out of the statistics.
        return std::nullopt;
    }

    // -- Counting one game --------------------------------------------------------------------

    // One of the player's games with a result.
    struct CountedGame {
        // This and the opening are references to the caller's objects for the current game, so a
        // CountedGame must not be kept after count_game returns.
        const Header& header;
        bool as_white;
        Outcome outcome;
        std::size_t plies;
        const std::string& opening;
    };

    // What the counts need beyond the report's own fields until the last game is in.
    struct Tally {
        // Openings in the order they are first met, so that ties are decided the same every time.
        std::vector<std::pair<std::string, OpeningScore>> scores;
        // Maps an opening's name to its position in scores. Positions stay valid when the vector
        // grows, where pointers to its elements would not.
        std::unordered_map<std::string, std::size_t> score_index;
        // An ordered map, so that keys such as "2023.05" come out in calendar order for the
        // monthly trend.
        std::map<std::string, MonthCounters> months;
        // Above zero is a run of wins, below zero a run of losses, and zero means that no game
        // came yet or the last was a draw.
        std::int32_t streak = 0;
        std::uint64_t rating_sum = 0, rated_games = 0, rated_wins = 0, rated_losses = 0;
    };

    void count_result(PlayerReport& report, const CountedGame& game)
    {
        if (game.outcome == Outcome::Draw)
            ++report.draws;
        else if (game.outcome == Outcome::Win) {
            ++report.wins;
            ++(game.as_white ? report.white_wins : report.black_wins);
        } else {
            ++report.losses;
            ++(game.as_white ? report.white_losses : report.black_losses);
        }
    }

    void count_period(
        PlayerReport& report, std::map<std::string, MonthCounters>& months, const CountedGame& game)
    {
        const Header& header = game.header;
        if (!header.has_date)
            return;
        // Dates are compared as text, which is calendar order as long as the year comes first and
        // months and days have two digits.
        report.first_date = std::min(report.first_date, header.date);
        report.last_date = std::max(report.last_date, header.date);
        // The first seven characters are year and month: "2023.05.17" counts under "2023.05". A
        // shorter date still takes part in the range above but belongs to no month.
        if (header.date.size() >= 7) {
            MonthCounters& month = months[header.date.substr(0, 7)];
            ++(game.as_white ? month.white_games : month.black_games);
            if (game.outcome == Outcome::Win)
                ++(game.as_white ? month.white_wins : month.black_wins);
        }
    }

    void count_streak(PlayerReport& report, std::int32_t& streak, Outcome outcome)
    {
        if (outcome == Outcome::Win) {
            // A win after losses or a draw starts again at 1. Win, win, loss, loss, draw gives 1,
            // 2, -1, -2, 0, with a longest win streak of 2.
            streak = streak <= 0 ? 1 : streak + 1;
            report.longest_win_streak
                = std::max(report.longest_win_streak, static_cast<std::uint64_t>(streak));
        } else if (outcome == Outcome::Loss)
            streak = streak >= 0 ? -1 : streak - 1;
        else
            streak = 0;
    }

    void count_time_class(PlayerReport& report, const CountedGame& game)
    {
        // A game whose time class cannot be told is counted under none of the three, so their sum
        // can be below the total.
        if (auto time_class = time_class_of(game.header.event, game.header.time_control))
            add(*time_class == TimeClass::Blitz       ? report.blitz
                    : *time_class == TimeClass::Rapid ? report.rapid
                                                      : report.bullet,
                game.outcome);
    }

    void count_opening(Tally& tally, const CountedGame& game)
    {
        // The position offered is the one the next element will get, so it is right only because
        // the insertion below follows at once for a new name.
        auto [index, inserted] = tally.score_index.try_emplace(game.opening, tally.scores.size());
        if (inserted)
            tally.scores.emplace_back(game.opening, OpeningScore {});
        OpeningScore& score = tally.scores[index->second].second;
        (game.outcome == Outcome::Win           ? score.wins
                : game.outcome == Outcome::Loss ? score.losses
                                                : score.draws)
            += 1;
    }

    void count_opponent(PlayerReport& report, Tally& tally, const CountedGame& game)
    {
        std::uint32_t opponent = game.as_white ? game.header.black_elo : game.header.white_elo;
        std::uint32_t own = game.as_white ? game.header.white_elo : game.header.black_elo;
        // Without the opponent's rating the game would pull the average towards 0, so it stays out
        // of all the rating counts.
        if (opponent == 0)
            return;
        tally.rating_sum += opponent;
        ++tally.rated_games;
        tally.rated_wins += game.outcome == Outcome::Win;
        tally.rated_losses += game.outcome == Outcome::Loss;
        // An equal opponent counts as higher, and so does any rated opponent when the player's own
        // rating is unknown.
        if (own == 0 || opponent >= own)
            add(report.vs_higher, game.outcome);
    }

    void count_phases(PlayerReport& report, const CountedGame& game)
    {
        // The game is added twice, to the overall phases and to those of the player's colour,
        // using the same length limits for both.
        add(phase_of(report.phases, game.plies), game.outcome);
        add(phase_of(game.as_white ? report.white_phases : report.black_phases, game.plies),
            game.outcome);
    }

    // Called once for each game with a result, in text order. Only the streak and the order of
    // openings depend on that order; the counters do not depend on each other.
    void count_game(PlayerReport& report, Tally& tally, const CountedGame& game)
    {
        count_result(report, game);
        count_period(report, tally.months, game);
        count_streak(report, tally.streak, game.outcome);
        count_time_class(report, game);
        count_opening(tally, game);
        count_opponent(report, tally, game);
        count_phases(report, game);
    }

    // -- Conclusions after the last game ------------------------------------------------------

    std::vector<MonthTrend> monthly_trend(const std::map<std::string, MonthCounters>& months)
    {
        std::vector<MonthTrend> trend;
        for (const auto& [month, counters] : months)
            trend.push_back(
                { month, counters.white_games, percent(counters.white_wins, counters.white_games),
                    percent(counters.black_wins, counters.black_games), counters.black_games });
        return trend;
    }

    // The best and worst openings and the insight texts.
    void judge_openings(
        PlayerReport& report, const std::vector<std::pair<std::string, OpeningScore>>& scores)
    {
        // Starting outside 0 to 100 makes the first opening both best and worst, so with a single
        // opening the two texts are the same.
        float best = -1.0f, worst = 101.0f;
        for (const auto& [name, score] : scores) {
            // The sum is made in 64 bits, and at least 1 keeps the division defined. Draws are
            // part of the total, so they lower the win percentage.
            std::int64_t total = std::max<std::int64_t>(
                1, std::int64_t { score.wins } + score.losses + score.draws);
            float pct = static_cast<float>(score.wins) / static_cast<float>(total) * 100.0f;
            // On a tie a later opening takes the place only if it has more than one game: 2 wins
            // of 2 replaces an earlier 1 of 1, but not the reverse. A strictly better percentage
            // wins even from one game.
            if (pct > best || (pct == best && total != 1)) {
                best = pct;
                report.best_opening = score_text(name, pct);
            }
            if (pct < worst || (pct == worst && total != 1)) {
                worst = pct;
                report.worst_opening = score_text(name, pct);
            }
            // One game is too little for an insight. Two wins of 3 (67%) gives the praise, 1 of 4
            // (25%) the warning, and anything between 30 and 60 neither.
            if (total != 1 && pct >= 60.0f)
                report.opening_insights.push_back(fmt::format("Your {} is deadly!", name));
            if (total != 1 && pct <= 30.0f)
                report.opening_insights.push_back(fmt::format("Struggling against {}.", name));
        }
    }

    // The first rule that holds wins. The opening must have strictly more losses than both other
    // phases, while the endgame is compared with the middlegame alone: 5, 2 and 5 losses give the
    // endgame advice. If no phase rule holds, overall wins and losses decide.
    std::string advice_for(const PlayerReport& report)
    {
        const std::uint64_t opening_losses = report.phases.opening.losses;
        const std::uint64_t middle_losses = report.phases.middlegame.losses;
        const std::uint64_t end_losses = report.phases.endgame.losses;
        if (opening_losses > middle_losses && opening_losses > end_losses)
            return "Improve your Opening repertoire.";
        if (end_losses > middle_losses)
            return "Practice your Endgame skills.";
        if (report.wins < report.losses)
            return "Keep practicing!";
        return "Solid performance!";
    }

    // The average opponent and the performance rating, from the games with a rated opponent.
    void rate_performance(PlayerReport& report, const Tally& tally)
    {
        // Leaves both ratings untouched when no opponent had a rating, which also avoids dividing
        // by zero.
        if (tally.rated_games == 0)
            return;
        report.avg_opponent_rating = tally.rating_sum / tally.rated_games;
        // The counts are made signed before subtracting, since more losses than wins would wrap
        // round in unsigned arithmetic. Draws add nothing here but do count in the divisor.
        float swing_value = static_cast<float>((static_cast<std::int64_t>(tally.rated_wins)
                                                   - static_cast<std::int64_t>(tally.rated_losses))
                                * 400)
            / static_cast<float>(tally.rated_games);
        // The average opponent plus 400 points times wins less losses per game: an average of 1500
        // with 6 wins, 3 losses and 1 draw gives 1500 + 3 * 400 / 10 = 1620. A negative sum is
        // reported as 0.
        std::int64_t performance = static_cast<std::int64_t>(report.avg_opponent_rating)
            + saturating_truncate(swing_value);
        report.performance_rating = performance > 0 ? static_cast<std::uint64_t>(performance) : 0;
    }

} // namespace

// Returns what stands between the first two quotes of the line, or an empty text when either is
// missing, so a broken tag reads like an empty one.
std::string quoted_header_value(std::string_view line)
{
    std::size_t first = line.find('"');
    if (first == std::string_view::npos)
        return {};
    std::size_t second = line.find('"', first + 1);
    if (second == std::string_view::npos)
        return {};
    return std::string(line.substr(first + 1, second - first - 1));
}

// The order of the tests decides when event and time control disagree: "blitz" in the event beats
// everything, then within each length blitz controls come before rapid and rapid before bullet. An
// event with "rapid" and a control of "180+2" is thus Blitz, and one with "bullet" and "600+5" is
// Rapid.
std::optional<TimeClass> time_class_of(std::string_view event_text, std::string_view time_control)
{
    std::string event = lower_ascii(event_text), control = lower_ascii(time_control);
    bool rapid_event = contains(event, "rapid"), bullet_event = contains(event, "bullet");
    if (contains(event, "blitz"))
        return TimeClass::Blitz;
    // Three characters are nearly always plain seconds without an increment, so they are compared
    // whole; longer controls are matched by their start, up to the plus sign.
    if (control.size() == 3) {
        if (control == "180" || control == "300")
            return TimeClass::Blitz;
        if (rapid_event || control == "600" || control == "900")
            return TimeClass::Rapid;
        if (bullet_event || control == "120" || control == "60+")
            return TimeClass::Bullet;
        return std::nullopt;
    }
    if (control.size() >= 4) {
        if (control.starts_with("180+") || control.starts_with("300+"))
            return TimeClass::Blitz;
        if (rapid_event || control.starts_with("600+"))
            return TimeClass::Rapid;
        if (bullet_event || control.starts_with("60+"))
            return TimeClass::Bullet;
        return std::nullopt;
    }
    // Controls of up to two characters, including an absent one, leave the event's keyword to
    // decide, apart from a plain "60".
    if (rapid_event)
        return TimeClass::Rapid;
    if (bullet_event || control == "60")
        return TimeClass::Bullet;
    return std::nullopt;
}

PlayerReport build_player_report(
    std::string_view pgn, std::string_view user, std::string_view source)
{
    PlayerReport report;
    report.source = std::string(source);
    const auto table = opening_move_table();
    // Normalised once here, in the same way as plays_white treats the header names, so that case
    // and surrounding blanks do not matter.
    const std::string player = base::to_lower_unicode(trimmed(user));

    Tally tally;
    std::size_t counted = 0;
    std::string game;
    for (std::string_view piece : game_pieces(pgn)) {
        // The text before the first tag is often blank and is not a game.
        if (trimmed(piece).empty())
            continue;
        if (counted >= max_counted_games)
            break;
        game.assign(game_separator);
        game += piece;
        Header header = read_header(game);
        std::optional<bool> as_white = plays_white(header, player);
        if (!as_white)
            continue;
        // Counted before the result is known, so unfinished games use up the limit too and
        // total_games can be lower than the number of games taken.
        ++counted;

        MainLineMoves moves;
        pgn::visit(game, moves);
        // Named here because the CountedGame below holds a reference to it; header likewise lives
        // until the end of this pass.
        std::string opening = opening_name(moves.moves, header, table);
        std::optional<Outcome> outcome = outcome_of(header.result, *as_white);
        if (!outcome)
            continue;
        count_game(report, tally, { header, *as_white, *outcome, moves.moves.size(), opening });
    }

    // Must come after the loop and before the report is returned; it covers only games with a
    // result, since the others never reach count_game.
    report.total_games = report.wins + report.losses + report.draws;
    report.current_streak = tally.streak;
    report.monthly_trend = monthly_trend(tally.months);
    judge_openings(report, tally.scores);
    report.advice = advice_for(report);
    rate_performance(report, tally);
    return report;
}

}
