/*
 * Fetches images for loaders through a Lua function and shares the resulting textures by URL.
 * LoadExternal answers from cached when it can; otherwise it puts the loader on the URL's waiting
 * list in callbacks and calls the Lua provider. The answer comes in through OnGetTexutre2D, which
 * fills cached and tells the waiting loaders whether it worked. DisposeLuaTable empties cached and
 * drops the provider, which the next request imports again.
 */
#include "lua/ui/CustomGLoader.h"

#include "lua/LuaModule.h"
#include "util/Excerpt.h"
#include "util/Log.h"

namespace rook {

void CustomGLoader::LoadExternal() {
    const std::string& address = url();
    if (address.empty() || address == "null") {
        Log::Debug("url is null");
        return;
    }
    if (auto it = cached.find(address); it != cached.end()) {
        // A texture disposed behind the cache's back would show nothing: it is asked for anew.
        if (it->second && !it->second->isDisposed()) {
            OnExternalLoaded(it->second);
            return;
        }
        cached.erase(it);
    }
    // The loader is queued before the provider is called, because an answer given during that call
    // would find no waiting list and be dropped.
    callbacks[address].push_back(std::static_pointer_cast<CustomGLoader>(shared_from_this()));
    Log::Debug("CustomGLoader========" + Excerpt(address));
    GetTexture2D(address);
}

void CustomGLoader::GetTexture2D(const std::string& url) {
    // The function is looked up once and kept for later requests, until its reference is no longer
    // alive or DisposeLuaTable resets it.
    if (!_texLoader.alive() || !_texLoader.isFunction()) {
        _luaTable = LuaModule::Instance().Import(kProviderModule);
        _texLoader = _luaTable.isTable() ? _luaTable.Get<lua::LuaRef>("LuaGetTexture2D") : lua::LuaRef{};
        if (!_texLoader.isFunction()) {
            Log::Error("CustomGLoader: the image provider {0} has no function LuaGetTexture2D", kProviderModule);
            _texLoader.Reset();
            return;
        }
    }
    _texLoader.Call(url);
}

void CustomGLoader::OnGetTexutre2D(const std::string& url, const std::shared_ptr<engine::Texture2D>& tex) {
    auto it = callbacks.find(url);
    if (it == callbacks.end()) return;
    // The list is taken out of callbacks before any loader is told, so a loader that asks for the
    // same URL again starts a new list and does not change the one being walked.
    auto waiting = std::move(it->second);
    callbacks.erase(it);
    const bool given = tex && !tex->destroyed();
    if (given && !cached.contains(url)) cached[url] = std::make_shared<ui::NTexture>(tex);
    for (const auto& weak : waiting) {
        auto loader = weak.lock();
        // Loaders that have gone, or were given another URL while they waited, are passed over, so
        // a late answer cannot replace a newer image.
        if (!loader || loader->url() != url) continue;
        auto found = cached.find(url);
        if (given && found != cached.end()) loader->OnExternalLoaded(found->second);
        else loader->OnExternalLoadFailed();
    }
}

void CustomGLoader::DisposeTextureByName(const std::string& url) {
    auto it = cached.find(url);
    if (it == cached.end()) return;
    if (it->second) it->second->Dispose();
    cached.erase(it);
}

// This leaves cached alone: an entry for the texture stays until LoadExternal finds it disposed
// and asks for it anew.
void CustomGLoader::DisposeTexture(const std::shared_ptr<ui::NTexture>& texture) {
    if (texture) texture->Dispose();
}

void CustomGLoader::DisposeTextureByBundleName(const std::string& bundleName) {
    std::erase_if(cached, [&](const auto& entry) {
        // The name may stand anywhere in the URL, so "shop" also takes out an entry whose URL
        // contains "workshop".
        if (entry.first.find(bundleName) == std::string::npos) return false;
        if (entry.second) entry.second->Dispose();
        return true;
    });
}

void CustomGLoader::DisposeLuaTable() {
    Log::Debug("CustomGLoader.DisposeLuaTable");
    // The textures are moved to a local map first, so cached is already empty while they are
    // disposed.
    auto old = std::move(cached);
    cached = {};
    for (const auto& [url, texture] : old) {
        if (texture) texture->Dispose();
    }
    _luaTable.Reset();
    _texLoader.Reset();
}

// Returns owning pointers to the loaders still alive, or an empty vector for a URL nobody waits
// for; callbacks itself is not changed.
std::vector<std::shared_ptr<CustomGLoader>> CustomGLoader::Waiting(const std::string& url) {
    std::vector<std::shared_ptr<CustomGLoader>> live;
    if (auto it = callbacks.find(url); it != callbacks.end()) {
        for (const auto& weak : it->second) {
            if (auto loader = weak.lock()) live.push_back(loader);
        }
    }
    return live;
}

}  // namespace rook
