/*
 * Keeps one colour per tile and builds tiles from their JSON description; reading or changing the
 * colour first checks that the tile is alive.
 */
#include "platform/engine/assets/TileBase.h"

#include <memory>
#include <utility>

#include "platform/engine/assets/AssetJson.h"

namespace rook::engine {

TileBase::TileBase(std::string name, Color color) : Object(std::move(name)), color_(color) {}

Color TileBase::color() const {
    CheckAlive();
    return color_;
}

void TileBase::SetColor(const Color& color) {
    CheckAlive();
    color_ = color;
}

std::shared_ptr<TileBase> TileBase::FromJson(std::string_view bytes, const std::string& name) {
    const std::string what = "Tile '" + name + "'";
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    // White is passed as the fallback colour, matching the constructor's default.
    const Vector4 c = AssetJson::Vec4(*json, "color", Vector4(1.0f), what);
    return std::make_shared<TileBase>(name, Color{c.x, c.y, c.z, c.w});
}

}  // namespace rook::engine
