/*
 * Checks the file functions of base on real files: atomic writing, reading a whole file, and
 * reading a regular file up to a limit. The tests of one process share a scratch folder and keep
 * apart by using different file names. Results are tested as true or false first, and a failed one
 * carries an error with a message and the place it concerns.
 */
#include "base/files.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The folder stays after the run, so a later process with the same id may find old files in it.
// Creating it again is no error.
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
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Files, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    // A file-size limit fails the write part way, whoever runs the test (root included).
    auto folder = scratch_folder() / "limited";
    // A folder of its own, so that counting its entries at the end shows whether a temporary file
    // was left.
    fs::create_directories(folder);
    auto path = folder / "keep.txt";
    ASSERT_TRUE(base::write_file_atomically(path, "old"));
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = before;
    // Only the soft limit goes down, so it can be raised again without privileges. Of the 4096
    // bytes at most 16 fit.
    tight.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    auto written = base::write_file_atomically(path, std::string(4096, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and handler are restored before the checks, since a failing ASSERT returns at once and
    // would leave them in place for later tests.
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("cannot write"), std::string::npos);
    EXPECT_EQ(*base::read_whole_file(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(Files, RegularFileReadsUpToItsLimit)
{
    auto path = scratch_folder() / "limit.txt";
    ASSERT_TRUE(base::write_file_atomically(path, std::string(1000, 'x')));
    // The limit is inclusive: 1000 bytes pass at 1000 and are refused at 999.
    auto exact = base::read_regular_file(path, 1000);
    ASSERT_TRUE(exact) << exact.error().text();
    EXPECT_EQ(exact->size(), 1000u);

    auto over = base::read_regular_file(path, 999);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message, "the file is larger than 999 bytes");
    EXPECT_FALSE(base::is_missing_file(over.error()));
}

TEST(Files, OnlyAMissingPathReadsAsMissing)
{
    auto folder = scratch_folder();
    auto fifo = folder / "pipe";
    // mkfifo fails on a name that exists, and a pipe from an earlier run may still be there.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This file also serves below as a parent folder that is none, which gives "Not a directory"
    // rather than a missing file.
    ASSERT_TRUE(base::write_file_atomically(folder / "plain", "x"));
    auto missing = base::read_regular_file(folder / "none.json", 1 << 20);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(base::is_missing_file(missing.error()));

    // None of these may block or read without end; each is refused as it stands.
    struct Case {
        fs::path path;
        std::string message;
    };
    // Opening a pipe that has no writer normally blocks, and /dev/zero has no end, so a reader
    // that merely opens and reads would hang on these.
    for (const Case& c : {
             Case { fifo, "not a regular file" },
             Case { "/dev/zero", "not a regular file" },
             Case { folder, "not a regular file" },
             // A file that reports no size is still held to the limit as it is read.
             Case { "/proc/self/status", "the file is larger than 64 bytes" },
             Case { folder / "plain" / "below", "cannot open the file: Not a directory" },
         }) {
        auto read = base::read_regular_file(c.path, 64);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().message, c.message) << c.path;
        EXPECT_EQ(read.error().where, c.path.string());
        EXPECT_FALSE(base::is_missing_file(read.error())) << c.path;
    }
}

TEST(Files, ConcurrentReaderNeverSeesHalfAFile)
{
    auto path = scratch_folder() / "big.txt";
    // Two texts of 1 MiB, each of one repeated letter, so a mixed or shortened read equals
    // neither.
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    ASSERT_TRUE(base::write_file_atomically(path, a));
    std::atomic<bool> done = false;
    std::thread writer([&] {
        // The file holds `a` at the start and i = 0 writes `b`, so each round changes the content.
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
