// Interface texts in the chosen language, from the translation files that ship with the
// program (translations/<folder>/tnk.ftl in the working directory).
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include "base/result.h"
#include "model/language.h"

namespace fluent {
class Bundle;
}

namespace app {

// The text of message `id` in `language`; the id itself when the language's file has no such
// message or the message has no value. There is no fallback to another language. The first
// call for a language reads its file; a file that cannot be read, parsed or added ends the
// program with a message on standard error. Safe to call from any thread.
std::string translate(Language language, std::string_view id);

// The six options of the language pick list, in language order, each shown in `display`.
std::array<LanguageOption, language_count> language_options(Language display);

// Exit code of the program when a translation file makes it stop.
inline constexpr int translation_failure_exit_code = 1;

inline const std::filesystem::path default_translations_root = "translations";

// root / <folder> / tnk.ftl
std::filesystem::path translation_file_path(const std::filesystem::path& root, Language);

// Reads, checks, parses and bundles one language's file. The error's message is the text the
// program stops with.
Result<std::unique_ptr<fluent::Bundle>> load_translation_bundle(
    const std::filesystem::path& root, Language);

// The text of `id` in a bundle, by the rules of translate().
std::string translate_with(const fluent::Bundle&, std::string_view id);

// Six bundles under one root, each built on first use and then kept, read-only, for good.
// translate() uses one of these over default_translations_root; tests make their own.
class Translations {
public:
    explicit Translations(std::filesystem::path root);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Stops the program when the language's bundle cannot be built.
    std::string translate(Language, std::string_view id) const;
    const fluent::Bundle& bundle(Language) const;

private:
    std::filesystem::path m_root;
    mutable std::array<std::once_flag, language_count> m_once;
    mutable std::array<std::unique_ptr<fluent::Bundle>, language_count> m_bundles;
};

// The texts of every translation file that can be read under `root`, for the font atlas, which
// takes its Chinese characters from them. A missing file is left out: it stops the program only
// when its language is used.
std::vector<std::string> translation_texts(
    const std::filesystem::path& root = default_translations_root);

}
