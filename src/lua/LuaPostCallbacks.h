#pragma once
// The script functions waiting for the answer of an HTTP post. The network manager keeps a
// native callback per request; the Lua function behind it lives here, so that unbinding the
// scripts (DisposeLuaTable, before a restart) lets go of every one of them at once. A request
// whose function was dropped, or whose environment is gone, answers nobody. A request that
// ends without answering (StopConnectHttp) releases its function too. Main thread only.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "lua/bind/LuaRef.h"
#include "net/NetworkManager.h"

namespace rook {

class LuaPostCallbacks {
public:
    // A callback that calls `function(error, body)` once; nil gives one that does nothing.
    // Anything else raises LuaError.
    static NetworkManager::Callback Hold(lua::LuaRef function);
    // Drops every function still waiting.
    static void Clear();
    static size_t Count() { return waiting_.size(); }

private:
    static void Answer(uint64_t id, const std::string& error, const std::string& body);

    static inline std::unordered_map<uint64_t, lua::LuaRef> waiting_;
    static inline uint64_t nextId_ = 0;
};

}  // namespace rook
