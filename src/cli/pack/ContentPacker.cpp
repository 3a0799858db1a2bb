/*
 * Fills one PackResult in fixed steps: plain files first, then bundles, then Lua packages, and
 * last the list that hashes what came before. The bundle steps all end in AddBundle, which zips
 * the entries, puts the name-derived prefix in front and registers the bundle in out.dependencies.
 * The order in Run matters: PackSoundBanks fills generatedAssets_ before PackAssets reads it,
 * PackScripts fills the file map that PackConfig writes, and PackManifest lists only bundles
 * registered before it. Content that cannot be packed throws, while doubtful references and
 * duplicate names become warnings and the build goes on.
 */
#include "cli/pack/ContentPacker.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/AppSettings.h"
#include "cli/pack/ContentChecks.h"
#include "cli/pack/ProtoSchema.h"
#include "cli/pack/SoundBankBuilder.h"
#include "cli/pack/ZipWriter.h"
#include "platform/native/Zelua.h"
#include "resources/BundleConfig.h"
#include "util/AsciiCase.h"
#include "util/Util/Util.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;


// Binary mode keeps line ends as they are, so the packed bytes, their hash and their size match
// the file on disk. An empty file gives an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Asset name and extension of an entry path: "ui/Login/Btn.prefab" -> ("btn", "prefab").
std::pair<std::string, std::string> StemAndExtension(const std::string& rel) {
    std::string file = rel.substr(rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/') + 1);
    auto dot = file.rfind('.');
    // Only the last dot splits: "a.b.png" gives ("a.b", "png"). A leading dot starts a name, not
    // an extension, so ".keep" gives (".keep", "").
    if (dot == std::string::npos || dot == 0) return {AsciiLower(file), ""};
    return {AsciiLower(file.substr(0, dot)), AsciiLower(file.substr(dot + 1))};
}

// What kind of asset an extension holds, as far as references go.
std::string KindOf(const std::string& extension) {
    // The image formats share one kind, so a reference to the image "hero" is met by hero.png as
    // well as hero.jpg. An extension not mapped here is its own kind.
    if (extension == "png" || extension == "jpg" || extension == "jpeg") return "image";
    if (extension == "anim") return "clip";
    return extension;
}

struct Reference {
    std::string name;
    std::string kind;
};

// The assets a description refers to, by asset name and kind, as the engine resolves them
// (docs/formats.md).
std::vector<Reference> References(const std::string& extension, const std::string& stem, const std::string& bytes,
                                  const std::string& source) {
    static const std::set<std::string> described = {"mat", "spriteatlas", "sprite", "controller"};
    // Other extensions return before the parse, so binary assets never reach the JSON parser and
    // cannot fail the build here.
    if (!described.count(extension)) return {};
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(source + " is not JSON: " + e.what());
    }
    if (!j.is_object()) throw std::runtime_error(source + " is not a JSON object");
    std::vector<Reference> refs;
    // Values that are not strings, and empty ones, add no reference and no error. Names are
    // lowered because PackAssets looks them up among stems that StemAndExtension has lowered.
    auto add = [&](const nlohmann::json& v, const char* kind) {
        if (v.is_string() && !v.get<std::string>().empty()) refs.push_back({AsciiLower(v.get<std::string>()), kind});
    };
    if (extension == "mat" && j.contains("textures") && j["textures"].is_object())
        for (auto& [slot, v] : j["textures"].items()) add(v, "image");
    // Without a "texture" key the description refers to the image of its own name:
    // ui_common.spriteatlas refers to the image "ui_common". A "texture" that is present but not a
    // string adds nothing, not even that default.
    if (extension == "spriteatlas" || extension == "sprite") {
        if (j.contains("texture")) add(j["texture"], "image");
        else refs.push_back({stem, "image"});
    }
    if (extension == "controller" && j.contains("states") && j["states"].is_array())
        for (auto& st : j["states"])
            if (st.is_object() && st.contains("clip")) add(st["clip"], "clip");
    return refs;
}

}  // namespace

// The project is held by reference and must outlive the packer. bundlesDir_ is built from the
// member platform_, which is declared before it and so already set; the parameter of the same
// meaning has been moved from by then.
ContentPacker::ContentPacker(const ContentProject& project, std::string platform, std::string version)
    : project_(project),
      platform_(std::move(platform)),
      version_(version.empty() ? project.version : std::move(version)),
      bundlesDir_("Bundles/" + platform_ + "/") {}

// "net/sub/a.lua" gives "net" and "init.lua" gives "main". A script folder that is itself called
// "main" shares its bundle with the top-level files.
std::string ContentPacker::ScriptGroup(const std::string& lowerRelPath) {
    auto slash = lowerRelPath.find('/');
    return slash == std::string::npos ? "main" : lowerRelPath.substr(0, slash);
}

void ContentPacker::AddBundle(PackResult& out, const std::string& bundlePath, const std::vector<ZipEntry>& entries,
                              std::vector<std::string> shown) {
    if (shown.empty())
        for (const auto& e : entries) shown.push_back(e.name);
    out.listing[bundlePath] = std::move(shown);
    std::string prefix = Util::NameBytes(bundlePath);
    out.files[bundlesDir_ + bundlePath] = {prefix + ZipWriter::Build(entries, bundlePath), true};
    // Registers the bundle with an empty dependency list so that the manifest names it even when
    // it needs no other bundle. try_emplace leaves a list that is already there untouched.
    out.dependencies.try_emplace(bundlePath);
    ++out.bundleCount;
}

void ContentPacker::PackAssets(PackResult& out) {
    const auto runtime = BundleConfig::ToRuntime(project_.packs);
    struct Asset {
        std::string entry, stem, extension, bytes;
    };
    std::map<std::string, std::vector<Asset>> bundles;  // bundle path -> assets
    std::map<std::pair<std::string, std::string>, std::set<std::string>> owners;  // (name, kind) -> bundles
    // The project's assets, then those the build makes itself (the sound-bank report).
    std::vector<ProjectFile> files = project_.assets;
    for (const auto& [rel, bytes] : generatedAssets_) {
        // Compared in lower case because entries are packed under lower-case paths: two files that
        // differ only in case would end up as the same entry.
        for (const auto& f : project_.assets)
            if (AsciiLower(f.rel) == AsciiLower(rel))
                throw std::runtime_error(BundleConfig::BaseDir + "/" + f.rel + " is made by the content build; remove it");
        // The path stays empty because there is no file on disk; the bytes are taken from
        // generatedAssets_ when the entry is made.
        files.push_back({rel, {}});
    }
    for (const auto& f : files) {
        const std::string assetPath = AsciiLower(f.rel);
        const BundleSetting& pack = BundleConfig::Match(runtime, assetPath);
        // The pack setting's own ignores, as the project wrote them (runtime settings keep the
        // order of the project's).
        bool ignored = false;
        // Match returns either a reference into `runtime` or BundleConfig::Default. The pointer
        // difference below is an index only in the first case, so Default must be ruled out first,
        // and `runtime` must not be resized or copied in between.
        if (&pack != &BundleConfig::Default) {
            const BundleSetting& written = project_.packs[static_cast<size_t>(&pack - runtime.data())];
            for (const auto& ig : written.Ignores)
                if (!ig.empty() && f.rel.find(ig) != std::string::npos) ignored = true;
        }
        if (ignored) continue;
        // The file is named as the resource manager will ask for it: a path under no pack
        // setting keeps the default folder's case ("Assets/BundleResources/<md5>"); the
        // manifest, which it asks in lower case, is keyed in lower case.
        const std::string bundle = BundleConfig::BundleNameFor(runtime, assetPath, [](const std::string& s) {
            return Util::MD5Path(s);
        });
        auto [stem, ext] = StemAndExtension(f.rel);
        auto generated = generatedAssets_.find(f.rel);
        bundles[bundle].push_back(
            {assetPath, stem, ext, generated != generatedAssets_.end() ? generated->second : ReadFile(f.path)});
        // References can point to assets in bundles that come later, so this index has to be
        // complete before the next loop resolves the first one.
        owners[{stem, KindOf(ext)}].insert(bundle);
    }
    for (auto& [bundle, assets] : bundles) {
        std::vector<ZipEntry> entries;
        std::set<std::string> deps;
        std::set<std::pair<std::string, std::string>> seen;
        for (const auto& a : assets) {
            // The key is stem plus extension without the folder, so "a/btn.png" and "b/btn.png"
            // clash within one bundle while btn.png and btn.jpg do not. The duplicate is still
            // packed below; only a warning is added.
            if (!seen.insert({a.stem, a.extension}).second)
                out.warnings.push_back("bundle " + bundle + " holds two assets named \"" + a.stem + "." + a.extension +
                                       "\"; the first one wins");
            for (const auto& ref : References(a.extension, a.stem, a.bytes, a.entry)) {
                auto it = owners.find({ref.name, ref.kind});
                if (it == owners.end()) {
                    out.warnings.push_back(a.entry + " refers to the " + ref.kind + " \"" + ref.name +
                                           "\", which no bundle holds");
                    continue;
                }
                if (it->second.count(bundle)) continue;  // found in its own bundle first
                // When several bundles hold the asset, the set's order decides: of "atlas/x" and
                // "textures/y" the dependency is "atlas/x". This keeps the choice the same from
                // build to build.
                deps.insert(*it->second.begin());
            }
            entries.push_back({a.entry, a.bytes, false});
        }
        AddBundle(out, bundle, entries);
        // Coming from a set, the list is sorted and names a bundle once however many assets refer
        // to it. Only direct dependencies are recorded.
        out.dependencies[bundle].assign(deps.begin(), deps.end());
    }
}

void ContentPacker::PackSoundBanks(PackResult& out) {
    BuiltSoundBanks banks = SoundBankBuilder::Build(project_.root, platform_);
    out.warnings.insert(out.warnings.end(), banks.warnings.begin(), banks.warnings.end());
    for (auto& [name, bytes] : banks.files) out.files[name] = {std::move(bytes), false};
    // The report is kept for PackAssets, which bundles it like a project asset. An empty asset
    // path means there is none to add.
    if (!banks.reportAsset.empty()) generatedAssets_[banks.reportAsset] = std::move(banks.report);
}

void ContentPacker::PackScripts(PackResult& out, std::map<std::string, std::string>& fileToBundle) {
    std::map<std::string, std::vector<ZipEntry>> groups;
    std::map<std::string, std::vector<std::string>> sources;
    for (const auto& f : project_.lua) {
        const std::string rel = AsciiLower(f.rel);
        const std::string group = ScriptGroup(rel);
        // The value is the group followed by the whole relative path, so a folder shows up twice:
        // "net/network.lua" maps to "net/net/network.lua", and "init.lua" to "main/init.lua".
        fileToBundle[rel] = group + "/" + rel;
        // The entry name is a hash of the lowered path and tells a reader nothing, so `sources`
        // collects the project's own names, in the same order, for the listing.
        groups[group].push_back({Util::MD5Path(rel) + ".bytes", ReadFile(f.path), false});
        sources[group].push_back("Lua/" + f.rel);
    }
    for (const auto& [group, entries] : groups) AddBundle(out, "ldt/" + group, entries, sources[group]);
}

void ContentPacker::PackConfig(PackResult& out, const std::map<std::string, std::string>& fileToBundle) {
    nlohmann::json map = nlohmann::json::object();
    // nlohmann::json keeps object keys sorted by default, so the same scripts give the same text
    // and the same bundle hash.
    for (const auto& [file, value] : fileToBundle) map[file] = value;
    AddBundle(out, "confs", {{"bundle.txt", project_.packConfigText, false}, {"filetobundle.txt", map.dump(1), false}});
}

void ContentPacker::PackManifest(PackResult& out) {
    nlohmann::json manifest = nlohmann::json::object();
    // The text is built before AddBundle registers the manifest bundle, so the manifest does not
    // list itself. A bundle added after this step would be missing from it.
    for (const auto& [bundle, deps] : out.dependencies) manifest[AsciiLower(bundle)] = deps;
    const std::string name = platform_;
    AddBundle(out, name, {{"AssetBundleManifest.manifest", manifest.dump(1), false}});
}

void ContentPacker::PackLuaPackages(PackResult& out, const std::string& schema) {
    std::map<std::string, std::vector<ZipEntry>> packages;
    for (const auto& [name, files] : project_.luaPackages) {
        auto& entries = packages[name];
        for (const auto& f : files) {
            // A non-empty schema takes the place of the project's own copy of that one file;
            // packing both would give the zip two entries of one name. With an empty schema the
            // project's file is packed.
            if (!schema.empty() && name == ProtoSchema::kPackage && f.rel == ProtoSchema::kEntry) {
                out.warnings.push_back("LuaPackages/" + name + "/" + f.rel + " is replaced by the schema compiled from " +
                                       ProtoSchema::kFolder + "/");
                continue;
            }
            entries.push_back({f.rel, ReadFile(f.path), false});
        }
    }
    // operator[] creates the package if the project has no folder for it, so a compiled schema is
    // packed either way.
    if (!schema.empty()) packages[ProtoSchema::kPackage].push_back({ProtoSchema::kEntry, schema, false});
    for (const auto& [name, entries] : packages) {
        const std::string zip = ZipWriter::Build(entries);
        int32_t n = 0;
        uint8_t* wrapped = native::wrap(reinterpret_cast<const uint8_t*>(zip.data()), static_cast<int32_t>(zip.size()), &n);
        if (n <= 0 || !wrapped) throw std::runtime_error("cannot wrap the Lua package " + name);
        // wrap hands back a buffer that the caller must release with free, so the bytes are copied
        // out first.
        std::string bytes(reinterpret_cast<const char*>(wrapped), static_cast<size_t>(n));
        std::free(wrapped);
        out.files["Lua/" + name + ".zip"] = {std::move(bytes), false};
    }
}

std::string ContentPacker::VersionList(const std::map<std::string, PackedFile>& files, const std::string& listPath) {
    std::string text;
    for (const auto& [name, file] : files) {
        // The list cannot hold its own hash. Skipping it by name gives the same text whether or
        // not the map already has an entry for it. A 7-byte file "stage" gives the line
        // "stage=<md5>=7".
        if (name == "version.txt" || name == listPath) continue;
        text += name + "=" + Util::MD5ForBytes(file.bytes) + "=" + std::to_string(file.bytes.size()) + "\n";
    }
    return text;
}

namespace {

// The package settings are optional (the shell has built-in ones); a broken file fails the
// build, naming it, rather than the shell at boot.
void PackSettings(const fs::path& root, PackResult& out) {
    const fs::path file = root / AppSettings::FileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    std::string text = ReadFile(file);
    // Called only so that it throws on bad settings; its result is dropped and the text is packed
    // unchanged.
    AppSettings::Parse(text, file.string());
    out.files[std::string(AppSettings::FileName)] = {std::move(text), false};
}

}  // namespace

PackResult ContentPacker::Run() {
    // Runs before anything is built and gathers the problems into one exception, for example "2
    // scripts do not compile:" with an indented line for each, so one run shows them together.
    if (checkScripts_) {
        const auto problems = ContentChecks::ScriptProblems(project_);
        if (!problems.empty()) {
            std::string text = std::to_string(problems.size()) +
                               (problems.size() == 1 ? " script does not compile:" : " scripts do not compile:");
            for (const auto& p : problems) text += "\n  " + p;
            throw std::runtime_error(text);
        }
    }
    PackResult out;
    // This assigns while later steps append, so it has to come first or it would wipe out their
    // warnings.
    out.warnings = ContentChecks::AssetWarnings(project_);
    out.files["version.txt"] = {version_, false};
    out.files["stage"] = {project_.stage, false};
    out.files["configServer.json"] = {project_.configServer, false};
    PackSettings(project_.root, out);
    PackSoundBanks(out);
    PackAssets(out);
    std::map<std::string, std::string> fileToBundle;
    PackScripts(out, fileToBundle);
    PackConfig(out, fileToBundle);
    PackManifest(out);
    const CompiledSchema schema = ProtoSchema::Compile(project_.root / ProtoSchema::kFolder);
    out.warnings.insert(out.warnings.end(), schema.warnings.begin(), schema.warnings.end());
    PackLuaPackages(out, schema.bytes);
    for (const auto& f : project_.resources) out.resources[f.rel] = {ReadFile(f.path), false};
    const std::string listPath = bundlesDir_ + "version_list";
    // Must stay the last change to out.files: a file added or altered afterwards would be missing
    // from the list or carry a stale hash.
    out.files[listPath] = {Util::Zip(VersionList(out.files, listPath)), false};
    return out;
}

}  // namespace rook::pack
