#include "lua/bind/FaceCatalog.h"

#include <algorithm>

#include "lua/bind/LuaStack.h"

namespace rook::lua {

namespace {

// The registry key of the catalogue: { [class name] = { info = ClassInfo*, hidden = bool,
// enumeration = bool, members = { [name] = kind } } }.
const char kCatalogKey = 0;

// Pushes the catalogue's entry for `name`, creating both as needed.
void PushEntry(lua_State* L, std::string_view name) {
    lua_checkstack(L, 6);
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCatalogKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kCatalogKey);
    }
    lua_pushlstring(L, name.data(), name.size());
    if (lua_rawget(L, -2) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_setfield(L, -2, "members");
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

}  // namespace

const char* KindName(MemberKind kind) noexcept {
    switch (kind) {
        case MemberKind::Constructor: return "constructor";
        case MemberKind::Function: return "function";
        case MemberKind::Method: return "method";
        case MemberKind::Field: return "field";
        case MemberKind::WritableField: return "writable field";
        case MemberKind::ClassField: return "class field";
        case MemberKind::WritableClassField: return "writable class field";
        case MemberKind::Event: return "event";
        case MemberKind::ClassEvent: return "class event";
        case MemberKind::Enum: return "enum";
        case MemberKind::Metamethod: return "metamethod";
        case MemberKind::Value: return "value";
    }
    return "?";
}

std::vector<FaceClass> FaceCatalog(lua_State* L) {
    std::vector<FaceClass> classes;
    StackGuard guard(L);
    lua_checkstack(L, 8);
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCatalogKey) != LUA_TTABLE) return classes;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        FaceClass c;
        c.name = lua_tostring(L, -2);
        lua_getfield(L, -1, "hidden");
        const bool hidden = lua_toboolean(L, -1);
        lua_getfield(L, -2, "enumeration");
        c.enumeration = lua_toboolean(L, -1);
        lua_getfield(L, -3, "info");
        if (auto* info = static_cast<const ClassInfo*>(lua_touserdata(L, -1)); info && info->base) {
            c.base = info->base->DisplayName();
        }
        lua_getfield(L, -4, "members");
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            c.members.push_back({lua_tostring(L, -2), static_cast<MemberKind>(lua_tointeger(L, -1))});
            lua_pop(L, 1);
        }
        lua_pop(L, 5);
        if (hidden) continue;
        std::sort(c.members.begin(), c.members.end(),
                  [](const FaceMember& a, const FaceMember& b) { return a.name < b.name; });
        classes.push_back(std::move(c));
    }
    std::sort(classes.begin(), classes.end(), [](const FaceClass& a, const FaceClass& b) { return a.name < b.name; });
    return classes;
}

namespace detail {

void RecordClass(lua_State* L, const ClassInfo& info, bool global) {
    StackGuard guard(L);
    PushEntry(L, info.name);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&info));
    lua_setfield(L, -2, "info");
    if (!global) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, "hidden");
    }
}

void RecordMember(lua_State* L, const ClassInfo& info, std::string_view member, MemberKind kind) {
    StackGuard guard(L);
    PushEntry(L, info.name);
    lua_getfield(L, -1, "members");
    lua_pushlstring(L, member.data(), member.size());
    lua_pushinteger(L, static_cast<lua_Integer>(kind));
    lua_rawset(L, -3);
}

void RecordEnumeration(lua_State* L, std::string_view name, std::vector<std::string> values) {
    StackGuard guard(L);
    PushEntry(L, name);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "enumeration");
    lua_getfield(L, -1, "members");
    for (const std::string& v : values) {
        lua_pushinteger(L, static_cast<lua_Integer>(MemberKind::Value));
        lua_setfield(L, -2, v.c_str());
    }
}

}  // namespace detail
}  // namespace rook::lua
