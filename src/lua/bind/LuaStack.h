#pragma once
// Conversion of C++ values to and from the Lua stack. Stack<T> has Push, Get (throws
// ConversionError naming what was expected) and Is (whether Get would succeed; it picks
// among overloads). Supported:
//
//   bool, integers (range-checked; 64-bit unsigned wraps), floating point, enums (as numbers)
//   std::string, std::string_view, const char*: bytes; a number is taken as Lua writes it
//   std::nullptr_t (nil), std::optional<T> (nil is empty)
//   std::vector<T> (a 1-based table), std::map and std::unordered_map (tables)
//   LuaRef (any value), and in bound calls Varargs (the remaining arguments, several results)
//   exposed classes: std::shared_ptr<T> and T* carry the object, T a copy of it
//
// Get reads without running metamethods, so a conversion cannot raise a Lua error.

#include <lua.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lua/bind/ClassInfo.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/ObjectBox.h"

namespace rook::lua {

class LuaRef;

// Throws ConversionError "<expected> expected, got <type of the value at index>".
[[noreturn]] void ThrowExpected(lua_State* L, int index, const std::string& expected);

// Restores the stack top on leaving a scope, on every path.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) noexcept : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    int top() const noexcept { return top_; }

private:
    lua_State* L_;
    int top_;
};

template <class T>
concept WeakFromThis = requires(T* p) { p->weak_from_this().lock(); };

// Pushes an exposed object, as the most derived exposed class it really is.
template <class T>
void PushObject(lua_State* L, const std::shared_ptr<T>& object) {
    using U = std::remove_cv_t<T>;
    U* raw = const_cast<U*>(object.get());
    if (!raw) {
        lua_pushnil(L);
        return;
    }
    const ClassInfo* cls = &ClassOf<U>();
    void* typed = raw;
    const void* identity = raw;
    if constexpr (std::is_polymorphic_v<U>) {
        identity = dynamic_cast<const void*>(raw);
        const ClassInfo* real = FindDynamicType(typeid(*raw));
        if (real && real != cls && box::HasMetatable(L, *real)) {
            cls = real;
            typed = const_cast<void*>(identity);
        }
    }
    box::Push(L, std::shared_ptr<void>(object, typed), typed, *cls, identity);
}

// Pushes an object the caller refers to: shared when it is owned by a shared_ptr, otherwise
// a reference that the process must keep alive for as long as scripts may use it.
template <class T>
void PushReference(lua_State* L, T* object) {
    if constexpr (WeakFromThis<T>) {
        if (object) {
            if (auto owner = object->weak_from_this().lock()) {
                PushObject(L, std::shared_ptr<T>(owner, object));
                return;
            }
        }
    }
    PushObject(L, std::shared_ptr<T>(std::shared_ptr<T>(), object));
}

// The primary template serves exposed classes by value: a copy travels.
template <class T, class Enable = void>
struct Stack {
    static_assert(std::is_class_v<T> && !std::is_const_v<T>, "no conversion between Lua and this C++ type");
    static constexpr bool kIsObject = true;

    static bool Is(lua_State* L, int index) noexcept {
        ObjectBox* b = box::To(L, index);
        return b && b->object && box::Cast(*b, ClassOf<T>());
    }
    static T* GetPointer(lua_State* L, int index) {
        ObjectBox* b = box::To(L, index);
        void* object = b && b->object ? box::Cast(*b, ClassOf<T>()) : nullptr;
        if (!object) ThrowExpected(L, index, ClassOf<T>().DisplayName());
        return static_cast<T*>(object);
    }
    static std::shared_ptr<T> GetShared(lua_State* L, int index) {
        T* object = GetPointer(L, index);
        return std::shared_ptr<T>(box::To(L, index)->owner, object);
    }
    static T Get(lua_State* L, int index)
        requires std::is_copy_constructible_v<T>
    {
        return *GetPointer(L, index);
    }
    static void Push(lua_State* L, const T& value)
        requires std::is_copy_constructible_v<T>
    {
        PushObject(L, std::make_shared<T>(value));
    }
};

template <class T>
concept ObjectType = requires { Stack<std::remove_cvref_t<T>>::kIsObject; };

template <class T>
struct Stack<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    static bool Is(lua_State* L, int index) noexcept { return lua_isnoneornil(L, index) || Stack<U>::Is(L, index); }
    static std::shared_ptr<T> Get(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return nullptr;
        return Stack<U>::GetShared(L, index);
    }
    static void Push(lua_State* L, const std::shared_ptr<T>& object) { PushObject(L, object); }
};

template <class T>
    requires ObjectType<T>
struct Stack<T*> {
    using U = std::remove_cv_t<T>;
    static bool Is(lua_State* L, int index) noexcept { return lua_isnoneornil(L, index) || Stack<U>::Is(L, index); }
    static T* Get(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return nullptr;
        return Stack<U>::GetPointer(L, index);
    }
    static void Push(lua_State* L, T* object) { PushReference(L, const_cast<U*>(object)); }
};

template <>
struct Stack<bool> {
    static bool Is(lua_State* L, int index) noexcept { return lua_type(L, index) == LUA_TBOOLEAN; }
    static bool Get(lua_State* L, int index) {
        if (!Is(L, index)) ThrowExpected(L, index, "boolean");
        return lua_toboolean(L, index) != 0;
    }
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool InRange(lua_Integer v) noexcept {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
            return true;  // the full 64 bits, as Lua keeps them
        } else {
            return std::in_range<T>(v);
        }
    }
    static bool Is(lua_State* L, int index) noexcept {
        int exact = 0;
        const lua_Integer v = lua_type(L, index) == LUA_TNUMBER ? lua_tointegerx(L, index, &exact) : 0;
        return exact && InRange(v);
    }
    static T Get(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TNUMBER) ThrowExpected(L, index, "number");
        int exact = 0;
        const lua_Integer v = lua_tointegerx(L, index, &exact);
        if (!exact) throw ConversionError("number has no integer representation");
        if (!InRange(v)) throw ConversionError("integer " + std::to_string(v) + " out of range");
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T value) { lua_pushinteger(L, static_cast<lua_Integer>(value)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Is(lua_State* L, int index) noexcept { return lua_type(L, index) == LUA_TNUMBER; }
    static T Get(lua_State* L, int index) {
        if (!Is(L, index)) ThrowExpected(L, index, "number");
        return static_cast<T>(lua_tonumber(L, index));
    }
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using Number = Stack<std::underlying_type_t<T>>;
    static bool Is(lua_State* L, int index) noexcept { return Number::Is(L, index); }
    static T Get(lua_State* L, int index) { return static_cast<T>(Number::Get(L, index)); }
    static void Push(lua_State* L, T value) { Number::Push(L, static_cast<std::underlying_type_t<T>>(value)); }
};

// Text: what lua_tolstring accepts. Views and pointers point into Lua's string, valid while
// the value stays on the stack (a bound call's arguments do).
struct StringStack {
    static bool Is(lua_State* L, int index) noexcept {
        const int t = lua_type(L, index);
        return t == LUA_TSTRING || t == LUA_TNUMBER;
    }
    static std::string_view View(lua_State* L, int index) {
        if (!Is(L, index)) ThrowExpected(L, index, "string");
        std::size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        return {data, size};
    }
};

template <>
struct Stack<std::string> : StringStack {
    static std::string Get(lua_State* L, int index) { return std::string(View(L, index)); }
    static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
};

template <>
struct Stack<std::string_view> : StringStack {
    static std::string_view Get(lua_State* L, int index) { return View(L, index); }
    static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
};

template <>
struct Stack<const char*> : StringStack {
    static const char* Get(lua_State* L, int index) { return View(L, index).data(); }
    static void Push(lua_State* L, const char* value) {
        if (value) {
            lua_pushstring(L, value);
        } else {
            lua_pushnil(L);
        }
    }
};

template <>
struct Stack<std::nullptr_t> {
    static bool Is(lua_State* L, int index) noexcept { return lua_isnoneornil(L, index); }
    static std::nullptr_t Get(lua_State* L, int index) {
        if (!Is(L, index)) ThrowExpected(L, index, "nil");
        return nullptr;
    }
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// Lua functions as C++ callbacks and back; defined in Callable.h.
template <class R, class... A>
struct Stack<std::function<R(A...)>>;

template <>
struct Stack<LuaRef> {
    static bool Is(lua_State*, int) noexcept { return true; }
    static LuaRef Get(lua_State* L, int index);
    static void Push(lua_State* L, const LuaRef& value);
};

template <class T>
struct Stack<std::optional<T>> {
    static bool Is(lua_State* L, int index) noexcept { return lua_isnoneornil(L, index) || Stack<T>::Is(L, index); }
    static std::optional<T> Get(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return std::nullopt;
        return Stack<T>::Get(L, index);
    }
    static void Push(lua_State* L, const std::optional<T>& value) {
        if (value) {
            Stack<T>::Push(L, *value);
        } else {
            lua_pushnil(L);
        }
    }
};

// Elements of a table are read off the stack at once: they cannot be views into it.
template <class T>
concept Storable = !std::is_same_v<T, std::string_view> && !std::is_same_v<T, const char*>;

template <class T>
struct Stack<std::vector<T>> {
    static_assert(Storable<T>, "a table element needs an owning type (std::string)");
    static bool Is(lua_State* L, int index) noexcept { return lua_type(L, index) == LUA_TTABLE; }
    static std::vector<T> Get(lua_State* L, int index) {
        if (!Is(L, index)) ThrowExpected(L, index, "table");
        index = lua_absindex(L, index);
        if (!lua_checkstack(L, 2)) throw ConversionError("Lua stack overflow");
        StackGuard guard(L);
        const auto size = static_cast<lua_Integer>(lua_rawlen(L, index));
        std::vector<T> out;
        out.reserve(static_cast<std::size_t>(size));
        for (lua_Integer i = 1; i <= size; ++i) {
            lua_rawgeti(L, index, i);
            try {
                out.push_back(Stack<T>::Get(L, -1));
            } catch (const ConversionError& e) {
                throw ConversionError("element " + std::to_string(i) + ": " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static void Push(lua_State* L, const std::vector<T>& values) {
        if (!lua_checkstack(L, 3)) throw ConversionError("Lua stack overflow");
        lua_createtable(L, static_cast<int>(values.size()), 0);
        lua_Integer i = 0;
        for (const auto& v : values) {
            Stack<T>::Push(L, v);
            lua_rawseti(L, -2, ++i);
        }
    }
};

// Throws for a key on top of the stack that a table cannot take (nil, NaN).
void CheckTableKey(lua_State* L);

template <class Map>
struct MapStack {
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    static_assert(Storable<K> && Storable<V>, "a table entry needs owning types (std::string)");
    static bool Is(lua_State* L, int index) noexcept { return lua_type(L, index) == LUA_TTABLE; }
    static Map Get(lua_State* L, int index) {
        if (!Is(L, index)) ThrowExpected(L, index, "table");
        index = lua_absindex(L, index);
        if (!lua_checkstack(L, 4)) throw ConversionError("Lua stack overflow");
        StackGuard guard(L);
        Map out;
        lua_pushnil(L);
        while (lua_next(L, index)) {
            // Convert a copy of the key: turning a number into text in place would derail lua_next.
            lua_pushvalue(L, -2);
            K key = Stack<K>::Get(L, -1);
            V value = Stack<V>::Get(L, -2);
            out.emplace(std::move(key), std::move(value));
            lua_pop(L, 2);
        }
        return out;
    }
    static void Push(lua_State* L, const Map& values) {
        if (!lua_checkstack(L, 4)) throw ConversionError("Lua stack overflow");
        lua_createtable(L, 0, static_cast<int>(values.size()));
        for (const auto& [k, v] : values) {
            Stack<K>::Push(L, k);
            CheckTableKey(L);
            Stack<V>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
};

template <class K, class V, class C, class A>
struct Stack<std::map<K, V, C, A>> : MapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Stack<std::unordered_map<K, V, H, E, A>> : MapStack<std::unordered_map<K, V, H, E, A>> {};

// Pushes any supported value; an object travels as a copy (see PushReference).
template <class T>
void Push(lua_State* L, const T& value) {
    if constexpr (std::is_array_v<T>) {
        Stack<const char*>::Push(L, value);
    } else {
        Stack<T>::Push(L, value);
    }
}

}  // namespace rook::lua
