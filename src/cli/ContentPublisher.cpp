#include "cli/ContentPublisher.h"

#include <stdexcept>

#include "cli/pack/ContentPacker.h"
#include "cli/pack/ContentProject.h"
#include "cli/pack/PackOutput.h"
#include "resources/VersionText.h"

namespace rook::cli {

namespace fs = std::filesystem;

Published ContentPublisher::Publish(const PublishRequest& r) {
    // The version names a folder and goes out as the gate's target: digits and dots only.
    if (!VersionText::IsStrict(r.version) || VersionText::Trim(r.version) != r.version)
        throw std::invalid_argument("--version must be a version such as 1.2.3, not \"" + r.version + "\"");
    Published out;
    out.policy = r.policy.empty() ? r.host / "policy.json" : r.policy;
    // A policy that cannot be updated stops the publish before anything is written.
    const std::string policyText = serve::PublishedPolicy::UpdatedText(out.policy, r.version, r.kind);
    const auto project = pack::ContentProject::Read(r.project);
    const auto result = pack::ContentPacker(project, r.platform, r.version).Run();
    // The content first: a client told to update must find it.
    out.folder = r.host / r.version;
    pack::PackOutput::WriteFolder(result, out.folder);
    serve::PublishedPolicy::Write(out.policy, policyText);
    out.bundles = result.bundleCount;
    out.files = result.files.size();
    out.warnings = result.warnings;
    return out;
}

std::string ContentPublisher::NextVersion(const fs::path& host, const std::string& floor) {
    auto best = VersionText::Parse(floor).parts;
    std::error_code ec;
    if (fs::is_directory(host, ec)) {
        for (const auto& d : fs::directory_iterator(host, ec)) {
            const std::string name = d.path().filename().string();
            if (!d.is_directory() || !VersionText::IsStrict(name)) continue;
            const auto parts = VersionText::Parse(name).parts;
            if (parts > best) best = parts;
        }
    }
    return std::to_string(best[0]) + "." + std::to_string(best[1]) + "." + std::to_string(best[2] + 1);
}

}  // namespace rook::cli
