#include "update/Version.h"

#include "resources/ResMgr/ResMgr.h"
#include "resources/VersionText.h"
#include "util/Log.h"
#include "util/Utf8.h"

namespace rook {

Version::Version(std::string_view version) {
    if (version.empty()) return;
    String = std::string(VersionText::Trim(version));
    const auto parsed = VersionText::Parse(version);
    if (!parsed.ok()) Log::Error("Malformed version text \"{0}\": {1}", String, parsed.problem);
    Main = parsed.parts[0];
    Sub = parsed.parts[1];
    Fix = parsed.parts[2];
}

Version Version::GetLocalVersion() {
    const auto bytes = ResMgr::LoadFileBytes(VersionFileName, false);
    return bytes ? Version(Utf8::Sanitize(*bytes)) : Version();
}

Version Version::GetInAppVersion() { return Version(Utf8::Sanitize(ResMgr::LoadInAppFileBytes(VersionFileName))); }

}  // namespace rook
