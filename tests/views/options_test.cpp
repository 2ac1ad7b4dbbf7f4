/*
 * Checks the choice lists behind the program's drop-downs: which options they hold, in what order,
 * and what label each one shows. Panel tabs, sides and themes of pieces and boards have fixed
 * English labels, while languages, puzzle themes, openings and variations carry a display language
 * and get their label by looking up a message id in it. The variation lists depend on the opening
 * chosen. The last test ties these ids to the program's list of known messages. The fixture must
 * set the working directory before any translation is looked up.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "lang/lang.h"
#include "lang/message_ids.h"
#include "views/options.h"

namespace {
using app::Language;

// The program reads its translations from the working directory.
class Options : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite. The working directory belongs to the whole
    // process and is not put back, so tests that run later in the same process start in the data
    // folder too. TNK_SOURCE_DIR has to come from the build as a string.
    static void SetUpTestSuite()
    {
        std::filesystem::current_path(std::filesystem::path(TNK_SOURCE_DIR) / "data");
    }
};

// Collects the labels in list order, so one comparison with a literal vector checks the number of
// options, their order and their texts together. The label argument can be any callable that takes
// an option, and the tests pass the label functions themselves.
template <typename T, typename F>
std::vector<std::string> labels(const std::vector<T>& options, F label)
{
    std::vector<std::string> out;
    for (const T& option : options)
        out.push_back(label(option));
    return out;
}

TEST_F(Options, FixedEnglishListsShowTheirLabelsInOrder)
{
    EXPECT_EQ(labels(views::panel_tab_options(), views::panel_tab_label),
        (std::vector<std::string> { "Search & Puzzles", "Settings", "Current Puzzle",
            "Download Games", "Notation", "Reference DB", "Explorer", "About App" }));
    // The label test alone would not notice two enumerators swapped along with their texts, so one
    // tab is also compared by its enumerator.
    EXPECT_EQ(views::panel_tab_options()[3], views::PanelTab::GameFetchers);
    // The last of the eight tabs has the value 7, equal to its position in the list. A tab
    // inserted before it without a matching place in the enum would break this.
    EXPECT_EQ(static_cast<int>(views::panel_tab_options()[7]), 7);
    EXPECT_EQ(labels(views::side_options(), views::side_option_label),
        (std::vector<std::string> { "White", "Black", "Both Sides" }));
    EXPECT_EQ(labels(views::piece_theme_options(), views::piece_theme_label),
        (std::vector<std::string> { "cburnett", "alpha", "merida", "california", "cardinal",
            "governor", "dubrovny", "gioco", "icpieces", "maestro", "staunty", "tatiana",
            "Paper - chess alpha" }));
    // Seven light themes come first, then their dark versions in the same order, then two more.
    // The texts are compared exactly, so "Monochrome Grey - Dark", which has no "Mode" at its end,
    // has to be kept as it is.
    EXPECT_EQ(labels(views::board_theme_options(), views::board_theme_label),
        (std::vector<std::string> { "Blue", "Green", "Brown", "Purple", "Red", "Grey",
            "Monochrome Grey", "Blue - Dark Mode", "Green - Dark Mode", "Brown - Dark Mode",
            "Purple - Dark Mode", "Red - Dark Mode", "Grey - Dark Mode", "Monochrome Grey - Dark",
            "Trans colors", "NB colors" }));
}

TEST_F(Options, LanguageListNamesTheSixLanguagesInTheDisplayLanguage)
{
    auto french = app::language_options(Language::French);
    ASSERT_EQ(french.size(), 6u);
    // The ids follow the order of app::all_languages. The loop compares both by the same index, so
    // a language added or moved there needs the same change here.
    std::vector<std::string> ids { "english", "portuguese", "spanish", "french", "chinese",
        "dutch" };
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The option is checked by its language and then by its text, so a right name attached to
        // the wrong language is caught.
        EXPECT_EQ(french[i].offered, app::all_languages[i]);
        EXPECT_EQ(views::language_label(french[i]), app::translate(Language::French, ids[i]));
    }
    // If translations were not loaded and a lookup gave back the bare id, both sides of the check
    // in the loop would still agree. English named in French must differ from English named in
    // English, which shows that real translations are in use.
    EXPECT_NE(views::language_label(french[0]),
        views::language_label({ Language::English, Language::English }));
}

TEST_F(Options, ThemeAndOpeningListsUseTheDataTagsAsMessageIds)
{
    // The order here is the order on screen, since the options are compared with it index by
    // index. The first entry stands for no filter and is a message id like the rest.
    std::vector<std::string> theme_ids {
        "themes_all",
        "opening",
        "middlegame",
        "endgame",
        "rookEndgame",
        "bishopEndgame",
        "pawnEndgame",
        "knightEndgame",
        "queenEndgame",
        "queenRookEndgame",
        "advancedPawn",
        "attackingF2F7",
        "capturingDefender",
        "discoveredAttack",
        "doubleCheck",
        "exposedKing",
        "fork",
        "hangingPiece",
        "kingsideAttack",
        "pin",
        "queensideAttack",
        "sacrifice",
        "skewer",
        "trappedPiece",
        "attraction",
        "clearance",
        "defensiveMove",
        "deflection",
        "interference",
        "intermezzo",
        "quietMove",
        "xRayAttack",
        "zugzwang",
        "mate",
        "mateIn1",
        "mateIn2",
        "mateIn3",
        "mateIn4",
        "mateIn5",
        "anastasiaMate",
        "arabianMate",
        "backRankMate",
        "balestraMate",
        "blindSwineMate",
        "bodenMate",
        "cornerMate",
        "doubleBishopMate",
        "dovetailMate",
        "hookMate",
        "killBoxMate",
        "pillsburysMate",
        "morphysMate",
        "operaMate",
        "triangleMate",
        "vukovicMate",
        "smotheredMate",
        "castling",
        "enPassant",
        "promotion",
        "underPromotion",
        "equality",
        "advantage",
        "crushing",
        "oneMove",
        "short",
        "long",
        "veryLong",
        "master",
        "masterVsMaster",
        "superGM",

    };
    // As with the themes, the choice that matches any opening comes first. The spelling is part of
    // the check: these ids keep underscores and hyphens, as in "Caro-Kann_Defense", and drop
    // apostrophes, as in "Queens_Pawn_Game".
    std::vector<std::string> opening_ids {
        "any_opening",
        "Sicilian_Defense",
        "French_Defense",
        "Queens_Pawn_Game",
        "Italian_Game",
        "Caro-Kann_Defense",
        "Scandinavian_Defense",
        "Queens_Gambit_Declined",
        "English_Opening",
        "Ruy_Lopez",
        "Indian_Defense",
        "Scotch_Game",
        "Russian_Game",
        "Philidor_Defense",
        "Modern_Defense",
        "Four_Knights_Game",
        "Kings_Gambit_Accepted",
        "Zukertort_Opening",
        "Bishops_Opening",
        "Slav_Defense",
        "Pirc_Defense",
        "Kings_Pawn_Game",
        "Vienna_Game",
        "Queens_Gambit_Accepted",
        "Kings_Indian_Defense",
        "Benoni_Defense",
        "Nimzowitsch_Defense",
        "Alekhine_Defense",
        "Nimzo-Larsen_Attack",
        "Horwitz_Defense",
        "Kings_Gambit_Declined",
        "Owen_Defense",
        "Bird_Opening",
        "Dutch_Defense",
        "Nimzo-Indian_Defense",
        "Vant_Kruijs_Opening",
        "Semi-Slav_Defense",
        "Center_Game",
        "Hungarian_Opening",
        "Three_Knights_Opening",
        "Ponziani_Opening",
        "Englund_Gambit",
        "Grunfeld_Defense",
        "Blackmar-Diemer_Gambit",
        "Elephant_Gambit",
        "Polish_Opening",
        "Danish_Gambit",
        "Kings_Indian_Attack",
        "Trompowsky_Attack",
        "English_Defense",
        "Grob_Opening",
        "Rapport-Jobava_System",
        "Tarrasch_Defense",
        "Catalan_Opening",
        "Reti_Opening",
        "Queens_Indian_Defense",
        "London_System",

    };
    auto themes = views::theme_options(Language::Dutch);
    // The sizes are asserted before the loops because those index the id vectors by the option's
    // position. 70 and 57 are also the lengths of the two vectors, so a longer option list stops
    // the test here before it can read past their end.
    ASSERT_EQ(themes.size(), 70u);
    auto openings = views::opening_options(Language::Dutch);
    ASSERT_EQ(openings.size(), 57u);
    for (std::size_t i = 0; i < themes.size(); ++i) {
        // The id and the label are checked separately: the id must be the same tag whatever the
        // language, and the label must be its Dutch text.
        EXPECT_EQ(views::theme_label_id(themes[i].theme), theme_ids[i]);
        EXPECT_EQ(views::theme_label(themes[i]), app::translate(Language::Dutch, theme_ids[i]));
    }
    for (std::size_t i = 0; i < openings.size(); ++i) {
        EXPECT_EQ(views::opening_label_id(openings[i].opening), opening_ids[i]);
        EXPECT_EQ(
            views::opening_label(openings[i]), app::translate(Language::Dutch, opening_ids[i]));
    }
    // A label follows the option's own language.
    EXPECT_EQ(views::theme_label(views::theme_options(Language::French)[0]),
        app::translate(Language::French, "themes_all"));
}

TEST_F(Options, VariationListsFollowTheOpeningFamily)
{
    struct Case {
        std::string family;
        std::size_t count;
    };
    // The counts include the "Any_Variation" entry, so 1 means that the family has no variations
    // of its own. Families that are not in this table are covered by the total at the end.
    std::vector<Case> cases { { "any_opening", 1 }, { "Sicilian_Defense", 31 },
        { "French_Defense", 14 }, { "Queens_Pawn_Game", 10 }, { "Italian_Game", 10 },
        { "Caro-Kann_Defense", 11 }, { "Scandinavian_Defense", 7 },
        { "Queens_Gambit_Declined", 14 }, { "English_Opening", 7 }, { "Ruy_Lopez", 12 },
        { "Indian_Defense", 4 }, { "Scotch_Game", 5 }, { "Russian_Game", 6 },
        { "Philidor_Defense", 1 }, { "Kings_Gambit_Accepted", 8 }, { "Slav_Defense", 5 },
        { "Vienna_Game", 4 }, { "Queens_Gambit_Accepted", 3 }, { "Kings_Indian_Defense", 6 },
        { "Benoni_Defense", 5 }, { "Kings_Gambit_Declined", 4 }, { "Grunfeld_Defense", 3 },
        { "London_System", 1 } };
    std::size_t total = 0;
    // The openings are listed in English while their variations are asked for in Spanish. A
    // variation list that took its language from anywhere but its own argument would fail.
    for (const auto& opening : views::opening_options(Language::English)) {
        std::string id = views::opening_label_id(opening.opening);
        auto variations = views::variation_options(opening.opening, Language::Spanish);
        // The leading "Any_Variation" entry is left out, so the total counts named variations
        // only.
        total += variations.size() - 1;
        ASSERT_FALSE(variations.empty());
        EXPECT_EQ(variations[0].variation.name, "Any_Variation") << id;
        for (const auto& v : variations) {
            EXPECT_EQ(v.lang, Language::Spanish);
            EXPECT_EQ(
                views::variation_label(v), app::translate(Language::Spanish, v.variation.name));
            // rfind with a start position of 0 can match only at the beginning, so this is a
            // prefix test. Every named variation must begin with its family's id, as
            // "Grunfeld_Defense_Exchange_Variation" does with "Grunfeld_Defense". One filed under
            // the wrong family fails.
            if (v.variation.name != "Any_Variation")
                EXPECT_EQ(v.variation.name.rfind(id, 0), 0u) << v.variation.name;
        }
        for (const Case& c : cases)
            if (c.family == id)
                EXPECT_EQ(variations.size(), c.count) << id;
    }
    // The table's counts, less one each, already add up to 149: 30 for the Sicilian, 13 for the
    // French and so on. The total therefore also holds each family missing from the table to its
    // single "Any_Variation" entry. A new variation needs this number changed as well as its row.
    EXPECT_EQ(total, 149u);
    auto grunfeld = views::variation_options(app::Openings::GrunfeldDefense, Language::English);
    ASSERT_EQ(grunfeld.size(), 3u);
    // One family is checked by name, which fixes the order of its variations as well as their
    // number.
    EXPECT_EQ(grunfeld[1].variation.name, "Grunfeld_Defense_Exchange_Variation");
    EXPECT_EQ(grunfeld[2].variation.name, "Grunfeld_Defense_Three_Knights_Variation");
}

TEST_F(Options, TranslatedListsAskOnlyForListedMessageIds)
{
    // The translation-file test holds every shipped file to the listed ids, so a label id that
    // is not listed would show untranslated in every language.
    auto listed = app::all_message_ids();
    // Compares by text in a linear search. It refers to the list above by reference, so that list
    // has to stay alive while the lambda is in use.
    auto is_listed = [&](std::string_view id) {
        return std::find(listed.begin(), listed.end(), id) != listed.end();
    };
    for (const auto& option : app::language_options(Language::English))
        EXPECT_TRUE(is_listed(app::language_name_id(option.offered)));
    for (const auto& option : views::theme_options(Language::English))
        EXPECT_TRUE(is_listed(views::theme_label_id(option.theme)))
            << views::theme_label_id(option.theme);
    for (const auto& option : views::opening_options(Language::English)) {
        EXPECT_TRUE(is_listed(views::opening_label_id(option.opening)))
            << views::opening_label_id(option.opening);
        // Variations are reached through their opening, so the nested loop covers the ids of every
        // family on offer. A failure prints the id that is not listed.
        for (const auto& variation : views::variation_options(option.opening, Language::English))
            EXPECT_TRUE(is_listed(variation.variation.name)) << variation.variation.name;
    }
}

}
