#include "app/settings.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include "app/settings_fields.h"
#include "base/files.h"
#include "base/json.h"
#include "base/utf8.h"
#include "platform/app_data.h"
#include "platform/token_seal.h"

namespace app {
namespace {
    using json = nlohmann::json;

    // Field readers: each fails with the key's name when the value has the wrong type or range.
    Error wrong(std::string_view key, std::string_view what)
    {
        return Error { std::string(what), std::string(key) };
    }

    Result<std::string> read_text(const json& value, std::string_view key)
    {
        if (!value.is_string())
            return tl::unexpected(wrong(key, "expected a string"));
        return value.get<std::string>();
    }

    Result<bool> read_bool(const json& value, std::string_view key)
    {
        if (!value.is_boolean())
            return tl::unexpected(wrong(key, "expected true or false"));
        return value.get<bool>();
    }

    // Any JSON number, rounded to 32 bits; one that does not fit a 32-bit float is refused.
    Result<float> read_float(const json& value, std::string_view key)
    {
        if (!value.is_number())
            return tl::unexpected(wrong(key, "expected a number"));
        auto number = static_cast<float>(value.get<double>());
        if (!std::isfinite(number))
            return tl::unexpected(wrong(key, "the number is out of range"));
        return number;
    }

    // Only a whole number written without fraction or exponent, within the type's range.
    template <typename Int> Result<Int> read_integer(const json& value, std::string_view key)
    {
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
                return static_cast<Int>(number);
        } else if (value.is_number_integer()) {
            auto number = value.get<std::int64_t>();
            if constexpr (std::numeric_limits<Int>::is_signed) {
                if (number >= std::numeric_limits<Int>::min())
                    return static_cast<Int>(number);
            }
        } else {
            return tl::unexpected(wrong(key, "expected a whole number"));
        }
        return tl::unexpected(wrong(key, "the number is out of range"));
    }

    template <typename E> Result<E> read_enum(const json& value, std::string_view key)
    {
        if (!value.is_string())
            return tl::unexpected(wrong(key, "expected a name"));
        auto member = enum_from_name<E>(value.get_ref<const std::string&>());
        if (!member)
            return tl::unexpected(wrong(key, "unknown name \"" + value.get<std::string>() + "\""));
        return *member;
    }

    Result<Variation> read_variation(const json& value, std::string_view key)
    {
        if (!value.is_object())
            return tl::unexpected(wrong(key, "expected an object"));
        auto name = value.find("name");
        auto family = value.find("family");
        if (name == value.end() || family == value.end())
            return tl::unexpected(wrong(key, "needs both \"name\" and \"family\""));
        auto name_text = read_text(*name, "last_variation.name");
        if (!name_text)
            return tl::unexpected(name_text.error());
        auto family_value = read_enum<Openings>(*family, "last_variation.family");
        if (!family_value)
            return tl::unexpected(family_value.error());
        return Variation { std::move(*name_text), *family_value };
    }

    template <typename T> struct IsOptional : std::false_type {
    };
    template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
    };

    // The reader of a field follows from its type.
    template <typename T> Result<T> read_value(const json& value, std::string_view key)
    {
        if constexpr (IsOptional<T>::value) {
            if (value.is_null())
                return T();
            auto inner = read_value<typename T::value_type>(value, key);
            if (!inner)
                return tl::unexpected(inner.error());
            return T(std::move(*inner));
        } else if constexpr (std::is_same_v<T, std::string>) {
            return read_text(value, key);
        } else if constexpr (std::is_same_v<T, bool>) {
            return read_bool(value, key);
        } else if constexpr (std::is_same_v<T, float>) {
            return read_float(value, key);
        } else if constexpr (std::is_integral_v<T>) {
            return read_integer<T>(value, key);
        } else if constexpr (std::is_same_v<T, Variation>) {
            return read_variation(value, key);
        } else {
            return read_enum<T>(value, key);
        }
    }

    // A stored token that unseals is the sealed form of the token; anything else is a plain
    // token written by hand or by an older version, taken as it is.
    std::atomic<platform::TokenSeal*> chosen_seal = nullptr;

    std::string read_token(const std::string& stored)
    {
        if (stored.empty())
            return stored;
        if (auto* seal = chosen_seal.load())
            return seal->unseal(stored);
        return platform::unseal_token(stored);
    }

    std::string sealed_token(const std::string& token)
    {
        if (token.empty())
            return token;
        if (auto* seal = chosen_seal.load())
            return seal->seal(token);
        return platform::seal_token(token);
    }

    void write_string(std::string& out, std::string_view raw)
    {
        static constexpr char hex[] = "0123456789abcdef";
        out += '"';
        // Each byte that is not UTF-8 becomes U+FFFD, so that what is written always reads back.
        for (char c : base::to_valid_utf8(raw)) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
            }
        }
        out += '"';
    }

    // The shortest text that reads back as the same 32-bit value, with ".0" after a whole
    // number.
    void write_float(std::string& out, float value)
    {
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out += text;
        if (text.find_first_of(".e") == std::string_view::npos)
            out += ".0";
    }

    // The writer of a field follows from its type.
    template <typename T> void write_value(std::string& out, const T& value)
    {
        if constexpr (IsOptional<T>::value) {
            if (value)
                write_value(out, *value);
            else
                out += "null";
        } else if constexpr (std::is_same_v<T, std::string>) {
            write_string(out, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            out += value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, float>) {
            write_float(out, value);
        } else if constexpr (std::is_integral_v<T>) {
            out += std::to_string(value);
        } else if constexpr (std::is_same_v<T, Variation>) {
            out += "{\n    \"name\": ";
            write_string(out, value.name);
            out += ",\n    \"family\": ";
            write_string(out, enum_name(value.family));
            out += "\n  }";
        } else {
            write_string(out, enum_name(value));
        }
    }

    bool is_creation_failure(const Error& error)
    {
        return error.message.rfind("cannot create", 0) == 0;
    }

    // Writes the record; false when the file could not be created or replaced, with `error`
    // set when the failure came while writing.
    Result<void> write_settings_file(
        const std::filesystem::path& path, const PellmoraConfig& settings)
    {
        // A file the user made read-only stays as it is: renaming over it would replace it,
        // whatever rights the program runs with.
        struct stat info { };
        if (::stat(path.c_str(), &info) == 0
            && ((info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0))
            return fail("cannot create the file: it is read-only", path.string());
        return base::write_file_atomically(
            path, settings_to_json(settings), base::FileMode::OwnerOnly);
    }
}

PellmoraConfig default_settings()
{
    PellmoraConfig settings;
    settings.puzzle_db_location
        = base::to_valid_utf8(platform::app_data_path("lichess_db_puzzle.csv").string());
    return settings;
}

Result<PellmoraConfig> settings_from_json(std::string_view text)
{
    auto document = base::read_json(text, base::RepeatedKey::Refused);
    if (!document)
        return tl::unexpected(document.error());
    const json& root = *document;
    if (!root.is_object())
        return fail("the settings are not a JSON object");

    PellmoraConfig settings; // every required key overwrites its field
    std::optional<Error> error;
    // A missing required key is an error; a missing optional key leaves its field empty.
    for_each_settings_field([&](const auto& field) {
        if (error)
            return;
        using Value = std::decay_t<decltype(settings.*field.member)>;
        auto found = root.find(field.key);
        if (found == root.end()) {
            if (field.when_missing == WhenMissing::Fails)
                error = wrong(field.key, "the key is missing");
            else
                settings.*field.member = Value();
            return;
        }
        auto value = read_value<Value>(*found, field.key);
        if (!value)
            error = value.error();
        else
            settings.*field.member = std::move(*value);
    });
    if (error)
        return tl::unexpected(*error);
    for_each_settings_field([&](const auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(settings.*field.member)>, std::string>) {
            if (field.stored == Stored::Sealed)
                settings.*field.member = read_token(settings.*field.member);
        }
    });
    return settings;
}

std::string settings_to_json(const PellmoraConfig& settings)
{
    std::string out = "{\n";
    for_each_settings_field([&](const auto& field) {
        if (out.size() > 2)
            out += ",\n";
        out += "  \"";
        out += field.key;
        out += "\": ";
        const auto& value = settings.*field.member;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            if (field.stored == Stored::Sealed) {
                write_string(out, sealed_token(value));
                return;
            }
        }
        write_value(out, value);
    });
    out += "\n}";
    return out;
}

SettingsFile read_settings_file(const std::filesystem::path& path)
{
    auto text = base::read_whole_file(path);
    if (!text)
        return { SettingsFile::State::Missing, default_settings(), {} };
    auto settings = settings_from_json(*text);
    if (!settings)
        return { SettingsFile::State::Broken, default_settings(), settings.error().text() };
    return { SettingsFile::State::Read, std::move(*settings), {} };
}

std::filesystem::path settings_path()
{
    return platform::app_data_path("settings.json");
}

PellmoraConfig load_settings()
{
    return load_settings(settings_path());
}

PellmoraConfig load_settings(const std::filesystem::path& path)
{
    auto file = read_settings_file(path);
    if (file.state == SettingsFile::State::Missing)
        save_settings(path, file.settings);
    return std::move(file.settings);
}

void save_settings(const PellmoraConfig& settings)
{
    save_settings(settings_path(), settings);
}

void save_settings(const std::filesystem::path& path, const PellmoraConfig& settings)
{
    auto written = write_settings_file(path, settings);
    if (!written && !is_creation_failure(written.error()))
        std::fprintf(stderr, "Error saving config: %s\n", written.error().text().c_str());
}

bool modify_settings(
    const std::filesystem::path& path, const std::function<void(PellmoraConfig&)>& change)
{
    auto file = read_settings_file(path);
    if (file.state == SettingsFile::State::Broken)
        return false;
    change(file.settings);
    return write_settings_file(path, file.settings).has_value();
}

void save_window_state(float width, float height, bool maximized)
{
    save_window_state(settings_path(), width, height, maximized);
}

void save_window_state(const std::filesystem::path& path, float width, float height, bool maximized)
{
    modify_settings(path, [&](PellmoraConfig& settings) {
        settings.window_width = width;
        settings.window_height = height;
        settings.maximized = maximized;
    });
}

void set_token_seal(platform::TokenSeal* seal)
{
    chosen_seal = seal;
}

const PellmoraConfig& startup_settings()
{
    static const PellmoraConfig settings = load_settings();
    return settings;
}

}
