#pragma once
// Asset bundles: a zip archive of assets behind a prefix of bytes (docs/formats.md), opened
// from a file, from an entry of the app package, or from memory, and kept open until
// unloaded. Assets come out by name and type; loading one twice from a live bundle gives the
// same object. Unloading destroys the bundle, and with `unloadAllLoadedObjects` every object
// loaded from it; without, those objects stay alive as long as something holds them.
//
// Loaded bundles are class-wide: a bundle stays loaded until it is unloaded, whether or not a
// handle to it is kept. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/assets/AssetFormats.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

class BundleArchive;

class AssetBundle final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "AssetBundle";

    AssetBundle(Key, std::unique_ptr<BundleArchive> archive, std::string name);
    ~AssetBundle() override;

    // Opens the bundle whose zip archive starts `offset` bytes into the file. `path` is a
    // file, or "<package>!/<entry>" inside a zip app package ("app.apk!/assets/Bundles/x").
    // Null, with an error on the console, for a missing file, a wrong offset, a truncated or
    // damaged archive, or a bundle that is loaded already (from the same file and offset).
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::uint64_t offset = 0);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::uint64_t offset = 0);

    // The loaded bundles, in the order they were loaded.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllLoadedObjects);

    std::string_view TypeName() const override { return kTypeName; }

    // By asset name (the entry's file name without extension), by file name or by the entry's
    // path, case-insensitively, and by type name ("Texture2D", ...; "Object" for any type).
    // When one name has entries of several types, the requested type picks; for "Object" the
    // first entry of the archive. Null when there is none; a damaged asset gives null and an
    // error on the console; an unknown type name gives null and an error.
    std::shared_ptr<Object> LoadAsset(std::string_view name, std::string_view typeName = AssetFormats::kAnyType);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, TypeNameOf<T>()));
    }
    // Every asset that answers the type, in archive order; damaged ones are left out.
    std::vector<std::shared_ptr<Object>> LoadAllAssets(std::string_view typeName = AssetFormats::kAnyType);
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAssets() {
        std::vector<std::shared_ptr<T>> typed;
        for (auto& o : LoadAllAssets(TypeNameOf<T>())) {
            if (auto t = std::dynamic_pointer_cast<T>(o)) typed.push_back(std::move(t));
        }
        return typed;
    }
    // Whether any asset answers to `name` (as LoadAsset finds it).
    bool Contains(std::string_view name) const;
    // The paths of the asset entries, lower case, in archive order.
    std::vector<std::string> GetAllAssetNames() const;

    // Closes the archive and destroys the bundle; with `unloadAllLoadedObjects` every object
    // loaded from it is destroyed too. An unloaded bundle ignores a second Unload.
    void Unload(bool unloadAllLoadedObjects);

protected:
    void DestroyNow() override;

private:
    struct Entry {
        std::size_t index;      // in the archive
        std::string path;       // lower case
        std::string stem;       // the file name without extension, as stored
        std::string extension;  // lower case
        std::string_view type;
    };
    using LoadedKey = std::pair<std::size_t, std::string_view>;  // entry, type asked for

    template <class T>
    static constexpr std::string_view TypeNameOf() {
        if constexpr (std::is_same_v<T, Object>) {
            return AssetFormats::kAnyType;
        } else {
            return T::kTypeName;
        }
    }

    static std::shared_ptr<AssetBundle> Register(std::unique_ptr<BundleArchive> archive, std::string fallbackName);
    void IndexEntries();
    // The entry that answers (name, type), or null.
    const Entry* Find(std::string_view name, std::string_view typeName) const;
    std::shared_ptr<Object> Load(const Entry& entry, std::string_view typeName);
    std::shared_ptr<Object> Read(const Entry& entry, std::string_view typeName);
    // What an asset names: this bundle first, then the other loaded bundles.
    std::shared_ptr<Object> LookUpReference(std::string_view name, std::string_view typeName);

    std::unique_ptr<BundleArchive> archive_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::vector<std::size_t>> byName_;  // stem, file name and path
    std::map<LoadedKey, std::shared_ptr<Object>> loaded_;
    std::vector<std::shared_ptr<Object>> loadOrder_;
};

}  // namespace rook::engine
