#pragma once
// The demo game on one connection, in its protocol (examples/game/Proto/demo.proto): a login
// ("demo.LoginRequest" -> "demo.LoginAnswer"), then echoes ("demo.EchoRequest" ->
// "demo.EchoAnswer"). A successful login is followed by one gzip frame of several pushed
// messages: "demo.Welcome", a "demo.ResourceUpdate" per resource and "demo.PushEnd" with the
// count before it. Whatever the session cannot serve gets "demo.Error". Answers carry the
// request id of their request; pushes carry 0.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/serve/GameSchema.h"
#include "cli/serve/RequestReader.h"
#include "net/Message.h"

namespace rook::serve {

// One frame to send: its messages (MsgName, ReqId, Data) and whether its body is gzip.
struct Outgoing {
    std::vector<Message> messages;
    bool gzip = false;
};

class DemoSession {
public:
    static constexpr const char* kLoginRequest = "demo.LoginRequest";
    static constexpr const char* kLoginAnswer = "demo.LoginAnswer";
    static constexpr const char* kEchoRequest = "demo.EchoRequest";
    static constexpr const char* kEchoAnswer = "demo.EchoAnswer";
    static constexpr const char* kWelcome = "demo.Welcome";
    static constexpr const char* kResourceUpdate = "demo.ResourceUpdate";
    static constexpr const char* kPushEnd = "demo.PushEnd";
    static constexpr const char* kError = "demo.Error";

    // Throws SchemaError when `schema` lacks a message or field the demo uses.
    static void Check(const GameSchema& schema);

    // `playerId`: the id this connection's player gets at login.
    DemoSession(const GameSchema& schema, int64_t playerId) : schema_(schema), playerId_(playerId) {}

    // The frames that answer `request`, in sending order.
    std::vector<Outgoing> Handle(const Request& request);

    // The text form of a message body, for the log; "(undecodable)" when it is not one.
    std::string Describe(const std::string& name, const std::string& data) const;

private:
    Message Make(const std::string& name, int32_t reqId, const std::string& textFormat) const;
    Outgoing Error(const Request& request, const std::string& reason) const;
    std::vector<Outgoing> Login(const Request& request);

    const GameSchema& schema_;
    int64_t playerId_;
    std::string account_;  // empty until logged in
};

}  // namespace rook::serve
