/*
 * Runs the puzzle database download against an HTTP server on the loopback interface and checks
 * both the messages it sends and the files it leaves behind. The fixture's routes serve the bytes
 * in served in different ways: complete, without a length, cut short, or not at all. A test fills
 * served first, aims a download at one route with state(), and lets run() carry it out on a thread
 * of its own while the messages are collected. The server's handlers read the fixture's members
 * while a download runs, so these have to be set before it starts.
 */
#include "puzzles/download.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <zstd.h>
#include "model/message.h"
#include "net/loopback_server.h"
#include "runtime/channel.h"

namespace {
namespace fs = std::filesystem;

std::string compress(const std::string& data)
{
    // ZSTD_compressBound gives the worst-case size for this input, so the call cannot fail for
    // lack of room; the resize below cuts the buffer to the bytes really written.
    std::string out(ZSTD_compressBound(data.size()), '\0');
    std::size_t size = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
    EXPECT_FALSE(ZSTD_isError(size));
    out.resize(size);
    return out;
}

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails instead of throwing.
    return { std::istreambuf_iterator<char>(in), {} };
}

void write(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A puzzle file large enough to fill many output blocks from little input.
std::string csv_text()
{
    std::string text = "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,"
                       "GameUrl,OpeningTags\n";
    // Ratings run from 1000 to 2499 and start again: row 1499 gets 2499, row 1500 gets 1000. The
    // rows come to about 360 KB together, which stays below the 1 MiB limit set in the failure
    // test.
    for (int i = 0; i < 4000; ++i)
        text += "p" + std::to_string(i) + ",8/8/8/8/8/8/8/K6k w - - 0 1,a1a2 h1h2,"
            + std::to_string(1000 + i % 1500) + ",75,90,100,endgame,https://lichess.org/x,\n";
    return text;
}

// "finished" for DownloadFinished, else the progress text.
using Events = std::vector<std::string>;

class Download : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this fixture running side by side do
        // not share a folder.
        m_root = fs::temp_directory_path()
            / ("download-"
                + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        csv = m_root / "lichess_db_puzzle.csv";
        archive = m_root / "lichess_db_puzzle.csv.zst";
        auto& routes = server.server();
        routes.Get("/ok/lichess_db_puzzle.csv.zst", [this](const auto&, httplib::Response& res) {
            res.set_content(served, "application/octet-stream");
        });
        routes.Get("/missing/lichess_db_puzzle.csv.zst", [](const auto&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        routes.Get(
            "/nolength/lichess_db_puzzle.csv.zst", [this](const auto&, httplib::Response& res) {
                // A chunked response carries no Content-Length, which is what this route is for.
                res.set_chunked_content_provider(
                    "application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                        sink.write(served.data(), served.size());
                        sink.done();
                        return true;
                    });
            });
        // States the whole length, sends the first half and then waits until released or gives up.
        routes.Get("/half/lichess_db_puzzle.csv.zst", [this](const auto&, httplib::Response& res) {
            res.set_content_provider(served.size(), "application/octet-stream",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The provider is called again with the offset reached so far, so the first
                    // call sends half and the next one lands in the wait below. Returning false
                    // there breaks off the response short of its stated length.
                    if (offset == 0) {
                        sink.write(served.data(), served.size() / 2);
                        return true;
                    }
                    while (hold && !released)
                        std::this_thread::yield();
                    return false;
                });
        });
        server.start();
    }
    void TearDown() override
    {
        // Must come before the stop: a /half handler still looping would not return while hold is
        // set and this is false.
        released = true;
        server.stop();
        fs::remove_all(m_root);
    }

    // Reads csv and archive at the time of the call, so a test that changes a path has to do so
    // first.
    puzzles::DownloadState state(const std::string& route)
    {
        auto result = puzzles::download_state(server.url(route), csv);
        result.archive_path = archive;
        result.options.allow_plain_http_for_loopback = true;
        return result;
    }

    // Carries out one download and returns its messages in order. The sender is moved into the
    // thread and on into the download, so no copy stays here that could keep the channel open and
    // the loop below waiting.
    Events run(puzzles::DownloadState state, std::stop_token stop = {})
    {
        auto [sender, receiver]
            = runtime::channel<app::Message>(puzzles::download_channel_capacity);
        std::jthread body([state = std::move(state), sender = std::move(sender), stop]() mutable {
            puzzles::download_puzzle_db(std::move(state), std::move(sender), stop);
        });
        Events events;
        while (auto message = receiver.receive()) {
            if (auto* progress = std::get_if<app::Message::DownloadProgress>(&message->kind)) {
                // Only the failure that ends the download says so.
                EXPECT_EQ(progress->failed, progress->text.starts_with("Download failed: "));
                events.push_back(progress->text);
            } else if (std::holds_alternative<app::Message::DownloadFinished>(message->kind))
                events.push_back("finished");
            else
                ADD_FAILURE() << "unexpected message";
        }
        return events;
    }

    LoopbackServer server;
    std::string served;
    std::atomic<bool> hold = false;
    std::atomic<bool> released = false;
    fs::path m_root, csv, archive;
};

TEST(DownloadProgress, TextHasTwoDecimalsAfterABlank)
{
    // The value is rounded, not cut off: 2 of 3 is 66.666..., which gives 66.67.
    EXPECT_EQ(puzzles::progress_text(1, 3), " 33.33%");
    EXPECT_EQ(puzzles::progress_text(2, 3), " 66.67%");
    EXPECT_EQ(puzzles::progress_text(3, 3), " 100.00%");
    EXPECT_EQ(puzzles::progress_text(0, 5), " 0.00%");
}

TEST_F(Download, AnArchiveOfTwoFramesUnpacksIntoTheCsvFile)
{
    std::string text = csv_text();
    // The second frame carries on the same text, so unpacking that stopped at the end of the first
    // frame would yield just 100001 bytes.
    served = compress(text.substr(0, 100'001)) + compress(text.substr(100'001));
    // Longer than the new archive, so its tail would survive if the file were overwritten without
    // being truncated.
    write(archive, std::string(500'000, 'x')); // left from an earlier, broken download

    Events events = run(state("/ok"));
    // Needed before the index events.size() - 2, which would wrap round for a shorter list.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back(), "finished");
    EXPECT_EQ(events[events.size() - 2], " 100.00%");
    std::regex percent(R"( \d{1,3}\.\d\d%)");
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_TRUE(std::regex_match(events[i], percent)) << events[i];
    EXPECT_EQ(read(csv), text);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), {}), 1); // nothing but the CSV file
}

TEST_F(Download, FailuresAreReportedAndLeaveNoCsvFile)
{
    std::string frame = compress(csv_text());
    // The error is the expected start of the last message. Among the bodies, a whole frame
    // followed by 20 bytes of another shows that one complete frame is not enough, and the first
    // 20 characters of the header show that a partial match is not accepted.
    struct Case {
        const char* route;
        std::string body;
        std::string error;
    } cases[] = {
        { "/missing", frame, "Download failed: HTTP 404" },
        { "/nolength", frame, "Download failed: the server did not state the size of the archive" },
        { "/ok", "this is no archive", "Download failed: Unknown frame descriptor" },
        { "/ok", frame.substr(0, frame.size() - 7), "Download failed: incomplete frame" },
        { "/ok", frame + frame.substr(0, 20), "Download failed: incomplete frame" },
        { "/ok", compress("id,fen\n1,x\n"),
            "Download failed: the archive does not hold the puzzle database" },
        { "/ok", compress(std::string(puzzles::puzzle_csv_header_start.substr(0, 20))),
            "Download failed: the archive does not hold the puzzle database" },
        { "/ok", compress(""), "Download failed: the archive does not hold the puzzle database" },
        // A header, then far more than the limit set below: stops at the limit.
        { "/ok", compress(csv_text() + std::string(50'000'000, 'z')),
            "Download failed: the unpacked file is larger than 1 MiB" },
    };
    for (const auto& c : cases) {
        served = c.body;
        write(csv, "the previous file");
        testing::internal::CaptureStderr();
        auto limited = state(c.route);
        // 1048576 bytes: the CSV text alone fits, the 50 million further characters do not.
        limited.max_csv_size = 1 << 20;
        Events events = run(std::move(limited));
        std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(events.empty()) << c.route;
        // Searching backwards from position 0 can match only there, so this tests for a prefix.
        EXPECT_EQ(events.back().rfind(c.error, 0), 0u) << c.route << ": " << events.back();
        EXPECT_EQ(std::count(events.begin(), events.end(), "finished"), 0) << c.route;
        EXPECT_NE(
            errors.find(c.error.substr(std::string("Download failed: ").size())), std::string::npos)
            << errors;
        EXPECT_EQ(read(csv), "the previous file") << c.route;
        EXPECT_FALSE(fs::exists(csv.string() + ".download")) << c.route;
        EXPECT_FALSE(fs::exists(archive)) << c.route;
    }
}

// With hold left false, the second call of the /half provider gives up at once and the body ends
// at half its stated length.
TEST_F(Download, ATruncatedBodyIsAnError)
{
    served = compress(csv_text());
    testing::internal::CaptureStderr();
    Events events = run(state("/half"));
    // The text is not needed, but the capture has to be ended before another one can begin.
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().rfind("Download failed: ", 0), 0u) << events.back();
    EXPECT_FALSE(fs::exists(csv));
}

TEST_F(Download, ACsvFileInAMissingFolderIsReportedAndLeavesNoArchive)
{
    served = compress(csv_text());
    // The archive itself can be fetched, since its path lies in the existing folder; it is the
    // creation of the unpacked file that fails.
    csv = m_root / "absent" / "lichess_db_puzzle.csv";
    testing::internal::CaptureStderr();
    Events events = run(state("/ok"));
    std::string errors = testing::internal::GetCapturedStderr();
    std::string expected = "Error creating file " + csv.string() + ": ";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().rfind("Download failed: " + expected, 0), 0u) << events.back();
    EXPECT_NE(errors.find(expected), std::string::npos);
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(Download, StoppingMidwayEndsQuietlyWithoutCsvFile)
{
    served = compress(csv_text());
    hold = true;
    std::stop_source stop;
    // The channel and thread are set up here and not through run(), because the stop has to be
    // requested between the first message and the end.
    auto [sender, receiver] = runtime::channel<app::Message>(puzzles::download_channel_capacity);
    std::jthread body([&, sender = std::move(sender)]() mutable {
        puzzles::download_puzzle_db(state("/half"), std::move(sender), stop.get_token());
    });
    // Waiting for a message makes sure the download is under way before it is stopped.
    auto first = receiver.receive();
    ASSERT_TRUE(first);
    ASSERT_TRUE(std::holds_alternative<app::Message::DownloadProgress>(first->kind));
    stop.request_stop();
    body.join(); // returns although the server still holds the rest back
    // The thread has ended, so what it sent is already in the channel and nothing needs to be
    // waited for. A "finished" message among it would fail the test.
    while (auto message = receiver.try_receive())
        EXPECT_TRUE(std::holds_alternative<app::Message::DownloadProgress>(message->kind));
    EXPECT_FALSE(fs::exists(csv));
    EXPECT_FALSE(fs::exists(csv.string() + ".download"));
    EXPECT_FALSE(fs::exists(archive));
}

}
