#pragma once
// The two content roots and the lookup of relative content paths in them:
//   - the in-app root, read-only, inside the app package (on the Android build read through
//     the packaged-asset bridge, elsewhere a plain folder);
//   - the document root, the app's writable folder, where hot updates put their content.
// A relative path is looked up in the document root first, but only while UseDocFiles is on
// (the search strategy, ResMgr::SetFileSearchStrategy) or the caller asks for it, then in the
// in-app root. Paths are used as given, case-sensitive. A lookup never leaves its two roots:
// an absolute path, a ".." segment (also with "\" as separator) or a NUL byte finds nothing and
// is logged (PathGuard).
//
// Null texts are std::nullopt; bytes are std::string (Util::Bytes). The roots are fixed when
// Instance first runs, at boot, and do not change until Reset.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "resources/GetResourceFullPathType.h"
#include "util/Util/Util.h"

namespace rook {

// A lookup's answer: where it found the file and its full path, null when found nowhere.
struct ResourceFullPath {
    GetResourceFullPathType type = GetResourceFullPathType::Invalid;
    std::optional<std::string> fullPath;
};

// One root's candidate for a path (always set) and whether its file exists.
struct ResourceUrl {
    bool exists = false;
    std::string newUrl;
};

class KResourceModule : public std::enable_shared_from_this<KResourceModule> {
public:
    static constexpr std::string_view VersionFileName = "version.txt";
    static constexpr std::string_view StageFileName = "stage";

    // The editor's content project.
    static constexpr std::string_view BundlesDirName = "Bundles";
    static constexpr std::string_view BundlesBuildRelPath = "Product/Bundles";
    static constexpr std::string_view ProductRelPath = "Product";
    static constexpr std::string_view ToolsPath = "Tools";

    // The document root takes part in every lookup; true until the search strategy has run.
    // Scripts may read and set it.
    static inline bool UseDocFiles = true;
    // GetFileProtocol() + DocumentPath(), set with the roots; scripts may set it.
    static inline std::string DocumentPathWithProtocol;

    // The first call stores `isSimulateGameUpdate` and fixes the roots; later calls ignore the
    // argument. The launcher calls Instance(false) once at boot.
    static KResourceModule& Instance(bool isSimulateGameUpdate);
    // Back to the state before boot: no instance and no roots, no editor project, UseDocFiles
    // on, and the unknown build platform reported again. The next Instance makes the roots
    // afresh from the platform's folders of then. For an embedding that prepares the content
    // again for other folders (another package or document folder); the launcher's restart
    // keeps the roots, as its content stays where it was.
    static void Reset();
    // In the editor, true makes the editor behave like a device (no direct reading).
    static bool GetIsSimulateHotUpdate() { return simulateGameUpdate_; }
    static bool simulateGameUpdate() { return simulateGameUpdate_; }

    // Fixed with the roots; "" before Instance ran.
    static const std::string& ProductPath() { return productPath_; }                          // ends in "/"
    static const std::string& ProductPathWithProtocol() { return productPathWithProtocol_; }  // ends in "/"
    static const std::string& ApplicationPath() { return applicationPath_; }
    static const std::string& BundlesPathRelative() { return bundlesPathRelative_; }  // "Bundles/Android/"

    // "MacOS", "iOS", "Android" or "Windows"; in the editor, by its active build target.
    static std::string GetBuildPlatformName();
    static std::string BuildPlatformName() { return GetBuildPlatformName(); }
    // "file:///" on Windows (player and editor), "file://" elsewhere.
    static std::string GetFileProtocol();
    // The persistent data folder with exactly one "/" at the end, computed on every use.
    static std::string DocumentPath();
    // The persistent data folder without the "/".
    static std::string GetAppDataPath();

    // Looks `url` up in the document root (while UseDocFiles or `containDocFiles`), then in
    // the in-app root. On Android an in-app hit is always a URL ("jar:file://...!/assets/...").
    static ResourceFullPath GetResourceFullPath(std::string_view url, bool withFileProtocol,
                                                bool containDocFiles = false);
    // The full path of the same lookup without protocol and document override; "" when found
    // nowhere.
    static std::string GetResourceFullPath(std::string_view filename);
    static ResourceUrl TryGetDocumentResourceUrl(std::string_view url, bool withFileProtocol);
    static ResourceUrl TryGetInAppStreamingUrl(std::string_view url, bool withFileProtocol);

    // Whether the in-app root holds the file `path` ("\" read as "/").
    static bool IsStreamingAssetsExists(std::string_view path);
    // The in-app file's bytes. A missing file is a broken installation: FileError
    // "Not exist StreamingAssets path: " + path. On Android a bridge that cannot be created
    // raises FileError saying that the Android plug-in is missing.
    static Util::Bytes LoadSyncFromStreamingAssets(std::string_view path);
    // The whole file at a full path; a missing file is logged and raises FileError.
    static Util::Bytes ReadAllBytes(const std::string& resPath);

    // The editor stand-in: the content project the editor has open and its active build
    // target ("Android", "iOS", "StandaloneOSX", "StandaloneWindows64", ...). `rook run
    // --editor` sets them before the roots are made; without a project the editor's build
    // target is its own desktop.
    static void SetEditorProject(std::string projectFolder, std::string activeBuildTarget);
    static std::string EditorActiveBuildTarget();
    // The absolute forms of "Product" and "Tools" in the project (or the working folder).
    static std::string EditorProductFullPath();
    static std::string EditorToolsFullPath();

private:
    KResourceModule();
    static void InitRoots();
    friend class ResourcePath;
    // The lookups without their refusal log, for callers that checked the path already.
    static bool DocumentFileExists(std::string_view url);
    static bool InAppFileExists(std::string_view url);
    static std::string InAppFolder();

    // Shared, so that a script holding the instance keeps a live object across a Reset.
    static inline std::shared_ptr<KResourceModule> instance_;
    static inline bool simulateGameUpdate_ = false;
    static inline std::string productPath_;
    static inline std::string productPathWithProtocol_;
    static inline std::string applicationPath_;
    static inline std::string bundlesPathRelative_;
    static inline std::string editorProject_;
    static inline std::string editorBuildTarget_;
    // The unknown build platform is logged once per preparation of the roots, not per lookup.
    static inline bool platformNameReported_ = false;
};

}  // namespace rook
