/*
 * Builds PGN texts from short game descriptions, runs build_player_report on them for one player
 * and checks the figures, opening names and advice in the report. Game rows pass through pgn_of,
 * which writes the tags and calls movetext to fill the game up to a wanted length. The moves need
 * not be legal, because the report counts tokens shaped like SAN and does not need a playable
 * game. The expected figures of the season test depend on the whole list in season(), so a changed
 * row there usually shifts several of them.
 */
#include "games/player_report.h"

#include <string>
#include <vector>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {
using games::PlayerReport;

// One game of a fixture; an empty tag value leaves the tag out.
struct Game {
    std::string white, black, result;
    std::string date;
    std::string white_elo, black_elo;
    std::string event, time_control;
    std::vector<std::string> opening; // the first moves
    std::size_t plies = 0; // padded with rook moves that no opening line holds
    std::string extra_tags;
};

// Writes exactly plies half-moves: the given ones first, then padding chosen by i % 4, which keeps
// White on Ra2 and Ra1 and Black on Ra7 and Ra8+. For { "e4", "c5" } and 4 plies the text is "1.
// e4 c5 2. Ra1 Ra8+ ". A list longer than plies is cut off.
std::string movetext(const std::vector<std::string>& first, std::size_t plies)
{
    static const char* pad[] = { "Ra2", "Ra7", "Ra1", "Ra8+" };
    std::string text;
    for (std::size_t i = 0; i < plies; ++i) {
        // An even i is White's half-move, and that is where the move number is written: i = 2
        // gives "2. ".
        if (i % 2 == 0)
            text += fmt::format("{}. ", i / 2 + 1);
        text += i < first.size() ? first[i] : pad[i % 4];
        text += ' ';
    }
    return text;
}

std::string pgn_of(const std::vector<Game>& games)
{
    std::string text;
    for (const Game& game : games) {
        // Event and Site are written even when the event is empty; the date, the ratings and the
        // time control appear only when set.
        text += fmt::format("[Event \"{}\"]\n[Site \"https://example.org\"]\n", game.event);
        if (!game.date.empty())
            text += fmt::format("[Date \"{}\"]\n", game.date);
        text += fmt::format("[White \"{}\"]\n[Black \"{}\"]\n[Result \"{}\"]\n", game.white,
            game.black, game.result);
        if (!game.white_elo.empty())
            text += fmt::format("[WhiteElo \"{}\"]\n", game.white_elo);
        if (!game.black_elo.empty())
            text += fmt::format("[BlackElo \"{}\"]\n", game.black_elo);
        if (!game.time_control.empty())
            text += fmt::format("[TimeControl \"{}\"]\n", game.time_control);
        // Extra tags go in as they are, so each must bring its own line feed. They come before the
        // blank line that ends the header.
        text += game.extra_tags;
        text += "\n" + movetext(game.opening, game.plies) + game.result + "\n\n";
    }
    return text;
}

const std::vector<std::string> sicilian = { "e4", "c5" };
const std::vector<std::string> queens_gambit = { "d4", "d5", "c4" };
const std::vector<std::string> french = { "e4", "e6" };
// A king move that matches no opening line, so the name has to come from the tags.
const std::vector<std::string> off_book = { "Kd2" };

// The games of "ann" over six months, both colours, all results, several time controls and
// openings. Joanna's name holds ann's: a game between them is ann's game as Black, and Joanna's
// game against bob is no game of ann's.
std::vector<Game> season()
{
    // Several rows sit on a boundary. Lengths of 41 and 42, and of 81 and 82, straddle the ends of
    // the opening and the middlegame, and opponents rated exactly 1500 test what counts as higher.
    // One row without a date of its own brings a UTCDate in its extra tags, and the next has no
    // date at all.
    std::vector<Game> games = {
        { "ann", "carl", "1-0", "2024.01.05", "1500", "1400", "Rated Blitz game", "180+0", sicilian,
            30 },
        { "carl", "Ann", "0-1", "2024.01.09", "1600", "1500", "Rated Blitz game", "180+0",
            queens_gambit, 50 },
        { "ann", "carl", "1-0", "2024.01.20", "1500", "1500", "Rated Rapid game", "600+0", sicilian,
            90 },
        { "carl", "ann", "1-0", "2024.02.02", "1700", "1500", "Rated Bullet game", "60+0", french,
            20 },
        { "ann", "carl", "1/2-1/2", "2024.02.10", "1500", "1450", "Live Chess", "300", sicilian,
            60 },
        { "carl", "ann", "1-0", "2024.02.11", "1800", "1500", "Live Chess", "600", queens_gambit,
            35 },
        { "ann", "carl", "0-1", "2024.02.15", "1500", "1550", "Live Chess", "60", french, 85 },
        { "carl", "ann", "0-1", "2024.03.01", "", "", "Casual game", "-", off_book, 10,
            "[Opening \"Bongcloud Attack\"]\n" },
        { "ann", "carl", "1-0", "2024.03.02", "1500", "1500", "Live Chess", "180", sicilian, 41 },
        { "ann", "carl", "1-0", "2024.03.03", "1500", "1500", "Live Chess", "180", sicilian, 42 },
        { "carl", "ann", "0-1", "2024.03.04", "1500", "1500", "Live Chess", "180+2", queens_gambit,
            81 },
        { "ann", "carl", "*", "2024.03.05", "1500", "1500", "Live Chess", "180", sicilian, 30 },
        { "carl", "ann", "1-0", "", "1400", "1500", "Rated Rapid game", "180+2", off_book, 82,
            "[Date \"????.??.??\"]\n[UTCDate \"2024.04.01\"]\n[ECOUrl "
            "\"https://example.org/openings/Sicilian-Defense-Najdorf\"]\n[ECO \"B90\"]\n" },
        { "ann", "carl", "1-0", "", "1500", "1300", "Live Chess", "120+1", off_book, 10,
            "[ECO \"B20\"]\n" },
        { "carl", "ann", "1/2-1/2", "2024.04.07", "1500", "1500", "Rated Blitz game", "300+3",
            off_book, 44 },
        { "Joanna", "ann", "1-0", "2024.04.08", "1600", "1500", "Live Chess", "900", french, 100 },
        { "Joanna", "bob", "1-0", "2024.04.09", "1600", "1500", "Live Chess", "900", french, 100 },
        { "ann", "Annie", "1-0", "2024.05.02", "1500", "1650", "Live Chess", "900", queens_gambit,
            60 },
    };
    // Six unrated draws with a London System that ties the French at 0% and, met later, is the
    // worst; then a win that ends the season.
    for (int day = 1; day <= 6; ++day)
        games.push_back({ "carl", "ann", "1/2-1/2", fmt::format("2024.06.0{}", day), "", "",
            "Live Chess", "", off_book, 30, "[Opening \"London System\"]\n" });
    games.push_back({ "ann", "carl", "1-0", "2024.06.30", "", "", "Live Chess", "", off_book, 20,
        "[Opening \"Bongcloud Attack\"]\n" });
    return games;
}

TEST(PlayerReport, SummarisesASeasonOfGames)
{
    // The name is given with spaces around it and in capitals, and must still match "ann" and
    // "Ann".
    PlayerReport report = games::build_player_report(pgn_of(season()), " ANN ", "Lichess");
    EXPECT_EQ(report.source, "Lichess");
    // The list has 25 rows. Joanna's game against bob drops out, which leaves 24, and the one with
    // the result "*" makes it 23.
    EXPECT_EQ(report.total_games, 23u); // 24 of ann's games, one without a result
    EXPECT_EQ(report.wins, 10u);
    EXPECT_EQ(report.losses, 5u);
    EXPECT_EQ(report.draws, 8u);
    EXPECT_EQ(report.white_wins, 7u);
    EXPECT_EQ(report.white_losses, 1u);
    EXPECT_EQ(report.black_wins, 3u);
    EXPECT_EQ(report.black_losses, 4u);
    EXPECT_EQ(report.first_date, "2024.01.05");
    EXPECT_EQ(report.last_date, "2024.06.30");
    // The run is the four wins from 2024.03.01 to 2024.03.04; the loss dated by its UTCDate ends
    // it. The current streak is 1 because six draws come just before the last win.
    EXPECT_EQ(report.longest_win_streak, 4u);
    EXPECT_EQ(report.current_streak, 1);
    // The counts are wins, losses and draws. Blitz holds a game whose event says Rapid, since its
    // control "180+2" decides, while the win at "120+1" belongs to no class.
    EXPECT_EQ(report.blitz, (games::ResultCounts { 5, 1, 2 }));
    EXPECT_EQ(report.rapid, (games::ResultCounts { 2, 2, 0 }));
    EXPECT_EQ(report.bullet, (games::ResultCounts { 0, 2, 0 }));
    EXPECT_EQ(report.avg_opponent_rating, 1530u); // 22950 over 15 rated games
    // Only games with a readable opponent rating count: 8 wins, 5 losses and 2 draws. The sum is
    // 1530 + 3 × 400 / 15 = 1530 + 80.
    EXPECT_EQ(report.performance_rating, 1610u); // + (8 - 5) × 400 / 15
    // An opponent with an equal rating counts as higher. Four of the six wins and the draw are
    // against players rated 1500, the same as ann. Games without an opponent rating are left out.
    EXPECT_EQ(report.vs_higher, (games::ResultCounts { 6, 4, 1 }));
    // Each pair is wins and losses, and draws are not counted. A game of up to 41 plies falls in
    // the opening, one of 42 to 81 in the middlegame and a longer one in the endgame. The win in
    // 41 plies is thus an opening win, and the loss in 82 an endgame loss.
    EXPECT_EQ(report.phases, (games::PhaseBreakdown { { 5, 2 }, { 4, 0 }, { 1, 3 } }));
    EXPECT_EQ(report.white_phases, (games::PhaseBreakdown { { 4, 0 }, { 2, 0 }, { 1, 1 } }));
    EXPECT_EQ(report.black_phases, (games::PhaseBreakdown { { 1, 2 }, { 2, 0 }, { 0, 2 } }));
    // The endgame has three losses, against two in the opening and none in the middlegame.
    EXPECT_EQ(report.advice, "Practice your Endgame skills.");
    // The numbers after the month are games as White, percentage won as White, percentage won as
    // Black and games as Black. In February 2024 ann has a draw and a loss as White and two losses
    // as Black, hence 2, 0, 0, 2. A colour without games shows 0 percent, and the undated win
    // appears in no month.
    EXPECT_EQ(report.monthly_trend,
        (std::vector<games::MonthTrend> { { "2024.01", 2, 100, 100, 1 }, { "2024.02", 2, 0, 0, 2 },
            { "2024.03", 2, 100, 100, 2 }, { "2024.04", 0, 0, 0, 3 }, { "2024.05", 1, 100, 0, 0 },
            { "2024.06", 1, 100, 0, 6 } }));
    // Sicilian 4/5, Queen's Gambit 3/4, French 0/3, Bongcloud 2/2, London 0/6; the single games
    // name their openings from the ECOUrl, the ECO code or not at all.
    EXPECT_EQ(report.best_opening, "Bongcloud Attack (100% Win)");
    EXPECT_EQ(report.worst_opening, "London System (0% Win)");
    // The order is that in which the openings first occur in the text, not that of their scores.
    // Openings met in a single game get no line here.
    EXPECT_EQ(report.opening_insights,
        (std::vector<std::string> { "Your Sicilian Defense is deadly!",
            "Your Queen's Gambit is deadly!", "Struggling against French Defense.",
            "Your Bongcloud Attack is deadly!", "Struggling against London System." }));
}

TEST(PlayerReport, MatchesThePlayersNameInAnyLetterCase)
{
    // Names beyond ASCII: the user types them in one case, the service writes them in another.
    struct Case {
        const char* user;
        const char* white;
        const char* black;
        std::uint64_t white_wins, black_wins;
    };
    // In each of the first three rows the two spellings differ in every letter's case or in that
    // of the first letter alone, and the letters are outside ASCII. Matching therefore needs
    // Unicode case folding; lowering only A to Z would miss them.
    const Case cases[] = {
        { "émile", "ÉMILE", "carl", 1, 0 }, { "ΣΟΦΙΑ", "carl", "σοφια", 0, 1 },
        { "Дмитрий", "дмитрий", "carl", 1, 0 },
        { "ann", "ÄNN", "carl", 0, 0 }, // another letter, not another case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // The result follows from white_wins: 1 gives White the win, 0 gives it to Black.
        Game game { c.white, c.black, c.white_wins ? "1-0" : "0-1", "2024.01.05", "", "",
            "Live Chess", "", sicilian, 10 };
        PlayerReport report = games::build_player_report(pgn_of({ game }), c.user, "Lichess");
        EXPECT_EQ(report.white_wins, c.white_wins);
        EXPECT_EQ(report.black_wins, c.black_wins);
    }
}

TEST(PlayerReport, NamesOpeningsFromTheTableFirst)
{
    // Plays one won game with the given moves and tags, so its opening is the best one by default
    // and the percentage is 100.
    auto best = [](const std::vector<std::string>& moves, const std::string& tags) {
        Game game { "ann", "bob", "1-0", "2024.01.01", "", "", "Live Chess", "", moves, 30, tags };
        return games::build_player_report(pgn_of({ game }), "ann", "Lichess").best_opening;
    };
    const std::vector<std::string> najdorf
        = { "e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "a6" };
    // The calls go down the order of sources: the move table beats the Opening tag, that beats the
    // ECO code, and with neither table nor Opening tag the last part of the ECOUrl is used, with
    // hyphens turned into spaces. The bare ECO code comes after that.
    EXPECT_EQ(
        best(najdorf, "[Opening \"Other\"]\n"), "Sicilian Defense | Najdorf Variation (100% Win)");
    EXPECT_EQ(best(off_book, "[Opening \"Other\"]\n[ECO \"B20\"]\n"), "Other (100% Win)");
    EXPECT_EQ(
        best(off_book, "[ECOUrl \"https://x/openings/Kings-Pawn\"]\n"), "Kings Pawn (100% Win)");
    EXPECT_EQ(best(off_book, "[ECO \"B20\"]\n"), "ECO B20 (100% Win)");
    EXPECT_EQ(best(off_book, ""), "Unknown Opening (100% Win)");
}

// Moves inside variations are no moves of the game: not for its length, not for its opening.
TEST(PlayerReport, LeavesVariationsOut)
{
    // The three moves in the variation would make 44 plies and push the game into the middlegame.
    // The padding starts again at move number 1, so the length has to come from counting moves and
    // not from the printed numbers.
    std::string pgn = "[Event \"Live Chess\"]\n[White \"ann\"]\n[Black \"bob\"]\n[Result \"1-0\"]\n"
                      "[Date \"2024.01.01\"]\n\n1. e4 e6 (1... c5 2. Nf3 {a comment} d6) "
                      "2. Ra2! Ra7 "
        + movetext({}, 37).substr(0) + " 1-0\n";
    PlayerReport report = games::build_player_report(pgn, "ann", "Lichess");
    EXPECT_EQ(report.best_opening, "French Defense (100% Win)");
    // 4 + 37 = 41 main-line plies: still the opening phase.
    EXPECT_EQ(report.phases.opening.wins, 1u);
}

// Tokens that are no SAN are not moves; none of them upsets the report.
TEST(PlayerReport, SkipsTokensThatAreNoMoves)
{
    std::string junk;
    // Eleven tokens four times over are 44, enough to carry the game past the 41 plies of the
    // opening if they were counted. The bare e8 is among them, as a pawn reaching the last rank
    // needs a promotion piece; e8Q below has one and counts even without the equals sign.
    for (int i = 0; i < 4; ++i)
        junk += "N Nx + e9 exf e8 Qh4xx O-O-O-O Nxxe4 K h1=K ";
    std::string pgn = "[Event \"Live Chess\"]\n[White \"ann\"]\n[Black \"bob\"]\n"
                      "[Result \"1-0\"]\n\n1. e4 "
        + junk + "e8Q Nbxd2 1-0\n";
    PlayerReport report = games::build_player_report(pgn, "ann", "Lichess");
    EXPECT_EQ(report.total_games, 1u);
    EXPECT_EQ(report.best_opening, "King's Pawn Game (100% Win)");
    EXPECT_EQ(report.phases.opening.wins, 1u); // 3 moves, not 47
}

TEST(PlayerReport, EmptyOrForeignTextGivesTheEmptyReport)
{
    for (const char* text :
        { "", "   \n", "not a game at all", "[Event \"x\"]\n[White \"bob\"]\n" }) {
        PlayerReport report = games::build_player_report(text, "ann", "Chess.com");
        // Apart from the source and the advice, a report without games must equal a
        // default-constructed one.
        PlayerReport expected;
        expected.source = "Chess.com";
        expected.advice = "Solid performance!";
        EXPECT_EQ(report, expected) << text;
    }
}

TEST(PlayerReport, ReadsAtMost500OfThePlayersGames)
{
    std::vector<Game> many;
    for (int i = 0; i < 40; ++i) // other players' games do not count toward the limit
        many.push_back(
            { "carl", "bob", "1-0", "2024.01.01", "", "", "Live Chess", "", sicilian, 2 });
    for (int i = 0; i < 499; ++i)
        many.push_back(
            { "ann", "bob", "1-0", "2024.01.01", "", "", "Live Chess", "", sicilian, 2 });
    many.push_back({ "ann", "bob", "*", "2024.01.01", "", "", "Live Chess", "", sicilian, 2 });
    many.push_back({ "ann", "bob", "0-1", "2024.01.01", "", "", "Live Chess", "", sicilian, 2 });
    PlayerReport report = games::build_player_report(pgn_of(many), "ann", "Lichess");
    EXPECT_EQ(report.total_games, 499u); // the "*" game was the 500th
    EXPECT_EQ(report.losses, 0u);
    // The game without a result uses up a place in the limit but does not break the run of wins.
    // The loss after it would be the player's 501st game and is not read.
    EXPECT_EQ(report.current_streak, 499);
}

TEST(PlayerReport, RoundsOpeningScoresAndRatesPerformance)
{
    // Puts the wins first and the losses after them, with ann as White and no rating of her own.
    // An empty opponent_elo leaves the games unrated.
    auto games_of = [](const std::vector<std::string>& opening, int wins, int losses,
                        std::string opponent_elo = "") {
        std::vector<Game> list;
        for (int i = 0; i < wins + losses; ++i)
            list.push_back({ "ann", "bob", i < wins ? "1-0" : "0-1", "2024.01.01", "", opponent_elo,
                "Live Chess", "", opening, 2 });
        return list;
    };
    PlayerReport two_of_three
        = games::build_player_report(pgn_of(games_of(sicilian, 2, 1)), "ann", "L");
    EXPECT_EQ(two_of_three.best_opening, "Sicilian Defense (67% Win)");
    EXPECT_EQ(two_of_three.opening_insights,
        std::vector<std::string> { "Your Sicilian Defense is deadly!" });
    PlayerReport one_of_eight
        = games::build_player_report(pgn_of(games_of(french, 1, 7)), "ann", "L");
    EXPECT_EQ(one_of_eight.worst_opening, "French Defense (13% Win)"); // 12.5 rounds up
    EXPECT_EQ(one_of_eight.opening_insights,
        std::vector<std::string> { "Struggling against French Defense." });
    EXPECT_EQ(one_of_eight.advice, "Improve your Opening repertoire.");

    PlayerReport single
        = games::build_player_report(pgn_of(games_of(sicilian, 1, 0, "1500")), "ann", "L");
    EXPECT_EQ(single.avg_opponent_rating, 1500u);
    // With one game the swing is the full 400: 1500 + (1 - 0) × 400 / 1.
    EXPECT_EQ(single.performance_rating, 1900u);
    auto split = games_of(sicilian, 1, 0, "1500");
    auto loss = games_of(french, 0, 1, "1600");
    split.insert(split.end(), loss.begin(), loss.end());
    PlayerReport even = games::build_player_report(pgn_of(split), "ann", "L");
    EXPECT_EQ(even.avg_opponent_rating, 1550u);
    // One win and one loss cancel out, so the performance equals the average of 1500 and 1600.
    EXPECT_EQ(even.performance_rating, 1550u);
    EXPECT_EQ(even.vs_higher, (games::ResultCounts { 1, 1, 0 })); // no own rating: every game
    // A swing below zero never makes the rating negative.
    PlayerReport weak
        = games::build_player_report(pgn_of(games_of(french, 0, 3, "100")), "ann", "L");
    // 100 + (0 - 3) × 400 / 3 gives -300, which is raised to 0 because the field is unsigned.
    EXPECT_EQ(weak.performance_rating, 0u);
    EXPECT_EQ(weak.advice, "Improve your Opening repertoire.");
}

TEST(TimeClass, FollowsTheEventAndTheTimeControl)
{
    using games::TimeClass;
    // The rows show what wins over what. "180+2" beats an event that says Rapid, but for a control
    // of "120" or "900" the word in the event decides, in any letter case. Without such a word the
    // control alone counts, and one that is not recognised, such as "45", gives no class.
    struct Case {
        const char* event;
        const char* control;
        std::optional<TimeClass> expected;
    } cases[] = {
        { "Rated Rapid game", "180+2", TimeClass::Blitz },
        { "Live Chess", "120+1", std::nullopt },
        { "Anything", "60", TimeClass::Bullet },
        { "BLITZ arena", "900", TimeClass::Blitz },
        { "Live Chess", "300", TimeClass::Blitz },
        { "Live Chess", "900", TimeClass::Rapid },
        { "Rated Rapid", "120", TimeClass::Rapid },
        { "Live Chess", "120", TimeClass::Bullet },
        { "Live Chess", "60+", TimeClass::Bullet },
        { "Live Chess", "600+5", TimeClass::Rapid },
        { "Live Chess", "60+1", TimeClass::Bullet },
        { "Bullet", "1800+20", TimeClass::Bullet },
        { "Live Chess", "45", std::nullopt },
        { "Rapid", "", TimeClass::Rapid },
        { "bullet", "-", TimeClass::Bullet },
        { "Live Chess", "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(games::time_class_of(c.event, c.control), c.expected)
            << c.event << " " << c.control;
}

TEST(PlayerReport, QuotedHeaderValue)
{
    EXPECT_EQ(games::quoted_header_value("[White \"Ann Lee\"]"), "Ann Lee");
    EXPECT_EQ(games::quoted_header_value("[White \"\"]"), "");
    // A value without its closing quote reads as empty, not as the rest of the line.
    EXPECT_EQ(games::quoted_header_value("[White \"open]"), "");
    EXPECT_EQ(games::quoted_header_value("[White Ann]"), "");
}

TEST(PlayerReport, ReadsDatesAndRatingsStrictly)
{
    // The first game's Date holds question marks, so its UTCDate is used. The ratings fail in two
    // ways: "15x0" is not all digits, and 99999999999 is beyond 32 bits.
    std::string pgn = "[Event \"Live Chess\"]\n[Date \"2024.??.??\"]\n[UTCDate \"2024.03.09\"]\n"
                      "[White \"ann\"]\n[Black \"bob\"]\n[Result \"1-0\"]\n[BlackElo \"15x0\"]\n"
                      "[WhiteElo \"1500\"]\n\n1. e4 e5 1-0\n"
                      "[Event \"Live Chess\"]\n[Date \"2024\"]\n[White \"bob\"]\n[Black \"ann\"]\n"
                      "[Result \"1-0\"]\n[WhiteElo \"99999999999\"]\n\n1. e4 e5 1-0\n";
    PlayerReport report = games::build_player_report(pgn, "ann", "L");
    // The first date is the smallest and not the first one met: the second game supplies it, since
    // "2024" sorts before "2024.03.09" as a string.
    EXPECT_EQ(report.first_date, "2024");
    EXPECT_EQ(report.last_date, "2024.03.09");
    // A date shorter than a month names no month.
    EXPECT_EQ(
        report.monthly_trend, (std::vector<games::MonthTrend> { { "2024.03", 1, 100, 0, 0 } }));
    EXPECT_EQ(report.avg_opponent_rating, 0u); // neither opponent's rating reads
    EXPECT_EQ(report.vs_higher, games::ResultCounts {});
}

}
