// GateConfig for scripts: the stage, the server addresses (nil when the configuration has
// none) and the flags scripts set. The parsed configuration reaches scripts as tables: the
// root as GateConfig.ins (settable; nil makes the next query load again), the stage's object
// as GateConfig.Config().

#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/JsonStack.h"
#include "lua/bind/ScriptFace.h"
#include "update/GateConfig.h"

ROOK_SCRIPT_FACE(GateConfig) {
    using rook::GateConfig;
    rook::lua::ClassBuilder<GateConfig>(env, "GateConfig")
        .StaticField("StageFileName", &GateConfig::StageFileName)
        .StaticField("ConfigFileName", &GateConfig::ConfigFileName)
        .StaticField("countryKey", &GateConfig::countryKey)
        .StaticField("Stage", &GateConfig::Stage)
        .StaticField("useBackup", &GateConfig::useBackup)
        .StaticField("backupCDNIdx", &GateConfig::backupCDNIdx)
        .StaticField("backupGate", &GateConfig::backupGate)
        .StaticField("buildStage", &GateConfig::buildStage)
        .StaticField("useCerType", &GateConfig::useCerType)
        .StaticField("ins", &GateConfig::ins)
        .StaticProperty("BuildStage", &GateConfig::BuildStage, &GateConfig::SetBuildStage)
        .Function("SetBuildStage", &GateConfig::SetBuildStage)
        // The parsed root, loading it on first use (a missing or broken one raises).
        .Function("LoadFromJson", &GateConfig::LoadFromJson)
        .Function("Config", &GateConfig::Config)
        .Function("RawGet", &GateConfig::RawGet)
        .Function("GetValue", &GateConfig::GetValue)
        .Function("GetStage", &GateConfig::GetStage)
        .Function("IsDev", &GateConfig::IsDev)
        .Function("IsProduction", &GateConfig::IsProduction)
        .Function("IsUseBackup", &GateConfig::IsUseBackup)
        .Function("GateUrl", &GateConfig::GateUrl)
        .Function("GateHost", &GateConfig::GateHost)
        .Function("DefaultGateHost", &GateConfig::DefaultGateHost)
        .Function("GetBackupHost", &GateConfig::GetBackupHost)
        .Function("ParseBackupGate", &GateConfig::ParseBackupGate)
        .Function("ExamineGateUrl", &GateConfig::ExamineGateUrl)
        .Function("QueueServerUrl", &GateConfig::QueueServerUrl)
        .Function("HotUpdateUrl", &GateConfig::HotUpdateUrl)
        .Function("WhiteHotupdateUrl", &GateConfig::WhiteHotupdateUrl)
        .Function("UseNextCDN", &GateConfig::UseNextCDN)
        .Function("GetCountry", &GateConfig::GetCountry)
        .Function("SetCountry", &GateConfig::SetCountry)
        .Function("CleanCountryInfo", &GateConfig::CleanCountryInfo)
        .Function("HostOf", &GateConfig::HostOf);
}
