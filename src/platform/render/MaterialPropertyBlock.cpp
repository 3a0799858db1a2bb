/*
 * Keeps texture and float overrides in two separate maps, where setting a name again replaces its
 * value.
 */
#include "platform/render/MaterialPropertyBlock.h"

namespace rook::render {

void MaterialPropertyBlock::SetTexture(std::string name, std::shared_ptr<RenderTexture> texture) {
    // A null texture is stored too: GetTexture then answers as if it were unset, but isEmpty is
    // false.
    textures_[std::move(name)] = std::move(texture);
}

std::shared_ptr<RenderTexture> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void MaterialPropertyBlock::SetFloat(std::string name, float value) { floats_[std::move(name)] = value; }

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void MaterialPropertyBlock::Clear() {
    textures_.clear();
    floats_.clear();
}

}  // namespace rook::render
