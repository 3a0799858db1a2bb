// Main for scripts: Main.Instance and its fields (isRestart, sArea, _DebugConsole,
// luaBehaviour), the data cache (Main._dataCache and its operations, called on the launcher
// like the others: Main.Instance:SetData(k, v)), Main.Restarted(), and the launcher's
// operations: Main.Instance:Restart(), Main.Instance:GotoGame()...

#include <string>

#include "app/Main.h"
#include "lua/LuaBehaviour.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"

ROOK_SCRIPT_FACE(Main) {
    using rook::Main;
    rook::lua::ClassBuilder<Main>(env, "Main")
        .Base<rook::engine::Component>()
        .StaticField("Instance", &Main::Instance)
        .StaticField("playerId_Login", &Main::playerId_Login)
        .StaticField("_dataCache", &Main::_dataCache)
        .StaticField("_isRestarted", &Main::_isRestarted)
        .Function("Restarted", &Main::Restarted)
        .Field("isRestart", &Main::isRestart)
        .Field("isFinishHotUpdate", &Main::isFinishHotUpdate)
        .Field("sArea", &Main::sArea)
        .Field("_DebugConsole", &Main::_DebugConsole)
        .Field("luaBehaviour", &Main::luaBehaviour)
        // The init-success routine, started on the launcher.
        .Method("OnInitSuccess", [](Main& m) { m.StartCoroutine(m.OnInitSuccess()); })
        .Method("InitMain", &Main::InitMain)
        .Method("StartCheckUpdate", &Main::StartCheckUpdate)
        .Method("GotoGame", &Main::GotoGame)
        .Method("setScreenMatch", &Main::setScreenMatch)
        .Method("OnShowDebugLogWindow", &Main::OnShowDebugLogWindow)
        .Method("OnHideDebugLogWindow", &Main::OnHideDebugLogWindow)
        .Method("Restart", &Main::Restart)
        .Method("executeRestart", &Main::executeRestart)
        .Method("FinishHotUpdate", &Main::FinishHotUpdate)
        // The cache is class-wide natively; scripts reach it through the launcher.
        .Method("SetData", [](Main&, const std::string& key, const std::string& value) { Main::SetData(key, value); })
        .Method("GetData", [](Main&, const std::string& key) { return Main::GetData(key); })
        .Method("DelData", [](Main&, const std::string& key) { Main::DelData(key); });
}
