/*
 * Builds the Lua tables behind an exposed class and answers the lookups scripts make on them.
 * OpenClass creates an instance metatable and a class table and files the metatable in the
 * registry under the ClassInfo address; the other functions find it again by that key, so
 * OpenClass has to run first. Instance access walks the chain of base records, while class-level
 * reads pass from one class table to that of its base. Code that throws pops its own values first,
 * so the Lua stack stays balanced.
 */
#include "lua/bind/ClassTable.h"

#include <stdexcept>

#include "lua/bind/ObjectBox.h"

namespace rook::lua::detail {

namespace {

// Walks the class chain of the box at 1 for `key` (at 2) in the instance slot `slot`;
// pushes the member and answers true, or pushes nothing.
bool FindMember(lua_State* L, const ObjectBox& b, int slot) {
    for (const ClassInfo* c = b.cls; c; c = c->base) {
        // A class in the chain that is not open in this environment ends the search, even if a
        // further base is.
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, c) != LUA_TTABLE) {
            lua_pop(L, 1);
            return false;
        }
        lua_rawgeti(L, -1, slot);
        lua_pushvalue(L, 2);
        if (lua_rawget(L, -2) != LUA_TNIL) {
            // The stack holds metatable, slot table and member; the member takes the metatable's
            // place and the slot table is popped, so one value remains.
            lua_replace(L, -3);
            lua_pop(L, 1);
            return true;
        }
        lua_pop(L, 3);
    }
    return false;
}

// Does not call lua_tostring on a number, which would convert the key in place; a numeric key is
// shown as 'number'.
const char* KeyText(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : luaL_typename(L, index);
}

int InstanceIndex(lua_State* L) {
    ObjectBox* b = box::To(L, 1);
    if (!b) return 0;
    // Methods are searched through the whole chain before getters, so a method of a base class
    // wins over a getter of the same name in a derived one.
    if (FindMember(L, *b, kMethods)) return 1;
    if (FindMember(L, *b, kGetters)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int InstanceNewIndex(lua_State* L) {
    ObjectBox* b = box::To(L, 1);
    if (!b) return 0;
    if (FindMember(L, *b, kSetters)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    // Reached when no setter exists in the chain, so finding a getter means the property is
    // read-only. Method names are not looked up here and give the 'no field' error.
    if (FindMember(L, *b, kGetters)) {
        return luaL_error(L, "property '%s' of %s is read-only", KeyText(L, 2), b->cls->name.c_str());
    }
    return luaL_error(L, "%s has no field '%s'", b->cls->name.c_str(), KeyText(L, 2));
}

// The ClassInfo a class table stands for (upvalue 1 of its metamethods).
const ClassInfo* InfoOf(lua_State* L) { return static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Runs when the class table has no raw field of that name. It tries the class's static getters,
// then its instance methods, then the class table of its base.
int StaticIndex(lua_State* L) {
    const ClassInfo* info = InfoOf(L);
    lua_getmetatable(L, 1);
    lua_rawgeti(L, -1, kStaticGetters);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL) {
        // Static getters take no arguments, unlike instance getters, which receive the object.
        lua_call(L, 0, 1);
        return 1;
    }
    // An instance method read from the class table is the method itself, so that
    // `Transform.SetParent(t, parent)` works as `t:SetParent(parent)` does (the method still
    // checks its self).
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, info) == LUA_TTABLE) {
        lua_rawgeti(L, -1, kMethods);
        lua_pushvalue(L, 2);
        if (lua_istable(L, -2) && lua_rawget(L, -2) != LUA_TNIL) return 1;
        lua_settop(L, 3);
    }
    lua_settop(L, 3);
    // Class-level members of a base class are reachable through the derived class.
    if (info->base && lua_rawgetp(L, LUA_REGISTRYINDEX, info->base) == LUA_TTABLE) {
        lua_rawgeti(L, -1, kClassTable);
        lua_pushvalue(L, 2);
        // Not a raw read: it triggers the base's own __index, so the search continues up the
        // chain, as when Circle.Area is found in Shape.
        lua_gettable(L, -2);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int StaticNewIndex(lua_State* L) {
    const ClassInfo* info = InfoOf(L);
    lua_getmetatable(L, 1);
    const int meta = lua_gettop(L);
    lua_rawgeti(L, meta, kStaticSetters);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    lua_rawgeti(L, meta, kStaticGetters);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL) {
        return luaL_error(L, "property '%s' of %s is read-only", KeyText(L, 2), info->name.c_str());
    }
    // Anything else is the script's own field on the class table.
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

// The __call of a class table until SetClassMetamethod puts a constructor in its place.
int NoConstructor(lua_State* L) {
    return luaL_error(L, "%s cannot be created by scripts", InfoOf(L)->name.c_str());
}

int ClassToString(lua_State* L) {
    lua_pushfstring(L, "class %s", InfoOf(L)->name.c_str());
    return 1;
}

// Expects the target metatable on top of the stack. The upvalue is a bare address, so info must
// live as long as the Lua state.
void SetClosure(lua_State* L, const ClassInfo& info, lua_CFunction f, const char* field) {
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&info));
    lua_pushcclosure(L, f, 1);
    lua_setfield(L, -2, field);
}

}  // namespace

void OpenClass(lua_State* L, const ClassInfo& info, bool global) {
    lua_checkstack(L, 8);
    // Opening a class again is a no-op, which lets several builders extend it in turn.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) == LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    // Checked before anything is created, so a refusal leaves no half-made class in the registry.
    if (global) {
        lua_pushglobaltable(L);
        const bool taken = lua_getfield(L, -1, info.name.c_str()) != LUA_TNIL;
        lua_pop(L, 2);
        if (taken) throw std::logic_error("cannot expose class " + info.name + ": the global is taken");
    }

    lua_createtable(L, 4, 10);  // the instance metatable
    const int meta = lua_gettop(L);
    for (int slot : {kMethods, kGetters, kSetters}) {
        lua_newtable(L);
        lua_rawseti(L, meta, slot);
    }
    // The address of kMarker is the key, so it cannot collide with a string key such as an event
    // name.
    lua_pushboolean(L, 1);
    lua_rawsetp(L, meta, &box::kMarker);
    lua_pushstring(L, info.name.c_str());
    lua_setfield(L, meta, "__name");
    lua_pushstring(L, info.name.c_str());
    lua_setfield(L, meta, "__metatable");
    const struct {
        const char* event;
        lua_CFunction f;
    } events[] = {{"__index", InstanceIndex}, {"__newindex", InstanceNewIndex}, {"__gc", box::Gc},
                  {"__eq", box::Eq},          {"__lt", box::Lt},                 {"__le", box::Le},
                  {"__tostring", box::ToString}};
    for (const auto& e : events) {
        lua_pushcfunction(L, e.f);
        lua_setfield(L, meta, e.event);
    }

    lua_newtable(L);  // the class table
    lua_createtable(L, 2, 6);
    for (int slot : {kStaticGetters, kStaticSetters}) {
        lua_newtable(L);
        lua_rawseti(L, -2, slot);
    }
    SetClosure(L, info, StaticIndex, "__index");
    SetClosure(L, info, StaticNewIndex, "__newindex");
    SetClosure(L, info, NoConstructor, "__call");
    SetClosure(L, info, ClassToString, "__tostring");
    // With this field set to false, getmetatable returns false in scripts and setmetatable refuses
    // the table. The C calls here ignore it.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    if (global) {
        lua_pushvalue(L, -1);
        lua_setglobal(L, info.name.c_str());
    }
    lua_rawseti(L, meta, kClassTable);
    // Comes last, as this entry is what marks the class as open; it also pops the metatable and
    // leaves the stack as it was.
    lua_rawsetp(L, LUA_REGISTRYINDEX, &info);
}

void PushInstanceSlot(lua_State* L, const ClassInfo& info, int slot) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &info);
    lua_rawgeti(L, -1, slot);
    lua_remove(L, -2);
}

void PushStaticSlot(lua_State* L, const ClassInfo& info, int slot) {
    PushInstanceSlot(L, info, kClassTable);
    lua_getmetatable(L, -1);
    lua_rawgeti(L, -1, slot);
    // The slot table overwrites the class table, and the pop then removes the metatable between
    // them.
    lua_replace(L, -3);
    lua_pop(L, 1);
}

void StoreMember(lua_State* L, int index, std::string_view name, const std::string& what, int other1, int other2) {
    // Made absolute because the pushes below would shift a relative index. The other two indexes
    // are used as given, so callers must pass absolute ones.
    index = lua_absindex(L, index);
    for (int t : {index, other1, other2}) {
        if (t == 0) continue;
        lua_pushlstring(L, name.data(), name.size());
        const bool taken = lua_rawget(L, t) != LUA_TNIL;
        lua_pop(L, 1);
        if (taken) {
            // Drops the value that was to be stored, so it is consumed on failure as on success.
            lua_pop(L, 1);
            throw std::logic_error(what + " is exposed twice");
        }
    }
    lua_pushlstring(L, name.data(), name.size());
    // lua_rawset wants the key below the value, but the value was pushed first by the caller.
    lua_insert(L, -2);
    lua_rawset(L, index);
}

void SetClassMetamethod(lua_State* L, const ClassInfo& info, const char* event) {
    PushInstanceSlot(L, info, kClassTable);
    lua_getmetatable(L, -1);
    // The function now lies below the class table and its metatable; the copy goes into the field,
    // and the final pop removes all three.
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, event);
    lua_pop(L, 3);
}

}  // namespace rook::lua::detail
