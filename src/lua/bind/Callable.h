#pragma once
// C++ callables exposed to Lua. A bound function is a Lua C closure over a FunctionSet: one or
// more overloads, tried in the order given, each converting its arguments with Stack<T>.
//
// The boundary: Lua (built as C) raises errors with longjmp, which would skip C++
// destructors. So C++ code never raises a Lua error itself; it throws, Protect catches, and
// lua_error runs only once every C++ object of the call is gone.

#include <lua.hpp>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lua/bind/ClassInfo.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/LuaStack.h"

namespace rook::lua {

namespace detail {

// Pushes "<chunk>:<line>: " + text, the position being the Lua code that made the call.
void PushErrorWhere(lua_State* L, const char* text);

}  // namespace detail

// Runs `body` (answering a number of results) and turns any exception it throws into a Lua
// error: a LuaError keeps its message, others get the calling line in front.
template <class Body>
int Protect(lua_State* L, Body&& body) {
    int results = -1;
    try {
        results = body();
    } catch (const LuaError& e) {
        lua_pushlstring(L, e.message().data(), e.message().size());
    } catch (const std::exception& e) {
        detail::PushErrorWhere(L, e.what());
    } catch (...) {
        detail::PushErrorWhere(L, "unknown C++ exception");
    }
    if (results < 0) return lua_error(L);
    return results;
}

namespace detail {

// A conversion failure at parameter `position` (0-based) of an overload.
struct BadArgument {
    std::size_t position;
    std::string message;
};

class Overload {
public:
    virtual ~Overload() = default;
    // Whether `count` arguments from stack index `first` fit.
    virtual bool Accepts(lua_State* L, int first, int count) const noexcept = 0;
    // Answers the number of results pushed; throws BadArgument for an argument that does not convert.
    virtual int Invoke(lua_State* L, int first) = 0;
    // The most arguments it takes; -1 when it takes any number.
    virtual int MaxArguments() const noexcept = 0;
};

struct FunctionSet {
    std::string name;                       // as messages show it: "Transform:SetParent"
    int first = 1;                          // stack index of the first parameter
    const ClassInfo* self = nullptr;        // methods: the class the first parameter must be
    std::vector<std::unique_ptr<Overload>> overloads;
    // A call with more arguments than the one overload takes is an error, except for
    // metamethods, which Lua calls with operands of its own choosing (unary ones get two).
    bool strictArity = true;

    int Call(lua_State* L);
};

// Pushes a closure over a new FunctionSet holding `overload`.
void PushFunction(lua_State* L, std::string name, int first, const ClassInfo* self, std::unique_ptr<Overload> overload);
// Lets the bound function at `index` take extra arguments (metamethods).
void RelaxArity(lua_State* L, int index);
// What the value at `index` is as a bound function: 1 a class-level function, 2 an instance
// member (it checks its self), 0 anything else (raw C functions, Lua functions, other values).
// For tools that inspect a script face without calling into it.
int BoundKind(lua_State* L, int index);
// Adds the overload to the bound function at `index`, taking it; false, leaving it, when the
// value there is no bound function.
bool AddOverload(lua_State* L, int index, std::unique_ptr<Overload>& overload);

template <class... T>
struct TypeList {};

template <class F>
struct Signature : Signature<decltype(&std::remove_cvref_t<F>::operator())> {};
template <class R, class... P>
struct Signature<R(P...)> {
    using Result = R;
    using Params = TypeList<P...>;
};
template <class R, class... P>
struct Signature<R (*)(P...)> : Signature<R(P...)> {};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const> : Signature<R(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...)> : Signature<R(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R(P...)> {};

// How one parameter is taken from the stack: Stored lives for the call, Pass hands it over.
template <class P>
struct Arg {
    using D = std::remove_cvref_t<P>;
    using Stored = D;
    static constexpr bool kRest = false;
    static bool Is(lua_State* L, int index) noexcept { return Stack<D>::Is(L, index); }
    static Stored Get(lua_State* L, int index) { return Stack<D>::Get(L, index); }
    static decltype(auto) Pass(Stored& value) {
        if constexpr (std::is_lvalue_reference_v<P>) {
            return (value);
        } else {
            return std::move(value);
        }
    }
};

// A reference to an exposed object is the object itself, not a copy.
template <class P>
    requires(std::is_lvalue_reference_v<P> && ObjectType<P>)
struct Arg<P> {
    using D = std::remove_cvref_t<P>;
    using Stored = D*;
    static constexpr bool kRest = false;
    static bool Is(lua_State* L, int index) noexcept { return Stack<D>::Is(L, index); }
    static Stored Get(lua_State* L, int index) { return Stack<D>::GetPointer(L, index); }
    static D& Pass(Stored value) { return *value; }
};

template <class P>
    requires std::is_same_v<std::remove_cvref_t<P>, Varargs>
struct Arg<P> {
    using Stored = Varargs;
    static constexpr bool kRest = true;
    static bool Is(lua_State*, int) noexcept { return true; }
    static Stored Get(lua_State* L, int index) {
        Varargs rest;
        for (int i = index, top = lua_gettop(L); i <= top; ++i) rest.values.emplace_back(L, i);
        return rest;
    }
    static Varargs& Pass(Stored& value) { return value; }
};

template <class P>
typename Arg<P>::Stored GetArg(lua_State* L, int index, std::size_t position) {
    try {
        return Arg<P>::Get(L, index);
    } catch (const ConversionError& e) {
        throw BadArgument{position, e.what()};
    }
}

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Pushes what a bound call returned (declared type R); answers the number of values.
template <class R, class V>
int PushResult(lua_State* L, V&& value) {
    using D = std::remove_cvref_t<R>;
    if constexpr (IsTuple<D>::value) {
        std::apply([L](const auto&... item) { (lua::Push(L, item), ...); }, value);
        return static_cast<int>(std::tuple_size_v<D>);
    } else if constexpr (std::is_same_v<D, Varargs>) {
        if (!lua_checkstack(L, static_cast<int>(value.values.size()))) throw std::runtime_error("too many results");
        for (const auto& v : value.values) v.Push(L);
        return static_cast<int>(value.values.size());
    } else if constexpr (ObjectType<D> && std::is_lvalue_reference_v<R> &&
                         !std::is_const_v<std::remove_reference_t<R>>) {
        PushReference(L, &value);
        return 1;
    } else if constexpr (ObjectType<D> && !std::is_reference_v<R>) {
        PushObject(L, std::make_shared<D>(std::forward<V>(value)));
        return 1;
    } else {
        lua::Push(L, value);
        return 1;
    }
}

template <class F, class R, class... P>
class BoundOverload final : public Overload {
public:
    explicit BoundOverload(F f) : f_(std::move(f)) {}

    bool Accepts(lua_State* L, int first, int count) const noexcept override {
        constexpr bool rest = (Arg<P>::kRest || ... || false);
        if (!rest && count > static_cast<int>(sizeof...(P))) return false;
        return AcceptsAll(L, first, std::index_sequence_for<P...>{});
    }

    int Invoke(lua_State* L, int first) override { return InvokeWith(L, first, std::index_sequence_for<P...>{}); }

    int MaxArguments() const noexcept override {
        constexpr bool rest = (Arg<P>::kRest || ... || false);
        return rest ? -1 : static_cast<int>(sizeof...(P));
    }

private:
    template <std::size_t... I>
    static bool AcceptsAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        return (Arg<P>::Is(L, first + static_cast<int>(I)) && ... && true);
    }

    template <std::size_t... I>
    int InvokeWith([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        std::tuple<typename Arg<P>::Stored...> args{GetArg<P>(L, first + static_cast<int>(I), I)...};
        if constexpr (std::is_void_v<R>) {
            std::invoke(f_, Arg<P>::Pass(std::get<I>(args))...);
            return 0;
        } else {
            return PushResult<R>(L, std::invoke(f_, Arg<P>::Pass(std::get<I>(args))...));
        }
    }

    F f_;
};

template <class F, class R, class... P>
std::unique_ptr<Overload> MakeOverload(F f, TypeList<P...>) {
    return std::make_unique<BoundOverload<F, R, P...>>(std::move(f));
}

// Any function, function pointer or lambda as an overload.
template <class F>
std::unique_ptr<Overload> MakeOverload(F f) {
    using S = Signature<std::decay_t<F>>;
    return MakeOverload<std::decay_t<F>, typename S::Result>(std::move(f), typename S::Params{});
}

template <class T, class M, class... P>
auto MemberCaller(M member, TypeList<P...>) {
    using R = typename Signature<M>::Result;
    return [member](T& self, P... args) -> R { return (self.*member)(std::forward<P>(args)...); };
}

// A member function of C (T or a base of T) as a callable taking the object first.
template <class T, class M>
auto AsMethod(M member) {
    if constexpr (std::is_member_function_pointer_v<M>) {
        return MemberCaller<T>(member, typename Signature<M>::Params{});
    } else {
        return member;
    }
}

}  // namespace detail

// Pushes `f` as a Lua function; `name` is what error messages call it.
template <class F>
void PushFunction(lua_State* L, std::string name, F f) {
    detail::PushFunction(L, std::move(name), 1, nullptr, detail::MakeOverload(std::move(f)));
}

// A Lua function taken as a C++ callback, and a C++ callback given to Lua. A callback kept
// after its environment is gone throws LuaError when called.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    static bool Is(lua_State* L, int index) noexcept {
        return lua_isnoneornil(L, index) || lua_type(L, index) == LUA_TFUNCTION;
    }
    static std::function<R(A...)> Get(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return {};
        if (lua_type(L, index) != LUA_TFUNCTION) ThrowExpected(L, index, "function");
        return [fn = LuaRef(L, index)](A... args) -> R { return fn.template Call<R>(args...); };
    }
    static void Push(lua_State* L, const std::function<R(A...)>& f) {
        if (!f) {
            lua_pushnil(L);
            return;
        }
        PushFunction(L, "function", f);
    }
};

}  // namespace rook::lua
