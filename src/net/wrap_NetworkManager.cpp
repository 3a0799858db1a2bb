// NetworkManager for scripts: NetworkManager.Instance, the connection (ConnectServer, ReConnect,
// IsConnected, SendMessage, Close), the event queues, DisposeLuaTable, the HTTP posts with
// Lua callbacks, and the form-post `timeout`. Creating the first environment makes
// ConnectServer bind the script module "Net/Network".

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lua/LuaPostCallbacks.h"
#include "lua/LuaSocketHandler.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/NetworkManager.h"
#include "platform/engine/scene/Component.h"

ROOK_SCRIPT_FACE(NetworkManager) {
    using rook::LuaPostCallbacks;
    using rook::NetworkManager;
    using rook::SocketClient;
    using rook::lua::LuaRef;

    rook::LuaSocketHandler::Install();

    rook::lua::ClassBuilder<NetworkManager>(env, "NetworkManager")
        .Base<rook::engine::Component>()
        .StaticProperty("Instance", &NetworkManager::Instance)
        // The client lives inside the manager: the script's handle keeps the manager alive.
        .Property("socketClient",
                  [](const std::shared_ptr<NetworkManager>& m) {
                      return std::shared_ptr<SocketClient>(m, &m->socketClient());
                  })
        .Field("timeout", &NetworkManager::timeout)
        .Method("ConnectServer", &NetworkManager::ConnectServer)
        .Method("ReConnect", &NetworkManager::ReConnect)
        .Method("IsConnected", &NetworkManager::IsConnected)
        .Method("SendMessage", &NetworkManager::SendMessage)
        .Method("Close", &NetworkManager::Close)
        .Function("HaveNetwork", &NetworkManager::HaveNetwork)
        .Function("AddConnEvent", &NetworkManager::AddConnEvent)
        .Function("AddEvent", &NetworkManager::AddEvent)
        .Function("CleanNetEvents", &NetworkManager::CleanNetEvents)
        .Function("DisposeLuaTable", &NetworkManager::DisposeLuaTable)
        .Method("Post",
                [](NetworkManager& m, const std::string& url, const std::string& data, const LuaRef& callback) {
                    m.Post(url, data, LuaPostCallbacks::Hold(callback));
                })
        .Method("StopConnectHttp", &NetworkManager::StopConnectHttp)
        .Method("PostJson",
                [](NetworkManager& m, const std::string& url, const std::string& jsonParam, const LuaRef& callback,
                   std::optional<int32_t> customTimeout) {
                    m.PostJson(url, jsonParam, LuaPostCallbacks::Hold(callback), customTimeout.value_or(5));
                })
        // Lua tables have no order: the entries come in key order.
        .Function("ToPrettyString", [](std::optional<std::map<std::string, std::string>> dict) {
            if (!dict) return NetworkManager::ToPrettyString(nullptr);
            rook::engine::WebRequest::Headers headers(dict->begin(), dict->end());
            return NetworkManager::ToPrettyString(&headers);
        });
}
