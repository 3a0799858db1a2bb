#include "lua/bind/modules/PbSlice.h"

#include <new>
#include <string>
#include <vector>

#include "lua/bind/Callable.h"
#include "lua/bind/modules/PbWireFormat.h"

namespace rook::lua {

namespace {

constexpr const char* kSliceType = "pb.Slice";
// Views are entered by scripts one by one; a runaway loop must end in an error, not in
// memory exhaustion.
constexpr std::size_t kMaxLevels = 1000;

struct View {
    std::size_t start;
    std::size_t end;
    std::size_t pos;
};

struct Slice {
    const char* base = nullptr;  // the bytes of the string in the user value
    std::size_t size = 0;
    std::vector<View> views{View{0, 0, 0}};

    View& current() { return views.back(); }
};

Slice& Check(lua_State* L, const char* function) {
    auto* slice = static_cast<Slice*>(luaL_testudata(L, 1, kSliceType));
    if (!slice) {
        const char* got = lua_type(L, 1) == LUA_TNONE ? "no value" : luaL_typename(L, 1);
        throw PbWireError(std::string("bad argument #1 to '") + function + "' (pb.Slice expected, got " + got + ")");
    }
    return *slice;
}

// Points the slice at the data at `data` (none for empty), limited to the range [i, j] at
// `data` + 1 and + 2; the stack must reach past those.
void Bind(lua_State* L, Slice& slice, int self, int data, const char* function) {
    if (lua_isnoneornil(L, data)) {
        lua_pushliteral(L, "");
    } else if (lua_type(L, data) == LUA_TSTRING) {
        lua_pushvalue(L, data);
    } else {
        // A buffer keeps changing and a slice has views of its own: the slice gets a copy.
        const std::string_view bytes = wire::CheckData(L, data, function);
        lua_pushlstring(L, bytes.data(), bytes.size());
    }
    std::size_t size = 0;
    const char* base = lua_tolstring(L, -1, &size);
    std::size_t first = 0;
    std::size_t last = 0;
    wire::Range(L, data + 1, data + 2, size, first, last, function);
    lua_setiuservalue(L, self, 1);
    slice.base = base;
    slice.size = size;
    slice.views.assign(1, View{first, last, first});
}

int New(lua_State* L) {
    return Protect(L, [L] {
        if (lua_gettop(L) < 1) throw PbWireError("bad argument #1 to 'slice.new' (string expected, got no value)");
        // Bind reads the range at 2 and 3: what it pushes must come after them.
        lua_settop(L, 3);
        void* memory = lua_newuserdatauv(L, sizeof(Slice), 1);
        auto* slice = new (memory) Slice();
        luaL_setmetatable(L, kSliceType);
        Bind(L, *slice, 4, 1, "slice.new");
        return 1;
    });
}

int Reset(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "s:reset");
        lua_settop(L, 4);
        Bind(L, slice, 1, 2, "s:reset");
        lua_settop(L, 1);
        return 1;
    });
}

int Delete(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "s:delete");
        lua_settop(L, 1);
        lua_settop(L, 4);
        Bind(L, slice, 1, 2, "s:delete");
        return 0;
    });
}

int Length(lua_State* L) {
    return Protect(L, [L] {
        const View& v = Check(L, "#s").current();
        lua_pushinteger(L, static_cast<lua_Integer>(v.end - v.pos));
        return 1;
    });
}

int ToString(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "tostring");
        const View& v = slice.current();
        lua_pushfstring(L, "pb.Slice: %p [%I, %I] at %I", lua_topointer(L, 1), static_cast<lua_Integer>(v.start + 1),
                        static_cast<lua_Integer>(v.end), static_cast<lua_Integer>(v.pos + 1));
        return 1;
    });
}

int Result(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "s:result");
        const View& v = slice.current();
        std::size_t first = 0;
        std::size_t last = 0;
        wire::Range(L, 2, 3, v.end - v.pos, first, last, "s:result");
        lua_pushlstring(L, slice.base + v.pos + first, last - first);
        return 1;
    });
}

int Level(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "s:level");
        const auto levels = static_cast<lua_Integer>(slice.views.size());
        if (lua_isnoneornil(L, 2)) {
            lua_pushinteger(L, levels);
            return 1;
        }
        lua_Integer n = wire::CheckInteger(L, 2, "s:level");
        if (n < 0) n += levels + 1;
        if (n < 1 || n > levels) {
            lua_pushnil(L);
            return 1;
        }
        const View& v = slice.views[static_cast<std::size_t>(n - 1)];
        lua_pushinteger(L, static_cast<lua_Integer>(v.pos + 1));
        lua_pushinteger(L, static_cast<lua_Integer>(v.start + 1));
        lua_pushinteger(L, static_cast<lua_Integer>(v.end));
        return 3;
    });
}

int Enter(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "s:enter");
        if (slice.views.size() >= kMaxLevels) {
            throw PbWireError("s:enter: more than " + std::to_string(kMaxLevels) + " nested views");
        }
        View& v = slice.current();
        View next{};
        if (lua_isnoneornil(L, 2)) {
            wire::Reader reader{slice.base, v.start, v.end, v.pos};
            std::string_view bytes;
            try {
                bytes = reader.ReadLengthDelimited();
            } catch (const PbWireError& e) {
                throw PbWireError(std::string("s:enter: no length-delimited value: ") + e.what());
            }
            v.pos = reader.pos;
            const auto start = static_cast<std::size_t>(bytes.data() - slice.base);
            next = View{start, start + bytes.size(), start};
        } else {
            std::size_t first = 0;
            std::size_t last = 0;
            wire::Range(L, 2, 3, v.end - v.start, first, last, "s:enter");
            next = View{v.start + first, v.start + last, v.start + first};
        }
        slice.views.push_back(next);
        lua_settop(L, 1);
        return 1;
    });
}

int Leave(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "s:leave");
        lua_Integer n = lua_isnoneornil(L, 2) ? 1 : wire::CheckInteger(L, 2, "s:leave");
        for (; n > 0 && slice.views.size() > 1; --n) slice.views.pop_back();
        lua_settop(L, 1);
        lua_pushinteger(L, static_cast<lua_Integer>(slice.views.size()));
        return 2;
    });
}

int Unpack(lua_State* L) {
    return Protect(L, [L] {
        Slice& slice = Check(L, "s:unpack");
        std::size_t size = 0;
        const char* format = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &size) : nullptr;
        if (!format)
            throw PbWireError(std::string("bad argument #2 to 's:unpack' (string expected, got ") +
                              luaL_typename(L, 2) + ")");
        View& v = slice.current();
        wire::Reader reader{slice.base, v.start, v.end, v.pos};
        const int top = lua_gettop(L);
        try {
            const int pushed = wire::Unpack(L, reader, std::string_view(format, size), 3, "s:unpack");
            v.pos = reader.pos;
            return pushed;
        } catch (...) {
            // A failed read leaves the position where it was, so the script may retry with
            // more bytes or another format.
            lua_settop(L, top);
            throw;
        }
    });
}

int Collect(lua_State* L) {
    if (auto* slice = static_cast<Slice*>(luaL_testudata(L, 1, kSliceType))) slice->~Slice();
    return 0;
}

}  // namespace

bool SliceBytes(lua_State* L, int index, std::string_view& bytes) {
    auto* slice = static_cast<Slice*>(luaL_testudata(L, index, kSliceType));
    if (!slice) return false;
    const View& v = slice->current();
    bytes = std::string_view(slice->base + v.pos, v.end - v.pos);
    return true;
}

int OpenPbSlice(lua_State* L) {
    const luaL_Reg methods[] = {{"new", New},       {"reset", Reset},   {"delete", Delete},
                                {"result", Result}, {"level", Level},   {"enter", Enter},
                                {"leave", Leave},   {"unpack", Unpack}, {nullptr, nullptr}};
    const luaL_Reg meta[] = {{"__len", Length}, {"__tostring", ToString}, {"__gc", Collect}, {nullptr, nullptr}};
    luaL_newlib(L, methods);
    if (luaL_newmetatable(L, kSliceType)) {
        luaL_setfuncs(L, meta, 0);
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "__index");
        lua_pushliteral(L, "pb.Slice");
        lua_setfield(L, -2, "__name");
    }
    lua_pop(L, 1);
    return 1;
}

}  // namespace rook::lua
