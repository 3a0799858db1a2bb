/*
 * Lets the HTTP library parse a request already held in memory while its answer goes straight to
 * the connection's socket. Reads copy from the buffer and never touch the descriptor. Writes send
 * without blocking and, when the socket is full, poll until it takes more, the time-out passes or
 * the server stops. A failed write sets a flag that ends later writes at once.
 */
#include "cli/serve/HttpExchangeStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rook::serve {
namespace {

// Numeric forms only, so no name lookup can hold up a worker; on failure ip and port keep the
// caller's values.
void Name(const sockaddr_storage& a, socklen_t n, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a), n, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

}  // namespace

bool HttpExchangeStream::WaitWritable() const {
    using Clock = std::chrono::steady_clock;
    // Set anew on each call, so it bounds one stall, not the whole answer.
    const auto giveUp = Clock::now() + writeTimeout_;
    while (!stopping_) {
        pollfd p{fd_, POLLOUT, 0};
        const int n = ::poll(&p, 1, 100);
        if (n > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
        if (n < 0 && errno != EINTR) return false;
        if (Clock::now() >= giveUp) return false;
    }
    return false;
}

bool HttpExchangeStream::is_writable() const { return !failed_ && WaitWritable(); }

ssize_t HttpExchangeStream::read(char* ptr, size_t size) {
    // At the end of the request n is 0, which the library takes as the end of the stream.
    const size_t n = std::min(size, request_.size() - at_);
    std::memcpy(ptr, request_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t HttpExchangeStream::write(const char* ptr, size_t size) {
    for (size_t done = 0; !failed_;) {
        if (done == size) return static_cast<ssize_t>(size);
        // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE that would end
        // the process; MSG_DONTWAIT makes a full socket return at once, so the waiting is left to
        // WaitWritable().
        const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) || !WaitWritable()) {
            failed_ = true;
        }
    }
    return -1;
}

void HttpExchangeStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0) Name(a, n, ip, port);
}

void HttpExchangeStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0) Name(a, n, ip, port);
}

}  // namespace rook::serve
