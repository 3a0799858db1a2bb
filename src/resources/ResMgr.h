#pragma once
// The resource manager. This file declares its location operations: the search strategy that
// decides whether downloaded content is used, the version and stage readers, and the byte
// reads and writes of content files by relative path. The asset-bundle operations and the
// shared Instance join this class later.
//
// Null texts and bytes are std::nullopt (a file found in neither root); bytes are std::string.

#include <optional>
#include <string>
#include <string_view>

#include "util/Util.h"

namespace rook {

class ResMgr {
public:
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
};

}  // namespace rook
