/*
 * Checks how languages map to names, folders and files, how message texts are looked up, and how
 * broken translation files are reported. Looking up a text goes through a bundle that is built
 * from the language's file at first use and then kept, while the loading function reads the file
 * on each call and returns an error. The tests take their files from the shipped translations,
 * from fixtures, or from a scratch tree. A failed load inside the program's own translate call
 * ends the process, so that path is run in child processes.
 */
#include "lang/lang.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "fluent/bundle.h"
#include "model/language.h"

namespace fs = std::filesystem;
using app::Language;

namespace {
const fs::path fixtures = fs::path(TNK_TEST_DIR) / "lang_fixtures";
const fs::path shipped_translations = fs::path(TNK_SOURCE_DIR) / "data" / "translations";

// A fresh folder for one test, holding a translations/ tree built from fixture files. It lies in
// the build folder under a fixed name, so that a death test's child process rebuilds the same
// folder as its parent and the parent's clean-up removes it.
class TranslationsFolder {
public:
    explicit TranslationsFolder(const std::string& name)
        : m_path(fs::path(TNK_BINARY_DIR) / "lang-test-folders" / name)
    {
        // Clears what an interrupted run left behind. Without it, a test that counts on a missing
        // file could find an old one.
        fs::remove_all(m_path);
        fs::create_directories(m_path / "translations");
    }
    ~TranslationsFolder() { fs::remove_all(m_path); }

    // Puts `fixture` in place as the translation file of `language`.
    void put(Language language, const fs::path& fixture) const
    {
        // Uses the program's own path function, so the fixture lands where the loader looks for
        // it.
        auto target = app::translation_file_path(root(), language);
        fs::create_directories(target.parent_path());
        // Overwriting lets a test put a second file in place for the same language, as the loading
        // test does for English and Portuguese.
        fs::copy_file(fixture, target, fs::copy_options::overwrite_existing);
    }
    const fs::path& path() const { return m_path; }
    fs::path root() const { return m_path / "translations"; }

private:
    fs::path m_path;
};

// Whether a placeable is wrapped in isolation marks is the bundle's business, not translate's.
std::string without_isolation_marks(std::string text)
{
    // Each mark is one character but three bytes in UTF-8, so the erase takes the mark's byte
    // length. The search starts again after each erase and ends when no mark is left.
    for (std::string_view mark : { "\u2068", "\u2069" }) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.erase(at, mark.size());
    }
    return text;
}

// The program reads translations/ from its working directory.
[[noreturn]] void translate_in(const fs::path& folder, std::vector<Language> languages)
{
    // Must come before the first translate call, which looks for translations/ relative to this
    // folder.
    fs::current_path(folder);
    for (Language language : languages)
        std::printf("%s\n", app::translate(language, "use_search").c_str());
    // Reached when every language in the list could be used, so exit code 0 means that no file
    // stopped the program. The texts went to standard output, which the death tests do not match
    // against.
    std::exit(0);
}
}

TEST(Language, IndexFolderLocaleAndJsonNameBelongTogether)
{
    struct Case {
        Language language;
        std::size_t index;
        const char* json;
        const char* folder;
        const char* name_id;
    };
    // The index is also the order in which the languages are offered. The JSON name and the folder
    // are separate spellings: Chinese is "Chinese" in the settings and "cn" on disk.
    const Case cases[] = {
        { Language::English, 0, "English", "en-US", "english" },
        { Language::Portuguese, 1, "Portuguese", "pt-BR", "portuguese" },
        { Language::Spanish, 2, "Spanish", "es", "spanish" },
        { Language::French, 3, "French", "fr", "french" },
        { Language::Chinese, 4, "Chinese", "cn", "chinese" },
        { Language::Dutch, 5, "Dutch", "nl", "dutch" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(app::language_index(c.language), c.index);
        EXPECT_EQ(app::language_from_index(c.index), c.language);
        EXPECT_EQ(app::language_json_name(c.language), c.json);
        EXPECT_EQ(app::language_from_json_name(c.json), c.language);
        EXPECT_EQ(app::language_folder(c.language), c.folder);
        EXPECT_EQ(app::language_locale(c.language), c.folder);
        EXPECT_EQ(app::language_name_id(c.language), c.name_id);
        EXPECT_EQ(app::translation_file_path("translations", c.language),
            fs::path("translations") / c.folder / "tnk.ftl");
    }
    // Six languages take the indexes 0 to 5, so 6 is the first without one.
    EXPECT_FALSE(app::language_from_index(6));
}

TEST(Language, JsonNameMustMatchExactly)
{
    // Near misses: wrong case, a leading blank, folder names, nothing at all, and a number that is
    // a valid index but not a name.
    for (const char* name : { "english", "ENGLISH", " English", "en-US", "cn", "", "4" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(app::language_from_json_name(name));
    }
}

TEST(LanguageOptions, OfferEveryLanguageInOrderShownInTheDisplayLanguage)
{
    auto options = app::language_options(Language::Spanish);
    ASSERT_EQ(options.size(), 6u);
    // The display language stays the same in all the entries while the offered one runs through
    // the list.
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].display, Language::Spanish);
        EXPECT_EQ(options[i].offered, app::all_languages[i]);
    }
}

TEST(Translate, ShippedEnglishTextOrTheIdItself)
{
    app::Translations translations(shipped_translations);
    EXPECT_EQ(translations.translate(Language::English, "settings_saved"), "Settings saved.");
    EXPECT_EQ(translations.translate(Language::English, "no_such_message"), "no_such_message");
    EXPECT_EQ(
        translations.translate(Language::French, "settings_saved"), "Paramètres enregistrés.");
}

TEST(Translate, FollowsTheRulesForValuesReferencesAndGaps)
{
    app::Translations translations(fixtures / "quirks");
    struct Case {
        Language language;
        const char* id;
        const char* text;
    };
    // An id that gives no text of its own comes back unchanged. That holds for a message that has
    // attributes but no value, and for "-brand", since a name with a leading hyphen is a term,
    // which Fluent does not offer as a message.
    const Case cases[] = {
        { Language::English, "plain", "Just text" },
        { Language::English, "branded", "Welcome to Tarnwick!" },
        { Language::English, "attributes-only", "attributes-only" },
        { Language::English, "-brand", "-brand" },
        { Language::French, "plain", "Juste du texte" },
        // No fallback to English.
        { Language::French, "only-english", "only-english" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(without_isolation_marks(translations.translate(c.language, c.id)), c.text);
    }
    // A reference to a missing message is a formatting fault, which still leaves the rest.
    auto dangling = without_isolation_marks(translations.translate(Language::English, "dangling"));
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(dangling.rfind("Missing ", 0), 0u) << dangling;
    EXPECT_NE(dangling.find(" here"), std::string::npos) << dangling;
}

TEST(Translate, BuildsEachBundleOnceUnderConcurrentFirstUse)
{
    app::Translations translations(shipped_translations);
    std::vector<std::string> results(8);
    // Each thread writes just the element with its own index, so neither list needs a lock.
    std::vector<const fluent::Bundle*> bundles(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value, as the loop goes on changing it while the threads run.
        threads.emplace_back([&, i] {
            bundles[i] = &translations.bundle(Language::Dutch);
            results[i] = translations.translate(Language::Dutch, "settings_saved");
        });
    }
    // All the threads must have ended before their results are read.
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Equal addresses show that the eight threads were given the same bundle object, not equal
        // copies.
        EXPECT_EQ(bundles[i], bundles[0]);
        EXPECT_EQ(results[i], "Instellingen opgeslagen.");
    }
}

TEST(LoadTranslationBundle, BrokenFilesGiveTheirStopMessage)
{
    TranslationsFolder folder("load");
    struct Case {
        Language language;
        const char* fixture;
        const char* message;
    };
    // English and Portuguese appear twice with different faults. The second load must report the
    // new file's fault, so the loader has to read the file again each time.
    const Case cases[] = {
        { Language::English, "syntax_error.ftl", "Could not parse the FTL file." },
        { Language::Portuguese, "duplicate_id.ftl", "Failed to add FTL resources to the bundle." },
        // Each language names itself its own way in the read failure.
        { Language::English, "latin1.ftl", "Failed to read en-US translation file" },
        { Language::Portuguese, "latin1.ftl", "Failed to read pt-BR translation file" },
        { Language::Spanish, "latin1.ftl", "Failed to read ES translation file" },
        { Language::French, "latin1.ftl", "Failed to read FR translation file" },
        { Language::Chinese, "latin1.ftl", "Failed to read CN translation file" },
        { Language::Dutch, "latin1.ftl", "Failed to read NL translation file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        folder.put(c.language, fixtures / c.fixture);
        auto bundle = app::load_translation_bundle(folder.root(), c.language);
        ASSERT_FALSE(bundle);
        EXPECT_EQ(bundle.error().message, c.message);
    }
}

TEST(LoadTranslationBundle, MissingFileGivesTheSystemsOpenError)
{
    TranslationsFolder folder("missing");
    // The tree has no fr folder at all, so the system's own reason, with the path, must reach the
    // message.
    auto bundle = app::load_translation_bundle(folder.root(), Language::French);
    ASSERT_FALSE(bundle);
    EXPECT_NE(
        bundle.error().message.find("fr/tnk.ftl: No such file or directory"), std::string::npos)
        << bundle.error().message;
}

TEST(LoadTranslationBundle, UsesTheLanguagesLocale)
{
    auto bundle = app::load_translation_bundle(shipped_translations, Language::Chinese);
    ASSERT_TRUE(bundle) << bundle.error().message;
    EXPECT_EQ((*bundle)->locale(), "cn");
}

// The program itself: a broken file ends it with exit code 1 and the message on standard error,
// at the first use of its language and not before.
TEST(TranslateDeathTest, BrokenFileStopsTheProgramWhenItsLanguageIsFirstUsed)
{
    // In this style the child runs the test program afresh up to the death statement, so it does
    // not depend on threads the parent may have had.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TranslationsFolder folder("death");
    folder.put(Language::English, shipped_translations / "en-US" / "tnk.ftl");
    folder.put(Language::Spanish, fixtures / "syntax_error.ftl");
    folder.put(Language::Dutch, fixtures / "duplicate_id.ftl");
    folder.put(Language::Chinese, fixtures / "latin1.ftl");
    // French has no file at all.
    const auto exit_one = testing::ExitedWithCode(app::translation_failure_exit_code);

    // Just standard error is matched, and it must be empty. The broken Spanish, Dutch and Chinese
    // files lie in the same tree and cause nothing while they are not used.
    EXPECT_EXIT(
        translate_in(folder.path(), { Language::English }), testing::ExitedWithCode(0), "^$");
    // English is translated first and succeeds, so the exit comes from the first use of French.
    // The path in the message is relative because the child works inside the test's folder.
    EXPECT_EXIT(translate_in(folder.path(), { Language::English, Language::French }), exit_one,
        "Failed to open translation file translations/fr/tnk.ftl: No such file or directory");
    EXPECT_EXIT(translate_in(folder.path(), { Language::English, Language::Spanish }), exit_one,
        "^Could not parse the FTL file\\.\n$");
    // The pattern is anchored at both ends, so nothing else may be written to standard error.
    EXPECT_EXIT(translate_in(folder.path(), { Language::Dutch }), exit_one,
        "^Failed to add FTL resources to the bundle\\.\n$");
    EXPECT_EXIT(translate_in(folder.path(), { Language::Chinese }), exit_one,
        "^Failed to read CN translation file\n$");
}

TEST(TranslationTexts, GivesTheFilesThatCanBeReadForTheFontAtlas)
{
    auto shipped = app::translation_texts(shipped_translations);
    ASSERT_EQ(shipped.size(), 6u);
    // The Chinese file comes fifth and carries the characters the atlas must hold.
    EXPECT_NE(shipped[4].find("设置已保存"), std::string::npos);

    TranslationsFolder folder("texts");
    folder.put(Language::French, shipped_translations / "fr" / "tnk.ftl");
    folder.put(Language::Dutch, fixtures / "latin1.ftl");
    auto texts = app::translation_texts(folder.root());
    // Of the six languages one is readable, one cannot be read and four have no file. Files that
    // fail are skipped without an error, so the French text moves to position 0 and a position no
    // longer stands for a language index.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Paramètres enregistrés."), std::string::npos);
}
