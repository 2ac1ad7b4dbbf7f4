#include "base/files.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
fs::path scratch_folder()
{
    auto folder = fs::temp_directory_path() / ("tnk-files-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}
}

TEST(Files, WritesAndReadsBack)
{
    auto path = scratch_folder() / "a.txt";
    ASSERT_TRUE(base::write_file_atomically(path, "hello\n"));
    auto text = base::read_whole_file(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "hello\n");
}

TEST(Files, MissingFileIsAnErrorThatNamesIt)
{
    auto text = base::read_whole_file(scratch_folder() / "missing.txt");
    ASSERT_FALSE(text);
    EXPECT_NE(text.error().where.find("missing.txt"), std::string::npos);
}

TEST(Files, OwnerOnlyFileHasMode0600)
{
    auto path = scratch_folder() / "secret.json";
    ASSERT_TRUE(base::write_file_atomically(path, "{}", base::FileMode::OwnerOnly));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Files, FailedWriteLeavesTheOldFile)
{
    auto folder = scratch_folder() / "locked";
    fs::create_directories(folder);
    auto path = folder / "keep.txt";
    ASSERT_TRUE(base::write_file_atomically(path, "old"));
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(base::write_file_atomically(path, "new"));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(*base::read_whole_file(path), "old");
}

TEST(Files, ConcurrentReaderNeverSeesHalfAFile)
{
    auto path = scratch_folder() / "big.txt";
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    ASSERT_TRUE(base::write_file_atomically(path, a));
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(base::write_file_atomically(path, i % 2 ? a : b));
        done = true;
    });
    while (!done) {
        auto text = base::read_whole_file(path);
        ASSERT_TRUE(text);
        ASSERT_TRUE(*text == a || *text == b);
    }
    writer.join();
}
