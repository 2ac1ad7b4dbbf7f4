/*
 * Checks which folder platform::app_data_path() picks for a file name and that it creates that
 * folder. Each test sets HOME or XDG_DATA_HOME through ScopedEnv before the call, and the
 * variables get their old values back when the test ends. A ScratchFolder is declared ahead of the
 * variables that point into it, so it is removed after they are restored.
 */
#include "platform/app_data.h"

#include <gtest/gtest.h>
#include "platform/scratch.h"

namespace fs = std::filesystem;

TEST(AppData, LivesInTheXdgDataHome)
{
    ScratchFolder scratch;
    // Set as well, so that a wrong fallback would land in the scratch folder and not in the real
    // home.
    ScopedEnv home("HOME", (scratch.path() / "home").string());
    ScopedEnv data("XDG_DATA_HOME", (scratch.path() / "data").string());

    auto path = platform::app_data_path("settings.json");
    EXPECT_EQ(path, scratch.path() / "data" / "Tarnwick" / "settings.json");
    ASSERT_TRUE(fs::is_directory(scratch.path() / "data" / "Tarnwick"));
    // Equality, not a minimum: group and others must have no access.
    EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(path)); // the folder only; the file is the caller's
}

TEST(AppData, FallsBackToTheHomeFolder)
{
    // An unset, an empty and a relative XDG_DATA_HOME are treated alike.
    for (std::optional<std::string> xdg : { std::optional<std::string>(),
             std::optional<std::string>(""), std::optional<std::string>("relative/data") }) {
        SCOPED_TRACE(xdg.value_or("(unset)"));
        ScratchFolder scratch;
        ScopedEnv home("HOME", scratch.path().string());
        ScopedEnv data("XDG_DATA_HOME", xdg);
        auto path = platform::app_data_path("tnk.db");
        EXPECT_EQ(path, scratch.path() / ".local" / "share" / "Tarnwick" / "tnk.db");
        EXPECT_TRUE(fs::is_directory(path.parent_path()));
    }
}

TEST(AppData, RecreatesAFolderRemovedWhileRunning)
{
    ScratchFolder scratch;
    ScopedEnv data("XDG_DATA_HOME", scratch.path().string());
    auto first = platform::app_data_path("settings.json");
    fs::remove_all(first.parent_path());
    EXPECT_EQ(platform::app_data_path("settings.json"), first);
    EXPECT_TRUE(fs::is_directory(first.parent_path()));
}

TEST(AppData, UsesTheWorkingDirectoryWithoutAnyHome)
{
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(platform::app_data_path("settings.json"), fs::path(".") / "settings.json");
}

TEST(AppData, GivesThePathEvenWhenTheFolderCannotBeMade)
{
    ScratchFolder scratch;
    auto blocker = scratch.path() / "not-a-folder";
    // A regular file where the data home should be makes creating a folder below it fail.
    std::ofstream(blocker) << "x";
    ScopedEnv data("XDG_DATA_HOME", blocker.string());
    EXPECT_EQ(platform::app_data_path("settings.json"), blocker / "Tarnwick" / "settings.json");
}
