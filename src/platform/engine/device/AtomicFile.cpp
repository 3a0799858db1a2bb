#include "platform/engine/device/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace rook::engine {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(err));
}

std::string TempName(const std::string& path) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", static_cast<unsigned long long>(rng() & 0xffffffffULL));
    return path + suffix;
}

}  // namespace

void AtomicFile::Write(const std::string& path, std::string_view bytes) {
    namespace fs = std::filesystem;
    fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create folder for " + path + ": " + ec.message());

    const std::string tmp = TempName(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create", tmp, errno);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            Fail("cannot write", tmp, err);
        }
        done += static_cast<size_t>(n);
    }
    // The descriptor is closed whether or not the flush worked.
    const int flushed = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (flushed != 0 || closed != 0) {
        ::unlink(tmp.c_str());
        Fail("cannot flush", tmp, flushed != 0 ? flushed : closed);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail("cannot replace", path, err);
    }
    // Make the rename itself durable.
    Flush(target.has_parent_path() ? target.parent_path().string() : ".", true);
}

int AtomicFile::Flush(const std::string& path, bool folder) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return errno;
    const int flushed = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return flushed;
}

}  // namespace rook::engine
