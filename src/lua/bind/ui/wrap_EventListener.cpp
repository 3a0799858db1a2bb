// The toolkit's listeners (a button's onClick, a controller's onChanged, a list's
// onClickItem) for scripts: listener:Add(fn), listener:Remove(fn) (the latest subscription of
// that same function), listener:Clear(). A Lua error in a subscriber reaches whoever raised
// the event.

#include <lua.hpp>

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/EventListener.h"
#include "platform/ui/GObject.h"

namespace {

using Listener = rook::ui::EventListener<>;
using ItemListener = rook::ui::EventListener<std::shared_ptr<rook::ui::GObject>>;

// A Lua function's identity: the subscription holds the function, so the address stays its own.
const void* KeyOf(const rook::lua::LuaRef& fn) {
    lua_State* L = fn.state();
    fn.Push(L);
    const void* key = lua_topointer(L, -1);
    lua_pop(L, 1);
    return key;
}

}  // namespace

ROOK_SCRIPT_FACE(EventListener) {
    rook::lua::ClassBuilder<Listener>(env, "EventListener")
        .Method("Add",
                [](Listener& listener, const rook::lua::LuaRef& fn) {
                    if (!fn.isFunction()) {
                        throw rook::lua::ConversionError("Add needs a function, got " + std::string(fn.typeName()));
                    }
                    listener.Add([fn] { fn.Call(); }, KeyOf(fn));
                })
        .Method("Remove",
                [](Listener& listener, const rook::lua::LuaRef& fn) {
                    if (fn.isFunction()) listener.RemoveKey(KeyOf(fn));
                })
        .Method("Clear", [](Listener& listener) { listener.Clear(); })
        .Property("isEmpty", [](const Listener& listener) { return listener.isEmpty(); });
    // The same for events about one item: fn(item).
    rook::lua::ClassBuilder<ItemListener>(env, "ItemEventListener")
        .Method("Add",
                [](ItemListener& listener, const rook::lua::LuaRef& fn) {
                    if (!fn.isFunction()) {
                        throw rook::lua::ConversionError("Add needs a function, got " + std::string(fn.typeName()));
                    }
                    listener.Add([fn](std::shared_ptr<rook::ui::GObject> item) { fn.Call(item); }, KeyOf(fn));
                })
        .Method("Remove",
                [](ItemListener& listener, const rook::lua::LuaRef& fn) {
                    if (fn.isFunction()) listener.RemoveKey(KeyOf(fn));
                })
        .Method("Clear", [](ItemListener& listener) { listener.Clear(); })
        .Property("isEmpty", [](const ItemListener& listener) { return listener.isEmpty(); });
}
