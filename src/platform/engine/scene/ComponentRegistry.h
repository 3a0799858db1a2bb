#pragma once
// Component types by name, for AddComponent("TypeName") and for the fresh components
// Instantiate gives a clone. AddComponent<T>() registers T on first use; a type that scripts
// add by name before any native code added it registers itself in its own source file:
//
//     ROOK_REGISTER_COMPONENT(LuaBehaviour);

#include <functional>
#include <memory>
#include <string_view>

namespace rook::engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;

    // A later registration under the same name replaces the earlier one.
    static void Register(std::string_view typeName, Factory factory);
    template <class T>
    static void Register() {
        Register(T::kTypeName, [] { return std::make_shared<T>(); });
    }
    static bool Contains(std::string_view typeName);
    // A fresh, unattached component of that type; null when the name is unknown.
    static std::shared_ptr<Component> Create(std::string_view typeName);
};

}  // namespace rook::engine

#define ROOK_REGISTER_COMPONENT(Type)                             \
    [[maybe_unused]] static const bool rookRegistered##Type = \
        (::rook::engine::ComponentRegistry::Register<Type>(), true)
