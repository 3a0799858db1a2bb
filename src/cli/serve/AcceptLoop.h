#pragma once
// The accepting side of a `rook serve` server on its asio loop: listens (TcpListener), hands
// each accepted socket to its server, and when accepting fails (out of descriptors, most
// likely) logs the reason once and tries again shortly instead of spinning.

#include <functional>
#include <string>

#include "cli/serve/ServeLog.h"
#include "net/Asio.h"

namespace rook::serve {

class AcceptLoop {
public:
    using Admit = std::function<void(asio::ip::tcp::socket)>;

    // `name` is the server's log name ("gate", "game").
    AcceptLoop(asio::io_context& loop, std::string name, ServeLog& log);

    // Listens on `host`:`port` (0: a free port) and starts accepting; throws
    // std::runtime_error as TcpListener::Open does. Returns the bound port.
    int Start(const std::string& host, int port, Admit admit);
    // On the loop's thread: stops accepting and closes the listener.
    void Stop();

private:
    void Accept();

    asio::io_context& loop_;
    std::string name_;
    ServeLog& log_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    std::string lastError_;
    Admit admit_;
    bool stopped_ = false;
};

}  // namespace rook::serve
