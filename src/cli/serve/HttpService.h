#pragma once
// One HTTP server of `rook serve` (cpp-httplib): bound at Start, serving on a thread of its
// own until Stop.

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace rook::serve {

class HttpService {
public:
    HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;
    ~HttpService();

    // Routes go here before Start.
    httplib::Server& server() { return *server_; }

    // Binds `host`:`port` (0: a free port) and starts serving; throws std::runtime_error when
    // the address cannot be bound. Returns the bound port.
    int Start(const std::string& host, int port);
    void Stop();

    // "http://host:port", with brackets around an IPv6 host.
    static std::string Url(const std::string& host, int port);

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace rook::serve
