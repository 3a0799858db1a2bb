#pragma once
// How an asset being read finds the assets it names (a material's textures, an atlas's
// texture, a controller's clips). The bundle that reads it answers from its own assets first,
// then from the other loaded bundles; null when none has it.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/scene/Object.h"

namespace rook::engine {

using AssetLookup = std::function<std::shared_ptr<Object>(std::string_view name, std::string_view typeName)>;

template <class T>
std::shared_ptr<T> LookUp(const AssetLookup& lookup, std::string_view name) {
    if (!lookup || name.empty()) return nullptr;
    return std::dynamic_pointer_cast<T>(lookup(name, T::kTypeName));
}

}  // namespace rook::engine
