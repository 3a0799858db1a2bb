#pragma once
// What one HTTP server of `rook serve` allows a client (docs/serve.md, "Limits").

#include <chrono>
#include <cstddef>

namespace rook::serve {

struct HttpLimits {
    // Request line and headers; past it 431.
    size_t maxHeadBytes = 16 * 1024;
    // A request's body; past it 413, on Content-Length before a byte of the body is read.
    size_t maxBodyBytes = 64 * 1024;
    // Connections open at once. A new one past it closes the connection that has waited
    // longest for its next request; when every one is being answered, the new one gets 503.
    size_t maxConnections = 256;
    // A connection with no request under way (before its first, between keep-alive requests)
    // is closed after this.
    std::chrono::milliseconds idleTimeout{5000};
    // A request must arrive whole, head and body, within this of its first byte; else 408.
    std::chrono::milliseconds readTimeout{10000};
    // Requests one keep-alive connection may make; the last answer closes it.
    int maxRequestsPerConnection = 100;
    // A send that the client takes nothing of for this long ends the connection.
    std::chrono::milliseconds writeTimeout{10000};
    // Threads that answer requests (read whole by then); the reading holds no thread.
    size_t workers = 8;
};

}  // namespace rook::serve
