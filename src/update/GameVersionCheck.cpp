#include "update/GameVersion.h"

// Placeholder bodies until the update check is built.
namespace rook {
void GameVersion::CheckUpdate() {}
void GameVersion::processPreReleaseUpdateCheck() {}
void GameVersion::initVars() {}
void GameVersion::processUpdateCheck() {}
void GameVersion::requestUpdateInfo(std::function<void(const std::string&)>) {}
engine::Routine GameVersion::retryCheck() { co_return; }
}  // namespace rook
