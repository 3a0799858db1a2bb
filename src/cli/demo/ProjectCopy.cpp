/*
 * Copies a project tree, then rewrites version.txt and configServer.json in the copy, so the
 * source keeps its fixed addresses.
 */
#include "cli/demo/ProjectCopy.h"

#include <fstream>
#include <sstream>

#include "util/Util/Util.h"

namespace rook::cli {
namespace {

namespace fs = std::filesystem;

// The example project's addresses of the gate and of the content host (and its backup).
constexpr const char* kGateAddress = "127.0.0.1:18080";
constexpr const char* kContentAddresses[] = {"127.0.0.1:18090", "127.0.0.1:18091"};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. An empty `from` would match forever; the callers here pass fixed
    // addresses.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

fs::path CopyProject(const fs::path& source, const fs::path& to, const std::string& version,
                     const LoopbackPorts& ports) {
    // Copying onto existing files raises an error, and files of an earlier copy would linger.
    fs::remove_all(to);
    fs::create_directories(to.parent_path());
    fs::copy(source, to, fs::copy_options::recursive);
    Util::WriteTextFile((to / "version.txt").string(), version + "\n", false);
    std::ifstream in(to / "configServer.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string config = ReplaceAll(text.str(), kGateAddress, "127.0.0.1:" + std::to_string(ports.gate));
    // Both content addresses become the same port, so the backup entry leads to the one content
    // server.
    for (const char* address : kContentAddresses)
        config = ReplaceAll(config, address, "127.0.0.1:" + std::to_string(ports.content));
    Util::WriteTextFile((to / "configServer.json").string(), config, false);
    return to;
}

}  // namespace rook::cli
