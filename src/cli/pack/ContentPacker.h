#pragma once
// The content build: turns a content project into the in-app content the shell reads —
// bundles by pack setting, each behind its name-offset prefix; the manifest bundle named
// after the platform; the config bundle "confs" ("bundle", "filetobundle"); script bundles
// "ldt/..."; wrapped Lua packages, "clientNet" with the compiled protocol schema (ProtoSchema);
// built-in resources; sound banks and their report (SoundBankBuilder); and the gzip version
// list. Layout in docs/formats.md ("The content build").

#include <map>
#include <string>
#include <vector>

#include "cli/pack/ContentProject.h"

namespace rook::pack {

struct PackedFile {
    std::string bytes;
    bool store = false;  // bundles: stored uncompressed in an app package, read in place
};

struct PackResult {
    std::map<std::string, PackedFile> files;  // relative to the in-app root
    // The engine's built-in resources, relative to "Resources/": part of the app package
    // beside its content, never part of the content (no version list entry, no hot update).
    std::map<std::string, PackedFile> resources;
    std::map<std::string, std::vector<std::string>> dependencies;  // bundle path -> direct deps
    std::map<std::string, std::vector<std::string>> listing;  // bundle path -> what went in, as the project names it
    std::vector<std::string> warnings;
    size_t bundleCount = 0;
};

class ContentPacker {
public:
    // `platform`: the build platform name ("Android", "iOS", "Windows", "MacOS").
    // `version`: the version text to write as version.txt ("" keeps the project's).
    ContentPacker(const ContentProject& project, std::string platform, std::string version = "");

    // Throws std::runtime_error naming the file for content the shell could not read, and
    // listing every script that does not compile.
    PackResult Run();
    // For a check that has listed the scripts' problems itself.
    void SkipScriptCheck() { checkScripts_ = false; }

    // The script bundle a Lua file goes to: its first folder, or "main" for top-level files.
    static std::string ScriptGroup(const std::string& lowerRelPath);
    // "name=md5=size" lines, sorted by name, for every file but version.txt and the list.
    static std::string VersionList(const std::map<std::string, PackedFile>& files, const std::string& listPath);

private:
    // Sound/<Bank>/ folders: bank files at the top of the in-app root, and the bank report
    // as a generated asset (SoundBankBuilder).
    void PackSoundBanks(PackResult& out);
    void PackAssets(PackResult& out);
    void PackScripts(PackResult& out, std::map<std::string, std::string>& fileToBundle);
    void PackConfig(PackResult& out, const std::map<std::string, std::string>& fileToBundle);
    void PackManifest(PackResult& out);
    // `schema`: the compiled protocol, "" when the project has none.
    void PackLuaPackages(PackResult& out, const std::string& schema);
    // `shown`: the listing of the bundle, by default its entry names.
    void AddBundle(PackResult& out, const std::string& bundlePath, const std::vector<struct ZipEntry>& entries,
                   std::vector<std::string> shown = {});

    const ContentProject& project_;
    std::string platform_;
    std::string version_;
    bool checkScripts_ = true;
    std::string bundlesDir_;  // "Bundles/" + platform + "/"
    std::map<std::string, std::string> generatedAssets_;  // path below the bundle folder -> bytes
};

}  // namespace rook::pack
