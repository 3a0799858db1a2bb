#include "platform/engine/scene/Tilemap.h"

#include "platform/engine/scene/ComponentRegistry.h"

#include <algorithm>
#include <string>

#include "platform/engine/device/Console.h"

namespace rook::engine {

ROOK_REGISTER_COMPONENT(Tilemap);

namespace {

int FloorDiv(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

bool InRange(const Vector3Int& p) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] > Tilemap::kMaxCoordinate || p[i] < -Tilemap::kMaxCoordinate) return false;
    }
    return true;
}

std::string Cell(const Vector3Int& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

}  // namespace

Tilemap::BlockKey Tilemap::KeyOf(const Vector3Int& p) { return {FloorDiv(p.x, kBlock), FloorDiv(p.y, kBlock), p.z}; }

int Tilemap::CellOf(const Vector3Int& p) {
    const int x = p.x - FloorDiv(p.x, kBlock) * kBlock;
    const int y = p.y - FloorDiv(p.y, kBlock) * kBlock;
    return y * kBlock + x;
}

Tilemap::Block* Tilemap::FindBlock(const BlockKey& key) const {
    if (lastBlock_ && key == lastKey_) return lastBlock_;
    auto it = blocks_.find(key);
    if (it == blocks_.end()) return nullptr;
    lastKey_ = key;
    lastBlock_ = it->second.get();
    return lastBlock_;
}

std::uint16_t Tilemap::PaletteIndex(const std::shared_ptr<TileBase>& tile) {
    if (lastPalette_ < palette_.size() && palette_[lastPalette_] == tile) return static_cast<std::uint16_t>(lastPalette_ + 1);
    auto it = std::find(palette_.begin(), palette_.end(), tile);
    if (it == palette_.end()) {
        if (palette_.size() >= kMaxTiles) return 0;
        palette_.push_back(tile);
        it = palette_.end() - 1;
    }
    lastPalette_ = static_cast<std::size_t>(it - palette_.begin());
    return static_cast<std::uint16_t>(lastPalette_ + 1);
}

void Tilemap::SetTile(const Vector3Int& position, const std::shared_ptr<TileBase>& tile) {
    CheckAlive();
    if (!InRange(position)) {
        Console::Error(Describe() + ": the cell " + Cell(position) + " is outside the map");
        return;
    }
    const BlockKey key = KeyOf(position);
    Block* block = FindBlock(key);
    if (!tile) {
        if (!block) return;
        auto& cell = (*block)[CellOf(position)];
        used_ -= cell != 0;
        cell = 0;
        return;
    }
    const std::uint16_t index = PaletteIndex(tile);
    if (index == 0) {
        Console::Error(Describe() + ": more than " + std::to_string(kMaxTiles) + " distinct tiles; the cell " +
                       Cell(position) + " is left as it was");
        return;
    }
    if (!block) {
        auto made = std::make_unique<Block>();
        made->fill(0);
        block = made.get();
        blocks_.emplace(key, std::move(made));
        lastKey_ = key;
        lastBlock_ = block;
    }
    auto& cell = (*block)[CellOf(position)];
    used_ += cell == 0;
    cell = index;
    if (!any_) {
        min_ = max_ = position;
        any_ = true;
    } else {
        min_ = glm::min(min_, position);
        max_ = glm::max(max_, position);
    }
}

std::shared_ptr<TileBase> Tilemap::GetTile(const Vector3Int& position) const {
    CheckAlive();
    if (!InRange(position)) return nullptr;
    const Block* block = FindBlock(KeyOf(position));
    if (!block) return nullptr;
    const auto index = (*block)[CellOf(position)];
    return index == 0 ? nullptr : palette_[index - 1];
}

bool Tilemap::HasTile(const Vector3Int& position) const { return GetTile(position) != nullptr; }

void Tilemap::ClearAllTiles() {
    CheckAlive();
    blocks_.clear();
    palette_.clear();
    lastBlock_ = nullptr;
    lastPalette_ = 0;
    used_ = 0;
    any_ = false;
    min_ = max_ = Vector3Int(0);
}

int Tilemap::GetUsedTilesCount() const {
    CheckAlive();
    return used_;
}

Vector3Int Tilemap::size() const {
    CheckAlive();
    return any_ ? max_ - min_ + Vector3Int(1) : Vector3Int(0);
}

Vector3Int Tilemap::origin() const {
    CheckAlive();
    return min_;
}

void Tilemap::CopyTo(Component& clone) const {
    auto& copy = static_cast<Tilemap&>(clone);
    copy.palette_ = palette_;
    for (const auto& [key, block] : blocks_) copy.blocks_.emplace(key, std::make_unique<Block>(*block));
    copy.used_ = used_;
    copy.any_ = any_;
    copy.min_ = min_;
    copy.max_ = max_;
}

}  // namespace rook::engine
