/*
 * Turns colour-keyed textures into painted tiles and a list of continents. LinkAssets resolves the
 * asset names of a template, and Start later scans each usable texture, painting the tile map and
 * collecting cells in colorPoint. After the last texture, FillMapData converts those groups into
 * the continents of mapData. A texture and its tile are paired by index, so both lists must keep
 * their positions. Problems with one texture are logged and do not stop the others.
 */
#include "worldmap/LoadMap.h"

#include <span>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(LoadMap);

void LoadMap::FillMapData() {
    if (!mapData) return;
    std::vector<std::shared_ptr<ConinentInfo>> list;
    // Ids follow the order of the entries, not the red values: if red 200 is met before red 90,
    // they get ids 0 and 1. The red value itself is not stored in the continent.
    list.reserve(colorPoint.size());
    int id = 0;
    for (const auto& [key, cells] : colorPoint.entries()) {
        auto info = std::make_shared<ConinentInfo>();
        info->Id = id++;
        info->OwnPoint = cells;
        list.push_back(std::move(info));
    }
    // The old list is replaced in one step once the new one is complete; the countries are left
    // alone.
    mapData->coninentInfoList = std::move(list);
}

void LoadMap::Start() {
    auto tilemap = gameObject()->GetComponentInChildren<engine::Tilemap>(true);
    // A missing tile map does not end the work: the scan is then given a null pointer and still
    // records the cells.
    if (!tilemap) Log::Error("LoadMap on '{0}': no Tilemap below it; the regions are recorded but not painted", name());
    for (std::size_t t = 0; t < sourceTexs.size(); ++t) {
        const auto& texture = sourceTexs[t];
        if (!engine::IsAlive(texture)) {
            Log::Error("LoadMap: source texture {0} is missing; left out", t);
            continue;
        }
        const std::string& texName = texture->name();
        // The size is tested here so that the log can name the texture and its dimensions; the
        // scan works only on a full 1500 x 1500 array.
        if (texture->width() != kGridSize || texture->height() != kGridSize) {
            Log::Error("LoadMap: the texture '{0}' is {1} x {2}, not {3} x {3}; left out", texName, texture->width(),
                       texture->height(), kGridSize);
            continue;
        }
        // The bounds test must come first, since there may be fewer tiles than textures.
        if (t >= tileBaseList.size() || !engine::IsAlive(tileBaseList[t])) {
            Log::Error("LoadMap: the texture '{0}' has no tile (tileBaseList[{1}]); left out", texName, t);
            continue;
        }
        // The pixels as stored, each read as the colour GetPixels would give for it.
        MapScan::Scan(std::span<const engine::Color32>(texture->GetPixels32()), colorPoint, tilemap.get(),
                      tileBaseList[t]);
    }
    if (tilemap) {
        const auto size = tilemap->size();
        Log::Info("LoadMap tile map size: ({0}, {1}, {2})", size.x, size.y, size.z);
    }
    // This is checked after the scan, so the tiles are painted even when there is nowhere to
    // record the continents.
    if (!mapData) {
        Log::Error("LoadMap on '{0}': no mapData to record the continents in", name());
        return;
    }
    FillMapData();
}

void LoadMap::LinkAssets(const nlohmann::json& fields, const engine::AssetLookup& lookup) {
    const std::string what = "LoadMap on '" + storedName() + "'";
    auto names = [&](std::string_view key) {
        std::vector<std::string> out;
        for (const auto& v : engine::AssetJson::List(fields, key, what)) {
            if (v.is_string()) {
                out.push_back(v.get<std::string>());
            } else {
                engine::AssetJson::Warn(what, key, "a list of asset names");
            }
        }
        return out;
    };
    for (const auto& n : names("sourceTexs")) {
        auto texture = engine::LookUp<engine::Texture2D>(lookup, n);
        if (!texture) engine::Console::Warning(what + ": no texture named '" + n + "'");
        sourceTexs.push_back(std::move(texture));  // kept in place, so textures and tiles stay paired
    }
    for (const auto& n : names("tileBaseList")) {
        auto tile = engine::LookUp<engine::TileBase>(lookup, n);
        if (!tile) engine::Console::Warning(what + ": no tile named '" + n + "'");
        tileBaseList.push_back(std::move(tile));
    }
    const std::string data = engine::AssetJson::Text(fields, "mapData", "", what);
    // An empty name is accepted silently. A name that finds nothing, or finds an asset of another
    // type, ends as null after the cast and gives the same warning.
    if (!data.empty()) {
        mapData = std::dynamic_pointer_cast<MapData>(lookup(data, engine::DataAsset::kTypeName));
        if (!mapData) engine::Console::Warning(what + ": no MapData named '" + data + "'");
    }
}

// The clone shares the textures, tiles and data asset through their pointers. colorPoint is left
// out, so the clone does not inherit cells already scanned; otherwise its own Start would add to
// them.
void LoadMap::CopyTo(engine::Component& clone) const {
    auto& copy = static_cast<LoadMap&>(clone);
    copy.width = width;
    copy.height = height;
    copy.tileBaseList = tileBaseList;
    copy.sourceTexs = sourceTexs;
    copy.mapData = mapData;
}

}  // namespace rook
