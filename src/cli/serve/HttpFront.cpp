/*
 * Admits connections on one loop thread, keeps the set of open ones within the limit and shuts
 * everything down in order. The set is touched on that thread alone; an atomic copy of its size
 * serves other threads. A connection stays in the set until it reports its own end through
 * Closed(). A work guard keeps the loop running while the set is empty, and is released only when
 * the server is stopping and no connection is left.
 */
#include "cli/serve/HttpFront.h"

#include "cli/serve/HttpConnection.h"
#include "cli/serve/AcceptLoop.h"
#include "cli/serve/TcpListener.h"

namespace rook::serve {

HttpFront::HttpFront(std::string name, const HttpLimits& limits, ServeLog& log, Counts& counts)
    : name_(std::move(name)),
      limits_(limits),
      log_(log),
      counts_(counts),
      guard_(loop_.get_executor()),
      accept_(loop_, name_, log),
      workers_(limits.workers) {
    router_.set_payload_max_length(limits.maxBodyBytes);
    // What the library says in its Keep-Alive header.
    router_.set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>(limits.idleTimeout.count() / 1000)));
    router_.set_keep_alive_max_count(static_cast<size_t>(limits.maxRequestsPerConnection));
}

int HttpFront::Start(const std::string& host, int port) {
    // Runs before the thread starts: if it throws, thread_ is still unset and Stop() returns at
    // once.
    const int bound = accept_.Start(host, port, [this](asio::ip::tcp::socket socket) { Admit(std::move(socket)); });
    thread_ = std::thread([this] { loop_.run(); });
    return bound;
}

void HttpFront::Stop() {
    // Covers a front that never started as well as a second call, such as the destructor's after
    // an explicit Stop().
    if (!thread_.joinable()) return;
    stopping_ = true;  // workers see it at once: sends under way give up
    asio::post(loop_, [this] {
        accept_.Stop();
        // A copy, because a connection that closes at once erases itself from open_ through
        // Closed(), which would break the iteration.
        const auto open = open_;
        for (const auto& c : open) c->Stop();
        // With no connection open, no Closed() call would come to release the loop.
        EndWhenEmpty();
    });
    // The loop goes first: it ends only after each answer under way has been posted back and its
    // connection closed.
    thread_.join();
    workers_.join();
}

void HttpFront::Admit(asio::ip::tcp::socket socket) {
    // MakeRoom() runs only at the limit, and by closing a connection it frees exactly the one
    // place needed.
    if (open_.size() >= limits_.maxConnections && !MakeRoom()) {
        log_.Line(name_ + ": refused a connection from " + TcpListener::Peer(socket) + ": the connection limit (" +
                  std::to_string(limits_.maxConnections) + ") is reached and every connection is being answered");
        static const std::string kBusy =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        asio::error_code ec;
        socket.non_blocking(true, ec);
        socket.write_some(asio::buffer(kBusy), ec);
        socket.close(ec);
        return;
    }
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
    open_.insert(connection);
    openCount_ = open_.size();
    connection->Begin();
}

bool HttpFront::MakeRoom() {
    // The connection that has waited longest for a request is the slowest client or an idle
    // keep-alive one: a client that sends its request at once never is.
    std::shared_ptr<HttpConnection> oldest;
    for (const auto& c : open_) {
        // A connection lingering after a refusal carries the smallest possible time, so it goes
        // before one that still waits for a request.
        if (!c->answering() && (!oldest || c->waitingSince() < oldest->waitingSince())) oldest = c;
    }
    if (!oldest) return false;
    log_.Line(name_ + ": closed the connection from " + oldest->peer() +
              ", which waited longest for its request: the connection limit (" + std::to_string(limits_.maxConnections) +
              ") is reached");
    // Erases the connection from open_ before returning; `oldest` keeps the object alive
    // meanwhile.
    oldest->Close();
    return true;
}

void HttpFront::Refused(const std::string& what) {
    counts_.Add("refused");
    log_.Line(name_ + ": " + what);
}

void HttpFront::Closed(const std::shared_ptr<HttpConnection>& connection) {
    open_.erase(connection);
    openCount_ = open_.size();
    // In normal running an empty set must not end the loop, since new clients may still come.
    if (stopping_) EndWhenEmpty();
}

void HttpFront::EndWhenEmpty() {
    // The loop ends once the last connection's handlers have run.
    if (open_.empty()) guard_.reset();
}

}  // namespace rook::serve
