// `rook publish PROJECT HOST_DIR --version V`: the project packed as the version folder
// HOST_DIR/V/ that `rook serve --content HOST_DIR` serves, and the gate policy updated so
// clients are told to update to V.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/Commands.h"
#include "cli/ContentPublisher.h"

namespace rook::cli {
namespace {

// Ties a command line to ContentPublisher: options parsed by CLI11 land in one shared settings
// object, and the parse only stores a closure in `commands.chosen`. When that closure is called,
// the settings become a PublishRequest, the publisher does the work, and its result is printed.
struct PublishSettings {
    std::string project;
    std::string host;
    std::string version;
    std::string policy;  // "" : HOST_DIR/policy.json
    std::string platform = "Android";
    // Not read by Publish, which decides on `force` alone: with neither flag given the update is
    // hot as well.
    bool hot = false;
    bool force = false;
};

// Returns 0 whenever it reaches the end; an exception from the publisher passes through to the
// caller before anything is printed.
int Publish(const PublishSettings& s) {
    // Filled by position, so the order here must follow PublishRequest's.
    PublishRequest r{s.project, s.host, s.version, s.policy,
                     s.force ? serve::PublishedPolicy::Kind::Force : serve::PublishedPolicy::Kind::Hot, s.platform};
    const Published p = ContentPublisher::Publish(r);
    for (const auto& w : p.warnings) std::fprintf(stderr, "rook publish: warning: %s\n", w.c_str());
    std::printf("rook publish: version folder %s: %zu bundles, %zu files\n", p.folder.string().c_str(), p.bundles,
                p.files);
    std::printf("rook publish: policy %s: clients update to %s (%s)\n", p.policy.string().c_str(), s.version.c_str(),
                s.force ? "force, from the store" : "hot");
    // Prints the policy path the publisher reports, since `s.policy` may be empty; PORT is left
    // for the user to fill in.
    std::printf("rook publish: serve it with: rook serve --gate PORT --policy %s --content %s --content-port PORT\n",
                p.policy.string().c_str(), s.host.c_str());
    return 0;
}

}  // namespace

void AddPublishCommand(CLI::App& app, Commands& commands) {
    // Shared because the options write into its fields after this function has returned, and the
    // stored closure reads them later still.
    auto s = std::make_shared<PublishSettings>();
    auto* publish = app.add_subcommand("publish", "Pack a content version for the content host and tell clients to update to it");
    publish->footer(
        "Writes HOST_DIR/VERSION/ as `rook pack --version` does and updates the gate policy\n"
        "(HOST_DIR/policy.json unless --policy names another; created when missing): clients at\n"
        "VERSION get no update, every other client a hot update to it (--force: an app update\n"
        "from the store). The policy's own rules stay and are tried first. Serve both with\n"
        "`rook serve --gate PORT --policy POLICY --content HOST_DIR`; a running gate takes the\n"
        "new policy at once. Policy format: docs/serve.md.");
    publish->add_option("project", s->project, "The content project folder")->required();
    publish->add_option("host_dir", s->host, "The content host's folder")->required();
    publish->add_option("--version", s->version, "The content version to publish, such as 1.0.1")->required();
    publish->add_option("--policy", s->policy, "The gate policy file to update (default HOST_DIR/policy.json)");
    auto* hot = publish->add_flag("--hot", s->hot, "Clients hot-update to the version (the default)");
    publish->add_flag("--force", s->force, "Clients are told to update the app from the store")->excludes(hot);
    // The match is case-sensitive: "android" is refused here, though `rook run` accepts it.
    publish->add_option("--platform", s->platform, "Build platform: Android, iOS, Windows, MacOS")
        ->check(CLI::IsMember({"Android", "iOS", "Windows", "MacOS"}))
        ->default_val("Android");
    // `commands` is held by reference and must outlive the parse.
    publish->callback([&commands, s] { commands.chosen = [s] { return Publish(*s); }; });
}

}  // namespace rook::cli
