#include "app/boot.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include "app/temp_home.h"
#include "openings/master_cache.h"
#include "platform/app_data.h"

namespace {
namespace fs = std::filesystem;

// A file of `size` bytes that takes no room on disk.
void make_sparse_file(const fs::path& path, std::uint64_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

TEST(StartFiles, AreReadOnlyWhenRegularAndWithinTheirLimits)
{
    // None of these may block the start or fill the memory: each is left unread with one line
    // naming it, and the program starts without it.
    fs::path openings = platform::app_data_path("openings.json");
    fs::path cache = platform::app_data_path("megadatabase.json");
    fs::path ids = platform::app_data_path("player_ids.txt");
    ASSERT_EQ(::mkfifo(openings.c_str(), 0600), 0);
    make_sparse_file(cache, openings::master_cache_size_limit + 1);
    fs::create_symlink("/dev/zero", ids);

    testing::internal::CaptureStderr();
    auto writer = std::make_shared<openings::MasterCacheWriter>(cache);
    app::Message::StartFilesRead files = app::read_start_files(writer);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(files.openings.empty());
    EXPECT_TRUE(files.master_cache.empty());
    EXPECT_EQ(files.lichess_id, "");
    EXPECT_EQ(files.chesscom_id, "");
    EXPECT_NE(errors.find(openings.string() + ": not a regular file"), std::string::npos) << errors;
    EXPECT_NE(errors.find(ids.string() + ": not a regular file"), std::string::npos) << errors;

    // Within their limits they read as before.
    fs::remove(openings);
    fs::remove(cache);
    fs::remove(ids);
    app_test::write_file(ids, "magnus,hikaru");
    testing::internal::CaptureStderr();
    files = app::read_start_files(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // missing files are no error
    EXPECT_EQ(files.lichess_id, "magnus");
    EXPECT_EQ(files.chesscom_id, "hikaru");
    fs::remove(ids);
}

}
