// The puzzle-database download: the body of the download stream.
#pragma once

#include <stop_token>
#include "runtime/channel.h"

namespace app {
struct Message;
}

namespace puzzles {
inline constexpr std::size_t download_channel_capacity = 100;
// Downloads and unpacks the archive, sending DownloadProgress while it runs and
// DownloadFinished once the CSV file is complete; ends wherever it is once `stop` is requested.
void download_puzzle_db(runtime::Sender<app::Message> out, std::stop_token stop);
}
