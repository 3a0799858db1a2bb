/*
 * Accepts connections and keeps the open ones in a map, with one thread running the event loop for
 * them all. The map belongs to that thread, while the connection counters are atomic so that other
 * threads can read them. A connection leaves the map through the closed callback in shared_.
 */
#include "cli/serve/GameServer.h"

#include "cli/serve/DemoSession.h"
#include "cli/serve/AcceptLoop.h"
#include "cli/serve/TcpListener.h"

namespace rook::serve {

GameServer::GameServer(std::shared_ptr<const GameSchema> schema, ServeLog& log, const GameLimits& limits)
    : schema_(std::move(schema)),
      log_(log),
      limits_(limits),
      accept_(loop_, "game", log),
      shared_{*schema_, log_, received_, sent_, limits_.idleTimeout, [this](int64_t id) {
                  open_.erase(id);
                  openCount_ = open_.size();
              }} {
    DemoSession::Check(*schema_);
}

int GameServer::Start(const std::string& host, int port) {
    const int bound = accept_.Start(host, port, [this](asio::ip::tcp::socket socket) { Admit(std::move(socket)); });
    // The loop runs while the listener or a connection waits for something.
    thread_ = std::thread([this] { loop_.run(); });
    return bound;
}

void GameServer::Stop() {
    // Returns at once when Start has not run or an earlier Stop has joined the thread, as when the
    // destructor follows an explicit Stop.
    if (!thread_.joinable()) return;
    asio::post(loop_, [this] {
        stopping_ = true;
        accept_.Stop();
        // Close erases the connection from open_, which would break a loop over the map itself;
        // the copy also keeps the connection alive meanwhile.
        const auto open = open_;
        for (const auto& [id, c] : open) c->Close("closed by the server");
    });
    thread_.join();
}

void GameServer::Admit(asio::ip::tcp::socket socket) {
    if (open_.size() >= limits_.maxConnections) {
        ++refused_;
        log_.Line("game: refused a connection from " + TcpListener::Peer(socket) + ": the connection limit (" +
                  std::to_string(limits_.maxConnections) + ") is reached");
        asio::error_code ec;
        socket.close(ec);
        return;
    }
    const int64_t id = ++connections_;
    auto connection = std::make_shared<GameConnection>(std::move(socket), id, shared_);
    open_[id] = connection;
    openCount_ = open_.size();
    connection->Begin();
}

}  // namespace rook::serve
