#pragma once
// The loaded-asset registry: one dictionary per asset type of every asset handed out by
// asset path, with a reference count, and an index from object back to its key. Each entry
// holds one count on the bundle it came from (ResMgr::RetainBundle), and each registry hit one
// more; releases give them back (ResMgr::ReleaseBundle).
//
// Used for the nine asset types: scene object template, texture, material, sprite atlas,
// sprite, text asset, audio clip, animation, animator controller. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Object.h"
#include "resources/ISAsset.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Util/Util.h"

namespace rook {

template <class T>
class SAsset;

// The dictionary of one asset type. Never freed, as it holds engine objects (see ResMgr::S).
template <class T>
struct SAssetDict {
    std::map<std::string, std::shared_ptr<SAsset<T>>, std::less<>> Loaded;
    std::map<std::shared_ptr<T>, std::string> index;

    static SAssetDict& Instance() {
        static auto* dict = new SAssetDict();
        return *dict;
    }
};

class LoadedSAssets {
public:
    template <class T>
    static bool Contains(std::string_view relPath) {
        return Dict<T>().Loaded.contains(relPath);
    }

    // The registered object (possibly destroyed since), or null. A hit counts one more
    // reference on the entry and retains its bundle.
    template <class T>
    static std::shared_ptr<T> Get(std::string_view relPath) {
        auto it = Dict<T>().Loaded.find(relPath);
        if (it == Dict<T>().Loaded.end()) return nullptr;
        auto entry = it->second;
        ++entry->RefCount;
        entry->UsedAt = Util::GetTimestamp();
        ResMgr::RetainBundle(entry->BundlePath, entry);
        return entry->Object;
    }

    // Registers `obj` under `relPath` (replacing an older entry) with a count of 1, and retains
    // its bundle (`bundlePath`, or `relPath` when ""). An object registered already under any
    // key raises std::invalid_argument, and nothing changes.
    template <class T>
    static void Add(std::string_view relPath, const std::shared_ptr<T>& obj, std::string_view bundlePath) {
        auto& dict = Dict<T>();
        if (!obj) throw std::invalid_argument("LoadedSAssets.Add: no object given for '" + std::string(relPath) + "'");
        if (auto known = dict.index.find(obj); known != dict.index.end())
            throw std::invalid_argument("LoadedSAssets.Add: the " + std::string(T::kTypeName) + " '" +
                                        std::string(relPath) + "' is registered already, as '" + known->second + "'");
        auto entry = std::make_shared<SAsset<T>>();
        entry->RelPath = std::string(relPath);
        entry->Object = obj;
        entry->RefCount = 1;
        entry->UsedAt = Util::GetTimestamp();
        entry->BundlePath = std::string(bundlePath.empty() ? relPath : bundlePath);
        if (auto older = dict.Loaded.find(relPath); older != dict.Loaded.end()) {
            dict.index.erase(older->second->Object);
            ResMgr::ForgetAsset(older->second->BundlePath, older->second);
            older->second = entry;
        } else {
            dict.Loaded.emplace(entry->RelPath, entry);
        }
        dict.index.emplace(obj, entry->RelPath);
        ResMgr::RetainBundle(entry->BundlePath, entry);
    }

    // One reference less; the entry goes at 0, and its bundle is released once. False when the
    // object is not registered or its count is 0 already.
    template <class T>
    static bool Release(const std::shared_ptr<T>& obj) {
        auto& dict = Dict<T>();
        auto key = dict.index.find(obj);
        if (key == dict.index.end()) return false;
        auto entry = dict.Loaded.at(key->second);
        if (entry->RefCount == 0) return false;
        if (--entry->RefCount == 0) Del<T>(entry->RelPath);
        ResMgr::ReleaseBundle(entry->BundlePath);
        return true;
    }

    // Forgets the entry without unloading its object, releasing its bundle once whatever the
    // entry's count; the object or null.
    template <class T>
    static std::shared_ptr<T> UnloadAsset(std::string_view relPath) {
        auto& dict = Dict<T>();
        auto it = dict.Loaded.find(relPath);
        if (it == dict.Loaded.end()) return nullptr;
        auto entry = it->second;
        Forget(dict, it);
        ResMgr::ReleaseBundle(entry->BundlePath);
        return entry->Object;
    }

    // Unloads the entry's object (scene object templates stay) and forgets the entry.
    template <class T>
    static void Del(std::string_view relPath) {
        auto& dict = Dict<T>();
        auto it = dict.Loaded.find(relPath);
        if (it == dict.Loaded.end()) return;
        auto entry = it->second;
        Forget(dict, it);
        if constexpr (!std::is_same_v<T, engine::GameObject>) engine::Object::DestroyImmediate(entry->Object);
    }

    // Empties the dictionary; nothing is unloaded.
    template <class T>
    static void Clean() {
        Dict<T>().Loaded.clear();
        Dict<T>().index.clear();
    }

    // The entry itself, for inspection; null when the key is not registered.
    template <class T>
    static std::shared_ptr<const SAsset<T>> Entry(std::string_view relPath) {
        auto it = Dict<T>().Loaded.find(relPath);
        return it == Dict<T>().Loaded.end() ? nullptr : it->second;
    }
    template <class T>
    static std::size_t Count() {
        return Dict<T>().Loaded.size();
    }

private:
    template <class T>
    friend class SAsset;

    template <class T>
    static SAssetDict<T>& Dict() {
        return SAssetDict<T>::Instance();
    }

    template <class T, class It>
    static void Forget(SAssetDict<T>& dict, It it) {
        auto entry = it->second;
        dict.index.erase(entry->Object);
        dict.Loaded.erase(it);
        ResMgr::ForgetAsset(entry->BundlePath, entry);
    }
};

// One registry entry.
template <class T>
class SAsset final : public ISAsset {
public:
    std::string RelPath;
    std::shared_ptr<T> Object;
    uint32_t RefCount = 0;
    std::string BundlePath;
    int64_t UsedAt = 0;

    void Del() override {
        auto it = LoadedSAssets::Dict<T>().Loaded.find(RelPath);
        if (it != LoadedSAssets::Dict<T>().Loaded.end() && it->second.get() == this) LoadedSAssets::Del<T>(RelPath);
    }
};

}  // namespace rook
