#pragma once
// The resource manager: the search strategy and the byte reads and writes of content files by
// relative path (ResMgrLocations.cpp), and the asset bundles: the manifest and pack
// configuration, opening bundles with their dependencies, assets by asset path, and the
// reference counts and timed releases that close bundles again.
//
// Class-wide state lives in static members; the few instance fields (release deadlines, the
// screenshot) belong to the one Instance(). Null texts and bytes are std::nullopt (a file found
// in neither root); bytes are std::string. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/time/Routine.h"
#include "resources/BundleSetting.h"
#include "resources/RefInfo.h"
#include "util/Util/Util.h"

namespace pugi {
class xml_document;
}

namespace rook::ui {
class NTexture;
}

namespace rook::engine {
class AnimationClip;
class AssetBundle;
class AssetBundleManifest;
class AudioClip;
class GameObject;
class Material;
class RuntimeAnimatorController;
class Sprite;
class SpriteAtlas;
class TextAsset;
class Texture2D;
}  // namespace rook::engine

namespace rook {

class ResMgr {
public:
    using BundleMap = std::map<std::string, std::shared_ptr<engine::AssetBundle>, std::less<>>;
    using RefMap = std::map<std::string, RefInfo, std::less<>>;
    using DeadlineMap = std::map<std::string, float, std::less<>>;

    // The one instance, made on first use.
    static ResMgr& Instance();
    ResMgr(const ResMgr&) = delete;
    ResMgr& operator=(const ResMgr&) = delete;

    // Sets KResourceModule::UseDocFiles: on only when the document root has a "version.txt"
    // whose stage text equals the package's and whose version is strictly bigger. Logs the
    // decision. Relies on the in-app "version.txt" and "stage"; a missing one raises FileError.
    static void SetFileSearchStrategy();
    // Part by part (main, sub, fix) as integers: true when `self` is bigger. A text with fewer
    // than three parts or a part that is not a number is logged and answers false.
    static bool IsBiggerThan(std::string_view self, std::string_view other);

    // "version.txt" and "stage", with the document copy taking part (the local ones) or from
    // the in-app root (the package ones, which raise FileError when missing).
    static std::optional<std::string> GetLocalVersion();
    static std::string GetPackageVersion();
    static std::optional<std::string> GetLocalStage();
    static std::string GetPackageStage();

    // True in the editor while it does not simulate a device: content is read straight from
    // the in-app root.
    static bool IsReadDirect();

    // The file's bytes from the first root that has it; nullopt when neither has it. In the
    // direct-read mode the in-app file, which must exist.
    static std::optional<Util::Bytes> LoadFileBytes(std::string_view relPath, bool containDocFiles);
    static Util::Bytes LoadInAppFileBytes(std::string_view relPath);
    // As the two above, gunzipped and decoded as UTF-8; a file that is not gzip raises
    // GzipError naming it.
    static std::optional<std::string> LoadAndUnzipFile(std::string_view relpath);
    static std::string LoadAndUnzipInAppFile(std::string_view relpath);

    // Copies the in-app file to the same relative path in the document root.
    static void CopyFile(std::string_view relPath);
    // Replaces the document file at `relPath` (atomically), making its folders.
    static void WriteDocFile(std::string_view relPath, std::string_view content);
    static std::string GetSteamingAssetPath(std::string_view filename);

    // --- Manifest and pack configuration.

    // Opens the manifest bundle (named after the platform) and takes its dependency manifest.
    // Nothing happens when it is open already or in the direct-read mode. When it cannot be
    // opened, the hot-update status is cleared and the search strategy run again for a second
    // try; when that fails too, FileError naming the manifest bundle's path.
    static void PreloadManifest();
    // The manifest of PreloadManifest; null before it ran or when its bundle holds none.
    static std::shared_ptr<engine::AssetBundleManifest> GetManifest();
    // The config bundle "confs", opened uncounted on first use and kept until DisposeAll; null
    // while it cannot be opened.
    static std::shared_ptr<engine::AssetBundle> GetConfBundle();
    // The runtime pack settings, built once (BundleConfig::ToRuntime of BundleEditor::Packs).
    static const std::vector<BundleSetting>& GetBundleSetting();
    // The first runtime setting covering `relPath`, else BundleConfig::Default.
    static const BundleSetting& GetBundlePackStrategy(std::string_view relPath);

    // --- Bundle files.

    // Opens the bundle file at BundlesPathRelative + relPath past its name offset, uncounted.
    // Null, logged, when the file is in neither root or is no bundle at that offset.
    static std::shared_ptr<engine::AssetBundle> LoadBundleFromFile(std::string_view relPath, bool containDocFiles);
    // The open bundle of `relPath`, or opens it (a path under "dynamicres/" is always looked
    // for in the document root too), cancels its full-release deadline, retains it once when
    // `isDep`, and opens and counts its dependencies. Null when it cannot be opened.
    static std::shared_ptr<engine::AssetBundle> LoadBundleSync(std::string_view relPath, bool isDep);
    // The bundle path of an asset path, by the pack settings.
    static std::string GetBundleName(std::string_view path);
    // The file name of `path` without its extension, lower case.
    static std::optional<std::string> GetAssetName(std::optional<std::string_view> path);
    static std::optional<std::string> pathToAbName(std::optional<std::string_view> path) { return GetAssetName(path); }
    // Bundles opened by LoadBundleSync; an entry may be stale (its bundle self-released).
    static BundleMap& GetLoadedBundlesDic();
    // The live bundle of `relPath`, or null.
    static std::shared_ptr<engine::AssetBundle> GetRelPathBundle(std::string_view relPath);
    static bool GetRelPathBundleLoaded(std::string_view relPath);

    // --- Assets by asset path (lower-cased here). Registered assets are counted (Release).

    // The asset of type T at asset path `name`, from the registry or from its bundle; null when
    // the bundle or the asset is missing. `extension` is ignored. T is one of the nine
    // registered asset types.
    template <class T>
    std::shared_ptr<T> GetAsset(std::string_view name, std::string_view extension = "");

    std::shared_ptr<engine::GameObject> GetPrefab(std::string_view prefabName);
    // A new scene object copied from the template; null when there is none.
    std::shared_ptr<engine::GameObject> Instantiate(std::string_view prefabName);
    std::shared_ptr<engine::Material> GetMaterial(std::string_view materialName);
    std::shared_ptr<engine::Texture2D> GetTexture2D(std::string_view relPath);
    std::shared_ptr<engine::Texture2D> LoadTextureSync(std::string_view relPath);
    std::shared_ptr<engine::Sprite> GetSingleSprite(std::string_view sprite);
    std::shared_ptr<engine::SpriteAtlas> LoadSpriteAtlasSync(std::string_view atlasName);
    std::shared_ptr<engine::RuntimeAnimatorController> GetAnimatorController(std::string_view resName);
    std::shared_ptr<engine::AudioClip> GetAudioClip(std::string_view relPath);
    std::optional<std::string> GetText(std::string_view relPath);
    std::optional<Util::Bytes> LoadBytesFromBundle(std::string_view relPath);

    // Routines for the frame loop: the synchronous load in their first step, nothing handed back.
    engine::Routine LoadPrefab(std::string prefabName);
    engine::Routine LoadMaterial(std::string materialName);
    engine::Routine LoadSpriteAtlas(std::string atlasName);

    // The sprite `spriteName` of the atlas, registered under atlasName + spriteName.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view atlasName, std::string_view spriteName);

    // Language texts: the XML text asset "i18n/i18n_" + language, kept and installed as the UI
    // toolkit's translated strings (ui::Translations). A missing or malformed one is logged and
    // the texts installed before stay.
    void SetLanguage(std::string_view language);
    void ChangeLanguage(std::string_view path);
    static std::shared_ptr<const pugi::xml_document> LanguageXml();
    // No language installed, as at start (tests and embeddings; not on the script face).
    static void ResetLanguage();

    // --- Images downloaded for the UI (ResMgrDownloadImage.cpp).

    // An image answer is outside input: past kMaxImageBytes, kMaxImageSide pixels a side or
    // kImageTimeoutSeconds it is refused with one log line and nothing is stored.
    static constexpr uint64_t kMaxImageBytes = uint64_t{8} << 20;
    static constexpr int kMaxImageSide = 4096;
    static constexpr int kImageTimeoutSeconds = 30;
    using ImageMap = std::map<std::string, std::shared_ptr<ui::NTexture>, std::less<>>;
    // A routine: GETs `url` (http or https, certificates checked) and keeps the decoded image
    // as a UI texture under `userId`, unless that key holds one already or is filled while the
    // answer comes. A failed request or bytes that are no image store nothing, so a later call
    // tries again.
    engine::Routine DownloadImage(std::string userId, std::string url);
    // The downloaded UI texture of `key`, or null.
    std::shared_ptr<ui::NTexture> GetImage(std::string_view key) const;
    // Every downloaded image by key.
    static const ImageMap& urlTextureList();

    // --- Images and screenshots.

    // The image file decoded into a texture (first made width x height), cached by path; null,
    // with a debug line, for a missing, empty or undecodable file.
    std::shared_ptr<engine::Texture2D> GetTexture2DByFullPath(const std::string& fullPath);
    // At the end of the frame, the screen into a new screen-size texture, kept in `temp`.
    // Nothing is drawn yet, so the texture is empty (transparent).
    engine::Routine ScreenShootToTex2d();
    std::shared_ptr<engine::Texture2D> GetScreenShot() const { return temp; }
    // Depth first below `dir`: dir + "/" + resName when that file exists, else a sub-folder
    // named resName, else the first hit further down; null, logged, when there is none.
    std::optional<std::string> GetLinkMultiplePath(const std::string& dir, const std::string& resName);

    int width = 150;
    int height = 150;
    std::shared_ptr<engine::Texture2D> temp;
    // The protocol description, filled by the Lua environment from its package.
    static inline std::optional<Util::Bytes> pbFile;

    // --- Lua content (ResMgrLua.cpp).

    // The chunk of a Lua file path (module name + ".lua", lower case): the project file in the
    // direct-read mode, else the text asset MD5(relPath) of the script bundle the Lua file map
    // names. Empty, logged, when there is none.
    static Util::Bytes GetLuaFile(std::string_view relPath);
    // Writes the Base64 `content` to the document root as "Lua/clientNet.zip".
    void UpdateNet(std::string_view content);
    // Reads the Lua package "Lua/" + relPath (document root included) when either root has it.
    static void doPreloadLua(std::string_view prefix, std::string_view relPath);
    // Reads a wrapped Lua package; its entry prefix + "gen/net/protocol.pb" becomes pbFile.
    // A package that cannot be unwrapped or is no zip archive raises UtilError naming it.
    static void loadLuaZip(std::string_view prefix, const std::string& zipFullPath);
    static void loadLuaZipBytes(std::string_view prefix, std::string_view bytes, std::string_view name);
    static std::optional<Util::Bytes> GetPbFile() { return pbFile; }

    // --- Reference counts and release.

    // Releases one count of a registered asset (LoadedSAssets::Release); false when it is not
    // registered or its count is 0 already.
    bool Release(const std::shared_ptr<engine::GameObject>& obj);
    bool Release(const std::shared_ptr<engine::Texture2D>& obj);
    bool Release(const std::shared_ptr<engine::Material>& obj);
    bool Release(const std::shared_ptr<engine::SpriteAtlas>& obj);
    bool Release(const std::shared_ptr<engine::Sprite>& obj);
    bool Release(const std::shared_ptr<engine::TextAsset>& obj);
    bool Release(const std::shared_ptr<engine::AudioClip>& obj);
    bool Release(const std::shared_ptr<engine::AnimationClip>& obj);
    bool Release(const std::shared_ptr<engine::RuntimeAnimatorController>& obj);

    // Forgets the registry entry of `name` (releasing its bundle once) and unloads its object;
    // ReleaseGameObject unloads nothing.
    void ReleaseTexture2D(std::string_view name);
    void ReleaseGameObject(std::string_view name);
    void ReleaseMaterial(std::string_view name);
    void ReleaseSpriteAtlas(std::string_view name);
    void ReleaseSprite(std::string_view name);
    void ReleaseTextAsset(std::string_view name);
    void ReleaseAudioClip(std::string_view name);
    void ReleaseAnimation(std::string_view name);
    void ReleaseRuntimeAnimatorController(std::string_view name);

    // One more holder of the bundle; `asset` (may be null) joins its record's entries.
    static void RetainBundle(std::string_view relPath, const std::shared_ptr<ISAsset>& asset);
    // One holder less; at 0 the bundle gets a full release. A bundle without a record or with
    // a count of 0 is only logged (debug).
    static void ReleaseBundle(std::string_view relPath);
    // Full release: the bundle's registry entries and record are dropped, the bundle unloaded
    // with its objects, and the dependencies held for it released once each.
    static void UnloadBundle(std::string_view relPath);
    static void UnloadBundleByName(std::string_view name);
    // Self-release: only the file data of a live bundle is unloaded; its objects, record and
    // counts stay, and the next LoadBundleSync opens the file again.
    static void UnloadBundleSelf(std::string_view relPath);
    static bool UnloadBundleSelfReturn(std::string_view relPath);
    static void UnloadBundleSelfByName(std::string_view name);
    static bool UnloadBundleSelfByNameReturn(std::string_view name);
    static void UnloadBundleOnlyRes(std::string_view relPath);
    static void UnloadBundleOnlyResByName(std::string_view name);

    // Deadlines on ReleaseClock::currentTimer + defeatIntervalTime; the ByName forms map an
    // asset path with GetBundleName first.
    void AddBundleReleaseMapByRelPath(std::string_view relPath);
    void AddBundleReleaseMapByName(std::string_view name);
    void RemoveBundleReleaseMapByRelPath(std::string_view relPath);
    void RemoveBundleReleaseMapByName(std::string_view name);
    void AddBundleSelfReleaseMapByRelPath(std::string_view relPath);
    void AddBundleSelfReleaseMapByName(std::string_view name);
    void RemoveBundleSelfReleaseMapByRelPath(std::string_view relPath);
    void RemoveBundleSelfReleaseMapByName(std::string_view name);
    // The periodic pass: full releases whose deadline is strictly below `currentTime` (which
    // also drops their self-release deadlines), then due self-releases.
    void RealeaseBundleHandle(float currentTime);

    // The complete reset before a restart: every bundle, registry entry, record and cached
    // setting goes; the deadline maps stay.
    static void DisposeAll();

    // The reference records, and the dependencies each opened bundle holds (retained once
    // each on its behalf when it was first opened).
    static const RefMap& GetBundleRefs();
    using HeldDependencies = std::map<std::string, std::vector<std::string>, std::less<>>;
    static const HeldDependencies& GetHeldDependencies();

    DeadlineMap bundleSelfReleaseMap;
    DeadlineMap bundleReleaseMap;
    std::vector<std::string> tempList;
    int defeatIntervalTime = 20;

private:
    friend class LoadedSAssets;
    ResMgr() = default;

    static void loadDepsSync(const std::string& relPath);
    static void releaseDeps(const std::string& relPath);
    // Drops a registry entry from its bundle's record.
    static void ForgetAsset(const std::string& bundlePath, const std::shared_ptr<ISAsset>& asset);
    static std::shared_ptr<engine::AssetBundle> OpenBundle(const std::string& fullPath, std::string_view relPath);

    // The class-wide bundle state (ResMgrState.h). Never freed: it holds engine objects that
    // must not be torn down after the engine's own class-wide state at exit.
    struct State;
    static State& S();
};

}  // namespace rook
