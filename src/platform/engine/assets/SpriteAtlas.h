#pragma once
// A sprite atlas: named sprites over one texture. Its sprites are created with the atlas and
// destroyed with it; GetSprite hands out the same sprite object each time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/assets/AssetLookup.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

class Sprite;
class Texture2D;

class SpriteAtlas final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "SpriteAtlas";

    SpriteAtlas(Key, std::string name, std::shared_ptr<Texture2D> texture);

    // The ".spriteatlas" description (docs/formats.md); its texture is looked up through
    // `lookup`. A sprite that does not fit the texture, or repeats a name, is left out with a
    // warning. Null when the description or the texture is missing.
    static std::shared_ptr<SpriteAtlas> FromJson(std::string_view bytes, std::string name, const AssetLookup& lookup);

    std::string_view TypeName() const override { return kTypeName; }

    int spriteCount() const;
    // By exact name; null when the atlas has no such sprite.
    std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const;
    // In the order of the description.
    std::vector<std::shared_ptr<Sprite>> GetSprites() const;
    std::shared_ptr<Texture2D> texture() const;

protected:
    void DestroyNow() override;

private:
    std::shared_ptr<Texture2D> texture_;
    std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace rook::engine
