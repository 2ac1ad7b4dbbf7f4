/*
 * Builds the tasks for file dialogs, game loading, settings refresh and window queries. The slow
 * work sits in a closure that owns its inputs, and a second function turns the outcome into the
 * message that update receives. A dialog's answer goes from ask_dialog through show_dialog into
 * such a message. Game files go through one of two readers, which differ only for files that are
 * not scrambled, then through the parser, and end as GamesLoaded.
 */
#include "app/tasks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <type_traits>
#include "app/settings_fields.h"
#include "base/files.h"
#include "games/pgn_reading.h"
#include "openings/opening_names.h"
#include "openings/scrambled.h"
#include "platform/dialogs.h"

namespace app {
namespace {
    using Kind = platform::DialogKind;

    // Only the end of the name decides, the contents are not looked at: "Games.DAT" is lowered to
    // "games.dat" and counts as scrambled.
    bool is_scrambled_file(const std::string& path)
    {
        std::string lower = path;
        // The parameter is unsigned char because std::tolower is undefined for negative values,
        // which bytes above 127 become where char is signed.
        std::transform(lower.begin(), lower.end(), lower.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return lower.ends_with(".dat");
    }

    // A scrambled file that does not read gives no games, and says why on standard error.
    std::string scrambled_file_text(const std::filesystem::path& path)
    {
        auto text = openings::read_scrambled_file(path);
        if (!text)
            std::fprintf(stderr, "Error reading %s\n", text.error().text().c_str());
        return text.value_or("");
    }

    // The second parameter is a plain function pointer, so only lambdas without captures fit. A
    // dialog whose message must carry more, as in pick_image_file, calls Task::perform itself.
    Task dialog_task(platform::FileDialog request, Message (*to_message)(ChosenPath))
    {
        return Task::perform(
            [request = std::move(request)] { return show_dialog(request); }, to_message);
    }
}

platform::FileDialog image_file_dialog()
{
    return { Kind::SaveFile, {}, { { "jpg", { "jpg", "jpeg" } } }, {} };
}

platform::FileDialog save_game_file_dialog()
{
    return { Kind::SaveFile, {}, { { "pgn", { "pgn" } } }, "game.pgn" };
}

platform::FileDialog append_pgn_file_dialog()
{
    return { Kind::OpenFile, "Select PGN file to append game", { { "pgn", { "pgn" } } }, {} };
}

platform::FileDialog pgn_file_dialog()
{
    return { Kind::OpenFile, {}, { { "pgn", { "pgn" } } }, {} };
}

platform::FileDialog pgn_database_file_dialog()
{
    return { Kind::OpenFile, {}, { { "PGN Database", { "pgn" } } }, {} };
}

platform::FileDialog engine_path_dialog()
{
    return { Kind::OpenFile, {}, {}, {} };
}

Result<ChosenPath> ask_dialog(const platform::FileDialog& dialog)
{
    auto chosen = platform::show_file_dialog(dialog);
    // Two layers are unwrapped here: the outer one is an error when no dialog could be shown, the
    // inner one is empty when the user cancelled.
    if (!chosen)
        return tl::unexpected(chosen.error());
    if (!*chosen)
        return ChosenPath();
    return (*chosen)->string();
}

ChosenPath show_dialog(const platform::FileDialog& dialog)
{
    // An error becomes the same empty path as a cancel, so handlers of the chosen path cannot tell
    // the two apart. Callers that need the reason use ask_dialog.
    return ask_dialog(dialog).value_or(std::nullopt);
}

Task pick_image_file(runtime::Screenshot screenshot)
{
    // The screenshot waits in the message closure while the dialog is open. The closure is mutable
    // because it moves the screenshot out, so it can deliver it only once.
    return Task::perform([] { return show_dialog(image_file_dialog()); },
        [screenshot = std::move(screenshot)](ChosenPath path) mutable {
            return Message::ScreenshotFileChosen { std::move(screenshot), std::move(path) };
        });
}

Task save_game_dialog()
{
    return dialog_task(save_game_file_dialog(),
        [](ChosenPath path) -> Message { return Message::SaveGameFileChosen { std::move(path) }; });
}

Task pick_append_pgn_file()
{
    return dialog_task(append_pgn_file_dialog(), [](ChosenPath path) -> Message {
        return Message::AppendGameFileChosen { std::move(path) };
    });
}

Task pick_pgn_file()
{
    return dialog_task(pgn_file_dialog(),
        [](ChosenPath path) -> Message { return Message::PgnFileChosen { std::move(path) }; });
}

Task pick_pgn_database_file()
{
    return dialog_task(pgn_database_file_dialog(),
        [](ChosenPath path) -> Message { return Message::PgnDatabaseChosen { std::move(path) }; });
}

Task pick_settings_path()
{
    return dialog_task(engine_path_dialog(),
        [](ChosenPath path) -> Message { return Message::EnginePathChosen { std::move(path) }; });
}

std::string read_games_file_capped(const std::filesystem::path& path)
{
    // The cap belongs to read_pgn_file; a scrambled file gives the same text here as in
    // read_games_file_whole.
    if (is_scrambled_file(path.string()))
        return scrambled_file_text(path);
    return games::read_pgn_file(path);
}

std::string read_games_file_whole(const std::filesystem::path& path)
{
    if (is_scrambled_file(path.string()))
        return scrambled_file_text(path);
    return base::read_whole_file(path).value_or("");
}

Task load_games_from_text(std::string pgn)
{
    return Task::perform([pgn = std::move(pgn)] { return games::parse_pgn_games(pgn); },
        [](std::vector<games::PgnGame> found) {
            return Message::GamesLoaded { std::move(found) };
        });
}

Task load_games_from_file(std::string path)
{
    return Task::perform(
        [path = std::move(path)] { return games::parse_pgn_games(read_games_file_capped(path)); },
        [](std::vector<games::PgnGame> found) {
            return Message::GamesLoaded { std::move(found) };
        });
}

Task load_whole_games_file(std::string path)
{
    // Both branches must return the same vector type, since the closure's return type is deduced
    // from them.
    return Task::perform(
        [path = std::move(path)] {
            // A plain file is read as it is replayed, so that only its games are held.
            if (is_scrambled_file(path))
                return games::parse_pgn_games(read_games_file_whole(path));
            return games::parse_pgn_file(path);
        },
        [](std::vector<games::PgnGame> found) {
            return Message::GamesLoaded { std::move(found) };
        });
}

// Works on its own copy of the file's settings: a field outside the tab, or one without a refresh
// member, keeps the value the file had.
PellmoraConfig refreshed_settings(PellmoraConfig file, const SettingsRefresh& tab)
{
    for_each_settings_field([&](const auto& field) {
        // Tested at compile time, so that field types outside the tab need not have the refresh
        // and form members used below.
        if constexpr (std::decay_t<decltype(field)>::in_tab) {
            if (field.refresh)
                file.*field.member = field.form.taken(tab.*field.refresh);
        }
    });
    return file;
}

Task refresh_settings_task(SettingsRefresh tab)
{
    // The settings file is read when the task runs, while the tab's values are those from when the
    // task was built.
    return Task::perform(
        [tab = std::move(tab)] { return refreshed_settings(load_settings(), tab); },
        [](PellmoraConfig settings) { return Message::SettingsSaved { std::move(settings) }; });
}

Task ready_message(Message message)
{
    return Task::done(std::move(message));
}

Task query_window_id()
{
    // A reply of another type still produces a message, with no identity in it, and the handler
    // then leaves the window as it is.
    return Task::window(runtime::window_action::QueryId {}, [](const runtime::WindowReply& reply) {
        const auto* id = std::get_if<runtime::WindowId>(&reply);
        return Message::WindowIdReceived { id ? std::optional(*id) : std::nullopt };
    });
}

Task take_screenshot()
{
    // Unlike the identity query, a reply without a screenshot produces no message at all. The
    // return type is spelled out because the two returns differ in type.
    return Task::window(runtime::window_action::TakeScreenshot {},
        [](const runtime::WindowReply& reply) -> std::optional<Message> {
            const auto* shot = std::get_if<runtime::Screenshot>(&reply);
            if (!shot)
                return std::nullopt;
            return Message::ScreenshotTaken { *shot };
        });
}

}
