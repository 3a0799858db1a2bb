/*
 * Stores a shader name, a render queue and three maps of named properties, and fills them from
 * JSON, setters or another material. FromJson skips a malformed property with a warning and keeps
 * reading, so one bad entry does not lose the rest. The main colour and main texture are ordinary
 * map entries under fixed names, reached through the general getters and setters. Accessors and
 * setters call CheckAlive before touching the data, directly or through the method they forward
 * to.
 */
#include "platform/engine/assets/Material.h"

#include <utility>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/assets/Texture2D.h"

namespace rook::engine {
namespace {

constexpr std::string_view kMainColor = "_Color";
constexpr std::string_view kMainTexture = "_MainTex";

}  // namespace

Material::Material(std::string shaderName, std::string name)
    : Object(std::move(name)), shader_(std::move(shaderName)) {}

// The name is passed to Object here because CopyPropertiesFromMaterial leaves names alone.
Material::Material(const Material& source) : Object(source.name()) { CopyPropertiesFromMaterial(source); }

std::shared_ptr<Material> Material::FromJson(std::string_view bytes, std::string name, const AssetLookup& lookup) {
    // Built before name is moved into the material below, as the warnings further down still need
    // it.
    const std::string what = "Material '" + name + "'";
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    auto material = std::make_shared<Material>(AssetJson::Text(*json, "shader", "", what), std::move(name));
    material->renderQueue_ = AssetJson::Integer(*json, "renderQueue", -1, what);
    for (const auto& [property, value] : AssetJson::Map(*json, "colors", what).items()) {
        auto c = AssetJson::Floats(value, 4);
        // Four numbers are tried first, then three. A colour given as [0, 1, 0] fails the first
        // read, passes the second and gets alpha 1 below.
        if (!c) c = AssetJson::Floats(value, 3);
        if (!c) {
            AssetJson::Warn(what, "colors." + property, "an array of 3 or 4 numbers");
            continue;
        }
        material->colors_[property] = Color{(*c)[0], (*c)[1], (*c)[2], c->size() == 4 ? (*c)[3] : 1.0f};
    }
    for (const auto& [property, value] : AssetJson::Map(*json, "floats", what).items()) {
        auto f = AssetJson::AsFloat(value);
        if (!f) {
            AssetJson::Warn(what, "floats." + property, "a number");
            continue;
        }
        material->floats_[property] = *f;
    }
    for (const auto& [property, value] : AssetJson::Map(*json, "textures", what).items()) {
        if (!value.is_string()) {
            AssetJson::Warn(what, "textures." + property, "a texture name");
            continue;
        }
        TextureSlot slot{value.get<std::string>(), nullptr};
        // A slot whose texture is not found is still stored, so GetTextureName can report the name
        // while GetTexture gives null.
        slot.texture = LookUp<Texture2D>(lookup, slot.name);
        if (!slot.texture) {
            Console::Warning(what + ": the texture '" + slot.name + "' of " + property +
                             " is in none of the loaded bundles");
        }
        material->textures_[property] = std::move(slot);
    }
    return material;
}

const std::string& Material::shader() const {
    CheckAlive();
    return shader_;
}

void Material::SetShader(std::string shaderName) {
    CheckAlive();
    shader_ = std::move(shaderName);
}

int Material::renderQueue() const {
    CheckAlive();
    return renderQueue_;
}

void Material::SetRenderQueue(int queue) {
    CheckAlive();
    renderQueue_ = queue;
}

// True as soon as an entry exists in one of the maps, even a texture slot that holds no texture.
bool Material::HasProperty(std::string_view property) const {
    CheckAlive();
    return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

Color Material::color() const { return GetColor(kMainColor); }

// Building a std::string selects the two-argument overload that writes to the map.
void Material::SetColor(const Color& color) { SetColor(std::string(kMainColor), color); }

Color Material::GetColor(std::string_view property) const {
    CheckAlive();
    auto it = colors_.find(property);
    // Looking up with find rather than operator[] keeps a read from creating the entry, so
    // HasProperty stays false after asking for an unset colour.
    return it == colors_.end() ? Color{1, 1, 1, 1} : it->second;
}

void Material::SetColor(std::string property, const Color& color) {
    CheckAlive();
    colors_[std::move(property)] = color;
}

float Material::GetFloat(std::string_view property) const {
    CheckAlive();
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string property, float value) {
    CheckAlive();
    floats_[std::move(property)] = value;
}

std::shared_ptr<Texture2D> Material::mainTexture() const { return GetTexture(kMainTexture); }

void Material::SetMainTexture(std::shared_ptr<Texture2D> texture) {
    SetTexture(std::string(kMainTexture), std::move(texture));
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    CheckAlive();
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::SetTexture(std::string property, std::shared_ptr<Texture2D> texture) {
    CheckAlive();
    TextureSlot& slot = textures_[std::move(property)];
    // The name must be read before the pointer is moved on the next line. A texture that is not
    // alive gives an empty name, but the slot remains, so HasProperty is true after setting null.
    slot.name = IsAlive(texture) ? texture->name() : "";
    slot.texture = std::move(texture);
}

std::optional<std::string> Material::GetTextureName(std::string_view property) const {
    CheckAlive();
    auto it = textures_.find(property);
    // An unset slot gives nullopt, which differs from the empty string of a slot that was set
    // without a live texture.
    if (it == textures_.end()) return std::nullopt;
    return it->second.name;
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
    CheckAlive();
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted, whatever the order in which they were set.
    for (const auto& [property, slot] : textures_) names.push_back(property);
    return names;
}

void Material::CopyPropertiesFromMaterial(const Material& source) {
    CheckAlive();
    source.CheckAlive();
    if (&source == this) return;
    // The maps are replaced rather than merged: a property that only this material had is gone
    // afterwards. Texture slots copy their shared pointers, so both materials refer to the same
    // textures.
    shader_ = source.shader_;
    renderQueue_ = source.renderQueue_;
    colors_ = source.colors_;
    floats_ = source.floats_;
    textures_ = source.textures_;
}

}  // namespace rook::engine
