#include "lua/ZeluaEvent.h"

#include <utility>

#include "lua/bind/LuaStack.h"
#include "platform/engine/device/Console.h"

namespace rook {

void ZeluaEvent::AddEvent(const std::string& _event, lua::LuaRef _callback) {
    _callbacks.erase(_event);
    _callbacks.emplace(_event, std::move(_callback));
}

void ZeluaEvent::DelEvent(const std::string& _event) { _callbacks.erase(_event); }

void ZeluaEvent::CallEvent(const std::string& _event, const std::vector<lua::LuaRef>& args) {
    auto it = _callbacks.find(_event);
    if (it == _callbacks.end()) {
        NotFound();
        return;
    }
    const lua::LuaRef callback = it->second;
    lua_State* L = callback.state();
    if (!L) throw lua::LuaError("ZeluaEvent.CallEvent: the callback of '" + _event + "' belongs to a closed environment");
    for (const auto& a : args) a.CheckPushable(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw lua::LuaError("ZeluaEvent.CallEvent: too many arguments");
    lua::StackGuard guard(L);
    lua_pushcfunction(L, &lua::detail::Traceback);
    callback.Push(L);
    for (const auto& a : args) a.Push(L);
    lua::detail::PCall(L, static_cast<int>(args.size()), 0, guard.top() + 1);
}

void ZeluaEvent::Clear() { _callbacks.clear(); }

void ZeluaEvent::NotFound() { engine::Console::Error("======ZeluaEvent===CallEvent=== Not Find ===="); }

}  // namespace rook
