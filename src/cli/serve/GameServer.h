#pragma once
// The demo game server: the game-server framing over TCP, each connection a DemoSession
// (GameConnection). One loop thread serves every connection, however many are open. It logs
// every message it receives and sends and counts them by name. A connection whose stream
// breaks the framing is closed, and so is one idle for the idle time-out; past the most
// connections allowed, a new one is closed at once with a log line.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "cli/serve/AcceptLoop.h"
#include "cli/serve/GameConnection.h"
#include "cli/serve/GameSchema.h"
#include "cli/serve/ServeLog.h"
#include "net/Asio.h"

namespace rook::serve {

struct GameLimits {
    size_t maxConnections = 1024;
    std::chrono::milliseconds idleTimeout{120000};
};

class GameServer {
public:
    // Throws SchemaError when the schema lacks what the demo game uses.
    GameServer(std::shared_ptr<const GameSchema> schema, ServeLog& log, const GameLimits& limits = GameLimits());
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;
    ~GameServer() { Stop(); }

    // Binds `host`:`port` (0: a free port) and starts accepting; throws std::runtime_error
    // naming the address and the reason when it cannot. Returns the bound port.
    int Start(const std::string& host, int port);
    // Closes the listener and every connection and waits for the loop thread.
    void Stop();

    const Counts& received() const { return received_; }
    const Counts& sent() const { return sent_; }
    // Connections served so far; connections refused past the most allowed; open right now.
    int64_t connections() const { return connections_; }
    int64_t refused() const { return refused_; }
    size_t open() const { return openCount_; }

private:
    void Admit(asio::ip::tcp::socket socket);

    std::shared_ptr<const GameSchema> schema_;
    ServeLog& log_;
    GameLimits limits_;
    Counts received_;
    Counts sent_;
    std::atomic<int64_t> connections_{0};
    std::atomic<int64_t> refused_{0};
    std::atomic<size_t> openCount_{0};

    asio::io_context loop_;
    AcceptLoop accept_;
    GameConnection::Shared shared_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::map<int64_t, std::shared_ptr<GameConnection>> open_;  // loop thread only
};

}  // namespace rook::serve
