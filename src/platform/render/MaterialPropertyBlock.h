#pragma once
// Per-renderer values that override its material's without copying it: textures and floats by
// property name ("_MainTex" is the main texture).

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rook::render {

class RenderTexture;

class MaterialPropertyBlock {
public:
    void SetTexture(std::string name, std::shared_ptr<RenderTexture> texture);
    // Null when unset.
    std::shared_ptr<RenderTexture> GetTexture(std::string_view name) const;
    void SetFloat(std::string name, float value);
    // 0 when unset.
    float GetFloat(std::string_view name) const;
    bool isEmpty() const { return textures_.empty() && floats_.empty(); }
    void Clear();

private:
    std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> textures_;
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace rook::render
