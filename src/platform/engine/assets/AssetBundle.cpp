/*
 * Opens zip archives of assets, indexes their entries by name and type, and turns an entry into an
 * engine object when it is first asked for. Both ways of opening end in Register, which puts the
 * bundle into a class-wide list that holds it until Unload takes it out. A request runs from
 * LoadAsset through Find and Load to Read; when the asset names another one, its reader comes back
 * into Load through LookUpReference. Load caches results by entry and type and records the order
 * in which they were finished, so that Unload can destroy them backwards.
 */
#include "platform/engine/assets/AssetBundle.h"

#include <algorithm>
#include <exception>

#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/assets/BundleArchive.h"
#include "platform/engine/assets/DataAsset.h"
#include "platform/engine/assets/TileBase.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/scene/TemplateReader.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"

namespace rook::engine {
namespace {

// Never freed: loaded bundles hold templates whose components must not be torn down after
// the engine's own class-wide state at exit.
std::vector<std::shared_ptr<AssetBundle>>& LoadedBundles() {
    static auto* bundles = new std::vector<std::shared_ptr<AssetBundle>>();
    return *bundles;
}

// Lowers A to Z only, whatever the locale, so the bytes of UTF-8 names pass unchanged. The keys of
// byName_ and the names looked up in it all go through here, which makes the lookups
// case-insensitive.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Splits at either kind of slash. The result is a view into `path` and is valid only as long as
// that string; a path ending in a slash gives an empty name.
std::string_view FileName(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

AssetBundle::AssetBundle(Key, std::unique_ptr<BundleArchive> archive, std::string name)
    : Object(std::move(name)), archive_(std::move(archive)) {
    IndexEntries();
}

// Defined here because the header only declares BundleArchive, and destroying the unique_ptr needs
// the whole type.
AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::uint64_t offset) {
    const std::string what = "AssetBundle.LoadFromFile: '" + path + "' at offset " + std::to_string(offset);
    std::string error;
    auto archive = BundleArchive::Open(path, offset, error);
    if (!archive) {
        Console::Error(what + ": " + error);
        return nullptr;
    }
    // The archive is opened before this check because its source(), not the text of the path,
    // tells whether it is loaded already; two spellings of one path are caught that way.
    for (const auto& live : LoadedBundles()) {
        if (live->archive_->source() == archive->source()) {
            Console::Error(what + " is loaded already, as the bundle '" + live->storedName() + "'; unload that first");
            return nullptr;
        }
    }
    return Register(std::move(archive), std::string(FileName(path)));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::uint64_t offset) {
    std::string error;
    auto archive = BundleArchive::OpenMemory(std::move(bytes), offset, error);
    if (!archive) {
        Console::Error("AssetBundle.LoadFromMemory at offset " + std::to_string(offset) + ": " + error);
        return nullptr;
    }
    // Unlike LoadFromFile, nothing here compares sources, so the same bytes can be loaded twice as
    // two bundles.
    return Register(std::move(archive), "");
}

std::shared_ptr<AssetBundle> AssetBundle::Register(std::unique_ptr<BundleArchive> archive, std::string fallbackName) {
    // The content build writes the bundle's path as the archive comment.
    std::string name = archive->comment();
    if (name.empty()) name = std::move(fallbackName);
    // The comment was copied into `name` before this line moves the archive away. Key is private,
    // so the constructor is public for make_shared yet can only be called by code that is given
    // access to a Key.
    auto bundle = std::make_shared<AssetBundle>(Key{}, std::move(archive), std::move(name));
    LoadedBundles().push_back(bundle);
    return bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return LoadedBundles(); }

void AssetBundle::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
    // Walks a copy, because each Unload erases its bundle from the list itself.
    for (const auto& bundle : std::vector(LoadedBundles())) bundle->Unload(unloadAllLoadedObjects);
}

// Fills entries_ in archive order and files each entry under its names. "Texts/Tips.txt" gets the
// stem "Tips" and the keys "tips", "tips.txt" and "texts/tips.txt", which all lead to one position
// in entries_.
void AssetBundle::IndexEntries() {
    std::map<std::pair<std::string, std::string_view>, std::string> seen;  // (name, type) -> path
    for (std::size_t i = 0; i < archive_->entryCount(); ++i) {
        const std::string stored = archive_->entryName(i);
        const std::string_view file = FileName(stored);
        const std::size_t dot = file.rfind('.');
        // Passes over folder entries, names without an extension, and names like ".txt" whose only
        // dot comes first.
        if (dot == std::string_view::npos || dot == 0) continue;
        std::string extension = Lower(file.substr(dot + 1));
        std::string_view type = AssetFormats::TypeOfExtension(extension);
        if (type.empty()) continue;
        // The stem keeps its stored case because Read hands it on as the name of the object; only
        // the lookup keys are lowered.
        Entry entry{i, Lower(stored), std::string(file.substr(0, dot)), std::move(extension), type};
        const std::string name = Lower(entry.stem);
        auto [first, fresh] = seen.emplace(std::pair(name, type), entry.path);
        // A clash is reported but the later entry is indexed all the same. With "a/icon.png" and
        // "b/icon.jpg" the key "icon" gives the first, and the second can still be had by its file
        // name or path.
        if (!fresh) {
            Console::Warning("AssetBundle '" + storedName() + "': '" + first->second + "' and '" + entry.path +
                             "' are both a " + std::string(type) + " named '" + name + "'; the first is used");
        }
        const std::size_t at = entries_.size();
        for (const std::string& key : {name, Lower(file), entry.path}) {
            auto& list = byName_[key];
            // An entry outside any folder has its file name as its path: "red.mat" yields "red",
            // "red.mat" and "red.mat" again. Positions only grow, so looking at the last one is
            // enough to list it once.
            if (list.empty() || list.back() != at) list.push_back(at);
        }
        entries_.push_back(std::move(entry));
    }
}

// The first pass takes an entry of exactly the asked type, the second one that can stand in for
// it, such as an image for a sprite. So "x.sprite" wins over an earlier "x.png" when a Sprite is
// asked for. The pointer leads into entries_ and is good until Unload clears that.
const AssetBundle::Entry* AssetBundle::Find(std::string_view name, std::string_view typeName) const {
    auto it = byName_.find(Lower(name));
    if (it == byName_.end()) return nullptr;
    for (std::size_t i : it->second) {
        if (typeName == AssetFormats::kAnyType || entries_[i].type == typeName) return &entries_[i];
    }
    for (std::size_t i : it->second) {
        if (AssetFormats::Serves(typeName, entries_[i].type)) return &entries_[i];
    }
    return nullptr;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, std::string_view typeName) {
    CheckAlive();
    std::string_view type = AssetFormats::Canonical(typeName);
    if (type.empty()) {
        Console::Error("AssetBundle.LoadAsset of '" + std::string(name) + "' from '" + storedName() +
                       "': no asset type is named '" + std::string(typeName) + "'");
        return nullptr;
    }
    const Entry* entry = Find(name, type);
    // A name that is not found gives null without a message, unlike an unknown type name.
    return entry ? Load(*entry, type) : nullptr;
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets(std::string_view typeName) {
    CheckAlive();
    std::vector<std::shared_ptr<Object>> assets;
    std::string_view type = AssetFormats::Canonical(typeName);
    if (type.empty()) {
        Console::Error("AssetBundle.LoadAllAssets from '" + storedName() + "': no asset type is named '" +
                       std::string(typeName) + "'");
        return assets;
    }
    for (const Entry& entry : entries_) {
        // Asked for sprites, this lets images through as well, and they come out as sprites made
        // of them. Asked for any type, each entry is loaded once, as its own type.
        if (!AssetFormats::Serves(type, entry.type)) continue;
        if (auto asset = Load(entry, type)) assets.push_back(std::move(asset));
    }
    return assets;
}

std::shared_ptr<Object> AssetBundle::Load(const Entry& entry, std::string_view typeName) {
    // Any type becomes the entry's own type before the cache is consulted, so a request for
    // "Object" and one for "Texture2D" share one object.
    const std::string_view type = typeName == AssetFormats::kAnyType ? entry.type : typeName;
    // The key holds the type as a view, so its text must outlive the cache, as a class's kTypeName
    // does.
    const LoadedKey key{entry.index, type};
    // An object destroyed since it was cached counts as absent; it is read anew and replaces the
    // old handle.
    if (auto it = loaded_.find(key); it != loaded_.end() && IsAlive(it->second)) return it->second;
    std::shared_ptr<Object> asset;
    try {
        asset = Read(entry, type);
    } catch (const std::exception& e) {
        Console::Error("AssetBundle '" + storedName() + "': reading '" + entry.path + "' failed: " + e.what());
    }
    // Reached after an exception as well as after a null from Read. Nothing is cached for a
    // failure, so the next request tries again and reports again.
    if (!asset) {
        Console::Error("AssetBundle '" + storedName() + "': the asset '" + entry.path + "' could not be loaded as " +
                       std::string(type));
        return nullptr;
    }
    loaded_[key] = asset;
    // Appended only when Read is done, so whatever the asset pulled in from this bundle already
    // stands before it: a material comes after its texture. Unload relies on this order.
    loadOrder_.push_back(asset);
    return asset;
}

std::shared_ptr<Object> AssetBundle::Read(const Entry& entry, std::string_view type) {
    const std::string& name = entry.stem;
    if (type == Sprite::kTypeName && entry.type == Texture2D::kTypeName) {
        // An image asked for as a sprite: all of it, pivot in the middle, over its texture.
        auto texture = std::dynamic_pointer_cast<Texture2D>(Load(entry, Texture2D::kTypeName));
        if (!texture) return nullptr;
        // The texture came through Load, so the sprite shares the cached one. An image of 4 by 2
        // pixels gives the rect 0, 0, 4, 2.
        Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        return Sprite::Create(texture, whole, Vector2(0.5f), 100.0f, name);
    }
    std::string error;
    auto bytes = archive_->Read(entry.index, error);
    if (!bytes) {
        Console::Error("AssetBundle '" + storedName() + "': the entry '" + entry.path + "' cannot be read: " + error);
        return nullptr;
    }
    // Holds a bare `this`, so it must not be called once the bundle is gone.
    AssetLookup lookup = [this](std::string_view n, std::string_view t) { return LookUpReference(n, t); };
    if (type == GameObject::kTypeName) return TemplateReader::Read(*bytes, name, lookup);
    if (type == Texture2D::kTypeName) {
        auto texture = std::make_shared<Texture2D>(0, 0, name);
        return texture->LoadImage(*bytes) ? texture : nullptr;
    }
    if (type == Material::kTypeName) return Material::FromJson(*bytes, name, lookup);
    if (type == SpriteAtlas::kTypeName) return SpriteAtlas::FromJson(*bytes, name, lookup);
    if (type == Sprite::kTypeName) return Sprite::FromJson(*bytes, name, lookup);
    if (type == TextAsset::kTypeName) return std::make_shared<TextAsset>(std::move(*bytes), name);
    if (type == AudioClip::kTypeName) return AudioClip::FromFile(*bytes, entry.extension, name);
    if (type == AnimationClip::kTypeName) return AnimationClip::FromJson(*bytes, name);
    if (type == RuntimeAnimatorController::kTypeName) return RuntimeAnimatorController::FromJson(*bytes, name, lookup);
    if (type == AssetBundleManifest::kTypeName) return AssetBundleManifest::FromJson(*bytes, name);
    if (type == TileBase::kTypeName) return TileBase::FromJson(*bytes, name);
    if (type == DataAsset::kTypeName) return DataAsset::FromJson(*bytes, name);
    if (type == VideoClip::kTypeName) return VideoClip::FromJson(*bytes, name);
    return nullptr;
}

// An own asset that is found but fails to load does not end the search; another bundle may still
// supply one of that name.
std::shared_ptr<Object> AssetBundle::LookUpReference(std::string_view name, std::string_view typeName) {
    if (const Entry* entry = Find(name, typeName)) {
        if (auto asset = Load(*entry, typeName)) return asset;
    }
    for (const auto& other : std::vector(LoadedBundles())) {
        if (other.get() == this || !IsAlive(other)) continue;
        if (const Entry* entry = other->Find(name, typeName)) {
            if (auto asset = other->Load(*entry, typeName)) return asset;
        }
    }
    return nullptr;
}

bool AssetBundle::Contains(std::string_view name) const {
    CheckAlive();
    // Answers from the index without reading the entry, so a damaged asset still counts as
    // contained.
    return byName_.contains(Lower(name));
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    CheckAlive();
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const Entry& entry : entries_) names.push_back(entry.path);
    return names;
}

// The bundle is taken off the list, closed, marked destroyed and emptied before the first object
// is destroyed, so code that runs during the destruction finds it already gone. The objects are
// moved to a local first because the members are cleared.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (destroyed()) return;
    auto self = SelfAs<AssetBundle>();  // the registry may hold the last handle
    std::erase(LoadedBundles(), self);
    archive_.reset();
    MarkDestroyed();
    auto objects = std::move(loadOrder_);
    loaded_.clear();
    byName_.clear();
    entries_.clear();
    if (!unloadAllLoadedObjects) return;
    // Dependents before what they use (a material before its texture).
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) Object::DestroyImmediate(*it);
}

// Destroying the bundle as an object takes the same way out, leaving what was loaded from it
// alive.
void AssetBundle::DestroyNow() { Unload(false); }

}  // namespace rook::engine
