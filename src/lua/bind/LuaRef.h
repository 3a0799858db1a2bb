#pragma once
// A handle to one Lua value of an environment (a table, a function, any value), kept in the
// environment's registry. Cheap to hold and to call; safe to destroy at any time, also after
// its environment is disposed: it is then orphaned, refers to nothing, and using it throws
// LuaError. Main thread only, like the environment.
//
//     LuaRef behaviour = env.DoString("return Enemy.New()")[0];
//     behaviour.CallMethod("Update");                    // behaviour:Update()
//     LuaRef update = behaviour.Get("Update");           // looked up once...
//     update.Call(behaviour);                            // ...called every frame
//     int hp = behaviour.Get<int>("hp");

#include <lua.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lua/bind/LuaEnvState.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/LuaStack.h"

namespace rook::lua {

class LuaRef {
public:
    LuaRef() noexcept = default;
    // A handle to the value at `index` of L's stack (any thread of an environment's state);
    // the stack stays as it is.
    LuaRef(lua_State* L, int index);
    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(const LuaRef& other);
    LuaRef& operator=(LuaRef&& other) noexcept;
    ~LuaRef();

    // Lets go of the value; the handle becomes empty.
    void Reset() noexcept;

    // Refers to a value (nil included) of an environment that still exists.
    bool alive() const noexcept { return env_ && env_->L; }
    // Lua's type tag (LUA_TTABLE...); LUA_TNIL for an empty or orphaned handle.
    int type() const noexcept;
    const char* typeName() const noexcept;
    bool isNil() const noexcept { return type() == LUA_TNIL; }
    bool isTable() const noexcept { return type() == LUA_TTABLE; }
    bool isFunction() const noexcept { return type() == LUA_TFUNCTION; }
    // The environment's main thread, or null.
    lua_State* state() const noexcept { return env_ ? env_->L : nullptr; }

    // Throws LuaError when Push onto L would: orphaned, or of another environment.
    void CheckPushable(lua_State* L) const {
        if (env_ && (!env_->L || LuaEnvState::Of(L) != env_.get())) ThrowCannotPush();
    }
    // Pushes the value onto L, a thread of the same environment; an empty handle pushes nil.
    void Push(lua_State* L) const {
        CheckPushable(L);
        if (env_) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        } else {
            lua_pushnil(L);
        }
    }

    template <class T>
    T As() const;
    // t[key], running __index as Lua would.
    template <class T = LuaRef, class K>
    T Get(const K& key) const;
    // t[key] = value, running __newindex as Lua would.
    template <class K, class V>
    void Set(const K& key, const V& value) const;
    // Calls the value with `args`. R is void, LuaRef (the first result), std::vector<LuaRef>
    // (all of them), std::tuple<...> (the first few) or any type the first result converts to.
    // A Lua error comes out as LuaError with the message and traceback.
    template <class R = void, class... A>
    R Call(const A&... args) const;
    // self:name(args...): t[name] called with the value itself first. A literal name is
    // found by Lua's string cache without hashing.
    template <class R = void, class... A>
    R CallMethod(const char* name, const A&... args) const;
    template <class R = void, class... A>
    R CallMethod(const std::string& name, const A&... args) const {
        return CallMethod<R>(name.c_str(), args...);
    }

    // The raw length (#t without __len).
    std::size_t Length() const;
    // The same Lua value (without __eq); false when either handle is empty or orphaned.
    bool RawEquals(const LuaRef& other) const noexcept;

private:
    // The main thread with room for `slots` more values; throws for an empty or orphaned handle.
    lua_State* Begin(int slots) const {
        if (!env_ || !env_->L) ThrowCannotUse();
        // Lua leaves LUA_MINSTACK free slots to native code (raw C functions that push many
        // values must check before calling into C++); only larger calls need to ask.
        if (slots > kFreeSlots && !lua_checkstack(env_->L, slots)) ThrowCannotUse();
        return env_->L;
    }
    static constexpr int kFreeSlots = LUA_MINSTACK - 4;
    [[noreturn]] void ThrowCannotUse() const;
    [[noreturn]] void ThrowCannotPush() const;

    std::shared_ptr<LuaEnvState> env_;
    int ref_ = LUA_NOREF;
};

// In a bound call: the remaining arguments as a parameter, several results as a return value.
struct Varargs {
    std::vector<LuaRef> values;
};

namespace detail {

// The message handler of every protected call: adds Lua's traceback to the message.
int Traceback(lua_State* L);
// Throws the error on top as LuaError, first popping `pop` values when given.
[[noreturn]] void ThrowCallError(lua_State* L, int status, int pop = 0);

// Arguments whose push cannot fail once CheckPlain has passed.
template <class A>
inline constexpr bool kPlainArgument =
    std::is_arithmetic_v<A> || std::is_enum_v<A> || std::is_same_v<A, LuaRef> || std::is_same_v<A, std::string> ||
    std::is_same_v<A, std::string_view> || std::is_same_v<A, const char*> || std::is_same_v<A, std::nullptr_t>;
template <class A>
void CheckPlain(lua_State* L, const A& value) {
    if constexpr (std::is_same_v<A, LuaRef>) value.CheckPushable(L);
}
// lua_pcall with `handler` as the message handler; an error becomes LuaError.
inline void PCall(lua_State* L, int nargs, int nresults, int handler) {
    const int status = lua_pcall(L, nargs, nresults, handler);
    if (status != LUA_OK) ThrowCallError(L, status);
}
// [obj, key] -> [obj, key, obj[key]], following __index as Lua does; answers the type.
int GetField(lua_State* L);
// [obj, key, value] -> [], as obj[key] = value.
void SetField(lua_State* L);
// Called as CallByName(name as light userdata, self, args...): self:name(args...).
int CallByName(lua_State* L);
// A description of the key at `index` for messages: "field 'hp'".
std::string FieldName(lua_State* L, int index);

template <class T>
T Convert(lua_State* L, int index, const char* what) {
    static_assert(Storable<T>, "a value taken from Lua needs an owning type (std::string)");
    try {
        return Stack<T>::Get(L, index);
    } catch (const ConversionError& e) {
        throw LuaError(std::string(what) + ": " + e.what());
    }
}

template <class R>
struct Results {
    static constexpr int kCount = 1;
    static R Take(lua_State* L, int first) { return Convert<R>(L, first, "result"); }
};
template <>
struct Results<void> {
    static constexpr int kCount = 0;
    static void Take(lua_State*, int) {}
};
template <>
struct Results<std::vector<LuaRef>> {
    static constexpr int kCount = LUA_MULTRET;
    static std::vector<LuaRef> Take(lua_State* L, int first) {
        std::vector<LuaRef> out;
        const int top = lua_gettop(L);
        out.reserve(static_cast<std::size_t>(top - first + 1));
        for (int i = first; i <= top; ++i) out.emplace_back(L, i);
        return out;
    }
};
template <class... T>
struct Results<std::tuple<T...>> {
    static constexpr int kCount = static_cast<int>(sizeof...(T));
    static std::tuple<T...> Take(lua_State* L, int first) {
        return Take(L, first, std::index_sequence_for<T...>{});
    }
    template <std::size_t... I>
    static std::tuple<T...> Take(lua_State* L, int first, std::index_sequence<I...>) {
        return std::tuple<T...>{Convert<T>(L, first + static_cast<int>(I), "result")...};
    }
};

}  // namespace detail

inline void Stack<LuaRef>::Push(lua_State* L, const LuaRef& value) { value.Push(L); }

template <class T>
T LuaRef::As() const {
    lua_State* L = Begin(1);
    StackGuard guard(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return detail::Convert<T>(L, -1, "value");
}

template <class T, class K>
T LuaRef::Get(const K& key) const {
    lua_State* L = Begin(6);
    StackGuard guard(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua::Push(L, key);
    detail::GetField(L);
    try {
        return Stack<T>::Get(L, -1);
    } catch (const ConversionError& e) {
        throw LuaError(detail::FieldName(L, -2) + ": " + e.what());
    }
}

template <class K, class V>
void LuaRef::Set(const K& key, const V& value) const {
    lua_State* L = Begin(7);
    StackGuard guard(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua::Push(L, key);
    lua::Push(L, value);
    detail::SetField(L);
}

template <class R, class... A>
R LuaRef::Call(const A&... args) const {
    constexpr int n = static_cast<int>(sizeof...(A));
    if constexpr (std::is_void_v<R> && (detail::kPlainArgument<A> && ... && true)) {
        // The per-frame shape: no results, and no argument that can fail to push once
        // checked, so the stack is put back without reading its top.
        lua_State* L = Begin(n + 2);
        (detail::CheckPlain(L, args), ...);
        lua_pushcfunction(L, &detail::Traceback);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        (lua::Push(L, args), ...);
        const int status = lua_pcall(L, n, 0, -(n + 2));
        if (status != LUA_OK) detail::ThrowCallError(L, status, 2);
        lua_pop(L, 1);
    } else {
        lua_State* L = Begin(n + 2);
        StackGuard guard(L);
        lua_pushcfunction(L, &detail::Traceback);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        (lua::Push(L, args), ...);
        detail::PCall(L, n, detail::Results<R>::kCount, guard.top() + 1);
        return detail::Results<R>::Take(L, guard.top() + 2);
    }
}

template <class R, class... A>
R LuaRef::CallMethod(const char* name, const A&... args) const {
    lua_State* L = Begin(static_cast<int>(sizeof...(A)) + 4);
    StackGuard guard(L);
    lua_pushcfunction(L, &detail::Traceback);
    lua_pushcfunction(L, &detail::CallByName);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    (lua::Push(L, args), ...);
    detail::PCall(L, static_cast<int>(sizeof...(A)) + 2, detail::Results<R>::kCount, guard.top() + 1);
    return detail::Results<R>::Take(L, guard.top() + 2);
}

}  // namespace rook::lua
