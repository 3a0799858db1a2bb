#pragma once
// The network manager's view of the script module "Net/Network": the module table and its
// "OnConnect", "OnDisconnect" and "OnSocket" functions, each called with the table first.
// A key that is absent (or not a function) leaves its events undelivered. A Lua error in a
// function comes out as LuaError, which ends the manager's dispatch for the frame; the engine
// reports it and the remaining events follow in the next frame.
//
// The manager holds the handler alone, so DisposeLuaTable releases the table and the three
// functions with it.

#include <memory>

#include "lua/bind/LuaRef.h"
#include "net/NetworkManager.h"

namespace rook {

class LuaSocketHandler : public NetworkManager::SocketHandler {
public:
    // Null unless `module` is a table.
    static std::shared_ptr<LuaSocketHandler> FromModule(const lua::LuaRef& module);
    // Imports "Net/Network" through the Lua host; null when it is not a table.
    static std::shared_ptr<NetworkManager::SocketHandler> Import();
    // Makes NetworkManager::ConnectServer bind through Import.
    static void Install();

    explicit LuaSocketHandler(lua::LuaRef table);

    void OnConnect() override;
    void OnDisconnect() override;
    void OnSocket(int32_t packetId, const std::string& msgName, int32_t reqId, const std::string& data) override;

    const lua::LuaRef& table() const { return _luaTable; }

private:
    lua::LuaRef _luaTable;
    lua::LuaRef _onSocketFunc;
    lua::LuaRef _onConnectFunc;
    lua::LuaRef _onDisconnectFunc;
};

}  // namespace rook
