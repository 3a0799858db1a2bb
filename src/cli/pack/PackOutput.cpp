/*
 * Puts a finished pack result on disk, either as one zip package or as a loose version folder. The
 * two ways are independent of each other, and the folder gets the content files without the
 * built-in resources.
 */
#include "cli/pack/PackOutput.h"

#include <stdexcept>

#include "cli/pack/ZipWriter.h"
#include "platform/engine/device/AtomicFile.h"

namespace rook::pack {

namespace fs = std::filesystem;

void PackOutput::WritePackage(const PackResult& result, const fs::path& package) {
    std::vector<ZipEntry> entries;
    entries.reserve(result.files.size());
    for (const auto& [rel, file] : result.files) entries.push_back({"assets/" + rel, file.bytes, file.store});
    for (const auto& [rel, file] : result.resources) entries.push_back({"Resources/" + rel, file.bytes, file.store});
    engine::AtomicFile::Write(package.string(), ZipWriter::Build(entries));
}

void PackOutput::WriteFolder(const PackResult& result, const fs::path& folder) {
    std::error_code ec;
    // Write beside, then swap, so a failed build never leaves half a version folder.
    const fs::path staging = folder.string() + ".partial";
    // Files left by an interrupted run would otherwise move into the new version folder along with
    // this build's.
    fs::remove_all(staging, ec);
    for (const auto& [rel, file] : result.files) engine::AtomicFile::Write((staging / rel).string(), file.bytes);
    // A rename can't replace a folder that still holds files, so the old one goes first, but not
    // before the new files are written.
    fs::remove_all(folder, ec);
    if (ec) throw std::runtime_error("cannot replace " + folder.string() + ": " + ec.message());
    fs::rename(staging, folder, ec);
    if (ec) throw std::runtime_error("cannot move " + staging.string() + " to " + folder.string() + ": " + ec.message());
}

}  // namespace rook::pack
