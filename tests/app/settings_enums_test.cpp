/*
 * Checks that the settings' enumerations keep the names and numbers a settings file depends on. A
 * template walks a field's members by index, takes each from member to name and back, then sends
 * it through a whole settings text. Further tests pin chosen members to their indexes and refuse
 * near-miss names, which a round trip alone would not notice.
 */
#include "model/settings_enums.h"

#include <gtest/gtest.h>
#include "app/settings.h"

namespace {

// Every member's name reads back as that member, both on its own and through the file.
template <typename E> void expect_round_trip(E app::PellmoraConfig::*field)
{
    for (std::size_t i = 0; i < app::enum_count<E>(); ++i) {
        auto member = static_cast<E>(i);
        auto name = app::enum_name(member);
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(app::enum_from_name<E>(name), member);
        app::PellmoraConfig settings = app::default_settings();
        settings.*field = member;
        auto text = app::settings_to_json(settings);
        EXPECT_NE(text.find("\"" + std::string(name) + "\""), std::string::npos);
        auto read = app::settings_from_json(text);
        // ASSERT leaves only this helper, so a text that does not read ends this field's loop and
        // the next field is still tried.
        ASSERT_TRUE(read) << read.error().text();
        EXPECT_EQ((*read).*field, member);
    }
}

TEST(SettingsEnums, EveryNameReadsAndWritesBack)
{
    expect_round_trip(&app::PellmoraConfig::piece_theme);
    expect_round_trip(&app::PellmoraConfig::board_theme);
    expect_round_trip(&app::PellmoraConfig::lang);
    expect_round_trip(&app::PellmoraConfig::last_theme);
    expect_round_trip(&app::PellmoraConfig::last_opening);
    // This field is optional and so does not fit the template's plain enum member. The family
    // counts down from the last index, so sides 0, 1 and 2 travel with openings 56, 55 and 54.
    for (std::size_t i = 0; i < app::enum_count<app::OpeningSide>(); ++i) {
        app::PellmoraConfig settings = app::default_settings();
        settings.last_opening_side = static_cast<app::OpeningSide>(i);
        settings.last_variation = { "Any_Variation", static_cast<app::Openings>(56 - i) };
        auto read = app::settings_from_json(app::settings_to_json(settings));
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, settings);
    }
}

// Swapping two members would still pass the round trip, because index and name move together;
// fixed numbers show it.
TEST(SettingsEnums, MembersSitAtTheirFixedIndexes)
{
    EXPECT_EQ(app::enum_count<app::PieceTheme>(), 13u);
    EXPECT_EQ(app::enum_count<app::BoardTheme>(), 16u);
    EXPECT_EQ(app::enum_count<app::Language>(), 6u);
    EXPECT_EQ(app::enum_count<app::OpeningSide>(), 3u);
    EXPECT_EQ(app::enum_count<app::Openings>(), 57u);
    EXPECT_EQ(app::enum_count<app::PuzzleTheme>(), 70u);
    EXPECT_EQ(app::enum_name(app::PieceTheme::FontAlpha), "FontAlpha");
    EXPECT_EQ(app::enum_name(app::BoardTheme::BlueDark), "BlueDark");
    EXPECT_EQ(static_cast<int>(app::BoardTheme::BlueDark), 7);
    EXPECT_EQ(static_cast<int>(app::Language::Chinese), 4);
    EXPECT_EQ(app::enum_name(app::Language::Spanish), "Spanish");
    EXPECT_EQ(app::enum_name(app::PuzzleTheme::AtackingF2F7), "AtackingF2F7");
    EXPECT_EQ(static_cast<int>(app::PuzzleTheme::AtackingF2F7), 11);
    EXPECT_EQ(app::enum_name(app::PuzzleTheme::SuperGM), "SuperGM");
    EXPECT_EQ(app::enum_name(app::Openings::LondonSystem), "LondonSystem");
    EXPECT_EQ(static_cast<int>(app::Openings::Reti), 54);
}

TEST(SettingsEnums, UnknownNamesAreRefused)
{
    EXPECT_FALSE(app::enum_from_name<app::PieceTheme>("cburnett"));
    EXPECT_FALSE(app::enum_from_name<app::PieceTheme>("Alpha "));
    // The stored name has a single t, so the usual spelling must not match.
    EXPECT_FALSE(app::enum_from_name<app::PuzzleTheme>("AttackingF2F7"));
    EXPECT_FALSE(app::enum_from_name<app::Language>("english"));
    EXPECT_FALSE(app::enum_from_name<app::BoardTheme>(""));
    EXPECT_FALSE(app::enum_from_name<app::Openings>("Any_Variation"));
}
}
