/*
 * Keeps a process-wide map from C++ types to their class records and works out the name to show
 * for a class.
 */
#include "lua/bind/ClassInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace rook::lua {

namespace {

std::unordered_map<std::type_index, const ClassInfo*>& DynamicTypes() {
    static std::unordered_map<std::type_index, const ClassInfo*> types;
    return types;
}

}  // namespace

std::string ClassInfo::DisplayName() const {
    if (!name.empty()) return name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? plain.get() : type->name();
}

// Stores the address, not a copy, so the record must outlive the map; registering a type again
// replaces its entry.
void RegisterDynamicType(const ClassInfo& info) { DynamicTypes()[std::type_index(*info.type)] = &info; }

// Matches the exact type and does not try base classes.
const ClassInfo* FindDynamicType(const std::type_info& type) noexcept {
    const auto& types = DynamicTypes();
    auto it = types.find(std::type_index(type));
    return it == types.end() ? nullptr : it->second;
}

}  // namespace rook::lua
