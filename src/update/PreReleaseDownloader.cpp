#include "update/PreReleaseDownloader.h"

// Placeholder bodies until the cache is built.
namespace rook {
PreReleaseDownloader::PreReleaseDownloader(const std::optional<std::string>&) {}
bool PreReleaseDownloader::NeedDownloadPreRelease(const Version&) const { return false; }
engine::Routine PreReleaseDownloader::DownloadPreRelease() { co_return; }
}  // namespace rook
