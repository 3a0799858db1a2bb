// SocketClient for scripts, as the network manager's `socketClient` hands it out. All
// connection state is class-wide, whichever object a script uses: SocketClient.current (the
// live connection's state, nil before the first connect), SocketClient.tryConnecting and the
// shared send buffer SocketClient.writer (read as a copy).

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/SocketClient.h"
#include "net/StateObject.h"

ROOK_SCRIPT_FACE(SocketClient) {
    using rook::SocketClient;

    rook::lua::ClassBuilder<SocketClient>(env, "SocketClient")
        .Constructor<>()
        .Method("ConnectServer", &SocketClient::ConnectServer)
        .Method("Reconnect", &SocketClient::Reconnect)
        .Method("IsConnected", [](const SocketClient&) { return SocketClient::IsConnected(); })
        .Method("WriteMessage", &SocketClient::WriteMessage)
        .Method("Close", &SocketClient::Close)
        .Function("CloseSocket", &SocketClient::CloseSocket)
        .Method("OnRegister", &SocketClient::OnRegister)
        .Method("OnRemove", &SocketClient::OnRemove)
        .StaticProperty("current", &SocketClient::current)
        .StaticProperty("tryConnecting", &SocketClient::tryConnecting)
        // A copy holding the last frame framed: the live buffer stays the sends' own, so no
        // script can close it under them.
        .StaticProperty("writer", [] { return rook::ByteBuffer(SocketClient::writer()); })
        .Field("serverHost", &SocketClient::serverHost)
        .Field("serverPort", &SocketClient::serverPort);
}
