#pragma once
// Layer masks: bit n stands for object layer n (0..31). Masks are ints, as game code passes
// them (1024 is layer 10 alone, -1 every layer).

namespace rook::physics {

inline constexpr int kAllLayers = -1;
// What a cast sees when the caller names no mask: every layer.
inline constexpr int kDefaultRaycastLayers = kAllLayers;

inline constexpr bool InLayerMask(int layerMask, int layer) {
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

inline constexpr int LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
}

}  // namespace rook::physics
