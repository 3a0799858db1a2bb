#include "util/GlitchmoorTool.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/crash/CrashReporter.h"
#include "platform/engine/device/Platform.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

GlitchmoorTool& GlitchmoorTool::Instance() {
    static GlitchmoorTool tool;
    return tool;
}

std::string GlitchmoorTool::AppVersionLabel() {
    return ReadText((std::filesystem::path(engine::Platform::InAppPath()) / VersionFileName).string()) + "-" +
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
