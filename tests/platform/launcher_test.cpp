/*
 * Checks that platform::open_url() hands web links to a launcher program unchanged and refuses
 * other text before running it. FakeLauncher stands in for that program with a script that writes
 * down its arguments, so the tests read from the record what was passed, or see from its absence
 * that nothing ran.
 */
#include "platform/launcher.h"

#include <gtest/gtest.h>
#include "platform/scratch.h"

namespace {
// A launcher that writes each argument it gets, NUL-terminated, to `record`.
struct FakeLauncher {
    ScratchFolder scratch;
    // Built from scratch.path(), so it must stay declared after scratch.
    std::filesystem::path record = scratch.path() / "record";

    platform::LauncherOptions options(int exit_code = 0) const
    {
        auto program = scratch.script("launcher",
            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" + record.string() + "'\nexit "
                + std::to_string(exit_code) + "\n");
        // Waiting for the exit makes sure the record is complete when open_url() returns and the
        // test reads it.
        return { program.string(), platform::LauncherWait::UntilExit };
    }
};
}

TEST(Launcher, PassesWebLinksAsOneArgument)
{
    const std::string links[] = {
        "https://lichess.org/training/Xy12Z",
        "HTTP://example.com/a?b=c&d=$(touch${IFS}pwned);e='f'%20g",
        "https://user@example.com:8443/path#frag",
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link);
        FakeLauncher launcher;
        auto opened = platform::open_url(link, launcher.options());
        ASSERT_TRUE(opened) << opened.error().text();
        // A single NUL at the end means exactly one argument, with the shell characters of the
        // second link left as they were.
        EXPECT_EQ(read_file(launcher.record), link + '\0');
        EXPECT_FALSE(std::filesystem::exists(launcher.scratch.path() / "pwned"));
    }
}

TEST(Launcher, RefusesAnythingButWebLinks)
{
    // Besides other schemes, this covers a link without a host, one with a space or line break in
    // it, and text that a launcher would take for an option.
    const std::string refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "/usr/bin/xterm",
        "lichess.org/training",
        "--help",
        "mailto:someone@example.com",
        "https://",
        "http:///path-without-host",
        "https://example.com/a b",
        "https://example.com/\nrm -rf ~",
        "",
    };
    for (const auto& link : refused) {
        SCOPED_TRACE(link);
        FakeLauncher launcher;
        auto opened = platform::open_url(link, launcher.options());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, "only http and https links are opened");
        EXPECT_FALSE(std::filesystem::exists(launcher.record)) << "the launcher ran";
    }
}

TEST(Launcher, ReportsALauncherThatFailsOrIsMissing)
{
    FakeLauncher launcher;
    auto failed = platform::open_url("https://example.com/", launcher.options(4));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "the launcher ended with status 4");

    // A program that cannot be started must be reported even when its exit is not waited for.
    for (auto wait : { platform::LauncherWait::No, platform::LauncherWait::UntilExit }) {
        auto missing = platform::open_url("https://example.com/",
            { (launcher.scratch.path() / "no-such-launcher").string(), wait });
        EXPECT_FALSE(missing);
    }
}
