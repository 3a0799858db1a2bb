#pragma once
// What cpp-httplib reads a request from and writes its answer to: the request's bytes, already
// read whole, then the end of the stream; answers go to the connection's socket, each send
// waiting at most the write time-out for the client to take more, and none once the server
// stops.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include <httplib.h>

namespace rook::serve {

class HttpExchangeStream : public httplib::Stream {
public:
    HttpExchangeStream(int fd, std::string_view request, std::chrono::milliseconds writeTimeout,
                       const std::atomic<bool>& stopping)
        : fd_(fd), request_(request), writeTimeout_(writeTimeout), stopping_(stopping) {}

    bool is_readable() const override { return at_ < request_.size(); }
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    using httplib::Stream::write;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    // A send failed or timed out: the connection cannot go on.
    bool failed() const { return failed_; }

private:
    // Waits, in short steps so that a stop is seen, until the socket takes more bytes.
    bool WaitWritable() const;

    int fd_;
    std::string_view request_;
    size_t at_ = 0;
    std::chrono::milliseconds writeTimeout_;
    const std::atomic<bool>& stopping_;
    bool failed_ = false;
};

}  // namespace rook::serve
