// SocketClient for scripts, as the network manager's `socketClient` hands it out. All
// connection state is class-wide, whichever object a script uses.

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/SocketClient.h"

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
        .Field("serverHost", &SocketClient::serverHost)
        .Field("serverPort", &SocketClient::serverPort);
}
