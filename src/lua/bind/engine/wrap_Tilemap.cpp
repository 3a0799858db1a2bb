// Tile maps and tiles for scripts: cells are given as x, y and an optional z (0); the size
// and origin read as Vector3.

#include <memory>
#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/TileBase.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/scene/Tilemap.h"

ROOK_SCRIPT_FACE(Tilemap) {
    using rook::engine::Color;
    using rook::engine::TileBase;
    using rook::engine::Tilemap;
    using rook::engine::Vector3;
    using rook::engine::Vector3Int;

    rook::lua::ClassBuilder<TileBase>(env, "TileBase")
        .Base<rook::engine::Object>()
        .Constructor([](std::optional<std::string> name, std::optional<Color> color) {
            return std::make_shared<TileBase>(name.value_or(""), color.value_or(Color{1, 1, 1, 1}));
        })
        .Property("color", &TileBase::color, &TileBase::SetColor);

    rook::lua::ClassBuilder<Tilemap>(env, "Tilemap")
        .Base<rook::engine::Component>()
        .Method("SetTile",
                [](Tilemap& m, int x, int y, std::optional<int> z, const std::shared_ptr<TileBase>& tile) {
                    m.SetTile({x, y, z.value_or(0)}, tile);
                })
        .Method("SetTile", [](Tilemap& m, int x, int y, const std::shared_ptr<TileBase>& tile) { m.SetTile({x, y, 0}, tile); })
        .Method("GetTile", [](const Tilemap& m, int x, int y, std::optional<int> z) { return m.GetTile({x, y, z.value_or(0)}); })
        .Method("HasTile", [](const Tilemap& m, int x, int y, std::optional<int> z) { return m.HasTile({x, y, z.value_or(0)}); })
        .Method("ClearAllTiles", &Tilemap::ClearAllTiles)
        .Method("GetUsedTilesCount", &Tilemap::GetUsedTilesCount)
        .Property("size", [](const Tilemap& m) -> Vector3 { return Vector3(m.size()); })
        .Property("origin", [](const Tilemap& m) -> Vector3 { return Vector3(m.origin()); });
}
