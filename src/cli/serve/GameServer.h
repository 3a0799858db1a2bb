#pragma once
// The demo game server: the game-server framing over TCP, one thread per connection, each
// connection a DemoSession. It logs every message it receives and sends and counts them by
// name. A connection whose stream breaks the framing is closed.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/serve/GameSchema.h"
#include "cli/serve/ServeLog.h"

namespace rook::serve {

class GameServer {
public:
    // Throws SchemaError when the schema lacks what the demo game uses.
    GameServer(std::shared_ptr<const GameSchema> schema, ServeLog& log);
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;
    ~GameServer() { Stop(); }

    // Binds `host`:`port` (0: a free port) and starts accepting; throws std::runtime_error
    // when it cannot. Returns the bound port.
    int Start(const std::string& host, int port);
    // Closes the listener and every connection and waits for their threads.
    void Stop();

    const Counts& received() const { return received_; }
    const Counts& sent() const { return sent_; }
    int64_t connections() const { return connections_; }

private:
    void AcceptLoop();
    void Serve(int fd, int64_t id);

    std::shared_ptr<const GameSchema> schema_;
    ServeLog& log_;
    Counts received_;
    Counts sent_;
    std::atomic<int64_t> connections_{0};

    int listen_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex lock_;
    std::map<int64_t, int> open_;  // connection id -> socket, while it is served
    std::vector<std::thread> threads_;
};

}  // namespace rook::serve
