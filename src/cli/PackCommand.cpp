/*
 * Packs a content project and writes the result either as one app package file or as a version
 * folder for the content host. AddPackCommand binds the options to a shared settings object and
 * stores the work in `commands.chosen`; Pack then checks the version, reads the project, runs the
 * packer and writes the output. Whether a version was given decides between the two forms.
 * Warnings and the optional listing are printed before anything is written.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "cli/Commands.h"
#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/PackOutput.h"
#include "resources/VersionText.h"

namespace rook::cli {
namespace {

// An empty `version` means an app package at `out`; otherwise `out` is the parent of the version
// folder.
struct PackSettings {
    std::string project;
    std::string out;
    std::string platform = "Android";
    std::string version;
    bool list = false;
};

// What went into which bundle, then the files beside the bundles.
void PrintListing(const pack::PackResult& result) {
    std::set<std::string> inBundles;
    for (const auto& [bundle, entries] : result.listing) {
        std::printf("bundle %s\n", bundle.c_str());
        for (const auto& e : entries) std::printf("  %s\n", e.c_str());
    }
    std::printf("files\n");
    // Searching from position 0 makes rfind a prefix test. Files under "Bundles/" are left out
    // here, and the built-in resources follow from their own map under a "Resources/" prefix.
    for (const auto& [name, file] : result.files)
        if (name.rfind("Bundles/", 0) != 0) std::printf("  %s (%zu bytes)\n", name.c_str(), file.bytes.size());
    for (const auto& [name, file] : result.resources)
        std::printf("  Resources/%s (%zu bytes)\n", name.c_str(), file.bytes.size());
}

int Pack(const PackSettings& s) {
    namespace fs = std::filesystem;
    // The version names the output folder: digits and dots only.
    if (!s.version.empty() && (!VersionText::IsStrict(s.version) || VersionText::Trim(s.version) != s.version))
        throw std::invalid_argument("--version must be a version such as 1.2.3, not \"" + s.version + "\"");
    // The version has been checked by now, so a bad one stops the command before the project is
    // read. It must equal its own trimmed form because it is used exactly as given for the folder
    // name.
    const auto project = pack::ContentProject::Read(s.project);
    pack::ContentPacker packer(project, s.platform, s.version);
    const auto result = packer.Run();
    // Warnings go to stderr, which keeps them out of a redirected listing or summary, and they do
    // not change the exit code.
    for (const auto& w : result.warnings) std::fprintf(stderr, "rook pack: warning: %s\n", w.c_str());
    // Printed before the write, so the listing is there even if writing the output then fails.
    if (s.list) PrintListing(result);
    if (s.version.empty()) {
        pack::PackOutput::WritePackage(result, s.out);
        std::printf("rook pack: app package %s: version %s, stage %s, %zu bundles, %zu files\n", s.out.c_str(),
                    project.version.c_str(), project.stage.c_str(), result.bundleCount, result.files.size());
    } else {
        // With `out` "host" and version "1.2.3" the files go to host/1.2.3.
        const fs::path folder = fs::path(s.out) / s.version;
        pack::PackOutput::WriteFolder(result, folder);
        std::printf("rook pack: version folder %s: %zu bundles, %zu files\n", folder.string().c_str(), result.bundleCount,
                    result.files.size());
    }
    return 0;
}

}  // namespace

void AddPackCommand(CLI::App& app, Commands& commands) {
    // The options write into this object during the parse, after this function has returned; the
    // shared pointer in the callback keeps it alive until then and for the run.
    auto s = std::make_shared<PackSettings>();
    auto* pack = app.add_subcommand("pack", "Build a content project into an app package or a content-host version folder");
    pack->footer(
        "A content project holds version.txt, stage and configServer.json, the bundle folder\n"
        "Assets/BundleResources/ with its pack configuration confs/bundle.txt, Lua sources in Lua/,\n"
        "Lua packages in LuaPackages/<name>/, built-in resources in Resources/ and sound banks\n"
        "in Sound/<Bank>/ (bank.json and clips).\n"
        "Every script must compile (a fault names the file and line and stops the build); assets\n"
        "of an unknown type and asset folders no pack setting names are listed as warnings.\n"
        "Without --version OUT is the app package file; with --version X.Y.Z the files go to\n"
        "OUT/X.Y.Z/ as the content host serves them. Formats: docs/formats.md.");
    pack->add_option("project", s->project, "The content project folder")->required();
    pack->add_option("out", s->out, "The app package file, or with --version the content host's folder")->required();
    // As a transform the membership test also rewrites the value to the listed spelling: "android"
    // reaches the packer as "Android". Names outside the list are refused while parsing.
    pack->add_option("--platform", s->platform, "Build platform: Android, iOS, Windows, MacOS")
        ->transform(CLI::IsMember({"Android", "iOS", "Windows", "MacOS"}, CLI::ignore_case))
        ->default_val("Android");
    pack->add_option("--version", s->version, "Write a version folder for this content version");
    pack->add_flag("--list", s->list, "Print what went into which bundle");
    // `commands` is captured by reference and must still exist when the command line is parsed.
    // The packing itself waits until `chosen` is called.
    pack->callback([&commands, s] { commands.chosen = [s] { return Pack(*s); }; });
}

}  // namespace rook::cli
