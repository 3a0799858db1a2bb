/*
 * Opens an app package by path and reads its assets, whether it is a zip archive or a folder on
 * disk. Open picks the form once, and callers then work only through the base class. Both forms
 * pass the asset path through IsSafeAssetPath before they look anything up. An absent asset comes
 * back as nullopt, while one that cannot be read raises AppPackageError with the package path in
 * its message.
 */
#include "platform/android/AppPackage.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace rook::android {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAssetsFolder = "assets/";

// Turns the bare code that zip_open leaves on failure into text, as there is no archive handle to
// ask. The text belongs to err, so it is copied before zip_error_fini releases it.
std::string ZipErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

class ZipPackage final : public AppPackage {
public:
    // Takes ownership of the open archive; the destructor closes it.
    ZipPackage(std::string path, zip_t* archive) : AppPackage(std::move(path)), archive_(archive) {}
    ~ZipPackage() override { zip_discard(archive_); }  // read-only: nothing to write back

    bool HasAsset(std::string_view asset) const override { return Locate(asset) >= 0; }

    std::optional<std::string> ReadAsset(std::string_view asset) const override {
        const zip_int64_t index = Locate(asset);
        if (index < 0) return std::nullopt;
        const auto idx = static_cast<zip_uint64_t>(index);
        const std::string name = std::string(kAssetsFolder) + std::string(asset);
        zip_stat_t st;
        zip_stat_init(&st);
        // The size needs its valid bit, since both the buffer and the read loop rely on it.
        if (zip_stat_index(archive_, idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw Fail(name, zip_strerror(archive_));
        zip_file_t* file = zip_fopen_index(archive_, idx, 0);
        if (!file) throw Fail(name, zip_strerror(archive_));
        std::string bytes(static_cast<size_t>(st.size), '\0');
        zip_uint64_t done = 0;
        // zip_fread may deliver less than asked, so the loop runs until the stated size is
        // reached: for 10 bytes, say 6 and then 4. A zero before that means the entry is shorter
        // than its size.
        while (done < st.size) {
            const zip_int64_t n = zip_fread(file, bytes.data() + done, st.size - done);
            if (n <= 0) {
                // The error text is owned by the open entry and has to be copied before
                // zip_fclose.
                std::string why = n < 0 ? zip_file_strerror(file) : "entry ends early";
                zip_fclose(file);
                throw Fail(name, why);
            }
            done += static_cast<zip_uint64_t>(n);
        }
        // Reading to the end is what makes libzip check the CRC.
        char probe;
        // At this point 0 is the good answer, a negative one is a read or CRC error, and 1 means
        // data beyond the stated size.
        const zip_int64_t extra = zip_fread(file, &probe, 1);
        std::string why = extra < 0 ? zip_file_strerror(file) : extra > 0 ? "entry is longer than its size" : "";
        zip_fclose(file);
        if (!why.empty()) throw Fail(name, why);
        return bytes;
    }

    std::string_view Kind() const override { return "zip archive"; }

private:
    // Gives the entry's index, or -1 for no asset. A trailing slash is refused because zip folder
    // entries are named that way. NUL bytes are already ruled out, so c_str() passes the whole
    // name.
    zip_int64_t Locate(std::string_view asset) const {
        if (asset.empty() || asset.back() == '/' || !IsSafeAssetPath(asset)) return -1;
        const std::string name = std::string(kAssetsFolder) + std::string(asset);
        return zip_name_locate(archive_, name.c_str(), 0);
    }

    AppPackageError Fail(const std::string& entry, const std::string& why) const {
        return AppPackageError("app package " + Path() + ": cannot read " + entry + ": " + why);
    }

    zip_t* archive_;
};

class FolderPackage final : public AppPackage {
public:
    FolderPackage(std::string path, fs::path assets, bool unpacked)
        : AppPackage(std::move(path)), assets_(std::move(assets)), unpacked_(unpacked) {}

    bool HasAsset(std::string_view asset) const override {
        if (asset.empty() || !IsSafeAssetPath(asset)) return false;
        std::error_code ec;
        // With the error code overload a failed lookup answers false instead of throwing, and
        // folders answer false too.
        return fs::is_regular_file(assets_ / asset, ec);
    }

    std::optional<std::string> ReadAsset(std::string_view asset) const override {
        if (!HasAsset(asset)) return std::nullopt;
        const fs::path file = assets_ / asset;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        if (!in || !(bytes << in.rdbuf()) || in.bad())
            throw AppPackageError("app package " + Path() + ": cannot read " + file.string());
        return std::move(bytes).str();
    }

    std::string_view Kind() const override { return unpacked_ ? "unpacked package folder" : "content folder"; }

private:
    fs::path assets_;
    bool unpacked_;
};

}  // namespace

// Compares whole segments, split at either slash: "Bundles/../../secret" fails at its second
// segment, while "a..b" passes. The empty path passes as well, so callers test for it themselves.
bool AppPackage::IsSafeAssetPath(std::string_view asset) {
    if (asset.find('\0') != std::string_view::npos) return false;
    if (!asset.empty() && (asset.front() == '/' || asset.front() == '\\')) return false;
    size_t start = 0;
    while (start <= asset.size()) {
        size_t end = asset.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = asset.size();
        if (asset.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::unique_ptr<AppPackage> AppPackage::Open(const std::string& path) {
    std::error_code ec;
    if (path.empty()) throw AppPackageError("no app package given");
    if (fs::is_directory(path, ec)) {
        const fs::path assets = fs::path(path) / "assets";
        // A content folder that happens to hold a folder named "assets" is therefore taken for an
        // unpacked package.
        if (fs::is_directory(assets, ec)) return std::make_unique<FolderPackage>(path, assets, true);
        return std::make_unique<FolderPackage>(path, fs::path(path), false);
    }
    if (!fs::exists(path, ec)) throw AppPackageError("app package not found: " + path);
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        throw AppPackageError("app package " + path + " is not readable as a zip archive: " + ZipErrorText(code));
    return std::make_unique<ZipPackage>(path, archive);
}

}  // namespace rook::android
