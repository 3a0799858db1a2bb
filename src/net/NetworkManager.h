#pragma once
// The component through which scripts use the network. It owns the socket client, binds the
// script module that handles socket traffic ("Net/Network") and, every frame on the main
// thread, hands that module the connection events and messages the socket's I/O thread
// queued: all connection events first, then all messages, in queue order. It also makes the
// HTTP form and JSON posts of scripts and of native callers (the update check, event reports).
//
// The module is reached through SocketHandler, which the Lua host implements over the
// module's table; a handler without a function simply ignores that kind of event.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/ConcurrentQueue.h"
#include "net/ConnEvent.h"
#include "net/Message.h"
#include "net/SocketClient.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/time/Coroutine.h"
#include "platform/engine/time/Routine.h"
#include "platform/engine/web/WebRequest.h"

namespace rook {

class NetworkManager : public engine::Behaviour {
    ROOK_COMPONENT(NetworkManager)

public:
    // The bound socket module: "OnConnect", "OnDisconnect", "OnSocket" with the module passed
    // first. An error it raises ends the frame's dispatch; the event it was given is consumed.
    class SocketHandler {
    public:
        virtual ~SocketHandler() = default;
        virtual void OnConnect() {}
        virtual void OnDisconnect() {}
        virtual void OnSocket(int32_t /*packetId*/, const std::string& /*msgName*/, int32_t /*reqId*/,
                              const std::string& /*data*/) {}
    };
    // Imports the module "Net/Network"; null when it is not a table. The Lua host installs it.
    using ModuleImporter = std::function<std::shared_ptr<SocketHandler>()>;
    // An error text (empty on success) and the response body.
    using Callback = std::function<void(const std::string& error, const std::string& body)>;
    // Receives the tracking event of every failing JSON post: the SDK facade installs its
    // trackGameEventVq(event, key, value) here, as the facade itself builds on this manager.
    using Tracker = std::function<void(const std::string& event, const std::string& key, const std::string& value)>;

    NetworkManager() = default;

    static std::shared_ptr<NetworkManager> Instance();
    SocketClient& socketClient();

    // Binds the module through the importer, then connects. Without a module it raises
    // std::runtime_error before any connection is started.
    void ConnectServer(const std::string& host, int32_t port);
    // Binds `handler` directly (null unbinds).
    void Bind(std::shared_ptr<SocketHandler> handler);
    bool bound() const { return static_cast<bool>(_luaTable); }
    void ReConnect() { socketClient().Reconnect(); }
    bool IsConnected() { return socketClient().IsConnected(); }
    void SendMessage(std::string_view bytes, std::string_view msgName, int32_t reqId) {
        socketClient().WriteMessage(bytes, msgName, reqId);
    }
    // Closes with a Disconnected event.
    void Close();

    static bool HaveNetwork();
    // Any thread: the socket client's hand-over.
    static void AddConnEvent(ConnEvent evt);
    static void AddEvent(int32_t packetId, std::string msgName, int32_t reqId, std::string data);
    static void CleanNetEvents();
    // Unbinds the module of Instance; dispatch stops until the next ConnectServer.
    static void DisposeLuaTable();

    static void SetModuleImporter(ModuleImporter importer);
    static void SetTracker(Tracker tracker);
    // Run by DisposeLuaTable: the script host drops what else it holds for the network (the
    // posts' script callbacks), so a restart releases it all through one call.
    static void SetDisposeHook(std::function<void()> hook);

    // A URL-encoded form post of "name=value&name=value" with `timeout`; remembered as the
    // last form post. A piece without "=" is a field with an empty value; empty pieces are skipped.
    void Post(const std::string& url, const std::string& data, Callback callback);
    // Stops the last form post if it still runs; its callback is never called.
    void StopConnectHttp();
    // A JSON post ("application/json;charset=utf-8"); an empty `jsonParam` sends no body.
    void PostJson(const std::string& url, const std::string& jsonParam, Callback callback, int32_t customTimeout = 5);

    // "{ k=v  k=v }" in the headers' order, "{}" for none, "null" for no headers at all.
    static std::string ToPrettyString(const engine::WebRequest::Headers* dict);

    // Form-post time-out in seconds.
    int32_t timeout = 4;

    static inline ConcurrentQueue<Message> mEvents;
    static inline ConcurrentQueue<ConnEvent> mConnEvents;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine PostRoutine(std::string url, std::string data, Callback callback);
    engine::Routine PostJsonRoutine(std::string url, std::string jsonParam, Callback callback, int32_t customTimeout);

    std::unique_ptr<SocketClient> socket;
    std::shared_ptr<SocketHandler> _luaTable;
    engine::Coroutine lastPost_;

    static inline std::weak_ptr<NetworkManager> instance_;
    static inline ModuleImporter importer_;
    static inline Tracker tracker_;
    static inline std::function<void()> disposeHook_;
};

}  // namespace rook
