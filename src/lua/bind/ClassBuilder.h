#pragma once
// Exposes a C++ class to scripts: a subsystem describes its class's script face in one file
// beside it (wrap_Version.cpp), usually inside ROOK_SCRIPT_FACE (ScriptFace.h).
//
//     ClassBuilder<Version>(env, "Version")
//         .Constructor<std::string>()                        -- Version("1.2.3")
//         .Function("Parse", &Version::Parse)                -- Version.Parse(text)
//         .Method("CompareTo", &Version::CompareTo)          -- v:CompareTo(other)
//         .Field("Major", &Version::Major)                   -- v.Major, v.Major = 2
//         .Property("Text", &Version::Text, &Version::SetText)
//         .StaticProperty("Current", &Version::Current)      -- Version.Current
//         .Enum("Part", {{"Major", 0}, {"Minor", 1}})       -- Version.Part.Minor
//         .Event("Changed", &Version::Changed);              -- v.Changed:Add(fn)
//
// Naming a method twice adds an overload; overloads are tried in the order given, the first
// whose arguments fit (by count and type) runs. Instance members take the object first: a
// member function, or any callable whose first parameter is T&, const T& or
// std::shared_ptr<T>. A field or property of a class type reads as a copy.

#include <lua.hpp>

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lua/bind/Callable.h"
#include "lua/bind/ClassInfo.h"
#include "lua/bind/ClassTable.h"
#include "lua/bind/Event.h"
#include "lua/bind/FaceCatalog.h"
#include "lua/bind/LuaEnv.h"
#include "platform/engine/scene/Object.h"

namespace rook::lua {

struct EnumValue {
    const char* name;
    lua_Integer value;
};

// Makes the global table `name` of enumeration values (numbers).
void ExposeEnum(lua_State* L, std::string_view name, std::initializer_list<EnumValue> values);
inline void ExposeEnum(LuaEnv& env, std::string_view name, std::initializer_list<EnumValue> values) {
    ExposeEnum(env.state(), name, values);
}

namespace detail {
template <class... A>
struct EventFace;
// Pushes a new table of the values.
void PushEnumTable(lua_State* L, std::initializer_list<EnumValue> values);
}  // namespace detail

template <class T>
class ClassBuilder {
public:
    ClassBuilder(LuaEnv& env, std::string name) : ClassBuilder(env.state(), std::move(name)) {}

    // `global` false keeps the class table out of the globals (classes scripts never name).
    ClassBuilder(lua_State* L, std::string name, bool global = true) : L_(L), info_(ClassOf<T>()) {
        if (!info_.name.empty() && info_.name != name) {
            throw std::logic_error("class " + info_.name + " cannot be exposed again as " + name);
        }
        info_.name = std::move(name);
        if constexpr (std::is_polymorphic_v<T>) RegisterDynamicType(info_);
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            info_.isDestroyed = [](void* p) { return static_cast<T*>(p)->destroyed(); };
            info_.describe = [](void* p) { return static_cast<T*>(p)->Describe(); };
        } else if constexpr (requires(const T& t) {
                                 { t.ToString() } -> std::convertible_to<std::string>;
                             }) {
            info_.describe = [](void* p) { return std::string(static_cast<const T*>(p)->ToString()); };
        }
        if constexpr (std::equality_comparable<T>) {
            info_.equals = [](void* a, void* b) { return *static_cast<T*>(a) == *static_cast<T*>(b); };
        }
        if constexpr (requires(const T& a) {
                          { a < a } -> std::convertible_to<bool>;
                      }) {
            info_.less = [](void* a, void* b) { return *static_cast<T*>(a) < *static_cast<T*>(b); };
        }
        detail::OpenClass(L_, info_, global);
        detail::RecordClass(L_, info_, global);
    }

    template <class B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B> needs a base class of T");
        info_.base = &ClassOf<B>();
        info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    // T(A...) from scripts: calling the class table.
    template <class... A>
    ClassBuilder& Constructor() {
        return Constructor([](A... args) { return std::make_shared<T>(std::forward<A>(args)...); });
    }
    // A factory answering std::shared_ptr<T> (or T) from the script's arguments.
    template <class F>
    ClassBuilder& Constructor(F factory) {
        StackGuard guard(L_);
        detail::RecordMember(L_, info_, info_.name, MemberKind::Constructor);
        auto overload = detail::MakeOverload(std::move(factory));
        detail::PushInstanceSlot(L_, info_, detail::kClassTable);
        lua_getmetatable(L_, -1);
        lua_getfield(L_, -1, "__call");
        const bool added = detail::AddOverload(L_, -1, overload);
        lua_pop(L_, 3);
        if (!added) {
            detail::PushFunction(L_, info_.name, 2, nullptr, std::move(overload));
            detail::SetClassMetamethod(L_, info_, "__call");
        }
        return *this;
    }

    // A class-level function, called with '.'.
    template <class F>
    ClassBuilder& Function(std::string_view name, F f) {
        StackGuard guard(L_);
        detail::RecordMember(L_, info_, name, MemberKind::Function);
        auto overload = detail::MakeOverload(std::move(f));
        detail::PushInstanceSlot(L_, info_, detail::kClassTable);
        const int table = lua_gettop(L_);
        lua_pushlstring(L_, name.data(), name.size());
        lua_rawget(L_, table);
        const bool added = detail::AddOverload(L_, -1, overload);
        lua_pop(L_, 1);
        if (!added) {
            const std::string display = info_.name + "." + std::string(name);
            detail::PushFunction(L_, display, 1, nullptr, std::move(overload));
            detail::StoreMember(L_, table, name, display);
        }
        lua_pop(L_, 1);
        return *this;
    }

    // An instance method, called with ':'.
    template <class F>
    ClassBuilder& Method(std::string_view name, F f) {
        StackGuard guard(L_);
        detail::RecordMember(L_, info_, name, MemberKind::Method);
        auto overload = detail::MakeOverload(detail::AsMethod<T>(std::move(f)));
        detail::PushInstanceSlot(L_, info_, detail::kMethods);
        const int methods = lua_gettop(L_);
        lua_pushlstring(L_, name.data(), name.size());
        lua_rawget(L_, methods);
        if (detail::AddOverload(L_, -1, overload)) {
            lua_pop(L_, 2);
            return *this;
        }
        lua_pop(L_, 1);
        detail::PushFunction(L_, info_.name + ":" + std::string(name), 1, &info_, std::move(overload));
        StoreInstance(methods, name);
        return *this;
    }

    // A metamethod of the instances ("__add", "__mul", "__unm", "__len", "__call"...). Lua
    // passes the operands as they stand, so `number * vector` reaches __mul with the number
    // first; naming the event twice adds an overload.
    template <class F>
    ClassBuilder& Meta(const char* event, F f) {
        for (const char* own : {"__index", "__newindex", "__gc", "__eq", "__lt", "__le", "__tostring", "__name",
                                "__metatable", "__close", "__mode"}) {
            if (std::string_view(event) == own) throw std::logic_error(info_.name + ": " + event + " is the binding's own");
        }
        StackGuard guard(L_);
        detail::RecordMember(L_, info_, event, MemberKind::Metamethod);
        auto overload = detail::MakeOverload(std::move(f));
        lua_rawgetp(L_, LUA_REGISTRYINDEX, &info_);
        lua_getfield(L_, -1, event);
        if (!detail::AddOverload(L_, -1, overload)) {
            lua_pop(L_, 1);
            detail::PushFunction(L_, info_.name + "." + event, 1, nullptr, std::move(overload));
            detail::RelaxArity(L_, -1);
            lua_setfield(L_, -2, event);
        }
        return *this;
    }

    // How tostring() shows an object; `f` is a function or a lambda without captures.
    ClassBuilder& ToString(std::string (*f)(const T&)) {
        static std::string (*describe)(const T&) = nullptr;
        describe = f;
        info_.describe = [](void* p) { return describe(*static_cast<const T*>(p)); };
        return *this;
    }

    // The native bytes an object keeps alive, for classes whose objects can hold a lot (a
    // buffer's capacity): Lua's collector counts them as if Lua had allocated them, at
    // creation and after each method call that grows them (NativeMemory.h). `f` is a
    // function or a lambda without captures, and must not throw. Report only what collecting
    // the script's object can free: not assets that their bundle keeps alive anyway.
    ClassBuilder& NativeBytes(std::size_t (*f)(const T&)) {
        static std::size_t (*measure)(const T&) = nullptr;
        measure = f;
        info_.nativeBytes = [](void* p) { return measure(*static_cast<const T*>(p)); };
        return *this;
    }

    // Raw Lua C functions, for what the conversions cannot express. They must not raise a
    // Lua error while C++ objects are alive (see Protect).
    ClassBuilder& RawFunction(std::string_view name, lua_CFunction f) {
        StackGuard guard(L_);
        detail::RecordMember(L_, info_, name, MemberKind::Function);
        detail::PushInstanceSlot(L_, info_, detail::kClassTable);
        lua_pushcfunction(L_, f);
        detail::StoreMember(L_, -2, name, info_.name + "." + std::string(name));
        lua_pop(L_, 1);
        return *this;
    }
    ClassBuilder& RawMethod(std::string_view name, lua_CFunction f) {
        StackGuard guard(L_);
        detail::RecordMember(L_, info_, name, MemberKind::Method);
        detail::PushInstanceSlot(L_, info_, detail::kMethods);
        lua_pushcfunction(L_, f);
        StoreInstance(lua_gettop(L_) - 1, name);
        return *this;
    }

    // A data member, read and written as a field; read-only when it is const.
    template <class M, class C>
    ClassBuilder& Field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must be a member of T or of its base");
        auto get = [member](const T& self) -> const M& { return self.*member; };
        if constexpr (std::is_const_v<M> || !std::is_copy_assignable_v<M>) {
            return AddProperty(name, std::move(get));
        } else {
            return AddProperty(name, std::move(get), [member](T& self, M value) { self.*member = std::move(value); });
        }
    }

    // A property read (and written) as a field through a getter (and setter).
    template <class G>
    ClassBuilder& Property(std::string_view name, G getter) {
        return AddProperty(name, detail::AsMethod<T>(std::move(getter)));
    }
    template <class G, class S>
    ClassBuilder& Property(std::string_view name, G getter, S setter) {
        return AddProperty(name, detail::AsMethod<T>(std::move(getter)), detail::AsMethod<T>(std::move(setter)));
    }

    // Class-level variables and properties: Class.name.
    template <class V>
    ClassBuilder& StaticField(std::string_view name, V* variable) {
        auto get = [variable]() -> const V& { return *variable; };
        if constexpr (std::is_const_v<V>) {
            return AddStaticProperty(name, std::move(get));
        } else {
            return AddStaticProperty(name, std::move(get), [variable](V value) { *variable = std::move(value); });
        }
    }
    template <class G>
    ClassBuilder& StaticProperty(std::string_view name, G getter) {
        return AddStaticProperty(name, std::move(getter));
    }
    template <class G, class S>
    ClassBuilder& StaticProperty(std::string_view name, G getter, S setter) {
        return AddStaticProperty(name, std::move(getter), std::move(setter));
    }

    // An enumeration inside the class table: Class.name.Value.
    ClassBuilder& Enum(std::string_view name, std::initializer_list<EnumValue> values) {
        StackGuard guard(L_);
        detail::PushInstanceSlot(L_, info_, detail::kClassTable);
        detail::PushEnumTable(L_, values);
        detail::StoreMember(L_, -2, name, info_.name + "." + std::string(name));
        detail::RecordMember(L_, info_, name, MemberKind::Enum);
        lua_pop(L_, 1);
        return *this;
    }

    // An event member: obj.name is an object with Add(fn) and Remove(fn).
    template <class C, class... A>
    ClassBuilder& Event(std::string_view name, ::rook::Event<A...> C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the event must be a member of T or of its base");
        ClassOf<::rook::Event<A...>>().install = &detail::EventFace<A...>::Install;
        AddProperty(name, [member](const std::shared_ptr<T>& self) {
            return std::shared_ptr<::rook::Event<A...>>(self, &(self.get()->*member));
        });
        detail::RecordMember(L_, info_, name, MemberKind::Event);
        return *this;
    }
    // An event of a kind bound elsewhere (its own class answering Add and Remove), read
    // through `getter` and recorded as an event: the toolkit's listeners.
    template <class G>
    ClassBuilder& EventProperty(std::string_view name, G getter) {
        AddProperty(name, detail::AsMethod<T>(std::move(getter)));
        detail::RecordMember(L_, info_, name, MemberKind::Event);
        return *this;
    }
    // A class-level event: Class.name.
    template <class... A>
    ClassBuilder& StaticEvent(std::string_view name, ::rook::Event<A...>* event) {
        ClassOf<::rook::Event<A...>>().install = &detail::EventFace<A...>::Install;
        AddStaticProperty(name, [event]() {
            return std::shared_ptr<::rook::Event<A...>>(std::shared_ptr<::rook::Event<A...>>(), event);
        });
        detail::RecordMember(L_, info_, name, MemberKind::ClassEvent);
        return *this;
    }

private:
    // Pops a method and stores it in the methods table at `methods` (popped too), refusing a
    // name that a property has.
    void StoreInstance(int methods, std::string_view name) {
        detail::PushInstanceSlot(L_, info_, detail::kGetters);
        lua_insert(L_, -2);
        const int getters = lua_gettop(L_) - 1;
        detail::StoreMember(L_, methods, name, info_.name + "." + std::string(name), getters);
        lua_pop(L_, 2);
    }

    template <class G>
    ClassBuilder& AddProperty(std::string_view name, G getter) {
        StackGuard guard(L_);
        const std::string display = info_.name + "." + std::string(name);
        detail::PushInstanceSlot(L_, info_, detail::kMethods);
        detail::PushInstanceSlot(L_, info_, detail::kGetters);
        const int getters = lua_gettop(L_);
        detail::PushFunction(L_, display, 1, &info_, detail::MakeOverload(std::move(getter)));
        detail::StoreMember(L_, getters, name, display, getters - 1);
        lua_pop(L_, 2);
        detail::RecordMember(L_, info_, name, MemberKind::Field);
        return *this;
    }
    template <class G, class S>
    ClassBuilder& AddProperty(std::string_view name, G getter, S setter) {
        StackGuard guard(L_);
        AddProperty(name, std::move(getter));
        const std::string display = info_.name + "." + std::string(name);
        detail::PushInstanceSlot(L_, info_, detail::kSetters);
        detail::PushFunction(L_, display, 1, &info_, detail::MakeOverload(std::move(setter)));
        detail::StoreMember(L_, -2, name, display);
        lua_pop(L_, 1);
        detail::RecordMember(L_, info_, name, MemberKind::WritableField);
        return *this;
    }

    template <class G>
    ClassBuilder& AddStaticProperty(std::string_view name, G getter) {
        StackGuard guard(L_);
        const std::string display = info_.name + "." + std::string(name);
        detail::PushInstanceSlot(L_, info_, detail::kClassTable);
        detail::PushStaticSlot(L_, info_, detail::kStaticGetters);
        const int getters = lua_gettop(L_);
        detail::PushFunction(L_, display, 1, nullptr, detail::MakeOverload(std::move(getter)));
        detail::StoreMember(L_, getters, name, display, getters - 1);
        lua_pop(L_, 2);
        detail::RecordMember(L_, info_, name, MemberKind::ClassField);
        return *this;
    }
    template <class G, class S>
    ClassBuilder& AddStaticProperty(std::string_view name, G getter, S setter) {
        StackGuard guard(L_);
        AddStaticProperty(name, std::move(getter));
        const std::string display = info_.name + "." + std::string(name);
        detail::PushStaticSlot(L_, info_, detail::kStaticSetters);
        detail::PushFunction(L_, display, 1, nullptr, detail::MakeOverload(std::move(setter)));
        detail::StoreMember(L_, -2, name, display);
        lua_pop(L_, 1);
        detail::RecordMember(L_, info_, name, MemberKind::WritableClassField);
        return *this;
    }

    lua_State* L_;
    ClassInfo& info_;
};

namespace detail {

// The script face of every Event<A...>: installed in an environment the first time an event
// of that signature reaches it.
template <class... A>
struct EventFace {
    using E = ::rook::Event<A...>;

    static void Install(lua_State* L) {
        ClassBuilder<E>(L, "Event", false)
            .Method("Add",
                    [](E& event, const LuaRef& fn) {
                        if (!fn.isFunction()) throw ConversionError("Add needs a function, got " + std::string(fn.typeName()));
                        event.Add(fn);
                    })
            .Method("Remove", [](E& event, const LuaRef& fn) { event.Remove(fn); });
    }
};

}  // namespace detail
}  // namespace rook::lua
