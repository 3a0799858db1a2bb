#pragma once
// The listening socket of a `rook serve` server. It sets SO_REUSEADDR only, so that a restart
// binds at once over the last run's connections in TIME_WAIT; never SO_REUSEPORT, with which a
// second server would bind the same port and the kernel would split the clients between the two.

#include <string>

#include "net/Asio.h"

namespace rook::serve {

class TcpListener {
public:
    // An acceptor listening on `host`:`port` (0: a free port). Throws std::runtime_error
    // "<what>: cannot listen on HOST:PORT: <reason>" ("Address already in use"); `what` is the
    // server's log name ("gate").
    static asio::ip::tcp::acceptor Open(asio::io_context& io, const std::string& what, const std::string& host,
                                        int port);
    // The port `acceptor` listens on.
    static int Port(const asio::ip::tcp::acceptor& acceptor);
    // "host:port", with brackets around an IPv6 host.
    static std::string Address(const std::string& host, int port);
    // "host:port" of the other end of `socket`, "?" when it is gone.
    static std::string Peer(const asio::ip::tcp::socket& socket);
};

}  // namespace rook::serve
