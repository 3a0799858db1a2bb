// `rook init DIR`: a new content project, the example game, ready to pack, serve and run.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/Commands.h"
#include "cli/demo/ProjectCopy.h"
#include "cli/serve/PublishedPolicy.h"
#include "resources/VersionText.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;

// Filled by the option parser and read by Init. An empty `from` means the built-in example was not
// overridden, and Init tests for that again when it looks for a policy.
struct InitSettings {
    std::string dir;
    std::string from;
    int gatePort = 18080;
    int contentPort = 18090;
};

// The path is empty when the build sets no ROOK_EXAMPLES_DIR; Init then stops with its "no example
// project" error unless --from names a project.
fs::path ExampleProject() {
#ifdef ROOK_EXAMPLES_DIR
    return fs::path(ROOK_EXAMPLES_DIR) / "game";
#else
    return {};
#endif
}

// A file that cannot be opened gives an empty string and no error. Init relies on this: without a
// version.txt the copy is made with version "1.0.0".
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

int Init(const InitSettings& s) {
    const fs::path from = s.from.empty() ? ExampleProject() : fs::path(s.from);
    // With an error code the file system queries answer false on failure where they would
    // otherwise throw, so an unreadable source ends in the message below.
    std::error_code ec;
    if (from.empty() || !fs::is_directory(from / "Assets", ec))
        throw std::runtime_error("no example project at \"" + from.string() + "\"; name one with --from");
    const fs::path to(s.dir);
    // Never over files someone has: the copy replaces its target whole.
    if (fs::exists(to, ec) && (!fs::is_directory(to, ec) || !fs::is_empty(to, ec)))
        throw std::runtime_error(to.string() + " exists and is not an empty folder");
    const std::string version(VersionText::Trim(ReadText(from / "version.txt")));
    CopyProject(from, to, version.empty() ? "1.0.0" : version, LoopbackPorts{s.gatePort, s.contentPort});
    // The example's policy beside the example project, when there is one.
    const fs::path policy = from.parent_path() / "policy.json";
    // A failed copy is not reported here, because the next check looks for the file itself.
    // Without an overwrite option copy_file also leaves alone a policy.json that is already in the
    // new project.
    if (s.from.empty() && fs::is_regular_file(policy, ec)) fs::copy_file(policy, to / "policy.json", ec);
    // Reached with no policy when --from was given, when the example has none or when the copy
    // failed. The built-in starting policy then fills the gap, so the commands printed below have
    // a file to name.
    if (!fs::exists(to / "policy.json", ec))
        std::ofstream(to / "policy.json", std::ios::binary) << serve::PublishedPolicy::kStart << "\n";
    const std::string d = to.string();
    std::printf("rook init: content project %s (version %s, gate 127.0.0.1:%d, content host 127.0.0.1:%d)\n", d.c_str(),
                version.c_str(), s.gatePort, s.contentPort);
    // The seven arguments must keep the order of the placeholders: folder, folder, gate port,
    // folder, content port, folder, folder.
    std::printf(
        "Next:\n"
        "  rook check %s\n"
        "  rook pack %s game.apk\n"
        "  mkdir -p host\n"
        "  rook serve --gate %d --policy %s/policy.json --content host --content-port %d --game 0 &\n"
        "  rook run --app game.apk --doc doc --seconds 30\n"
        "  rook publish %s host --version X.Y.Z --policy %s/policy.json   # after an edit\n",
        d.c_str(), d.c_str(), s.gatePort, d.c_str(), s.contentPort, d.c_str(), d.c_str());
    return 0;
}

}  // namespace

void AddInitCommand(CLI::App& app, Commands& commands) {
    // The settings are shared because this function returns before the command line is parsed; the
    // option bindings and the callback refer to them afterwards.
    auto s = std::make_shared<InitSettings>();
    auto* init = app.add_subcommand("init", "Make a new content project from the example game");
    init->footer(
        "DIR must be missing or empty. Its configServer.json names the gate and the content host\n"
        "on loopback at the ports given, and policy.json is a gate policy for `rook serve` that\n"
        "works with or without its game server.");
    init->add_option("dir", s->dir, "The new project's folder")->required();
    init->add_option("--from", s->from, "The project to copy (default: the example game)");
    init->add_option("--gate-port", s->gatePort, "The gate's port on 127.0.0.1")->check(CLI::Range(1, 65535));
    init->add_option("--content-port", s->contentPort, "The content host's port on 127.0.0.1")
        ->check(CLI::Range(1, 65535));
    // Parsing only stores the work in `commands.chosen`. `commands` is held by reference and must
    // outlive the parse, while `s` is copied into both lambdas and stays alive with them.
    init->callback([&commands, s] { commands.chosen = [s] { return Init(*s); }; });
}

}  // namespace rook::cli
