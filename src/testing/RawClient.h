#pragma once
// For tests: a client on a plain loopback socket that sends exactly the bytes it is given, as
// slowly or as wrongly as a test needs, and reads what the server does about it. Every wait
// has a generous bound, so a broken test fails instead of hanging.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace rook::serve::testing {

class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient() { ::close(fd_); }

    bool connected() const { return connected_; }
    // "127.0.0.1:port", as the server's log names this client.
    std::string address() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        return "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }

    // False once the server no longer takes bytes.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Reads until `done(everything so far)`, the server closes, or the bound passes (0: what
    // has come so far).
    template <class Done>
    std::string ReadUntil(Done done, int seconds = 10) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            if (done(received_) || closed_) break;
            ReadSome(seconds ? 50 : 0);
        } while (std::chrono::steady_clock::now() < giveUp);
        return received_;
    }
    // One whole final HTTP answer (head, and a body of its Content-Length); "" when none came.
    // The interim (1xx) answers before it go to interim().
    std::string ReadAnswer(int seconds = 10) {
        size_t start = 0;
        size_t end = 0;
        ReadUntil([&](const std::string& r) { return Answer(r, start, end); }, seconds);
        if (!Answer(received_, start, end)) return "";
        interim_ += received_.substr(0, start);
        std::string answer = received_.substr(start, end - start);
        received_.erase(0, end);
        return answer;
    }
    const std::string& interim() const { return interim_; }
    // True once the server has closed the connection (within the bound).
    bool WaitClosed(int seconds = 10) {
        ReadUntil([](const std::string&) { return false; }, seconds);
        return closed_;
    }
    // Neither an answer nor the end has come so far.
    bool Waiting() {
        ReadSome(0);
        return received_.empty() && !closed_;
    }
    // The server has not closed the connection so far (what it sent is kept).
    bool StillOpen() {
        for (size_t had = SIZE_MAX; had != received_.size() && !closed_;) {
            had = received_.size();
            ReadSome(0);
        }
        return !closed_;
    }
    // Everything received and not yet taken by ReadAnswer.
    const std::string& received() const { return received_; }

    // The status of an HTTP answer, 0 when there is none.
    static int Status(const std::string& answer) {
        return answer.size() >= 12 && answer.compare(0, 5, "HTTP/") == 0 ? std::stoi(answer.substr(9, 3)) : 0;
    }
    static std::string Body(const std::string& answer) {
        const size_t end = answer.find("\r\n\r\n");
        return end == std::string::npos ? "" : answer.substr(end + 4);
    }

private:
    // Whether `r` starts with a whole final answer, after any interim ones: where it starts and ends.
    static bool Answer(const std::string& r, size_t& start, size_t& stop) {
        for (size_t from = 0;;) {
            const size_t end = r.find("\r\n\r\n", from);
            if (end == std::string::npos) return false;
            if (r.compare(from, 10, "HTTP/1.1 1") == 0) {
                from = end + 4;
                continue;
            }
            size_t body = 0;
            const size_t at = r.find("Content-Length: ", from);
            if (at != std::string::npos && at < end) body = std::stoul(r.substr(at + 16));
            if (r.size() < end + 4 + body) return false;
            start = from;
            stop = end + 4 + body;
            return true;
        }
    }
    void ReadSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return;
        char buf[16384];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) received_.append(buf, static_cast<size_t>(n));
        else closed_ = true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string received_;
    std::string interim_;
};

// Threads of this process right now.
inline size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

}  // namespace rook::serve::testing
