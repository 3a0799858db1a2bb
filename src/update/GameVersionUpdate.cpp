#include "update/GameVersion.h"

// Placeholder bodies until the hot update is built.
namespace rook {
void GameVersion::checkDelOldRes() {}
void GameVersion::CleanHotUpdateRes() {}
engine::Routine GameVersion::hotUpdate() { co_return; }
engine::Routine GameVersion::preUpdate() { co_return; }
engine::Routine GameVersion::transferPreHotUpdateFiles(std::string, std::vector<FileVersion>) { co_return; }
void GameVersion::saveVersionInfo(const std::string&) {}
void GameVersion::SetLocalVersion(const std::string&) {}
void GameVersion::SetLocalVersionList(const std::string&) {}
void GameVersion::finishUpdate() {}
}  // namespace rook
