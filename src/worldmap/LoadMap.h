#pragma once
// Paints the world map's regions when its scene starts: every source texture is a 1500 x 1500
// colour-keyed image; each pixel more opaque than 0.3 puts that texture's tile on the cell in
// the tile map below this object and files the cell under its red value. Red values are
// shared across textures: each distinct one becomes a continent of `mapData`, in the order
// first met.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/assets/TileBase.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/Tilemap.h"
#include "worldmap/MapData.h"
#include "worldmap/MapScan.h"

namespace rook {

class LoadMap final : public engine::Behaviour {
    ROOK_COMPONENT(LoadMap)

public:
    static constexpr int kGridSize = MapScan::kGridSize;

    LoadMap() = default;

    int width = kGridSize;
    int height = kGridSize;
    std::vector<std::shared_ptr<engine::TileBase>> tileBaseList;
    std::vector<std::shared_ptr<engine::Texture2D>> sourceTexs;
    std::shared_ptr<MapData> mapData;
    ColorPointMap colorPoint;

    // Template fields: "sourceTexs", "tileBaseList" (asset names), "mapData" (the name of a
    // data asset).
    void LinkAssets(const nlohmann::json& fields, const engine::AssetLookup& lookup) override;

protected:
    void Start() override;
    void CopyTo(engine::Component& clone) const override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    // Replaces the continents of `mapData` by one per key of colorPoint.
    void FillMapData();
};

}  // namespace rook
