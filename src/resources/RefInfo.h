#pragma once
// The reference record of one open bundle: how many holders it has (registered assets,
// registry hits, bundles that depend on it) and the registry entries that came from it.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "resources/ISAsset.h"

namespace rook {

struct RefInfo {
    std::string RelPath;
    uint32_t RefCount = 0;
    // Whole seconds since 1970 at the last retain.
    int64_t UsedAt = 0;
    std::set<std::shared_ptr<ISAsset>> Assets;
};

}  // namespace rook
