/*
 * Turns an image item of a UI package into a texture: the loader supplies the file's bytes,
 * ImageCodec decodes them and the result is kept for later calls. Failures are kept too, as null,
 * so a bad file is reported once until SetLoader or Clear empties the cache.
 */
#include "platform/render/UIImages.h"

#include <map>

#include "platform/engine/assets/ImageCodec.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/device/Console.h"
#include "platform/ui/PackageItem.h"

namespace rook::render {
namespace {

struct State {
    UIImages::Loader loader;
    std::map<std::string, std::shared_ptr<engine::Texture2D>> pictures;  // null: reported
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void UIImages::SetLoader(Loader loader) {
    S().loader = std::move(loader);
    // What the old loader found or missed says nothing about the new one. Textures already handed
    // out stay alive with their holders.
    S().pictures.clear();
}

void UIImages::Clear() { S().pictures.clear(); }

std::shared_ptr<engine::Texture2D> UIImages::Get(const ui::PackageItem& item) {
    if (item.type != ui::PackageItemType::Image || item.file.empty()) return nullptr;
    // Keyed by file: the images of an atlas share its one picture.
    const std::string key = item.packageId + "/" + item.file;
    if (auto it = S().pictures.find(key); it != S().pictures.end()) return it->second;
    // Inserts null at once, so every early return below leaves the failure remembered. The
    // reference points into the map, so the loader must not clear the cache.
    auto& slot = S().pictures[key];
    const std::string what = "UI: the image '" + item.name + "' (" + item.file + ") of package '" + item.packageName + "'";
    std::optional<std::string> bytes = S().loader ? S().loader(item.file) : std::nullopt;
    if (!bytes) {
        engine::Console::Error(what + " is not among the resources");
        return nullptr;
    }
    if (bytes->size() > kMaxFileBytes) {
        engine::Console::Error(what + " is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return nullptr;
    }
    std::string error;
    auto decoded = engine::ImageCodec::Decode(*bytes, error);
    if (!decoded) {
        engine::Console::Error(what + " does not decode: " + error);
        return nullptr;
    }
    // Named after the first item that asks; other items with the same file get this texture, name
    // included.
    auto texture = std::make_shared<engine::Texture2D>(decoded->width, decoded->height, item.name);
    texture->SetPixels32(decoded->pixels);
    texture->Apply();
    slot = texture;
    return texture;
}

}  // namespace rook::render
