#pragma once
// One connection of the demo game server, on the server's one loop thread: it cuts the
// client's stream into requests, answers each through its DemoSession, logs and counts every
// message, and reads on once the answers are sent, so a client that does not read its answers
// stops being read. A connection that receives nothing for the idle time-out is closed, as is
// one whose stream breaks the framing (once the answers before the break are sent).

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cli/serve/DemoSession.h"
#include "cli/serve/GameSchema.h"
#include "cli/serve/RequestReader.h"
#include "cli/serve/ServeLog.h"
#include "net/Asio.h"

namespace rook::serve {

class GameConnection : public std::enable_shared_from_this<GameConnection> {
public:
    // What every connection of one server shares.
    struct Shared {
        const GameSchema& schema;
        ServeLog& log;
        Counts& received;
        Counts& sent;
        std::chrono::milliseconds idleTimeout;
        std::function<void(int64_t id)> closed;  // the connection is gone
    };

    GameConnection(asio::ip::tcp::socket socket, int64_t id, const Shared& shared);

    void Begin();
    // Closes at once and logs "game: connection N <why>"; once only.
    void Close(const std::string& why);

private:
    void Read();
    void Take(size_t n);
    void Send();
    void ArmIdle();

    asio::ip::tcp::socket socket_;
    asio::steady_timer idle_;
    uint64_t idleRound_ = 0;  // a wait that ended after the timer was set again is stale
    int64_t id_;
    const Shared& shared_;
    std::string label_;  // "game: connection N"
    DemoSession session_;
    RequestReader reader_;
    int32_t packetId_ = 0;
    std::array<char, 8192> chunk_{};
    std::string outgoing_;  // frames being sent
    std::string broken_;    // why the stream broke: close once outgoing_ is sent
    bool closed_ = false;
};

}  // namespace rook::serve
