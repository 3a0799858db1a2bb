/*
 * Turns a project folder into a ContentProject and rejects bad settings before any packing starts.
 * The version, stage, server and pack settings are read and checked here, while assets, scripts,
 * packages and resources are only listed with their paths, so their contents are first opened by
 * the packer.
 */
#include "cli/pack/ContentProject.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "resources/BundleConfig.h"
#include "resources/VersionText.h"
#include "util/Util/Util.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Required(const fs::path& root, const char* name) {
    fs::path file = root / name;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw std::runtime_error("the content project has no " + file.string());
    return Read(file);
}

// Regular files below `dir`, sorted, without editor and hidden files.
std::vector<ProjectFile> Files(const fs::path& dir) {
    std::vector<ProjectFile> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    // Errors go into `ec`, which ends the loop; the check after it then throws, so a partly listed
    // folder is never returned as complete.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Generic form uses forward slashes on every platform, which the prefix tests and bundle
        // paths depend on.
        std::string rel = it->path().lexically_relative(dir).generic_string();
        if (Util::IsIgnoreFile(rel) || it->path().filename().string().front() == '.') continue;
        out.push_back({rel, it->path()});
    }
    if (ec) throw std::runtime_error("cannot list " + dir.string() + ": " + ec.message());
    // Directory order is unspecified, so sorting is what makes the packed output repeatable.
    std::sort(out.begin(), out.end(), [](const ProjectFile& a, const ProjectFile& b) { return a.rel < b.rel; });
    return out;
}

}  // namespace

ContentProject ContentProject::Read(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw std::runtime_error("content project not found: " + root.string());
    ContentProject p;
    p.root = root;

    p.version = std::string(VersionText::Trim(Required(root, "version.txt")));
    auto parsed = VersionText::Parse(p.version);
    if (!parsed.ok()) throw std::runtime_error((root / "version.txt").string() + ": " + parsed.problem);
    p.stage = std::string(VersionText::Trim(Required(root, "stage")));
    if (p.stage.empty()) throw std::runtime_error((root / "stage").string() + " is empty");
    p.configServer = Required(root, "configServer.json");
    try {
        auto j = nlohmann::json::parse(p.configServer);
        // Thrown inside the try on purpose: the handler below puts the file's path in front of
        // this message as it does for parse errors.
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        if (!j.contains(p.stage))
            throw std::runtime_error("has no settings for the stage \"" + p.stage + "\" named in stage");
    } catch (const std::exception& e) {
        throw std::runtime_error((root / "configServer.json").string() + ": " + e.what());
    }

    const fs::path bundles = root / BundleConfig::BaseDir;
    const fs::path conf = bundles / "confs" / "bundle.txt";
    if (!fs::is_regular_file(conf, ec)) throw std::runtime_error("the content project has no " + conf.string());
    // Qualified because a plain Read would find the static member ContentProject::Read, not the
    // file helper.
    p.packConfigText = pack::Read(conf);
    try {
        p.packs = BundleConfig::ParsePacks(p.packConfigText, conf.string());
    } catch (const std::invalid_argument& e) {
        // invalid_argument is not a runtime_error, the type callers are told to expect.
        throw std::runtime_error(e.what());
    }
    for (auto& f : Files(bundles))
        if (f.rel.rfind("confs/", 0) != 0) p.assets.push_back(std::move(f));
    for (auto& f : Files(root / "Lua"))
        if (f.rel.size() > 4 && f.rel.compare(f.rel.size() - 4, 4, ".lua") == 0) p.lua.push_back(std::move(f));
    const fs::path packages = root / "LuaPackages";
    if (fs::is_directory(packages, ec)) {
        for (const auto& d : fs::directory_iterator(packages, ec))
            if (d.is_directory()) p.luaPackages[d.path().filename().string()] = Files(d.path());
    }
    p.resources = Files(root / "Resources");
    return p;
}

}  // namespace rook::pack
