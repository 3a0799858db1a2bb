// ResMgr's location operations.

#include <string>

#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/device/Platform.h"
#include "resources/KResourceModule.h"
#include "resources/PathGuard.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/VersionText.h"
#include "util/Log.h"
#include "util/Utf8.h"

namespace rook {
namespace {

std::optional<std::string> Text(const std::optional<Util::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return Utf8::Sanitize(*bytes);
}

std::string Gunzip(const Util::Bytes& bytes, std::string_view relPath) {
    try {
        return Util::Unzip(bytes);
    } catch (const GzipError& e) {
        throw GzipError(std::string(relPath) + " is not a readable gzip file: " + e.what());
    }
}

// A document path to write to; FileError when it would leave the document root.
std::string DocumentTarget(std::string_view relPath, std::string_view operation) {
    std::string problem = relPath.empty() ? "it is empty" : PathGuard::Problem(relPath);
    if (!problem.empty())
        throw FileError(std::string(operation) + ": refused the content path \"" + PathGuard::Printable(relPath) +
                        "\": " + problem);
    return KResourceModule::DocumentPath() + std::string(relPath);
}

}  // namespace

void ResMgr::SetFileSearchStrategy() {
    const auto found = KResourceModule::GetResourceFullPath(KResourceModule::VersionFileName, false, true);
    bool useDocFiles = false;
    std::string message = "只有内部文件, UseDocFiles: false";
    if (found.type != GetResourceFullPathType::InApp) {
        const auto localStage = GetLocalStage();
        const std::string packageStage = GetPackageStage();
        const auto localVersion = GetLocalVersion();
        const std::string packageVersion = GetPackageVersion();
        useDocFiles = localStage && *localStage == packageStage && localVersion &&
                      IsBiggerThan(*localVersion, packageVersion);
        message = useDocFiles ? "外部版本大, UseDocFiles: true" : "外部版本小, UseDocFiles: false";
    }
    Log::Info("{0}", message);
    KResourceModule::UseDocFiles = useDocFiles;
}

bool ResMgr::IsBiggerThan(std::string_view self, std::string_view other) {
    const auto a = VersionText::Parse(self);
    const auto b = VersionText::Parse(other);
    for (const auto& [text, parsed] : {std::pair{self, &a}, std::pair{other, &b}}) {
        if (!parsed->ok()) {
            Log::Error("IsBiggerThan: malformed version text \"{0}\": {1}", text, parsed->problem);
            return false;
        }
    }
    return a.parts > b.parts;
}

std::optional<std::string> ResMgr::GetLocalVersion() {
    return Text(LoadFileBytes(KResourceModule::VersionFileName, true));
}
std::string ResMgr::GetPackageVersion() { return Utf8::Sanitize(LoadInAppFileBytes(KResourceModule::VersionFileName)); }
std::optional<std::string> ResMgr::GetLocalStage() { return Text(LoadFileBytes(KResourceModule::StageFileName, true)); }
std::string ResMgr::GetPackageStage() { return Utf8::Sanitize(LoadInAppFileBytes(KResourceModule::StageFileName)); }

bool ResMgr::IsReadDirect() { return engine::Platform::IsEditor() && !KResourceModule::GetIsSimulateHotUpdate(); }

std::optional<Util::Bytes> ResMgr::LoadFileBytes(std::string_view relPath, bool containDocFiles) {
    if (IsReadDirect()) return KResourceModule::LoadSyncFromStreamingAssets(relPath);
    Log::Debug("relPath: {0}", relPath);
    const auto found = KResourceModule::GetResourceFullPath(relPath, false, containDocFiles);
    switch (found.type) {
        case GetResourceFullPathType::InApp: return KResourceModule::LoadSyncFromStreamingAssets(relPath);
        case GetResourceFullPathType::InDocument:
            Log::Debug("fullPath: {0}", *found.fullPath);
            return KResourceModule::ReadAllBytes(*found.fullPath);
        case GetResourceFullPathType::Invalid: break;
    }
    return std::nullopt;
}

Util::Bytes ResMgr::LoadInAppFileBytes(std::string_view relPath) {
    return KResourceModule::LoadSyncFromStreamingAssets(relPath);
}

std::optional<std::string> ResMgr::LoadAndUnzipFile(std::string_view relpath) {
    const auto bytes = LoadFileBytes(relpath, false);
    if (!bytes) return std::nullopt;
    return Gunzip(*bytes, relpath);
}

std::string ResMgr::LoadAndUnzipInAppFile(std::string_view relpath) {
    return Gunzip(LoadInAppFileBytes(relpath), relpath);
}

void ResMgr::CopyFile(std::string_view relPath) {
    const std::string target = DocumentTarget(relPath, "CopyFile");
    engine::AtomicFile::Write(target, LoadInAppFileBytes(relPath));
    Log::Debug("copyFile: {0} -> {1}", relPath, target);
}

void ResMgr::WriteDocFile(std::string_view relPath, std::string_view content) {
    engine::AtomicFile::Write(DocumentTarget(relPath, "WriteDocFile"), content);
}

std::string ResMgr::GetSteamingAssetPath(std::string_view filename) {
    return KResourceModule::GetResourceFullPath(filename);
}

}  // namespace rook
