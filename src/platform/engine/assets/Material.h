#pragma once
// A material: a shader name and its named properties (colours, floats, textures). Headless,
// nothing renders with it; the shell loads, copies and hands materials to renderers.
// Copying (`std::make_shared<Material>(*other)`) gives an independent material with the same
// values, sharing the textures.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/assets/AssetLookup.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

class Texture2D;

class Material final : public Object {
public:
    static constexpr std::string_view kTypeName = "Material";

    explicit Material(std::string shaderName, std::string name = "");
    Material(const Material& source);

    // The ".mat" description (docs/formats.md). Texture slots are looked up through `lookup`
    // at once; a texture found nowhere is warned about and its name kept. Null for a
    // description that is not a JSON object.
    static std::shared_ptr<Material> FromJson(std::string_view bytes, std::string name, const AssetLookup& lookup);

    std::string_view TypeName() const override { return kTypeName; }

    const std::string& shader() const;
    void SetShader(std::string shaderName);
    // -1: the shader's own queue.
    int renderQueue() const;
    void SetRenderQueue(int queue);

    bool HasProperty(std::string_view property) const;

    // "_Color"; white when unset.
    Color color() const;
    void SetColor(const Color& color);
    Color GetColor(std::string_view property) const;
    void SetColor(std::string property, const Color& color);
    // 0 when unset.
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string property, float value);

    // "_MainTex".
    std::shared_ptr<Texture2D> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture2D> texture);
    // The texture of a slot; null when the slot is unset or named a texture that was not found.
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    void SetTexture(std::string property, std::shared_ptr<Texture2D> texture);
    // The texture name a slot was described with, even when the texture was not found.
    std::optional<std::string> GetTextureName(std::string_view property) const;
    std::vector<std::string> GetTexturePropertyNames() const;

    void CopyPropertiesFromMaterial(const Material& source);

private:
    struct TextureSlot {
        std::string name;
        std::shared_ptr<Texture2D> texture;
    };

    std::string shader_;
    int renderQueue_ = -1;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace rook::engine
