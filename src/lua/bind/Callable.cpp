#include "lua/bind/Callable.h"

#include <new>

namespace rook::lua::detail {

namespace {

const char kFunctionSetMeta = 0;

int CollectFunctionSet(lua_State* L) {
    static_cast<FunctionSet*>(lua_touserdata(L, 1))->~FunctionSet();
    return 0;
}

int CallFunctionSet(lua_State* L) {
    auto* set = static_cast<FunctionSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Protect(L, [L, set] { return set->Call(L); });
}

FunctionSet* ToFunctionSet(lua_State* L, int index) {
    if (lua_tocfunction(L, index) != &CallFunctionSet || !lua_getupvalue(L, index, 1)) return nullptr;
    auto* set = static_cast<FunctionSet*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return set;
}

std::string ArgumentTypes(lua_State* L, int first) {
    std::string out;
    for (int i = first, top = lua_gettop(L); i <= top; ++i) {
        if (!out.empty()) out += ", ";
        out += box::TypeName(L, i);
    }
    return "(" + out + ")";
}

}  // namespace

void PushErrorWhere(lua_State* L, const char* text) {
    // A property is called by the __index metamethod, itself a C function: the Lua line that
    // read the property is one level further up.
    lua_Debug ar;
    for (int level = 1; level <= 3 && lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d: %s", ar.short_src, ar.currentline, text);
            return;
        }
    }
    lua_pushstring(L, text);
}

int FunctionSet::Call(lua_State* L) {
    ObjectBox* b = nullptr;
    if (self) {
        b = box::To(L, first);
        if (!b || !b->object || !box::Cast(*b, *self)) {
            throw std::runtime_error("bad self to '" + name + "' (" + self->DisplayName() + " expected, got " +
                                     box::TypeName(L, first) + "; call methods with ':')");
        }
    }
    Overload* chosen = overloads.front().get();
    if (overloads.size() == 1) {
        // An argument too many is a mistake in the script, not something to drop unseen.
        const int count = lua_gettop(L) - first + 1;
        const int most = chosen->MaxArguments();
        if (strictArity && most >= 0 && count > most) {
            const int shown = self ? 1 : 0;
            throw std::runtime_error("too many arguments to '" + name + "' (it takes " + std::to_string(most - shown) +
                                     ", got " + std::to_string(count - shown) + ")");
        }
    } else {
        const int count = lua_gettop(L) - first + 1;
        chosen = nullptr;
        for (const auto& o : overloads) {
            if (o->Accepts(L, first, count)) {
                chosen = o.get();
                break;
            }
        }
        if (!chosen) {
            throw std::runtime_error("no overload of '" + name + "' takes " + ArgumentTypes(L, first + (self ? 1 : 0)));
        }
    }
    int results = 0;
    try {
        results = chosen->Invoke(L, first);
    } catch (const BadArgument& e) {
        const std::size_t n = e.position + 1 - (self ? 1 : 0);
        throw std::runtime_error("bad argument #" + std::to_string(n) + " to '" + name + "' (" + e.message + ")");
    }
    // The method may have grown its object (a buffer written to); its box is still on the stack.
    if (b && b->meter) box::Measure(L, *b);
    return results;
}

void PushFunction(lua_State* L, std::string name, int first, const ClassInfo* self, std::unique_ptr<Overload> overload) {
    lua_checkstack(L, 3);
    void* memory = lua_newuserdatauv(L, sizeof(FunctionSet), 0);
    auto* set = new (memory) FunctionSet{std::move(name), first, self, {}};
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kFunctionSetMeta) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, &CollectFunctionSet);
        lua_setfield(L, -2, "__gc");
        lua_pushliteral(L, "bound function");
        lua_setfield(L, -2, "__metatable");
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kFunctionSetMeta);
    }
    lua_setmetatable(L, -2);
    set->overloads.push_back(std::move(overload));
    lua_pushcclosure(L, &CallFunctionSet, 1);
}

int BoundKind(lua_State* L, int index) {
    const FunctionSet* set = ToFunctionSet(L, index);
    if (!set) return 0;
    return set->self ? 2 : 1;
}

void RelaxArity(lua_State* L, int index) {
    if (FunctionSet* set = ToFunctionSet(L, index)) set->strictArity = false;
}

bool AddOverload(lua_State* L, int index, std::unique_ptr<Overload>& overload) {
    FunctionSet* set = ToFunctionSet(L, index);
    if (!set) return false;
    set->overloads.push_back(std::move(overload));
    return true;
}

}  // namespace rook::lua::detail
