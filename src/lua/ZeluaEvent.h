#pragma once
// The native-to-Lua event bus: one script callback per event name. Native code raises an event
// by name (SDK messages, notification taps, push tokens, captured log lines...) and the
// callback runs at once on the caller's thread, which must be the main thread.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lua/bind/LuaRef.h"

namespace rook {

enum class ZeluaEventType : int { LoginSuccess = 0 };

class ZeluaEvent {
public:
    // The newest registration under a name wins.
    static void AddEvent(const std::string& _event, lua::LuaRef _callback);
    static void DelEvent(const std::string& _event);
    // Calls the callback with `args` spread, ignoring its results; an unknown name logs an
    // error. A Lua error in the callback reaches the caller as LuaError.
    static void CallEvent(const std::string& _event, const std::vector<lua::LuaRef>& args);
    template <class... A>
    static void Raise(const std::string& _event, const A&... args);
    // Drops every callback (restart), without disposing them: the environment goes next.
    static void Clear();

    static bool Has(std::string_view _event) { return _callbacks.find(_event) != _callbacks.end(); }

private:
    static void NotFound();
    static inline std::map<std::string, lua::LuaRef, std::less<>> _callbacks;
};

template <class... A>
void ZeluaEvent::Raise(const std::string& _event, const A&... args) {
    auto it = _callbacks.find(_event);
    if (it == _callbacks.end()) {
        NotFound();
        return;
    }
    lua::LuaRef callback = it->second;  // the callback may replace itself while it runs
    callback.Call(args...);
}

}  // namespace rook
