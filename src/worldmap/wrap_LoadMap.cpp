// LoadMap for scripts: the scene's settings and what the scan filed. colorPoint reads as a
// table from key (red * 255) to the list of its cell ids; the order keys were met is that of
// mapData.coninentInfoList.

#include <map>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "worldmap/LoadMap.h"

ROOK_SCRIPT_FACE(LoadMap) {
    using rook::LoadMap;
    rook::lua::ClassBuilder<LoadMap>(env, "LoadMap")
        .Base<rook::engine::Component>()
        .Field("width", &LoadMap::width)
        .Field("height", &LoadMap::height)
        .Field("tileBaseList", &LoadMap::tileBaseList)
        .Field("sourceTexs", &LoadMap::sourceTexs)
        .Field("mapData", &LoadMap::mapData)
        .Property("colorPoint", [](const LoadMap& m) {
            std::map<float, std::vector<int>> table;
            for (const auto& [key, cells] : m.colorPoint.entries()) table.emplace(key, cells);
            return table;
        });
}
