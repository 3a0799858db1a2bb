/*
 * Carries socket traffic from two static queues to the bound handler in the manager's per-frame
 * Update. AddConnEvent and AddEvent fill the queues, and Update takes from them only while a
 * handler is bound, so what arrives without one waits for the next binding. As the queues are
 * static, their entries can outlive the manager that was current when they were added, unless
 * CleanNetEvents drops them. Awake publishes the manager through a weak pointer, so Instance()
 * answers null once it is gone.
 */
#include "net/NetworkManager.h"

#include <stdexcept>

#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/web/WebRequestService.h"

namespace rook {

ROOK_REGISTER_COMPONENT(NetworkManager);

std::shared_ptr<NetworkManager> NetworkManager::Instance() { return instance_.lock(); }

SocketClient& NetworkManager::socketClient() {
    if (!socket) socket = std::make_unique<SocketClient>();
    return *socket;
}

void NetworkManager::Awake() {
    instance_ = SelfAs<NetworkManager>();
    socketClient().OnRegister();
}

void NetworkManager::OnDestroy() {
    socketClient().OnRemove();
    engine::Console::Log("~NetworkManager was destroy");
}

void NetworkManager::ConnectServer(const std::string& host, int32_t port) {
    std::shared_ptr<SocketHandler> module = importer_ ? importer_() : nullptr;
    // Bound before the null check, so a failed import also drops the previous handler, and
    // dispatch stops with it.
    Bind(module);
    if (!module) throw std::runtime_error("NetworkManager.ConnectServer: the module \"Net/Network\" is not a table");
    socketClient().ConnectServer(host, port);
}

void NetworkManager::Bind(std::shared_ptr<SocketHandler> handler) { _luaTable = std::move(handler); }

void NetworkManager::Close() {
    socketClient().Close(true);
    engine::Console::Log("===============  Close socket  =================");
}

bool NetworkManager::HaveNetwork() { return engine::WebRequestService::internetReachable(); }

void NetworkManager::AddConnEvent(ConnEvent evt) { mConnEvents.Enqueue(evt); }

void NetworkManager::AddEvent(int32_t packetId, std::string msgName, int32_t reqId, std::string data) {
    mEvents.Enqueue(Message{packetId, std::move(msgName), reqId, std::move(data)});
}

void NetworkManager::CleanNetEvents() {
    mEvents.Clear();
    mConnEvents.Clear();
}

void NetworkManager::DisposeLuaTable() {
    if (auto manager = Instance()) manager->_luaTable.reset();
    if (disposeHook_) disposeHook_();
}

void NetworkManager::SetDisposeHook(std::function<void()> hook) { disposeHook_ = std::move(hook); }

void NetworkManager::SetModuleImporter(ModuleImporter importer) { importer_ = std::move(importer); }
void NetworkManager::SetTracker(Tracker tracker) { tracker_ = std::move(tracker); }

void NetworkManager::Update() {
    // Each item leaves its queue before the module sees it, so an error raised by the module
    // consumes that item and leaves the rest for the next frame.
    for (ConnEvent evt; _luaTable && mConnEvents.TryDequeue(evt);) {
        // This copy keeps the handler alive through its own callback, which may unbind or replace
        // it; the loop condition looks at _luaTable again before it takes another item.
        std::shared_ptr<SocketHandler> module = _luaTable;
        if (evt == ConnEvent::Connected) {
            module->OnConnect();
        } else if (evt == ConnEvent::Disconnected) {
            module->OnDisconnect();
        }
    }
    // If a connection event above unbound the module, this loop takes nothing and the messages
    // stay queued.
    for (Message m; _luaTable && mEvents.TryDequeue(m);) {
        std::shared_ptr<SocketHandler> module = _luaTable;
        module->OnSocket(m.PacketId, m.MsgName, m.ReqId, m.Data);
    }
}

}  // namespace rook
