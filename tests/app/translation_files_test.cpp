// The translation files that ship with the program: each must load, and each must hold exactly
// the messages the program asks for.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "base/files.h"
#include "fluent/bundle.h"
#include "fluent/parser.h"
#include "lang/lang.h"
#include "lang/message_ids.h"
#include "model/language.h"

namespace fs = std::filesystem;
using app::Language;

namespace {
const fs::path shipped_translations = fs::path(TNK_SOURCE_DIR) / "data" / "translations";
}

TEST(TranslationFiles, ParseWithoutAnyError)
{
    for (Language language : app::all_languages) {
        auto path = app::translation_file_path(shipped_translations, language);
        SCOPED_TRACE(path.string());
        auto text = base::read_whole_file(path);
        ASSERT_TRUE(text) << text.error().text();
        auto outcome = fluent::parse(*text);
        for (const auto& error : outcome.errors)
            ADD_FAILURE() << error.text();
        // The program's own loading adds the UTF-8 and duplicate-id checks.
        auto bundle = app::load_translation_bundle(shipped_translations, language);
        EXPECT_TRUE(bundle) << bundle.error().message;
    }
}

TEST(TranslationFiles, HoldExactlyTheMessagesTheProgramUses)
{
    auto ids = app::all_message_ids();
    std::set<std::string, std::less<>> wanted(ids.begin(), ids.end());
    ASSERT_EQ(wanted.size(), ids.size()) << "an id is listed twice";

    for (Language language : app::all_languages) {
        SCOPED_TRACE(app::language_folder(language));
        auto text
            = base::read_whole_file(app::translation_file_path(shipped_translations, language));
        ASSERT_TRUE(text);
        auto resource = fluent::parse_resource(*text);
        ASSERT_TRUE(resource) << resource.error().message;
        std::set<std::string, std::less<>> defined;
        for (const auto& entry : resource->entries) {
            if (const auto* message = std::get_if<fluent::Message>(&entry)) {
                EXPECT_TRUE(message->value) << message->id << " has no value";
                defined.insert(message->id);
            }
        }
        for (std::string_view id : ids)
            EXPECT_TRUE(defined.contains(id)) << "missing: " << id;
        for (const auto& id : defined)
            EXPECT_TRUE(wanted.contains(id)) << "never used: " << id;
    }
}

TEST(TranslationFiles, StatisticLabelsEndInTheirSeparator)
{
    // The number follows the label directly, and Fluent drops trailing blanks of a value, so the
    // space must be written as a placeable; the isolation marks around it draw as nothing.
    app::Translations translations(shipped_translations);
    for (Language language : app::all_languages) {
        SCOPED_TRACE(app::language_folder(language));
        for (const char* id : { "rating", "rd", "popularity", "times_played" }) {
            auto text = translations.translate(language, id);
            if (text.ends_with("\u2069"))
                text.erase(text.size() - std::string_view("\u2069").size());
            EXPECT_TRUE(text.ends_with(" ") || text.ends_with("：")) << id << ": " << text;
        }
    }
}

TEST(TranslationFiles, EnglishPieceLettersAreThoseOfSan)
{
    // The English move list is read back as SAN, so its letters cannot be translated.
    app::Translations translations(shipped_translations);
    const std::pair<const char*, const char*> letters[] = { { "king", "K" }, { "queen", "Q" },
        { "rook", "R" }, { "bishop", "B" }, { "knight", "N" } };
    for (auto [id, letter] : letters)
        EXPECT_EQ(translations.translate(Language::English, id), letter) << id;
}
