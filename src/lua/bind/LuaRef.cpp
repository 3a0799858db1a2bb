/*
 * Holds Lua values in registry slots owned by C++ handles, and carries out field reads, field
 * writes and method calls on them. GetField and SetField work on plain tables directly and leave
 * whatever may run a metamethod to a protected call. When such a call fails, Traceback has added
 * the trace to the error text, and ThrowCallError uses ErrorOnTop to split the two again for a
 * LuaError. Handles share the environment's state object, whose L is null once the environment is
 * disposed.
 */
#include "lua/bind/LuaRef.h"

#include <cmath>
#include <utility>

namespace rook::lua {

namespace {

constexpr std::string_view kTracebackMark = "\nstack traceback:";
// Beyond this many __index tables, the lookup is left to Lua, which reports a loop.
constexpr int kMaxIndexHops = 100;

// Runs under PCall, since lua_gettable may call an __index function or raise an error, which must
// come back as a status.
int GetThunk(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

int SetThunk(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

// [obj, key] -> [obj, key, obj[key]] when the lookup needs no metamethod function: plain
// tables and chains of __index tables, the common shape of script classes. Answers the
// value's type, or LUA_TNONE, with the stack as it was, when Lua must do the lookup.
int LookupRaw(lua_State* L, int obj, int key) {
    if (lua_type(L, obj) != LUA_TTABLE) return LUA_TNONE;
    int current = obj;
    int top = key;
    for (int hop = 0; hop < kMaxIndexHops; ++hop) {
        lua_pushvalue(L, key);
        const int type = lua_rawget(L, current);
        ++top;
        if (type != LUA_TNIL || !lua_getmetatable(L, current)) {
            // A value found further along the chain moves down to the slot after the key. With obj
            // at 1 and key at 2, the first miss is at 3, the metatable at 4, its __index table at
            // 5 and the value found there at 6; it is copied to 3 and the rest dropped.
            if (top != key + 1) {
                lua_copy(L, top, key + 1);
                lua_settop(L, key + 1);
            }
            return type;
        }
        lua_pushliteral(L, "__index");
        const int index = lua_rawget(L, -2);
        top += 2;
        if (index != LUA_TTABLE) {
            // A metatable without __index settles the answer as nil; a function or other non-table
            // value needs Lua itself.
            if (index != LUA_TNIL) break;
            lua_pushnil(L);
            lua_copy(L, -1, key + 1);
            lua_settop(L, key + 1);
            return LUA_TNIL;
        }
        current = top;
    }
    lua_settop(L, key);
    return LUA_TNONE;
}

bool HasNewIndex(lua_State* L, int obj) {
    if (!lua_getmetatable(L, obj)) return false;
    lua_pushliteral(L, "__newindex");
    const bool has = lua_rawget(L, -2) != LUA_TNIL;
    lua_pop(L, 2);
    return has;
}

bool IsCallable(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TFUNCTION) return true;
    const bool has = luaL_getmetafield(L, index, "__call") != LUA_TNIL;
    // luaL_getmetafield pushes nothing when the field is missing, so there is something to pop
    // only on success.
    if (has) lua_pop(L, 1);
    return has;
}

LuaError ErrorOnTop(lua_State* L, int status) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    std::string all = text ? std::string(text, size) : std::string("(error object is not a string)");
    if (status == LUA_ERRMEM) all = "not enough memory: " + all;
    // "bad\nstack traceback:\n..." gives the message "bad" and a traceback that starts at "stack
    // traceback:", without the newline. The first mark counts, so text with several traces keeps
    // them all in the traceback part.
    const auto mark = all.find(kTracebackMark);
    if (mark == std::string::npos) return LuaError(std::move(all));
    return LuaError(all.substr(0, mark), all.substr(mark + 1));
}

}  // namespace

void ThrowExpected(lua_State* L, int index, const std::string& expected) {
    throw ConversionError(expected + " expected, got " + box::TypeName(L, index));
}

// Lua refuses nil and NaN as keys when storing, and a raw set would raise that as a Lua error;
// checking first turns it into a C++ exception. The key must be on top and stays there.
void CheckTableKey(lua_State* L) {
    if (lua_isnil(L, -1)) throw ConversionError("table key is nil");
    if (lua_type(L, -1) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -1))) throw ConversionError("table key is NaN");
}

LuaRef Stack<LuaRef>::Get(lua_State* L, int index) { return LuaRef(L, index); }

LuaRef::LuaRef(lua_State* L, int index) : env_(LuaEnvState::Of(L)->shared_from_this()) {
    lua_pushvalue(L, index);
    // luaL_ref pops the copy. For nil it returns LUA_REFNIL, which is negative and takes no slot,
    // so the sign of ref_ tells whether there is a slot to copy or free.
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(const LuaRef& other) : env_(other.env_) {
    if (!other.alive()) return;
    if (other.ref_ < 0) {
        ref_ = other.ref_;
        return;
    }
    lua_State* L = env_->L;
    lua_checkstack(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
    // The copy gets a slot of its own, because each handle frees its slot in Reset; a shared one
    // would be freed twice.
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(LuaRef&& other) noexcept : env_(std::move(other.env_)), ref_(std::exchange(other.ref_, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(const LuaRef& other) {
    // The new slot is taken before the old one is released, so a copy that throws leaves this
    // handle unchanged.
    if (this != &other) *this = LuaRef(other);
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        Reset();
        env_ = std::move(other.env_);
        ref_ = std::exchange(other.ref_, LUA_NOREF);
    }
    return *this;
}

LuaRef::~LuaRef() { Reset(); }

void LuaRef::Reset() noexcept {
    // The slot must be freed while env_ is still held. After disposal L is null and there is no
    // registry left to touch.
    if (alive() && ref_ >= 0) luaL_unref(env_->L, LUA_REGISTRYINDEX, ref_);
    env_.reset();
    ref_ = LUA_NOREF;
}

int LuaRef::type() const noexcept {
    if (!alive() || ref_ < 0 || !lua_checkstack(env_->L, 1)) return LUA_TNIL;
    const int t = lua_rawgeti(env_->L, LUA_REGISTRYINDEX, ref_);
    lua_pop(env_->L, 1);
    return t;
}

const char* LuaRef::typeName() const noexcept {
    if (!alive()) return "no value";
    return lua_typename(env_->L, type());
}

void LuaRef::ThrowCannotUse() const {
    if (!env_) throw LuaError("the Lua handle is empty");
    if (!env_->L) throw LuaError("the Lua environment of this handle has been disposed");
    // Begin gets here with a live environment only when lua_checkstack has failed.
    throw LuaError("Lua stack overflow");
}

void LuaRef::ThrowCannotPush() const {
    if (!env_->L) throw LuaError("the Lua environment of this handle has been disposed");
    throw LuaError("a Lua handle cannot pass into another environment");
}

std::size_t LuaRef::Length() const {
    lua_State* L = Begin(1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    const std::size_t n = lua_rawlen(L, -1);
    lua_pop(L, 1);
    return n;
}

bool LuaRef::RawEquals(const LuaRef& other) const noexcept {
    // An empty handle has a null env_, so comparing environments also rules out an empty other.
    if (!alive() || env_ != other.env_ || !lua_checkstack(env_->L, 2)) return false;
    lua_State* L = env_->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

namespace detail {

// Works while the failed call's frames are still on the stack, which is why it is a message
// handler and not code after lua_pcall. An error value that is no string goes through __tostring,
// or else is described by its type.
int Traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            message = lua_tostring(L, -1);
        } else {
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    // Level 1 leaves this handler itself out of the trace.
    luaL_traceback(L, L, message, 1);
    return 1;
}

void ThrowCallError(lua_State* L, int status, int pop) {
    // The text is copied into the LuaError before the pop, after which Lua may collect the string.
    LuaError error = ErrorOnTop(L, status);
    if (pop > 0) lua_pop(L, pop);
    throw error;
}

int GetField(lua_State* L) {
    const int key = lua_gettop(L);
    const int obj = key - 1;
    const int type = LookupRaw(L, obj, key);
    if (type != LUA_TNONE) return type;
    lua_pushcfunction(L, &Traceback);
    lua_pushcfunction(L, &GetThunk);
    lua_pushvalue(L, obj);
    lua_pushvalue(L, key);
    PCall(L, 2, 1, key + 1);
    // The handler sits at key + 1 and the result above it; removing the handler puts the result
    // where LookupRaw would have left it.
    lua_remove(L, key + 1);
    return lua_type(L, -1);
}

void SetField(lua_State* L) {
    const int value = lua_gettop(L);
    const int key = value - 1;
    const int obj = value - 2;
    if (lua_type(L, obj) == LUA_TTABLE && !HasNewIndex(L, obj)) {
        // CheckTableKey looks at the top of the stack, so it gets a copy of the key. Its
        // ConversionError becomes a LuaError, the type Set reports failures with.
        lua_pushvalue(L, key);
        try {
            CheckTableKey(L);
        } catch (const ConversionError& e) {
            throw LuaError(e.what());
        }
        lua_pop(L, 1);
        lua_rawset(L, obj);
        return;
    }
    lua_pushcfunction(L, &Traceback);
    lua_pushcfunction(L, &SetThunk);
    lua_pushvalue(L, obj);
    lua_pushvalue(L, key);
    lua_pushvalue(L, value);
    PCall(L, 3, 0, value + 1);
}

int CallByName(lua_State* L) {
    // [name, self, args...]: the lookup runs inside the protected call, so an __index
    // function that fails is reported like any other Lua error.
    const auto* name = static_cast<const char*>(lua_touserdata(L, 1));
    const int type = lua_getfield(L, 2, name);
    if (type != LUA_TFUNCTION && !IsCallable(L, -1)) {
        return luaL_error(L, "attempt to call method '%s' (a %s value)", name, luaL_typename(L, -1));
    }
    // The callable replaces the name, which turns [name, self, 5] into [callable, self, 5] and
    // makes self the first of two arguments. lua_call removes all three, so what remains on the
    // stack is the results.
    lua_copy(L, -1, 1);
    lua_pop(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

std::string FieldName(lua_State* L, int index) {
    // The type is tested first because lua_tostring would change a number key into a string in
    // place.
    if (lua_type(L, index) == LUA_TSTRING) return "field '" + std::string(lua_tostring(L, index)) + "'";
    if (lua_isinteger(L, index)) return "element " + std::to_string(lua_tointeger(L, index));
    return "field";
}

}  // namespace detail
}  // namespace rook::lua
