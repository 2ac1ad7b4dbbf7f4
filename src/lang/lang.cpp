/*
 * Loads a language's translation file on first use and answers text lookups from the parsed
 * bundle. A lookup goes through the program-wide Translations to bundle(), which builds the bundle
 * once, and then to translate_with for the text. Load faults travel up as Result errors as far as
 * bundle(), which ends the program. translation_texts goes another way: it returns raw file texts
 * and passes over those it cannot use.
 */
#include "lang/lang.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include "base/files.h"
#include "base/utf8.h"
#include "fluent/bundle.h"
#include "fluent/parser.h"

namespace app {
namespace {
    [[noreturn]] void stop_program(const std::string& message)
    {
        // Flushing first keeps earlier output ahead of the error message when both streams go to
        // the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::exit(translation_failure_exit_code);
    }

    // The open error is told apart from a read error: only the latter has a fixed message.
    Result<std::string> read_translation_file(const std::filesystem::path& path, Language language)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            // Saved at once, because the string building below could change errno.
            int code = errno;
            return fail("Failed to open translation file " + path.string() + ": "
                + std::generic_category().message(code));
        }
        std::string text;
        char buffer[16384];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, count);
        // A count of zero ends the loop at the end of the file and on an error alike; only ferror
        // tells them apart, and it must be asked before the file is closed.
        bool read_failed = std::ferror(file) != 0;
        std::fclose(file);
        if (read_failed || !base::is_valid_utf8(text)) {
            return fail("Failed to read " + std::string(language_read_failure_name(language))
                + " translation file");
        }
        return text;
    }

    const Translations& program_translations()
    {
        // Never destroyed: a worker thread may still translate while the program exits.
        static const Translations* translations = new Translations(default_translations_root);
        return *translations;
    }
}

std::filesystem::path translation_file_path(const std::filesystem::path& root, Language language)
{
    return root / language_folder(language) / "tnk.ftl";
}

Result<std::unique_ptr<fluent::Bundle>> load_translation_bundle(
    const std::filesystem::path& root, Language language)
{
    auto text = read_translation_file(translation_file_path(root, language), language);
    if (!text)
        return tl::unexpected(text.error());
    // A resource with any fault is refused whole, even where most of it parsed.
    auto resource = fluent::parse_resource(*text);
    if (!resource)
        return fail("Could not parse the FTL file.");
    auto bundle = std::make_unique<fluent::Bundle>(std::string(language_locale(language)));
    if (!bundle->add_resource(std::move(*resource)))
        return fail("Failed to add FTL resources to the bundle.");
    return bundle;
}

std::string translate_with(const fluent::Bundle& bundle, std::string_view id)
{
    const fluent::Message* message = bundle.get_message(id);
    if (!message || !message->value)
        return std::string(id);
    const auto& elements = message->value->elements;
    // A value of one plain text has nothing to fill in, so it is returned without formatting.
    // Values with several elements or a placeable go through format_message.
    if (elements.size() == 1) {
        if (const auto* text = std::get_if<fluent::TextElement>(&elements.front()))
            return text->value;
    }
    // Formatting faults (a reference to nothing) still leave a usable text.
    auto formatted = bundle.format_message(id);
    return formatted ? std::move(formatted->text) : std::string(id);
}

Translations::Translations(std::filesystem::path root)
    : m_root(std::move(root))
{
}

// Defined here because the header only forward-declares fluent::Bundle, and destroying the
// unique_ptr members needs the complete type.
Translations::~Translations() = default;

const fluent::Bundle& Translations::bundle(Language language) const
{
    std::size_t index = language_index(language);
    assert(index < language_count);
    // Threads that ask for the same language at the same time wait until its bundle is built. Each
    // language has its own flag, so loading one does not hold up another. The pointer is not
    // changed afterwards, which is why the read below needs no lock and the returned reference
    // lasts as long as this object.
    std::call_once(m_once[index], [&] {
        auto bundle = load_translation_bundle(m_root, language);
        if (!bundle)
            stop_program(bundle.error().message);
        m_bundles[index] = std::move(*bundle);
    });
    return *m_bundles[index];
}

std::string Translations::translate(Language language, std::string_view id) const
{
    return translate_with(bundle(language), id);
}

std::string translate(Language language, std::string_view id)
{
    return program_translations().translate(language, id);
}

std::array<LanguageOption, language_count> language_options(Language display)
{
    std::array<LanguageOption, language_count> options;
    for (Language offered : all_languages)
        options[language_index(offered)] = LanguageOption { display, offered };
    return options;
}

std::vector<std::string> translation_texts(const std::filesystem::path& root)
{
    std::vector<std::string> texts;
    for (Language language : all_languages) {
        auto text = base::read_whole_file(translation_file_path(root, language));
        // Skipped files leave no gap, so a position in the result does not identify a language.
        if (text && base::is_valid_utf8(*text))
            texts.push_back(std::move(*text));
    }
    return texts;
}

}
