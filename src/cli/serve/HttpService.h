#pragma once
// One HTTP server of `rook serve`: cpp-httplib's routes, served from Start until Stop under
// the limits of HttpLimits (HttpFront reads the requests, the library answers them).

#include <memory>
#include <string>

#include "cli/serve/HttpLimits.h"
#include "cli/serve/ServeLog.h"

namespace httplib {
class Server;
}

namespace rook::serve {

class HttpFront;

class HttpService {
public:
    // `name` starts the log lines of refusals ("gate"); they count as "refused" in `counts`.
    HttpService(const std::string& name, const HttpLimits& limits, ServeLog& log, Counts& counts);
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;
    ~HttpService();

    // Routes go here before Start.
    httplib::Server& server();

    // Binds `host`:`port` (0: a free port) and starts serving; throws std::runtime_error
    // naming the address and the reason when it cannot be bound. Returns the bound port.
    int Start(const std::string& host, int port);
    void Stop();
    // Connections open right now.
    size_t open() const;

    // "http://host:port", with brackets around an IPv6 host.
    static std::string Url(const std::string& host, int port);

private:
    std::unique_ptr<HttpFront> front_;
};

}  // namespace rook::serve
