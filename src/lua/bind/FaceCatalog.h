#pragma once
// What the script faces of one environment expose, as their builders declared it: every class
// (and enumeration) with its members and their kinds. ClassBuilder records each member as it
// binds it, so this is the binder's own account, not a second list to keep in step; `rook doc
// lua` prints it and a test compares it with the reference kept in docs/lua/.

#include <lua.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "lua/bind/ClassInfo.h"

namespace rook::lua {

enum class MemberKind {
    Constructor,          // Class(...)
    Function,             // Class.Name(...)
    Method,               // obj:Name(...)
    Field,                // obj.Name, read-only
    WritableField,        // obj.Name, read and assigned
    ClassField,           // Class.Name, read-only
    WritableClassField,   // Class.Name, read and assigned
    Event,                // obj.Name:Add(fn), obj.Name:Remove(fn)
    ClassEvent,           // Class.Name:Add(fn)
    Enum,                 // Class.Name.Value, a table of numbers
    Metamethod,           // an operator of the instances (__add...)
    Value,                // one value of a global enumeration
};

// The kind's name as the reference writes it ("writable class field").
const char* KindName(MemberKind kind) noexcept;

struct FaceMember {
    std::string name;
    MemberKind kind;
};

struct FaceClass {
    std::string name;
    std::string base;         // the script name of its base class, or empty
    bool enumeration = false;  // a global table of numbers made by ExposeEnum
    std::vector<FaceMember> members;  // by name
};

// The catalogue of L's environment, classes by name. Classes the binding makes for itself
// (the event objects) are left out: they are not named by scripts.
std::vector<FaceClass> FaceCatalog(lua_State* L);

namespace detail {
// Records (or re-records, for a setter added to a getter) a member of `info`'s class.
void RecordMember(lua_State* L, const ClassInfo& info, std::string_view member, MemberKind kind);
// Records a class opened by a builder; `global` false leaves it out of the catalogue.
void RecordClass(lua_State* L, const ClassInfo& info, bool global);
// Records a global enumeration and its values.
void RecordEnumeration(lua_State* L, std::string_view name, std::vector<std::string> values);
}  // namespace detail

}  // namespace rook::lua
