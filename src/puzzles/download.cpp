/*
 * Fetches the puzzle archive into a local file, unpacks it while checking what comes out, and
 * renames the result to the CSV path. One Download object carries the open archive from
 * fetch_archive, whose handlers write the received pieces to it, to unpack_archive, which rewinds
 * the same handle, so the second step runs only after the first succeeds. The stop token and the
 * message sender are polled along the way. A noticed stop ends the work silently, a failure is
 * sent to the page as text, and DownloadFinished is sent only once the CSV file has its final
 * name.
 */
#include "puzzles/download.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>
#include <fmt/format.h>
#include <unistd.h>
#include <zstd.h>
#include "model/message.h"
#include "platform/app_data.h"

namespace puzzles {
namespace {
    // Serves both as the piece size for archive writes and as the size of unpack's output buffer,
    // so UnpackedCheck never sees more than 8192 bytes in one call.
    constexpr std::size_t block_size = 8 * 1024;

    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, CloseFile>;

    std::string system_error_text(int code)
    {
        return std::generic_category().message(code);
    }

    // Writes `size` bytes in blocks; false with errno set when a write falls short.
    bool write_blocks(std::FILE* file, const char* data, std::size_t size)
    {
        while (size > 0) {
            std::size_t block = std::min(size, block_size);
            if (std::fwrite(data, 1, block, file) != block)
                return false;
            data += block;
            size -= block;
        }
        return true;
    }

    // Flushes and closes the file so that its bytes are on disk before it is renamed into place.
    bool close_durably(File file)
    {
        // The order matters: fflush moves the bytes from the stdio buffer to the system, and only
        // then can fsync push them to the disk.
        bool written = std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
        // fclose stands first in the condition so that the file is closed even when flushing
        // failed. release() gives up ownership beforehand, or the File destructor would close the
        // same handle again.
        return std::fclose(file.release()) == 0 && written;
    }

    struct ZstdContext {
        void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
    };

    std::string zstd_error(std::size_t code)
    {
        const char* name = ZSTD_getErrorName(code);
        return name ? std::string(name) : std::string("bad error message from zstd");
    }

    // Stopped is kept apart from Failed because unpack_archive removes the partial file after
    // either but reports only Failed.
    enum class Unpacked { Done, Stopped, Failed };

    constexpr std::string_view not_the_database = "the archive does not hold the puzzle database";

    // Watches the unpacked bytes as they are written: the first line must start with the
    // puzzle header, and the whole may not pass the size limit.
    class UnpackedCheck {
    public:
        explicit UnpackedCheck(std::uint64_t limit)
            : m_limit(limit)
        {
        }
        bool accept(const char* data, std::size_t size, std::string& failure)
        {
            // The size is counted before the caller writes the piece, so the piece that passes the
            // limit never reaches the file. With the default limit of 3 << 30 bytes the message
            // says 3072 MiB.
            m_size += size;
            if (m_size > m_limit) {
                failure = m_limit >= (1u << 20)
                    ? fmt::format("the unpacked file is larger than {} MiB", m_limit >> 20)
                    : fmt::format("the unpacked file is larger than {} bytes", m_limit);
                return false;
            }
            if (m_header_seen)
                return true;
            std::string_view piece(data, size);
            std::size_t end = piece.find('\n');
            // The first line may be spread over several pieces, so it is collected here. Without a
            // line end in the piece, `end` is npos and substr takes the whole piece.
            m_first_line.append(piece.substr(0, end));
            if (end != std::string_view::npos)
                m_header_seen = true;
            // The comparison waits until it can be decided: either the line has ended or at least
            // as many bytes as the 75 of the expected header are there. A first piece of 40 bytes
            // is therefore accepted for now, while a line that ends after 40 bytes is refused at
            // once.
            if ((m_header_seen || m_first_line.size() >= puzzle_csv_header_start.size())
                && !m_first_line.starts_with(puzzle_csv_header_start)) {
                failure = not_the_database;
                return false;
            }
            // Past the header's columns only the line's end is awaited; keep no more of it.
            if (m_first_line.size() > puzzle_csv_header_start.size())
                m_first_line.resize(puzzle_csv_header_start.size());
            return true;
        }
        bool finish(std::string& failure)
        {
            // m_header_seen alone is enough, because accept refuses a finished line that does not
            // match. The second test admits a file that holds the header but no line break; empty
            // output fails both.
            if (m_header_seen || m_first_line.starts_with(puzzle_csv_header_start))
                return true;
            failure = not_the_database;
            return false;
        }

    private:
        std::uint64_t m_limit;
        std::uint64_t m_size = 0;
        std::string m_first_line;
        bool m_header_seen = false;
    };

    // Decompresses the zstd stream of `in` (one frame or several in a row) into `out`.
    Unpacked unpack(std::FILE* in, std::FILE* out, UnpackedCheck& check,
        const std::stop_token& stop, const runtime::Sender<app::Message>& sender,
        std::string& failure)
    {
        std::unique_ptr<ZSTD_DCtx, ZstdContext> context(ZSTD_createDCtx());
        if (!context) {
            failure = "zstd returned null pointer when creating new context";
            return Unpacked::Failed;
        }
        // Both calls are made before the loop looks at either status. Loading a null dictionary of
        // size 0 means that the stream is decoded without one.
        for (std::size_t status : { ZSTD_initDStream(context.get()),
                 ZSTD_DCtx_loadDictionary(context.get(), nullptr, 0) })
            if (ZSTD_isError(status)) {
                failure = zstd_error(status);
                return Unpacked::Failed;
            }
        std::vector<char> input_buffer(ZSTD_DStreamInSize());
        std::vector<char> output_buffer(block_size);
        bool inside_frame = false;
        for (;;) {
            // Checked once per block of input, so a stop takes effect after the block in hand has
            // been decoded and written.
            if (stop.stop_requested() || sender.is_closed())
                return Unpacked::Stopped;
            std::size_t read = std::fread(input_buffer.data(), 1, input_buffer.size(), in);
            // fread answers 0 both at the end of the file and on an error, and only ferror tells
            // them apart.
            if (read == 0) {
                if (std::ferror(in)) {
                    failure = system_error_text(errno);
                    return Unpacked::Failed;
                }
                break;
            }
            ZSTD_inBuffer input { input_buffer.data(), read, 0 };
            bool output_full = false;
            // A full output block may leave decoded bytes inside the context: drain them too.
            while (input.pos < input.size || output_full) {
                ZSTD_outBuffer output { output_buffer.data(), output_buffer.size(), 0 };
                std::size_t status = ZSTD_decompressStream(context.get(), &output, &input);
                if (ZSTD_isError(status)) {
                    failure = zstd_error(status);
                    return Unpacked::Failed;
                }
                // The check comes before the write, so refused bytes are not written to the output
                // file.
                if (output.pos > 0 && !check.accept(output_buffer.data(), output.pos, failure))
                    return Unpacked::Failed;
                if (output.pos > 0
                    && std::fwrite(output_buffer.data(), 1, output.pos, out) != output.pos) {
                    failure = system_error_text(errno);
                    return Unpacked::Failed;
                }
                // A status of 0 means that a frame is fully decoded and flushed. Anything else
                // means that the frame needs more input or still has output to hand over, and in
                // the second case a full output block is the sign to call again even though the
                // input is used up.
                inside_frame = status != 0;
                output_full = inside_frame && output.pos == output.size;
                // Only the session is reset, which readies the context for a following frame and
                // keeps its parameters. Input left after input.pos is then decoded as the next
                // frame.
                if (!inside_frame)
                    ZSTD_DCtx_reset(context.get(), ZSTD_reset_session_only);
            }
        }
        // The input ended before the last frame did, as with a truncated archive. Without this
        // test the CSV file would be accepted although its tail is missing.
        if (inside_frame) {
            failure = "incomplete frame";
            return Unpacked::Failed;
        }
        return check.finish(failure) ? Unpacked::Done : Unpacked::Failed;
    }

    // One download from start to end. The object owns the archive handle and the byte counts that
    // the handlers update, so run() is meant to be called once.
    class Download {
    public:
        Download(DownloadState state, runtime::Sender<app::Message> out, std::stop_token stop)
            : m_state(std::move(state))
            , m_out(std::move(out))
            , m_stop(std::move(stop))
        {
        }

        void run()
        {
            // The && keeps unpack_archive from running without an open archive: fetch_archive
            // resets the handle when it fails.
            bool done = fetch_archive() && unpack_archive();
            // A half or unusable archive is of no use to the next download, which starts over.
            m_archive.reset();
            std::error_code ignored;
            std::filesystem::remove(m_state.archive_path, ignored);
            if (done)
                m_out.send(app::Message::DownloadFinished {});
        }

    private:
        bool stopped() const { return m_stop.stop_requested() || m_out.is_closed(); }

        // The failure goes to standard error and, so that the page does not wait forever, to
        // the download page's status line.
        void report(const std::string& failure)
        {
            std::cerr << failure << '\n';
            m_out.send(app::Message::DownloadProgress { "Download failed: " + failure, true });
        }

        bool fetch_archive()
        {
            std::string failure;
            net::DownloadHandlers handlers;
            // The length is required because each progress text is a share of m_total. The file is
            // opened for writing and reading, since unpack_archive later reads through the same
            // handle.
            handlers.on_start = [&](std::optional<std::uint64_t> length) -> Result<void> {
                if (!length) {
                    failure = "the server did not state the size of the archive";
                    return fail(failure);
                }
                m_archive.reset(std::fopen(m_state.archive_path.c_str(), "w+b"));
                if (!m_archive) {
                    failure = "Unable to create lichess db archive.: " + system_error_text(errno);
                    return fail(failure);
                }
                m_total = *length;
                return {};
            };
            handlers.on_data = [&](std::span<const char> piece) -> Result<void> {
                m_downloaded += piece.size();
                if (!write_blocks(m_archive.get(), piece.data(), piece.size())) {
                    failure
                        = "Error writing to the lichess db archive.: " + system_error_text(errno);
                    return fail(failure);
                }
                // A send that does not succeed means that nobody is listening, so an error is
                // returned to end the transfer. `failure` stays empty, as there is no one to show
                // it to.
                if (!m_out.send(
                        app::Message::DownloadProgress { progress_text(m_downloaded, m_total) }))
                    return fail("stopped");
                return {};
            };
            Result<net::DownloadSummary> done
                = net::download(m_state.url, m_state.options, handlers, m_stop);
            if (done)
                return true;
            m_archive.reset();
            // A handler's own text in `failure` is more exact than the transfer's error, so it is
            // preferred. An empty one means that the transfer itself failed.
            if (!stopped())
                report(failure.empty() ? done.error().message : failure);
            return false;
        }

        bool unpack_archive()
        {
            // Switching a stream from writing to reading needs a flush or a reposition in between.
            // The explicit flush also brings out a write error that was still hidden in the
            // buffer.
            if (std::fflush(m_archive.get()) != 0
                || std::fseek(m_archive.get(), 0, SEEK_SET) != 0) {
                report("Error rewinding lichess db archive file.: " + system_error_text(errno));
                return false;
            }
            // Appending to the name keeps the partial file in the target's folder, so the rename
            // stays within one file system: `a.csv` is written as `a.csv.download`.
            std::filesystem::path partial = m_state.csv_path;
            partial += ".download";
            File csv(std::fopen(partial.c_str(), "wb"));
            if (!csv) {
                report("Error creating file " + m_state.csv_path.string() + ": "
                    + system_error_text(errno));
                return false;
            }
            std::string failure;
            UnpackedCheck check(m_state.max_csv_size);
            Unpacked result = unpack(m_archive.get(), csv.get(), check, m_stop, m_out, failure);
            std::error_code ignored;
            // The file is handed over only when unpacking is done. After a stop or a failure `csv`
            // still owns it, and the reset below closes it before it is removed.
            if (result == Unpacked::Done && !close_durably(std::move(csv))) {
                result = Unpacked::Failed;
                failure = system_error_text(errno);
            }
            csv.reset();
            if (result == Unpacked::Done) {
                // Up to this point an existing CSV file is untouched; the rename replaces it in
                // one step, so a failed download leaves the old one usable.
                std::error_code renamed;
                std::filesystem::rename(partial, m_state.csv_path, renamed);
                if (renamed) {
                    result = Unpacked::Failed;
                    failure = "Error creating file " + m_state.csv_path.string() + ": "
                        + renamed.message();
                }
            }
            if (result != Unpacked::Done) {
                std::filesystem::remove(partial, ignored);
                if (result == Unpacked::Failed)
                    report(failure);
                return false;
            }
            return true;
        }

        DownloadState m_state;
        runtime::Sender<app::Message> m_out;
        std::stop_token m_stop;
        File m_archive;
        std::uint64_t m_total = 0;
        std::uint64_t m_downloaded = 0;
    };
}

std::string progress_text(std::uint64_t received, std::uint64_t total)
{
    // Both counts are converted before dividing, because an integer division would give 0 until
    // the last byte.
    float percent = static_cast<float>(received) / static_cast<float>(total) * 100.0f;
    return fmt::format(" {:.2f}%", percent);
}

DownloadState download_state(std::string_view base_url, std::filesystem::path csv_path)
{
    // The size limit and the request options keep their defaults; a caller that needs others
    // changes the returned state.
    DownloadState state;
    state.url = std::string(base_url) + std::string(puzzle_archive_path);
    state.csv_path = std::move(csv_path);
    state.archive_path = platform::app_data_path("lichess_db_puzzle.csv.zst");
    return state;
}

void download_puzzle_db(
    DownloadState state, runtime::Sender<app::Message> out, std::stop_token stop)
{
    Download(std::move(state), std::move(out), std::move(stop)).run();
}

std::function<void(runtime::Sender<app::Message>, std::stop_token)> download_db_stream(
    std::filesystem::path csv_path)
{
    return
        [csv_path = std::move(csv_path)](runtime::Sender<app::Message> out, std::stop_token stop) {
            // csv_path is copied on each call, not moved out of the closure, so the returned
            // function can be run again, for instance to retry.
            download_puzzle_db(
                download_state(puzzle_db_base_url, csv_path), std::move(out), std::move(stop));
        };
}

}
