#pragma once
// A grid of cells, each holding a tile or nothing. Cells are stored in 64 x 64 blocks that are
// made when a tile is first set in them, so a large, dense map costs two bytes a cell and a
// sparse one only its blocks. `size` and `origin` describe the box of cells that ever held a
// tile (setting null does not shrink it, as with such engines until their bounds are
// compressed).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/assets/TileBase.h"
#include "platform/engine/scene/Component.h"

namespace rook::engine {

using Vector3Int = glm::ivec3;

class Tilemap final : public Component {
    ROOK_COMPONENT(Tilemap)

public:
    // Cells further out than this on any axis are refused with an error.
    static constexpr int kMaxCoordinate = 1 << 24;
    // Distinct tiles one map holds at most.
    static constexpr std::size_t kMaxTiles = 65535;

    Tilemap() = default;

    // Null clears the cell. Out of range, or one distinct tile too many: an error, nothing set.
    void SetTile(const Vector3Int& position, const std::shared_ptr<TileBase>& tile);
    std::shared_ptr<TileBase> GetTile(const Vector3Int& position) const;
    bool HasTile(const Vector3Int& position) const;
    void ClearAllTiles();
    // Cells holding a tile now.
    int GetUsedTilesCount() const;

    // The extent of the cells that held a tile, (0, 0, 0) before the first.
    Vector3Int size() const;
    Vector3Int origin() const;

protected:
    void CopyTo(Component& clone) const override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    static constexpr int kBlock = 64;
    using Block = std::array<std::uint16_t, kBlock * kBlock>;  // 0: empty, else palette index + 1
    using BlockKey = std::tuple<int, int, int>;

    static BlockKey KeyOf(const Vector3Int& p);
    static int CellOf(const Vector3Int& p);
    std::uint16_t PaletteIndex(const std::shared_ptr<TileBase>& tile);
    Block* FindBlock(const BlockKey& key) const;

    std::vector<std::shared_ptr<TileBase>> palette_;
    std::map<BlockKey, std::unique_ptr<Block>> blocks_;
    mutable BlockKey lastKey_{};
    mutable Block* lastBlock_ = nullptr;
    std::size_t lastPalette_ = 0;
    int used_ = 0;
    bool any_ = false;
    Vector3Int min_{0}, max_{0};
};

}  // namespace rook::engine
