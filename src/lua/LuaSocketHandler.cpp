#include "lua/LuaSocketHandler.h"

#include <utility>

#include "lua/LuaModule.h"
#include "lua/LuaPostCallbacks.h"
#include "lua/bind/LuaStack.h"  // data travels as a byte string

namespace rook {

namespace {

// The module's function under `key`; an empty handle when there is none.
lua::LuaRef FunctionOf(const lua::LuaRef& table, const char* key) {
    lua::LuaRef value = table.Get<lua::LuaRef>(key);
    return value.isFunction() ? value : lua::LuaRef();
}

}  // namespace

std::shared_ptr<LuaSocketHandler> LuaSocketHandler::FromModule(const lua::LuaRef& module) {
    if (!module.isTable()) return nullptr;
    return std::make_shared<LuaSocketHandler>(module);
}

std::shared_ptr<NetworkManager::SocketHandler> LuaSocketHandler::Import() {
    return FromModule(LuaModule::Instance().Import("Net/Network"));
}

void LuaSocketHandler::Install() {
    NetworkManager::SetModuleImporter(&LuaSocketHandler::Import);
    NetworkManager::SetDisposeHook(&LuaPostCallbacks::Clear);
}

LuaSocketHandler::LuaSocketHandler(lua::LuaRef table)
    : _luaTable(std::move(table)),
      _onSocketFunc(FunctionOf(_luaTable, "OnSocket")),
      _onConnectFunc(FunctionOf(_luaTable, "OnConnect")),
      _onDisconnectFunc(FunctionOf(_luaTable, "OnDisconnect")) {}

void LuaSocketHandler::OnConnect() {
    if (_onConnectFunc.isFunction()) _onConnectFunc.Call(_luaTable);
}

void LuaSocketHandler::OnDisconnect() {
    if (_onDisconnectFunc.isFunction()) _onDisconnectFunc.Call(_luaTable);
}

void LuaSocketHandler::OnSocket(int32_t packetId, const std::string& msgName, int32_t reqId, const std::string& data) {
    if (_onSocketFunc.isFunction()) _onSocketFunc.Call(_luaTable, packetId, msgName, reqId, data);
}

}  // namespace rook
