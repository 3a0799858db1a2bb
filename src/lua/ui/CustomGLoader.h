#pragma once
// The UI's loader class, installed for the whole UI by the launcher. Package items load as any
// loader's do; an external image (an avatar, a downloaded picture) is asked of the script
// image provider "HotUpdate/DynamicRes/DynamicRes" through its "LuaGetTexture2D"(url), which
// answers, at once or later, with CustomGLoader.OnGetTexutre2D(url, texture). Answers are kept
// in a texture cache shared by every loader.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lua/bind/LuaRef.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/NTexture.h"

namespace rook {

class CustomGLoader : public ui::GLoader {
public:
    // Loaders waiting for an external image, by URL. Weak: a loader disposed while it waits
    // is not kept alive for an answer it would ignore.
    static inline std::map<std::string, std::vector<std::weak_ptr<CustomGLoader>>> callbacks;
    static inline std::map<std::string, std::shared_ptr<ui::NTexture>> cached;
    static inline lua::LuaRef _luaTable;
    static inline lua::LuaRef _texLoader;

    static constexpr const char* kProviderModule = "HotUpdate/DynamicRes/DynamicRes";

    // Asks the image provider for `url`, importing it first when needed.
    static void GetTexture2D(const std::string& url);
    // The provider's answer; `tex` null is a failed load.
    static void OnGetTexutre2D(const std::string& url, const std::shared_ptr<engine::Texture2D>& tex);

    static void DisposeTextureByName(const std::string& url);
    static void DisposeTexture(const std::shared_ptr<ui::NTexture>& texture);
    static void DisposeTextureByBundleName(const std::string& bundleName);
    // The restart's clean-up: the cache and the provider go; waiting loaders stay.
    static void DisposeLuaTable();

    // The live loaders waiting for `url`, in the order they asked.
    static std::vector<std::shared_ptr<CustomGLoader>> Waiting(const std::string& url);

protected:
    void LoadExternal() override;
    // Cached textures stay shared: letting go of one frees nothing.
    void FreeExternal(const std::shared_ptr<ui::NTexture>& /*texture*/) override {}
};

}  // namespace rook
