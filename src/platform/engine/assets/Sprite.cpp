/*
 * Creates sprites and reports their geometry. Create holds all the checks, and FromJson ends in it
 * after finding the texture and filling in defaults, so a described sprite obeys the same rules as
 * one made in code. ImageOf is separate because atlas descriptions name their texture in the same
 * way. The pivot is stored relative to the rectangle and turned into pixels only when it is read.
 */
#include "platform/engine/assets/Sprite.h"

#include <cmath>
#include <utility>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/assets/Texture2D.h"

namespace rook::engine {

// Checks nothing itself; Create must have accepted the values first.
Sprite::Sprite(Key, std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : Object(std::move(name)),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit, std::string name) {
    const std::string what = "Sprite.Create of '" + name + "'";
    // Covers both a null pointer and a destroyed texture; the message tells them apart.
    if (!IsAlive(texture)) {
        Console::Error(what + ": the texture is " + (texture ? "destroyed" : "missing"));
        return nullptr;
    }
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    // The negated form also rejects NaN, for which every comparison is false. Touching the edge is
    // allowed: in a texture 10 wide, x 5 with width 5 fits, but width 6 ends at 11 and fails. An
    // empty rectangle passes.
    if (!(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 && rect.xMax() <= w && rect.yMax() <= h)) {
        Console::Error(what + ": the rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                       std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is not inside the " +
                       std::to_string(texture->width()) + "x" + std::to_string(texture->height()) + " texture " +
                       texture->Describe());
        return nullptr;
    }
    // The negated comparison catches NaN, and isfinite catches infinity. A pivot outside 0..1 is
    // accepted as long as it is finite.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit) || !std::isfinite(pivot.x) || !std::isfinite(pivot.y)) {
        Console::Error(what + ": pixelsPerUnit must be above 0 and the pivot finite");
        return nullptr;
    }
    return std::make_shared<Sprite>(Key{}, std::move(name), texture, rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Texture2D> Sprite::ImageOf(const nlohmann::json& description, const std::string& name,
                                           const std::string& what, const AssetLookup& lookup) {
    // Without a "texture" entry, the description uses the texture that shares its own name.
    const std::string textureName = AssetJson::Text(description, "texture", name, what);
    auto texture = LookUp<Texture2D>(lookup, textureName);
    if (!texture) Console::Error(what + ": its texture '" + textureName + "' is in none of the loaded bundles");
    return texture;
}

std::shared_ptr<Sprite> Sprite::FromJson(std::string_view bytes, std::string name, const AssetLookup& lookup) {
    const std::string what = "Sprite '" + name + "'";
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    auto texture = Sprite::ImageOf(*json, name, what, lookup);
    if (!texture) return nullptr;
    // Without a "rect" the sprite covers the whole texture. The vector carries x, y, width and
    // height in its x, y, z and w.
    Vector4 whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    Vector4 r = AssetJson::Vec4(*json, "rect", whole, what);
    // The order in which arguments are evaluated does not matter for moving `name`, as the others
    // use `what`, which has its own copy of the text.
    return Create(texture, Rect{r.x, r.y, r.z, r.w}, AssetJson::Vec2(*json, "pivot", Vector2(0.5f), what),
                  AssetJson::Number(*json, "pixelsPerUnit", 100.0f, what), std::move(name));
}

std::shared_ptr<Texture2D> Sprite::texture() const {
    CheckAlive();
    return texture_;
}

const Rect& Sprite::rect() const {
    CheckAlive();
    return rect_;
}

Vector2 Sprite::pivot() const {
    CheckAlive();
    // The rectangle's own offset is not added: pivot (0, 1) of a 32x16 rectangle gives (0, 16)
    // wherever it lies in the texture.
    return {pivot_.x * rect_.width, pivot_.y * rect_.height};
}

float Sprite::pixelsPerUnit() const {
    CheckAlive();
    return pixelsPerUnit_;
}

}  // namespace rook::engine
