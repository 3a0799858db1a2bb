/*
 * Finds a resource by relative path below the app's root and returns its bytes. If the root is a
 * regular file it is opened as a zip package; otherwise it is treated as a folder on disk. Both
 * ways try a fixed list of places and extensions, and the first readable match wins. LoadText
 * builds on Load and differs only in dropping a leading byte order mark.
 */
#include "platform/engine/assets/Resources.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"

namespace rook::engine {
namespace {

namespace fs = std::filesystem;

// The empty extension comes first, so a path that already names a file exactly wins over the same
// path with .txt added.
constexpr const char* kExtensions[] = {"", ".txt", ".json", ".bytes"};

bool IsSafe(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    // Whole path parts are compared, so a/../b is refused while a..b passes.
    for (const auto& part : fs::path(path)) {
        if (part == "..") return false;
    }
    return true;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    // With an error_code, a failing file query reports false instead of throwing, and the search
    // moves on.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::optional<std::string> ReadZipEntry(const std::string& package, const std::vector<std::string>& entries) {
    int code = 0;
    zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &code);
    if (!zip) return std::nullopt;
    std::optional<std::string> result;
    // Order matters: an entry that is absent or cannot be read falls through to the next
    // candidate. An entry of zero bytes counts as found and gives an empty string.
    for (const auto& entry : entries) {
        zip_int64_t index = zip_name_locate(zip, entry.c_str(), 0);
        zip_stat_t st;
        if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) continue;
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) continue;
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(bytes.size())) {
            Console::Error("Resources: cannot read " + entry + " of " + package);
            continue;
        }
        result = std::move(bytes);
        break;
    }
    zip_close(zip);
    return result;
}

}  // namespace

std::optional<std::string> Resources::Load(const std::string& path) {
    if (!IsSafe(path)) return std::nullopt;
    const std::string root = Platform::InAppPath();
    if (root.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_regular_file(root, ec)) {
        std::vector<std::string> entries;
        // Within one folder all extensions are tried before the next folder. On disk the two
        // folders are searched in the opposite order.
        for (const char* ext : kExtensions) entries.push_back("assets/Resources/" + path + ext);
        for (const char* ext : kExtensions) entries.push_back("Resources/" + path + ext);
        return ReadZipEntry(root, entries);
    }
    std::vector<fs::path> folders = {fs::path(root) / "Resources", fs::path(root) / "assets" / "Resources"};
    // The editor's in-app root is the project's "Product" folder; the project keeps its own.
    if (Platform::IsEditor()) {
        fs::path product = fs::path(root).lexically_normal();
        // A root ending in a slash has an empty last part: /work/Game/Product/ first becomes
        // /work/Game/Product, so that the parent taken below is /work/Game.
        if (!product.has_filename()) product = product.parent_path();
        folders.push_back(product.parent_path() / "Resources");
    }
    for (const auto& folder : folders) {
        for (const char* ext : kExtensions) {
            if (auto bytes = ReadFile(folder / (path + ext))) return bytes;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    auto bytes = Load(path);
    // These three bytes are the UTF-8 byte order mark, which would otherwise appear as part of the
    // text. Load keeps it, as its bytes may not be text.
    if (bytes && bytes->starts_with("\xEF\xBB\xBF")) bytes->erase(0, 3);
    return bytes;
}

}  // namespace rook::engine
