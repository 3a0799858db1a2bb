#pragma once
// The scan LoadMap runs over one region texture: pixels row-major from the bottom row, the
// fixed 1500 wide; x in the outer loop, y in the inner one; each pixel more opaque than 0.3
// files its cell under key red * 255 and, with a tile map, gets the texture's tile.

#include <cstddef>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/assets/TileBase.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Tilemap.h"
#include "worldmap/MapData.h"

namespace rook {

// A dictionary from red key to cell ids that keeps the order keys were first added.
class ColorPointMap {
public:
    std::vector<int>& operator[](float key);
    const std::vector<std::pair<float, std::vector<int>>>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    void clear();

private:
    std::vector<std::pair<float, std::vector<int>>> entries_;
    std::unordered_map<float, std::size_t> index_;
};

class MapScan {
public:
    static constexpr int kGridSize = 1500;
    static constexpr float kAlphaThreshold = 0.3f;

    // Exactly kGridSize² pixels (Color, or Color32 read as the Color it stands for), else
    // false and nothing happens.
    template <class Pixel>
    static bool Scan(std::span<const Pixel> pixels, ColorPointMap& colorPoint, engine::Tilemap* tilemap,
                     const std::shared_ptr<engine::TileBase>& tile) {
        constexpr int n = kGridSize;
        if (pixels.size() != static_cast<std::size_t>(n) * n) return false;
        // Neighbouring cells mostly share a colour: keep the last key's list at hand.
        float lastKey = -1.0f;
        std::vector<int>* list = nullptr;
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                const engine::Color c = AsColor(pixels[static_cast<std::size_t>(y) * n + x]);
                if (!(c.a > kAlphaThreshold)) continue;
                const float key = c.r * 255.0f;
                if (!list || key != lastKey) {
                    list = &colorPoint[key];
                    lastKey = key;
                }
                list->push_back(CellId(x, y));
                if (tilemap) tilemap->SetTile({x, y, 0}, tile);
            }
        }
        return true;
    }

private:
    static engine::Color AsColor(const engine::Color& c) { return c; }
    static engine::Color AsColor(const engine::Color32& c) { return engine::Color::From(c); }
};

}  // namespace rook
