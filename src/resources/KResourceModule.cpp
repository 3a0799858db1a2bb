#include "resources/KResourceModule.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/android/AssetBridge.h"
#include "platform/engine/device/Platform.h"
#include "resources/PathGuard.h"
#include "util/Log.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using engine::Platform;
using engine::RuntimePlatform;

bool IsAndroid() { return Platform::Current() == RuntimePlatform::Android; }

bool IsDesktop(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::LinuxPlayer:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::LinuxEditor: return true;
        default: return false;
    }
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string Slashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder joined with a relative path, as the runtimes' path combining does it.
std::string Combine(const std::string& folder, std::string_view path) {
    if (folder.empty() || folder.back() == '/') return folder + std::string(path);
    return folder + "/" + std::string(path);
}

// Percent-escapes what a URI may not carry, keeping its reserved characters.
std::string EscapeUri(std::string_view text) {
    static constexpr std::string_view kKept = "-._~:/?#[]@!$&'()*+,;=";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            kKept.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The bridge's package, open; an app package that cannot be opened means the bridge is missing.
const android::AppPackage& Bridge() {
    try {
        return android::AssetBridge::Package();
    } catch (const android::AppPackageError& e) {
        throw FileError("Android plug-in is missing: the asset bridge " + std::string(android::AssetBridge::ClassName) +
                        " cannot be created: " + e.what());
    }
}

bool BridgeHas(std::string_view path) { return Bridge().HasAsset(path); }

std::optional<std::string> BridgeBytes(std::string_view path) {
    const auto& package = Bridge();
    try {
        return package.ReadAsset(path);
    } catch (const android::AppPackageError& e) {
        throw FileError(e.what());
    }
}

}  // namespace

KResourceModule::KResourceModule() { InitRoots(); }

KResourceModule& KResourceModule::Instance(bool isSimulateGameUpdate) {
    if (!instance_) {
        simulateGameUpdate_ = isSimulateGameUpdate;
        instance_.reset(new KResourceModule());
    }
    return *instance_;
}

void KResourceModule::Reset() {
    instance_.reset();
    simulateGameUpdate_ = false;
    productPath_.clear();
    productPathWithProtocol_.clear();
    applicationPath_.clear();
    bundlesPathRelative_.clear();
    editorProject_.clear();
    editorBuildTarget_.clear();
    platformNameReported_ = false;
    UseDocFiles = true;
    DocumentPathWithProtocol.clear();
}

void KResourceModule::InitRoots() {
    bundlesPathRelative_ = std::string(BundlesDirName) + "/" + GetBuildPlatformName() + "/";
    DocumentPathWithProtocol = GetFileProtocol() + DocumentPath();
    const std::string protocol = GetFileProtocol();
    const RuntimePlatform platform = Platform::Current();
    const std::string folder = InAppFolder();
    if (IsDesktop(platform)) {
        const std::string data = editorProject_.empty() || !Platform::IsEditor() ? folder : Slashes(editorProject_);
        applicationPath_ = protocol + data;
        productPathWithProtocol_ = protocol + folder + "/";
        productPath_ = folder + "/";
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) Log::Error("KResourceModule: the in-app folder {0} is not a folder", folder);
    } else if (platform == RuntimePlatform::IPhonePlayer) {
        applicationPath_ = EscapeUri(protocol + folder);
        productPathWithProtocol_ = applicationPath_ + "/";
        productPath_ = folder + "/";
    } else if (platform == RuntimePlatform::Android) {
        // The in-app root lies inside the package, addressed as "<package>!/assets/".
        const std::string package = Platform::InAppPath();
        applicationPath_ = "jar:" + protocol + package + "!/assets";
        productPathWithProtocol_ = applicationPath_ + "/";
        productPath_ = package + "!/assets/";
        try {
            const auto& opened = android::AssetBridge::Package();
            Log::Info("KResourceModule: app package {0} ({1})", package, opened.Kind());
        } catch (const android::AppPackageError& e) {
            Log::Error("KResourceModule: the app package cannot be read: {0}", e.what());
        }
    } else {
        Log::Error("KResourceModule: no content roots for platform {0}", Platform::Name(platform));
    }
    if (folder.empty()) Log::Error("KResourceModule: no in-app content was given; every in-app lookup finds nothing");
    // This headless shell is always a development build.
    Log::Info("ResourceManager ApplicationPath: {0}", applicationPath_);
    Log::Info("ResourceManager ProductPathWithProtocol: {0}", productPathWithProtocol_);
    Log::Info("ResourceManager ProductPathWithoutProtocol: {0}", productPath_);
    Log::Info("ResourceManager DocumentResourcesPath: {0}", DocumentPath());
    Log::Info("{0}", std::string(80, '='));
}

std::string KResourceModule::InAppFolder() {
    std::string folder = Platform::InAppPath();
    if (IsDesktop(Platform::Current())) folder = Slashes(folder);
    return folder.empty() ? folder : WithoutTrailingSlashes(folder);
}

std::string KResourceModule::GetBuildPlatformName() {
    const RuntimePlatform platform = Platform::Current();
    std::string what;
    switch (platform) {
        case RuntimePlatform::OSXPlayer: return "MacOS";
        case RuntimePlatform::WindowsPlayer: return "Windows";
        case RuntimePlatform::IPhonePlayer: return "iOS";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::LinuxEditor: {
            const std::string target = EditorActiveBuildTarget();
            if (target == "StandaloneOSX") return "MacOS";
            if (target == "Android") return "Android";
            if (target == "iOS") return "iOS";
            if (target == "StandaloneWindows" || target == "StandaloneWindows64") return "Windows";
            what = "the editor's build target " + target;
            break;
        }
        default: what = "platform " + Platform::Name(platform); break;
    }
    if (!platformNameReported_) {
        platformNameReported_ = true;
        Log::Error("KResourceModule: no build platform name for {0}; using Windows", what);
    }
    return "Windows";
}

std::string KResourceModule::GetFileProtocol() {
    const RuntimePlatform p = Platform::Current();
    return p == RuntimePlatform::WindowsPlayer || p == RuntimePlatform::WindowsEditor ? "file:///" : "file://";
}

std::string KResourceModule::GetAppDataPath() {
    std::string path = Platform::PersistentDataPath();
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

std::string KResourceModule::DocumentPath() { return GetAppDataPath() + "/"; }

bool KResourceModule::DocumentFileExists(std::string_view url) {
    return PathGuard::Problem(url).empty() && IsFile(DocumentPath() + std::string(url));
}

bool KResourceModule::InAppFileExists(std::string_view url) {
    if (!PathGuard::Problem(url).empty()) return false;
    if (IsAndroid()) return BridgeHas(url);
    // Before the roots exist there is no in-app root to look in.
    return !productPath_.empty() && productPath_ != "/" && IsFile(productPath_ + std::string(url));
}

ResourceUrl KResourceModule::TryGetDocumentResourceUrl(std::string_view url, bool withFileProtocol) {
    ResourceUrl out;
    out.newUrl = (withFileProtocol ? DocumentPathWithProtocol : DocumentPath()) + std::string(url);
    out.exists = PathGuard::Check(url, "TryGetDocumentResourceUrl") && DocumentFileExists(url);
    return out;
}

ResourceUrl KResourceModule::TryGetInAppStreamingUrl(std::string_view url, bool withFileProtocol) {
    ResourceUrl out;
    out.newUrl = (withFileProtocol ? productPathWithProtocol_ : productPath_) + std::string(url);
    out.exists = PathGuard::Check(url, "TryGetInAppStreamingUrl") && InAppFileExists(url);
    return out;
}

ResourceFullPath KResourceModule::GetResourceFullPath(std::string_view url, bool withFileProtocol,
                                                      bool containDocFiles) {
    if (url.empty()) Log::Error("尝试获取一个空的资源路径！");
    if (!PathGuard::Check(url, "GetResourceFullPath")) return {};
    const std::string path(url);
    const bool docWanted = UseDocFiles || containDocFiles;
    const bool docHit = docWanted && DocumentFileExists(url);
    const bool inAppProtocol = withFileProtocol || IsAndroid();
    const bool inAppHit = InAppFileExists(url);
    if (docHit) {
        std::string full = (withFileProtocol ? DocumentPathWithProtocol : DocumentPath()) + path;
        if (Platform::IsEditor()) Log::Warning("[Use PersistentDataPath] {0}", full);
        return {GetResourceFullPathType::InDocument, std::move(full)};
    }
    if (inAppHit)
        return {GetResourceFullPathType::InApp, (inAppProtocol ? productPathWithProtocol_ : productPath_) + path};
    Log::Warning("[Not Found] StreamingAssetsPath Url Resource: {0}", path);
    return {};
}

std::string KResourceModule::GetResourceFullPath(std::string_view filename) {
    return GetResourceFullPath(filename, false, false).fullPath.value_or("");
}

bool KResourceModule::IsStreamingAssetsExists(std::string_view path) {
    if (!PathGuard::Check(path, "IsStreamingAssetsExists")) return false;
    const std::string slashed = Slashes(path);
    if (IsAndroid()) return BridgeHas(slashed);
    const std::string folder = InAppFolder();
    return !folder.empty() && IsFile(Combine(folder, slashed));
}

Util::Bytes KResourceModule::LoadSyncFromStreamingAssets(std::string_view path) {
    const std::string text(path);
    if (!IsStreamingAssetsExists(path))
        throw FileError("Not exist StreamingAssets path: " + PathGuard::Printable(text));
    const std::string slashed = Slashes(path);
    if (IsAndroid()) {
        auto bytes = BridgeBytes(slashed);
        if (!bytes) throw FileError("Not exist StreamingAssets path: " + text);
        return std::move(*bytes);
    }
    return ReadAllBytes(Combine(InAppFolder(), slashed));
}

Util::Bytes KResourceModule::ReadAllBytes(const std::string& resPath) {
    if (!IsFile(resPath)) {
        Log::Error("ReadAllBytes file not found: {0}", resPath);
        throw FileError("Could not find file '" + resPath + "'");
    }
    std::ifstream in(resPath, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()) || in.bad()) throw FileError("ReadAllBytes cannot read " + resPath);
    return std::move(bytes).str();
}

void KResourceModule::SetEditorProject(std::string projectFolder, std::string activeBuildTarget) {
    editorProject_ = std::move(projectFolder);
    editorBuildTarget_ = std::move(activeBuildTarget);
}

std::string KResourceModule::EditorActiveBuildTarget() {
    if (!editorBuildTarget_.empty()) return editorBuildTarget_;
    switch (Platform::Current()) {
        case RuntimePlatform::WindowsEditor: return "StandaloneWindows64";
        case RuntimePlatform::OSXEditor: return "StandaloneOSX";
        default: return "StandaloneLinux64";
    }
}

std::string KResourceModule::EditorProductFullPath() {
    const fs::path base = editorProject_.empty() ? fs::current_path() : fs::path(editorProject_);
    return fs::absolute(base / ProductRelPath).lexically_normal().generic_string();
}

std::string KResourceModule::EditorToolsFullPath() {
    const fs::path base = editorProject_.empty() ? fs::current_path() : fs::path(editorProject_);
    return fs::absolute(base / ToolsPath).lexically_normal().generic_string();
}

}  // namespace rook
