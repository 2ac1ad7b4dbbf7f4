/*
 * Pins the tag strings that puzzle themes and openings map to, and the variation lists that belong
 * to openings. The theme test builds each expected key from the enum's own name, so it follows new
 * variants without edits. The opening and variation tests compare chosen entries and then walk the
 * enum to check totals. The enum loops begin at index 1, and the catch-all values are checked by
 * name instead.
 */
#include "puzzles/vocabulary.h"

#include <set>
#include <gtest/gtest.h>

using app::Openings;
using app::PuzzleTheme;

TEST(Vocabulary, ThemeKeysFollowTheVariantNamesWithTwoExceptions)
{
    EXPECT_EQ(puzzles::theme_tag_name(PuzzleTheme::All), "");
    for (std::size_t i = 1; i < app::enum_count<PuzzleTheme>(); ++i) {
        auto theme = static_cast<PuzzleTheme>(i);
        std::string expected(app::enum_name(theme));
        // Only the first letter changes case. AtackingF2F7 becomes atackingF2F7 here and is then
        // replaced below, because its key is spelled differently.
        expected[0] = static_cast<char>(std::tolower(expected[0]));
        if (theme == PuzzleTheme::AtackingF2F7)
            expected = "attackingF2F7";
        if (theme == PuzzleTheme::PillsburyMate)
            expected = "pillsburysMate";
        EXPECT_EQ(puzzles::theme_tag_name(theme), expected) << i;
    }
}

TEST(Vocabulary, OpeningTags)
{
    EXPECT_EQ(puzzles::opening_tag_name(Openings::Sicilian), "Sicilian_Defense");
    EXPECT_EQ(puzzles::opening_tag_name(Openings::CaroKann), "Caro-Kann_Defense");
    EXPECT_EQ(puzzles::opening_tag_name(Openings::Bird), "Bird_Opening");
    EXPECT_EQ(puzzles::opening_tag_name(Openings::IndianDefense), "Indian_Defense");
    EXPECT_EQ(puzzles::opening_tag_name(Openings::LondonSystem), "London_System");
    EXPECT_EQ(puzzles::opening_tag_name(Openings::Any), "");
    std::set<std::string_view> distinct;
    for (std::size_t i = 1; i < app::enum_count<Openings>(); ++i)
        distinct.insert(puzzles::opening_tag_name(static_cast<Openings>(i)));
    // Two openings that shared a tag would collapse into one entry of the set and bring the count
    // under 56.
    EXPECT_EQ(distinct.size(), 56u);
}

TEST(Vocabulary, VariationListsStartWithAnyVariation)
{
    auto sicilian = puzzles::variation_list(Openings::Sicilian);
    ASSERT_EQ(sicilian.size(), 31u);
    EXPECT_EQ(sicilian[0], (app::Variation { "Any_Variation", Openings::Sicilian }));
    EXPECT_EQ(sicilian[1].name, "Sicilian_Defense_Bowdler_Attack");
    EXPECT_EQ(sicilian[30].name, "Sicilian_Defense_Smith-Morra_Gambit_Declined");

    // An opening without named variations gets a lone entry whose family is Any, not the opening
    // that was asked for.
    EXPECT_EQ(puzzles::variation_list(Openings::PhilidorDefense),
        (std::vector<app::Variation> { { "Any_Variation", Openings::Any } }));
    EXPECT_EQ(puzzles::variation_list(Openings::Any).size(), 1u);

    std::size_t families = 0, names = 0;
    for (std::size_t i = 1; i < app::enum_count<Openings>(); ++i) {
        auto family = static_cast<Openings>(i);
        auto list = puzzles::variation_list(family);
        if (list.size() == 1)
            continue;
        ++families;
        // The leading Any_Variation is not counted, so the 31 Sicilian entries add 30.
        names += list.size() - 1;
        std::string_view tag = puzzles::opening_tag_name(family);
        for (std::size_t k = 1; k < list.size(); ++k) {
            EXPECT_EQ(list[k].family, family);
            EXPECT_EQ(list[k].name.rfind(tag, 0), 0u) << list[k].name; // named after the family
        }
    }
    EXPECT_EQ(families, 20u);
    EXPECT_EQ(names, 149u);
}
