/*
 * Reads files into strings and replaces files by way of a temporary, handing each failure back as
 * an error with the path it concerns. The bounded reader opens first and inspects the open
 * descriptor afterwards, so its checks and its reads concern the same file. The writer holds a
 * mutex chosen by path, writes and syncs the temporary, and renames it over the target last.
 */
#include "base/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {
    // Different spellings of one path, such as "a/../b" and "b", must share a mutex, so the key is
    // the canonical form. weakly_canonical also accepts a path whose last parts do not exist yet.
    std::mutex& mutex_for(const std::filesystem::path& path)
    {
        static std::mutex table_mutex;
        static std::map<std::string, std::mutex> table;
        std::error_code ignored;
        auto key = std::filesystem::weakly_canonical(path, ignored).string();
        // Canonicalising failed, so the path as given has to serve as the key.
        if (key.empty())
            key = path.string();
        std::lock_guard lock(table_mutex);
        // The reference outlives the table lock: std::map never moves its nodes, and no entry is
        // erased.
        return table[key];
    }

    std::string system_error()
    {
        return std::strerror(errno);
    }
}

Result<std::string> read_whole_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot open the file", path.string());
    std::ostringstream out;
    // An empty file inserts no characters, which sets failbit on `out`, so the state of `out` is
    // not taken as a sign of failure.
    out << in.rdbuf();
    if (in.bad())
        return fail("cannot read the file", path.string());
    return out.str();
}

bool is_missing_file(const Error& error)
{
    return error.message == missing_file_message;
}

namespace {
    // Uses a larger unit only when it divides evenly: 2048 gives "2 KiB", but 1536 stays "1536
    // bytes".
    std::string size_text(std::uint64_t bytes)
    {
        if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
            return std::to_string(bytes >> 20) + " MiB";
        if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
            return std::to_string(bytes >> 10) + " KiB";
        return std::to_string(bytes) + " bytes";
    }

    // Closes the descriptor on every return path of the reader.
    struct FileCloser {
        int fd;
        ~FileCloser() { ::close(fd); }
    };
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit)
{
    // O_NONBLOCK lets a FIFO open without a writer; the check below refuses it before any read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return fail(std::string(missing_file_message), path.string());
        return fail("cannot open the file: " + system_error(), path.string());
    }
    FileCloser closer { fd };
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return fail("cannot read the file: " + system_error(), path.string());
    if (!S_ISREG(info.st_mode))
        return fail("not a regular file", path.string());
    auto too_large
        = [&] { return fail("the file is larger than " + size_text(limit), path.string()); };
    // Refuses a file already known to be too large before reading any of it; exactly `limit` bytes
    // is accepted.
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return too_large();

    // The size is only a hint: the file may grow while it is read, or report no size at all.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail("cannot read the file: " + system_error(), path.string());
        if (got == 0)
            return bytes;
        // Checked before appending, so `bytes` never holds more than `limit` bytes even if the
        // file has grown since fstat.
        if (bytes.size() + static_cast<std::uint64_t>(got) > limit)
            return too_large();
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

Result<void> write_file_atomically(
    const std::filesystem::path& path, std::string_view bytes, FileMode mode)
{
    std::lock_guard lock(mutex_for(path));
    auto temporary = path;
    // The process id keeps the temporaries of different processes apart, while the lock does so
    // within one process.
    temporary += ".tmp-" + std::to_string(::getpid());
    mode_t permissions = mode == FileMode::OwnerOnly ? 0600 : 0644;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
    if (fd < 0)
        return fail("cannot create the file: " + system_error(), temporary.string());
    // The mode passed to open() counts only when the file is created; a leftover temporary would
    // otherwise keep its wider permissions.
    if (mode == FileMode::OwnerOnly)
        ::fchmod(fd, 0600);
    const char* data = bytes.data();
    size_t left = bytes.size();
    // write() may take only part of the data, so the loop advances by what was written until
    // nothing is left.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // The message is taken first because close() and unlink() can change errno.
            auto message = system_error();
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail("cannot write the file: " + message, temporary.string());
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // The contents are synced before the rename, so the target's name is not given to data that
    // may not have reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto message = system_error();
        ::unlink(temporary.c_str());
        return fail("cannot write the file: " + message, temporary.string());
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto message = system_error();
        ::unlink(temporary.c_str());
        return fail("cannot replace the file: " + message, path.string());
    }
    return {};
}
}
