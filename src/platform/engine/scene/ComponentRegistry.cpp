#include "platform/engine/scene/ComponentRegistry.h"

#include <map>
#include <string>
#include <utility>

#include "platform/engine/scene/Component.h"

namespace rook::engine {
namespace {

// Registrations may run during static initialisation, before anything else exists.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static auto* factories = new std::map<std::string, ComponentRegistry::Factory, std::less<>>;
    return *factories;
}

}  // namespace

void ComponentRegistry::Register(std::string_view typeName, Factory factory) {
    Factories()[std::string(typeName)] = std::move(factory);
}

bool ComponentRegistry::Contains(std::string_view typeName) { return Factories().contains(typeName); }

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    auto it = Factories().find(typeName);
    if (it == Factories().end() || !it->second) return nullptr;
    return it->second();
}

}  // namespace rook::engine
