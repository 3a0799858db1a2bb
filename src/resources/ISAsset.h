#pragma once
// A registry entry as a bundle's reference record keeps it: whatever its asset type, a full
// release of the bundle can drop it from its registry.

namespace rook {

class ISAsset {
public:
    virtual ~ISAsset() = default;
    // Removes the entry from its registry and unloads its object (scene object templates stay).
    // An entry that was replaced or removed already is left alone.
    virtual void Del() = 0;
};

}  // namespace rook
