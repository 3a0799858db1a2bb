/*
 * Keeps one asynchronous accept pending at a time: its handler passes the socket on and starts the
 * next, or waits 100 ms after an error. The handlers hold a plain `this`, so the object must
 * outlive them.
 */
#include "cli/serve/AcceptLoop.h"

#include <chrono>
#include <utility>

#include "cli/serve/TcpListener.h"

namespace rook::serve {

AcceptLoop::AcceptLoop(asio::io_context& loop, std::string name, ServeLog& log)
    : loop_(loop), name_(std::move(name)), log_(log), acceptor_(loop), retry_(loop) {}

int AcceptLoop::Start(const std::string& host, int port, Admit admit) {
    acceptor_ = TcpListener::Open(loop_, name_, host, port);
    admit_ = std::move(admit);
    Accept();
    return TcpListener::Port(acceptor_);
}

void AcceptLoop::Stop() {
    // Set before closing, because a handler already queued with a success would otherwise still
    // admit its socket.
    stopped_ = true;
    asio::error_code ec;
    acceptor_.close(ec);
    retry_.cancel();
}

void AcceptLoop::Accept() {
    acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (stopped_ || ec == asio::error::operation_aborted) return;
        if (ec) {
            if (ec.message() != lastError_) log_.Line(name_ + ": cannot accept a connection: " + ec.message());
            lastError_ = ec.message();
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](const asio::error_code& e) {
                if (!e && !stopped_) Accept();
            });
            return;
        }
        // After a success the same error counts as new and is logged again.
        lastError_.clear();
        admit_(std::move(socket));
        Accept();
    });
}

}  // namespace rook::serve
