#include "util/GlitchmoorTool.h"

#include <fstream>
#include <sstream>

#include "platform/crash/CrashReporter.h"
#include "platform/engine/device/Platform.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return Utf8::Sanitize(s.str());
}

// Through the resource locations, which the launcher prepares first: on Android the in-app
// root is the package itself.
std::string InAppText(const std::string& relPath) {
    try {
        if (!KResourceModule::IsStreamingAssetsExists(relPath)) return "";
        return Utf8::Sanitize(ResMgr::LoadInAppFileBytes(relPath));
    } catch (const std::exception& e) {
        Log::Warning("GlitchmoorTool cannot read the in-app {0}: {1}", relPath, Excerpt(e.what()));
        return "";
    }
}

}  // namespace

GlitchmoorTool& GlitchmoorTool::Instance() {
    static GlitchmoorTool tool;
    return tool;
}

std::string GlitchmoorTool::AppVersionLabel() {
    return InAppText(VersionFileName) + "-" +
           ReadText(engine::Platform::PersistentDataPath() + VersionFileName);
}

void GlitchmoorTool::InitGlitchmoorSDK() {
    const std::string& stage = Log::Stage();
    if (stage == "TaiWanProduction" || stage == "TaiWanRelease") return;
    crash::CrashReporter::SetDebugMode(false);
    crash::CrashReporter::SetAppVersion(AppVersionLabel());
    crash::CrashReporter::SetReportFolder(engine::Platform::DeviceDataPath() + "crash_reports");
    crash::CrashReporter::Init(AppId);
    SetUserId(Util::GetUdid());
    if (!logToken_) {
        logToken_ = Log::AddLogCallback([](const std::string& condition, const std::string&, LogLevel) {
            crash::CrashReporter::RecordLog(condition);
        });
    }
    crash::CrashReporter::EnableExceptionHandler();
}

void GlitchmoorTool::SetUserId(const std::string& uid) { crash::CrashReporter::SetUserId(uid); }

}  // namespace rook
