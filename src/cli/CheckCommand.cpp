// `rook check PROJECT`: everything `rook pack` would refuse or warn about, without writing a
// package, and every problem at once where the checks can go on past one.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "cli/Commands.h"
#include "cli/pack/ContentChecks.h"
#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/ProtoSchema.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;

struct CheckSettings {
    std::string project;
    std::string platform = "Android";
};

struct Findings {
    std::vector<std::string> problems, warnings;
    template <typename F>
    void Try(F&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
    }
};

Findings Examine(const CheckSettings& s) {
    Findings f;
    pack::ContentProject project;
    try {
        project = pack::ContentProject::Read(s.project);
    } catch (const std::exception& e) {
        // Without its pack configuration and versions nothing else can be judged.
        f.problems.push_back(e.what());
        return f;
    }
    f.problems = pack::ContentChecks::ScriptProblems(project);
    f.Try([&] {
        const fs::path file = project.root / AppSettings::FileName;
        std::error_code ec;
        if (!fs::exists(file, ec)) return;
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        AppSettings::Parse(text.str(), file.string());
    });
    f.Try([&] { pack::ProtoSchema::Compile(project.root / pack::ProtoSchema::kFolder); });
    // The rest (asset descriptions, sound banks) is checked by building in memory, once what
    // the build would stop at first is known to be sound.
    if (!f.problems.empty()) {
        f.warnings = pack::ContentChecks::AssetWarnings(project);
        return f;
    }
    f.Try([&] {
        pack::ContentPacker packer(project, s.platform);
        packer.SkipScriptCheck();
        f.warnings = packer.Run().warnings;
    });
    return f;
}

int Check(const CheckSettings& s) {
    const Findings f = Examine(s);
    for (const auto& w : f.warnings) std::printf("rook check: warning: %s\n", w.c_str());
    for (const auto& p : f.problems) std::printf("rook check: problem: %s\n", p.c_str());
    if (f.problems.empty()) {
        std::printf("rook check: %s is ready to pack (%zu warnings)\n", s.project.c_str(), f.warnings.size());
        return 0;
    }
    std::printf("rook check: %s has %zu problem%s\n", s.project.c_str(), f.problems.size(),
                f.problems.size() == 1 ? "" : "s");
    return 1;
}

}  // namespace

void AddCheckCommand(CLI::App& app, Commands& commands) {
    auto s = std::make_shared<CheckSettings>();
    auto* check = app.add_subcommand("check", "Validate a content project without packing it");
    check->footer(
        "Checks what `rook pack` checks: the versions, stage and gate configuration, the pack\n"
        "configuration, that every script compiles, the app settings, the protocol schemas,\n"
        "the asset descriptions and the sound banks. Exits 0 when the project would pack,\n"
        "1 with every problem listed.");
    check->add_option("project", s->project, "The content project folder")->required();
    check->add_option("--platform", s->platform, "Build platform: Android, iOS, Windows, MacOS")
        ->check(CLI::IsMember({"Android", "iOS", "Windows", "MacOS"}))
        ->default_val("Android");
    check->callback([&commands, s] { commands.chosen = [s] { return Check(*s); }; });
}

}  // namespace rook::cli
