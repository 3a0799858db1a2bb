#pragma once
// A sprite: a rectangle of a texture with a pivot. Sprites come from ".sprite" descriptions,
// from images asked for as sprites (the whole image, pivot in the middle) and from atlases.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/assets/AssetLookup.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/scene/Object.h"
#include "platform/engine/math/Rect.h"

namespace rook::engine {

class Texture2D;

class Sprite final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "Sprite";

    Sprite(Key, std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

    // `rect` in pixels of `texture` from its bottom left, `pivot` relative to the rectangle
    // (0..1). Null, with an error, for a destroyed texture, a rectangle that leaves the
    // texture or a pixelsPerUnit that is not above 0.
    static std::shared_ptr<Sprite> Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                          const Vector2& pivot, float pixelsPerUnit = 100.0f, std::string name = "");
    // The ".sprite" description (docs/formats.md); its texture is looked up through `lookup`.
    static std::shared_ptr<Sprite> FromJson(std::string_view bytes, std::string name, const AssetLookup& lookup);
    // The image a sprite or atlas description names ("texture", defaulting to `name`), looked
    // up through `lookup`; null, with an error naming `what`, when no loaded bundle has it.
    static std::shared_ptr<Texture2D> ImageOf(const nlohmann::json& description, const std::string& name,
                                              const std::string& what, const AssetLookup& lookup);

    std::string_view TypeName() const override { return kTypeName; }

    std::shared_ptr<Texture2D> texture() const;
    const Rect& rect() const;
    // In pixels from the rectangle's bottom left, as such engines report it.
    Vector2 pivot() const;
    float pixelsPerUnit() const;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;  // relative
    float pixelsPerUnit_;
};

}  // namespace rook::engine
