// The puzzle-database download: fetches the zstd archive of the puzzle CSV file, reports the
// share received, unpacks the archive and reports the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include "net/http.h"
#include "runtime/channel.h"

namespace app {
struct Message;
}

namespace puzzles {
inline constexpr std::size_t download_channel_capacity = 100;
// The host of the published puzzle database, and the archive's path on it.
inline constexpr std::string_view puzzle_db_base_url = "https://database.lichess.org";
inline constexpr std::string_view puzzle_archive_path = "/lichess_db_puzzle.csv.zst";

// The first line of the published puzzle file starts with these columns.
inline constexpr std::string_view puzzle_csv_header_start
    = "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl";
// The published file unpacks to about 1 GB; an archive that unpacks to more than a few times
// that is not the puzzle database.
inline constexpr std::uint64_t max_puzzle_csv_size = std::uint64_t(3) << 30;

// What one download needs before it starts.
struct DownloadState {
    std::string url; // the archive's address
    std::filesystem::path csv_path; // where the unpacked CSV file goes
    std::filesystem::path archive_path; // where the archive is kept while it arrives
    std::uint64_t max_csv_size = max_puzzle_csv_size;
    net::RequestOptions options;
};

// The state for the archive on `base_url` ("https://host", no trailing slash), kept as
// lichess_db_puzzle.csv.zst in the application-data folder.
DownloadState download_state(std::string_view base_url, std::filesystem::path csv_path);

// Downloads and unpacks the archive. Sends DownloadProgress with " {:.2}%" after each piece of
// the archive, or with an error text (and `failed`) when the download fails, and
// DownloadFinished once the CSV file is complete. The unpacked file must start with the puzzle
// header and stay within `max_csv_size`. The CSV file is written under a temporary name and
// renamed at the end; a failed or stopped download leaves neither a partial CSV file nor the
// archive. Ends wherever it is once `stop` is requested or the receiver is gone.
void download_puzzle_db(
    DownloadState state, runtime::Sender<app::Message> out, std::stop_token stop);

// The progress text for `received` of `total` bytes: a blank, the share in percent with two
// decimals, a percent sign (" 33.33%").
std::string progress_text(std::uint64_t received, std::uint64_t total);

// The body of the download stream, for the real host.
std::function<void(runtime::Sender<app::Message>, std::stop_token)> download_db_stream(
    std::filesystem::path csv_path);
}
