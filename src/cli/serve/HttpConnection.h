#pragma once
// One connection of an HTTP server of `rook serve` (HttpFront): on the loop thread it waits for
// a request (idle time-out), reads it whole (read time-out from its first byte, head and body
// caps), hands it to a worker to answer, and then waits for the next. A refused request gets
// its status and reason in a short answer; the connection then ends, after taking in what the
// client still sends for a moment, so that the client reads the answer rather than a reset.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/serve/HttpRequestFramer.h"
#include "net/Asio.h"

namespace rook::serve {

class HttpFront;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    using Clock = std::chrono::steady_clock;

    HttpConnection(HttpFront& front, asio::ip::tcp::socket socket);

    // Loop thread, all of them.
    void Begin();
    // Ends the connection at once; not while a worker answers on it.
    void Close();
    // Ends the connection now, or when its worker is done.
    void Stop();
    bool answering() const { return answering_; }
    // Since when the connection has waited for its current request.
    Clock::time_point waitingSince() const { return waitingSince_; }
    const std::string& peer() const { return peer_; }

private:
    void Await();
    void Read();
    void Examine();
    void Arm(std::chrono::milliseconds after);
    void Expired();
    void Refuse(int status, const std::string& reason);
    void Hand();
    void Answer(const std::string& request);  // on a worker
    void Back(bool keep);
    std::string What() const;

    HttpFront& front_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    uint64_t timerRound_ = 0;  // a wait that ended after the timer was set again is stale
    std::string peer_;
    std::string buffer_;  // from the current request's first byte on
    HttpRequestFramer framer_;
    std::array<char, 16 * 1024> chunk_{};
    Clock::time_point waitingSince_;
    bool reading_ = false;
    bool inRequest_ = false;
    bool continued_ = false;
    bool answering_ = false;
    bool lingering_ = false;
    bool closed_ = false;
    int answered_ = 0;
};

}  // namespace rook::serve
