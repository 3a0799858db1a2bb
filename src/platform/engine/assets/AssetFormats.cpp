/*
 * Maps file extensions to asset type names through one constant table and decides which entry
 * types satisfy a requested type. Both lookups scan that table in order and return views taken
 * from it or from kAnyType, or an empty view when nothing matches. Nothing here is mutable, so
 * calls may come in any order.
 */
#include "platform/engine/assets/AssetFormats.h"

#include <array>
#include <utility>

#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/assets/DataAsset.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/assets/TileBase.h"
#include "platform/engine/assets/VideoClip.h"

namespace rook::engine {
namespace {

// The array size is part of the type: adding a row means raising 26, and too large a count would
// leave empty pairs at the end. Several extensions may share a type, but a repeated extension
// would only ever yield its first row.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kExtensions{{
    {"prefab", GameObject::kTypeName},
    {"png", Texture2D::kTypeName},
    {"jpg", Texture2D::kTypeName},
    {"jpeg", Texture2D::kTypeName},
    {"tga", Texture2D::kTypeName},
    {"mat", Material::kTypeName},
    {"spriteatlas", SpriteAtlas::kTypeName},
    {"sprite", Sprite::kTypeName},
    {"txt", TextAsset::kTypeName},
    {"bytes", TextAsset::kTypeName},
    {"json", TextAsset::kTypeName},
    {"xml", TextAsset::kTypeName},
    {"csv", TextAsset::kTypeName},
    {"html", TextAsset::kTypeName},
    {"htm", TextAsset::kTypeName},
    {"yaml", TextAsset::kTypeName},
    {"fnt", TextAsset::kTypeName},
    {"wav", AudioClip::kTypeName},
    {"ogg", AudioClip::kTypeName},
    {"anim", AnimationClip::kTypeName},
    {"controller", RuntimeAnimatorController::kTypeName},
    {"manifest", AssetBundleManifest::kTypeName},
    {"lua", TextAsset::kTypeName},
    {"tile", TileBase::kTypeName},
    {"asset", DataAsset::kTypeName},
    {"video", VideoClip::kTypeName},
}};

}  // namespace

std::string_view AssetFormats::TypeOfExtension(std::string_view extension) {
    // Comparison is exact, so "PNG" or ".png" finds nothing while "png" gives the Texture2D name.
    for (const auto& [ext, type] : kExtensions) {
        if (ext == extension) return type;
    }
    return {};
}

std::string_view AssetFormats::Canonical(std::string_view typeName) {
    if (typeName == kAnyType) return kAnyType;
    for (const auto& [ext, type] : kExtensions) {
        // Returns the table's view rather than the argument, so the result stays valid after the
        // caller's string is gone.
        if (type == typeName) return type;
    }
    return {};
}

bool AssetFormats::Serves(std::string_view requested, std::string_view entryType) {
    // The sprite rule runs one way: a Sprite request accepts a Texture2D entry, but a Texture2D
    // request does not accept a Sprite entry.
    return requested == kAnyType || requested == entryType ||
           (requested == Sprite::kTypeName && entryType == Texture2D::kTypeName);
}

}  // namespace rook::engine
