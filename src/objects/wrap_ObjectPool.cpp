// ObjectPool for scripts: a pool of any Lua values, ObjectPool(actionOnGet, actionOnRelease)
// with either callback nil. Elements are the same when they are the same Lua value.

#include <functional>
#include <memory>
#include <optional>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "objects/ObjectPool.h"

namespace rook {
template <>
struct PoolElementIdentity<lua::LuaRef> {
    static bool Same(const lua::LuaRef& a, const lua::LuaRef& b) { return a.RawEquals(b); }
};
}  // namespace rook

ROOK_SCRIPT_FACE(ObjectPool) {
    using rook::lua::LuaRef;
    using Pool = rook::ObjectPool<LuaRef>;
    using Action = std::function<void(LuaRef)>;
    rook::lua::ClassBuilder<Pool>(env, "ObjectPool")
        .Constructor([](std::optional<Action> actionOnGet, std::optional<Action> actionOnRelease) {
            return std::make_shared<Pool>(actionOnGet.value_or(Action{}), actionOnRelease.value_or(Action{}));
        })
        .Field("countAll", &Pool::countAll)
        .Property("countActive", &Pool::countActive)
        .Property("countInactive", &Pool::countInactive)
        .Method("Get", &Pool::Get)
        .Method("Release", &Pool::Release);
}
