#pragma once
// The userdata that carries a C++ object into Lua. It holds a shared_ptr, so the object lives
// as long as scripts can reach it; an engine object destroyed meanwhile stays in memory and
// answers its operations with MissingReferenceError. One object has one userdata per
// environment at a time (a weak cache), so `==` and table keys work on objects.

#include <lua.hpp>

#include <cstddef>
#include <memory>

#include "lua/bind/ClassInfo.h"

namespace rook::lua {

struct ObjectBox {
    std::shared_ptr<void> owner;  // empty for an object the process keeps alive itself
    void* object;                 // a pointer to `cls`
    const ClassInfo* cls;
    const void* identity;         // the object's most-derived address
    // The class of the chain that reports native bytes (ClassInfo::nativeBytes), or null;
    // and the bytes this box has charged to its environment's NativeMemory.
    const ClassInfo* meter = nullptr;
    std::size_t charged = 0;
};

namespace box {

// Pushes the metatable `info` has in L's environment and answers true, or pushes nothing and
// answers false when no script face exposed the class there.
bool PushMetatable(lua_State* L, const ClassInfo& info);
bool HasMetatable(lua_State* L, const ClassInfo& info);

// Pushes the userdata for `object` (a pointer to `cls`), reusing the one already made for
// the same object. Throws std::logic_error when `cls` is not exposed in this environment.
void Push(lua_State* L, std::shared_ptr<void> owner, void* object, const ClassInfo& cls, const void* identity);

// Brings what the box has charged to its environment (NativeMemory) up to what its object
// holds now; may run the collector, so the box must be reachable (on the stack). Only a box
// that owns its object charges: collecting any other frees nothing.
void Measure(lua_State* L, ObjectBox& box);

// The box at `index`, or null for any other value.
ObjectBox* To(lua_State* L, int index) noexcept;

// The boxed object as a pointer to `target`, or null when its class is not `target` or
// derived from it.
void* Cast(const ObjectBox& box, const ClassInfo& target) noexcept;

// True for nil, for a destroyed engine object and for anything that holds no object.
bool IsNull(lua_State* L, int index) noexcept;

// The type scripts would name for the value at `index`: the class of a boxed object, else
// Lua's type name.
const char* TypeName(lua_State* L, int index) noexcept;

// Metamethods every class shares. They take (box, ...) as Lua passes them.
int Gc(lua_State* L);
int Eq(lua_State* L);
int Lt(lua_State* L);
int Le(lua_State* L);
int ToString(lua_State* L);

// The key, in each metatable, that marks it as one of ours.
extern const char kMarker;

}  // namespace box
}  // namespace rook::lua
