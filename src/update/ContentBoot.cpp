/*
 * Gathers what the program knows about its installed content into one report and logs it. Prepare
 * first creates the resource module with the simulate flag and sets the file search strategy, and
 * only then reads the stage, hosts, versions and UseDocFiles.
 */
#include "update/ContentBoot.h"

#include "app/AppSettings.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "update/GameVersion.h"
#include "update/GateConfig.h"
#include "util/GlitchmoorTool.h"
#include "util/Log.h"

namespace rook {
namespace {

// Tells an absent address from an empty one, which would print as nothing.
std::string Shown(const std::optional<std::string>& text) { return text ? *text : "(none)"; }

}  // namespace

ContentBootReport ContentBoot::Prepare(bool isSimulateGameUpdate) {
    KResourceModule::Instance(isSimulateGameUpdate);
    ResMgr::SetFileSearchStrategy();
    GlitchmoorTool::AppId = AppSettings::Load().crashReporterAppId;
    ContentBootReport report;
    report.stage = GateConfig::GetStage();
    report.gateUrl = GateConfig::GateUrl();
    report.hotUpdateUrl = GateConfig::HotUpdateUrl();
    report.versionHost = GameVersion::VersionHost();
    report.packageVersion = Version::GetInAppVersion();
    report.localVersion = Version::GetLocalVersion();
    report.useDocFiles = KResourceModule::UseDocFiles;
    Log::Info("Content: stage {0}, gate {1}, hot-update host {2}, content host {3}", report.stage,
              Shown(report.gateUrl), Shown(report.hotUpdateUrl), Shown(report.versionHost));
    // The last placeholder follows {2} without a gap, so the editor note brings its own leading
    // space and otherwise adds nothing.
    Log::Info("Content: package version {0}, local version {1}, UseDocFiles {2}{3}", report.packageVersion.String,
              report.localVersion.String, report.useDocFiles ? "true" : "false",
              ResMgr::IsReadDirect() ? " (editor, reading the in-app root directly)" : "");
    return report;
}

}  // namespace rook
