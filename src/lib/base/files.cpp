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
    std::mutex& mutex_for(const std::filesystem::path& path)
    {
        static std::mutex table_mutex;
        static std::map<std::string, std::mutex> table;
        std::error_code ignored;
        auto key = std::filesystem::weakly_canonical(path, ignored).string();
        if (key.empty())
            key = path.string();
        std::lock_guard lock(table_mutex);
        return table[key];
    }

    std::string system_error() { return std::strerror(errno); }
}

Result<std::string> read_whole_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot open the file", path.string());
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        return fail("cannot read the file", path.string());
    return out.str();
}

Result<void> write_file_atomically(
    const std::filesystem::path& path, std::string_view bytes, FileMode mode)
{
    std::lock_guard lock(mutex_for(path));
    auto temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid());
    mode_t permissions = mode == FileMode::OwnerOnly ? 0600 : 0644;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
    if (fd < 0)
        return fail("cannot create the file: " + system_error(), temporary.string());
    if (mode == FileMode::OwnerOnly)
        ::fchmod(fd, 0600);
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            auto message = system_error();
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail("cannot write the file: " + message, temporary.string());
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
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
