#pragma once
// For tests: a small real HTTP/1.1 server on loopback (one thread per connection, one request
// per connection), a port nobody listens on, and a loop that runs frames until a condition
// holds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/time/Engine.h"
#include "platform/engine/web/WebRequestService.h"

namespace rook::engine {

struct TestHttpRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Empty when absent; names compare without regard to case.
    std::string Header(std::string name) const {
        auto lower = [](std::string s) {
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        for (const auto& [n, v] : headers) {
            if (lower(n) == lower(name)) return v;
        }
        return {};
    }
    bool HasHeader(const std::string& name) const {
        return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
            return h.first.size() == name.size() &&
                   std::equal(name.begin(), name.end(), h.first.begin(),
                              [](char a, char b) { return std::tolower(a) == std::tolower(b); });
        });
    }
};

struct TestHttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int delayMs = 0;        // before answering (cut short when the server stops)
    size_t chunkSize = 0;   // > 0: the body goes out in pieces of this size...
    int chunkDelayMs = 0;   // ...with this pause between them
    // Faults and holds, with the full length announced: only the first `cutAfter` bytes of
    // the body go out before the connection closes (a transfer broken mid-body)...
    size_t cutAfter = SIZE_MAX;
    // ...or, with `release`, the first `holdAt` bytes go out, then the rest once release()
    // answers true (asked every few milliseconds; cut short when the server stops).
    size_t holdAt = 0;
    std::function<bool()> release;
    // The Content-Length sent: the body's size unless `announce` names another figure (a host
    // that lies, or promises more than it sends); `omitLength` sends none, so the body ends
    // where the connection does.
    std::optional<uint64_t> announce;
    bool omitLength = false;
};

class WebRequestTestServer {
public:
    using Handler = std::function<void(const TestHttpRequest&, TestHttpResponse&)>;

    WebRequestTestServer() = default;
    WebRequestTestServer(const WebRequestTestServer&) = delete;
    WebRequestTestServer& operator=(const WebRequestTestServer&) = delete;
    ~WebRequestTestServer() { Stop(); }

    // Before Start. A request without a handler gets 404.
    void Handle(const std::string& method, const std::string& path, Handler handler) {
        handlers_[method + " " + path] = std::move(handler);
    }
    // Before Start: answers every request that has no handler of its own (instead of 404).
    void Fallback(Handler handler) { fallback_ = std::move(handler); }

    void Start() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = Loopback(0);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 64);
        socklen_t n = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    void Stop() {
        stopping_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> g(lock_);
            connections.swap(connections_);
        }
        for (auto& t : connections) t.join();
        if (listen_ >= 0) ::close(listen_);
        listen_ = -1;
    }

    bool stopping() const { return stopping_; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Requests answered so far.
    int served() const { return served_; }

    // A loopback port that was free a moment ago: connections to it are refused.
    static int ClosedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Loopback(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    // Runs frames until `done` holds, waiting on the transfers between frames; gives up after
    // a generous real-time bound, so a broken request fails the test instead of hanging it.
    static bool RunFramesUntil(const std::function<bool()>& done) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        Engine::Run({.until = [&] {
            if (done()) return true;
            WebRequestService::Poll(5);
            return std::chrono::steady_clock::now() > giveUp;
        }});
        return done();
    }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    static const char* Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 302: return "Found";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default: return "Status";
        }
    }

    void AcceptLoop() {
        while (!stopping_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> g(lock_);
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    bool ReadRequest(int fd, TestHttpRequest& request) {
        std::string data;
        char buf[4096];
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
        }
        std::string head = data.substr(0, end);
        request.body = data.substr(end + 4);
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
        request.method = first.substr(0, sp1);
        request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
        while (lineEnd != std::string::npos) {
            size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        size_t length = request.HasHeader("Content-Length") ? std::stoul(request.Header("Content-Length")) : 0;
        while (request.body.size() < length) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            request.body.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    void Pause(int ms) {
        for (int waited = 0; waited < ms && !stopping_; waited += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool Send(int fd, const char* data, size_t n) {
        while (n > 0) {
            ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data += sent;
            n -= static_cast<size_t>(sent);
        }
        return true;
    }

    void Serve(int fd) {
        TestHttpRequest request;
        if (ReadRequest(fd, request)) {
            TestHttpResponse response;
            auto it = handlers_.find(request.method + " " + request.path);
            if (it == handlers_.end() && fallback_) {
                fallback_(request, response);
            } else if (it == handlers_.end()) {
                response.status = 404;
            } else {
                it->second(request, response);
            }
            Pause(response.delayMs);
            std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
            for (const auto& [n, v] : response.headers) head += n + ": " + v + "\r\n";
            if (!response.omitLength) {
                head += "Content-Length: " + std::to_string(response.announce.value_or(response.body.size())) + "\r\n";
            }
            head += "Connection: close\r\n\r\n";
            bool ok = Send(fd, head.data(), head.size());
            const size_t limit = std::min(response.body.size(), response.cutAfter);
            size_t step = response.chunkSize ? response.chunkSize : std::max<size_t>(limit, 1);
            size_t hold = response.release ? std::min(response.holdAt, limit) : limit;
            for (size_t at = 0; ok && at < limit && !stopping_;) {
                if (at == hold && response.release) {
                    while (!stopping_ && !response.release()) Pause(5);
                    hold = limit;
                    continue;
                }
                const size_t n = std::min({step, limit - at, hold > at ? hold - at : limit - at});
                ok = Send(fd, response.body.data() + at, n);
                at += n;
                if (response.chunkSize) Pause(response.chunkDelayMs);
            }
            ++served_;
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    std::map<std::string, Handler> handlers_;
    Handler fallback_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> served_{0};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<std::thread> connections_;
};

}  // namespace rook::engine
