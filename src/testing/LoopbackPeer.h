#pragma once
// For tests: the game server's end of a real loopback TCP connection, driven from the test.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace rook::test {

// Polls `done` until it holds or a generous bound passes (a broken test fails, never hangs).
inline bool WaitFor(const std::function<bool()>& done, int seconds = 10) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Long enough for a wrong early delivery to show.
inline void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

class LoopbackPeer {
public:
    LoopbackPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        socklen_t n = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    ~LoopbackPeer() {
        CloseConnection();
        ::close(listen_);
    }

    int port() const { return port_; }

    // Takes the next connection; false when none came.
    bool Accept(int timeoutMs = 10000) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        CloseConnection();
        conn_ = ::accept(listen_, nullptr, nullptr);
        int one = 1;
        ::setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return conn_ >= 0;
    }
    bool HasPendingConnection(int timeoutMs) {
        pollfd p{listen_, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }

    void Send(const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = ::send(conn_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }

    // Reads exactly `n` bytes (fewer when the connection ends first).
    std::string Receive(size_t n, int timeoutMs = 10000) {
        std::string out;
        char buf[65536];
        while (out.size() < n) {
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            ssize_t got = ::recv(conn_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buf, static_cast<size_t>(got));
        }
        return out;
    }

    // True once the client has closed (or reset) its end.
    bool ClientClosed(int timeoutMs = 10000) {
        pollfd p{conn_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char c;
        return ::recv(conn_, &c, 1, MSG_PEEK) <= 0;
    }

    void CloseConnection() {
        if (conn_ >= 0) ::close(conn_);
        conn_ = -1;
    }

private:
    int listen_ = -1;
    int conn_ = -1;
    int port_ = 0;
};

}  // namespace rook::test
