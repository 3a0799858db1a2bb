#include "lua/LuaPostCallbacks.h"

#include <memory>
#include <string>
#include <utility>

#include "lua/bind/LuaError.h"

namespace rook {

namespace {

// Owned by the request's callback: when the request is gone, so is its function.
class Ticket {
public:
    Ticket(uint64_t id, std::unordered_map<uint64_t, lua::LuaRef>& waiting) : id(id), waiting_(waiting) {}
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { waiting_.erase(id); }
    const uint64_t id;

private:
    std::unordered_map<uint64_t, lua::LuaRef>& waiting_;
};

}  // namespace

NetworkManager::Callback LuaPostCallbacks::Hold(lua::LuaRef function) {
    if (function.isNil()) return [](const std::string&, const std::string&) {};
    if (!function.isFunction())
        throw lua::LuaError(std::string("the callback is not a function (got ") + function.typeName() + ")");
    uint64_t id = ++nextId_;
    waiting_.emplace(id, std::move(function));
    auto ticket = std::make_shared<Ticket>(id, waiting_);
    return [ticket](const std::string& error, const std::string& body) { Answer(ticket->id, error, body); };
}

void LuaPostCallbacks::Clear() {
    // Moved out first: releasing a handle may run Lua finalizers, which may post again.
    auto dropped = std::move(waiting_);
    waiting_.clear();
}

void LuaPostCallbacks::Answer(uint64_t id, const std::string& error, const std::string& body) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    lua::LuaRef function = std::move(it->second);
    waiting_.erase(it);
    if (function.alive()) function.Call(error, body);
}

}  // namespace rook
