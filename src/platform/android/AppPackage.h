#pragma once
// The app package of the Android build: a read-only zip archive whose "assets/" folder holds
// the in-app content. For development a folder can stand in for the package:
//   - a folder with an "assets/" folder inside is the unpacked package;
//   - any other folder is the content of "assets/" itself (a bare content folder).

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rook::android {

// A package that cannot be opened, or an entry that cannot be read; the message names both.
class AppPackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppPackage {
public:
    // Throws AppPackageError when `path` is missing or is neither a zip archive nor a folder.
    static std::unique_ptr<AppPackage> Open(const std::string& path);

    virtual ~AppPackage() = default;
    AppPackage(const AppPackage&) = delete;
    AppPackage& operator=(const AppPackage&) = delete;

    // `asset` is relative to "assets/" and used as given (case-sensitive, no normalising).
    // Folders are not assets, and a path that could leave the folder (absolute, a ".."
    // segment, a NUL byte) names no asset.
    virtual bool HasAsset(std::string_view asset) const = 0;
    // The asset's bytes, nullopt when there is no such asset; AppPackageError when the entry
    // exists but cannot be read (a damaged archive).
    virtual std::optional<std::string> ReadAsset(std::string_view asset) const = 0;
    // "zip archive", "unpacked package folder" or "content folder".
    virtual std::string_view Kind() const = 0;

    const std::string& Path() const { return path_; }

    static bool IsSafeAssetPath(std::string_view asset);

protected:
    explicit AppPackage(std::string path) : path_(std::move(path)) {}

private:
    std::string path_;
};

}  // namespace rook::android
