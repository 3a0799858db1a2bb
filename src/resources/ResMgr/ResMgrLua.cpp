// The Lua side of the resource manager: script chunks out of the script bundles by the Lua
// file map, and Lua packages read for the protocol description they carry.

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/TextAsset.h"
#include "resources/BundleConfig.h"
#include "resources/KResourceModule.h"
#include "resources/PathGuard.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/AsciiCase.h"
#include "util/Log.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProtocolEntry = "Lua/gen/net/protocol.pb";
// The loader asks for it on purpose where the content may lack it; its absence is no error.
constexpr std::string_view kQuietMiss = "zelua.util.lua";


std::optional<Util::Bytes> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The Lua file map, parsed once per cached text: lower-cased Lua path -> script bundle group.
const std::unordered_map<std::string, std::string>* LuaFileMap() {
    static std::string parsedFrom;
    static std::unordered_map<std::string, std::string> groups;
    auto& cache = BundleConfig::LuaFileMapCache();
    if (!cache) {
        auto conf = ResMgr::GetConfBundle();
        auto asset = conf ? conf->LoadAsset<engine::TextAsset>("filetobundle") : nullptr;
        if (!asset) {
            Log::Error("Lua file map \"filetobundle\" not found in the config bundle");
            return nullptr;
        }
        cache = asset->text();
    }
    if (*cache != parsedFrom || groups.empty()) {
        groups.clear();
        parsedFrom = *cache;
        const auto json = nlohmann::json::parse(*cache, nullptr, false);
        if (!json.is_object()) {
            Log::Error("Lua file map \"filetobundle\" is not a JSON object");
            return &groups;
        }
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) continue;
            const std::string& target = value.get_ref<const std::string&>();
            groups.emplace(AsciiLower(key), target.substr(0, target.find('/')));
        }
    }
    return &groups;
}

std::optional<Util::Bytes> FromScriptBundle(const std::string& relPath) {
    const auto* map = LuaFileMap();
    if (!map) return std::nullopt;
    auto it = map->find(relPath);
    if (it == map->end()) return std::nullopt;
    auto bundle = ResMgr::LoadBundleSync("ldt/" + it->second, false);
    if (!bundle) return std::nullopt;
    auto asset = bundle->LoadAsset<engine::TextAsset>(Util::md5(relPath));
    if (!asset) return std::nullopt;
    return asset->bytes();
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

Util::Bytes ResMgr::GetLuaFile(std::string_view relPathIn) {
    const std::string relPath = AsciiLower(relPathIn);
    std::optional<Util::Bytes> bytes;
    if (PathGuard::Problem(relPath).empty()) {
        if (IsReadDirect()) {
            bytes = ReadWholeFile(fs::path(KResourceModule::EditorProductFullPath()) / "Lua" / relPath);
        } else {
            bytes = FromScriptBundle(relPath);
        }
    }
    if (bytes) return std::move(*bytes);
    if (relPath != kQuietMiss) Log::Error("Lua not found: {0}", PathGuard::Printable(relPath));
    return {};
}

void ResMgr::UpdateNet(std::string_view content) {
    WriteDocFile("Lua/clientNet.zip", Util::FromBase64String(content));
}

void ResMgr::doPreloadLua(std::string_view prefix, std::string_view relPath) {
    const std::string rel = "Lua/" + std::string(relPath);
    const auto found = KResourceModule::GetResourceFullPath(rel, false, true);
    if (found.type == GetResourceFullPathType::Invalid || !found.fullPath) return;
    if (found.type == GetResourceFullPathType::InDocument) {
        loadLuaZip(prefix, *found.fullPath);
        return;
    }
    // In-app files may sit inside the app package, where only the resource layer reads them.
    const auto bytes = LoadFileBytes(rel, true);
    if (!bytes) throw FileError("doPreloadLua: cannot read Lua package " + rel);
    loadLuaZipBytes(prefix, *bytes, rel);
}

void ResMgr::loadLuaZip(std::string_view prefix, const std::string& zipFullPath) {
    const auto bytes = ReadWholeFile(zipFullPath);
    if (!bytes) throw FileError("loadLuaZip: cannot read Lua package " + zipFullPath);
    loadLuaZipBytes(prefix, *bytes, zipFullPath);
}

void ResMgr::loadLuaZipBytes(std::string_view prefix, std::string_view wrapped, std::string_view name) {
    const std::string what(name);
    Util::Bytes archive;
    try {
        archive = Util::Strip(wrapped);
    } catch (const UtilError& e) {
        throw UtilError("Lua package " + what + " cannot be unwrapped: " + e.what());
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    std::unique_ptr<zip_t, ZipCloser> zip(source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error)
                                                 : nullptr);
    if (!zip) {
        if (source) zip_source_free(source);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw UtilError("Lua package " + what + " is not a zip archive: " + why);
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
        std::string entry = st.name;
        std::replace(entry.begin(), entry.end(), '\\', '/');
        entry.insert(0, prefix);
        // Every entry is read in full, so a damaged one shows here and not later in a script.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0),
                                                               &zip_fclose);
        if (!file) throw UtilError("Lua package " + what + ": cannot open entry " + st.name);
        Util::Bytes data;
        char buf[16384];
        zip_int64_t n;
        while ((n = zip_fread(file.get(), buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
        if (n < 0) throw UtilError("Lua package " + what + ": cannot read entry " + st.name);
        if (entry == kProtocolEntry) pbFile = std::move(data);
    }
}

}  // namespace rook
