/*
 * Builds an atlas from JSON and owns the sprites cut from its texture. FromJson needs the
 * description and the texture, but treats each sprite on its own, so a bad entry costs only that
 * sprite. Sprite::Create checks the geometry, and the atlas's own GetSprite finds repeated names
 * while the list grows. Destroying the atlas destroys its sprites as well.
 */
#include "platform/engine/assets/SpriteAtlas.h"

#include <utility>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"

namespace rook::engine {

SpriteAtlas::SpriteAtlas(Key, std::string name, std::shared_ptr<Texture2D> texture)
    : Object(std::move(name)), texture_(std::move(texture)) {}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(std::string_view bytes, std::string name,
                                                   const AssetLookup& lookup) {
    const std::string what = "SpriteAtlas '" + name + "'";
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    auto texture = Sprite::ImageOf(*json, name, what, lookup);
    if (!texture) return nullptr;
    // The atlas exists before the loop so that GetSprite can search the sprites kept so far.
    // `name` is moved away here; later messages use `what`.
    auto atlas = std::make_shared<SpriteAtlas>(Key{}, std::move(name), texture);
    // The default for sprites that give no value of their own.
    const float pixelsPerUnit = AssetJson::Number(*json, "pixelsPerUnit", 100.0f, what);
    const auto& list = AssetJson::List(*json, "sprites", what);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        const std::string itemWhat = what + " sprite " + std::to_string(i);
        const std::string spriteName = AssetJson::Text(item, "name", "", itemWhat);
        // The object check must come before item.value below, which throws for JSON that is not an
        // object.
        if (!item.is_object() || spriteName.empty()) {
            Console::Warning(itemWhat + ": a sprite needs an object with a \"name\"; left out");
            continue;
        }
        // Only kept sprites count, so a name whose first entry was rejected is still free for a
        // later one.
        if (atlas->GetSprite(spriteName)) {
            Console::Warning(what + ": a second sprite named '" + spriteName + "' is left out");
            continue;
        }
        const std::string spriteWhat = what + " sprite '" + spriteName + "'";
        // Unlike a single sprite, an atlas entry has no whole-texture default; a list such as [0,
        // 0] drops it.
        auto f = AssetJson::Floats(item.value("rect", nlohmann::json()), 4);
        if (!f) {
            Console::Warning(spriteWhat + ": \"rect\" must be [x, y, width, height]; left out");
            continue;
        }
        auto sprite = Sprite::Create(texture, Rect{(*f)[0], (*f)[1], (*f)[2], (*f)[3]},
                                     AssetJson::Vec2(item, "pivot", Vector2(0.5f), spriteWhat),
                                     AssetJson::Number(item, "pixelsPerUnit", pixelsPerUnit, spriteWhat), spriteName);
        // Create has already logged the reason as an error; this warning adds which atlas entry
        // was lost.
        if (!sprite) {
            Console::Warning(spriteWhat + " is left out");
            continue;
        }
        atlas->sprites_.push_back(std::move(sprite));
    }
    return atlas;
}

int SpriteAtlas::spriteCount() const {
    CheckAlive();
    return static_cast<int>(sprites_.size());
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
    CheckAlive();
    for (const auto& s : sprites_) {
        if (s->name() == spriteName) return s;
    }
    return nullptr;
}

// Returns a copy of the list, so changing it does not affect the atlas, though the sprites are
// shared.
std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const {
    CheckAlive();
    return sprites_;
}

std::shared_ptr<Texture2D> SpriteAtlas::texture() const {
    CheckAlive();
    return texture_;
}

// Sprites held elsewhere become destroyed too, not just released by the atlas. The texture was
// looked up rather than created here, so it is not destroyed.
void SpriteAtlas::DestroyNow() {
    for (const auto& s : sprites_) Object::DestroyImmediate(s);
    sprites_.clear();
    MarkDestroyed();
}

}  // namespace rook::engine
