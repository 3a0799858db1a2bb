// Main for scripts: Main.Instance and its fields (isRestart, sArea, _DebugConsole), the data
// cache (Main.SetData / GetData / DelData, Main._dataCache), and the launcher's operations,
// called on the instance: Main.Instance:Restart(), Main.Instance:GotoGame()...

#include "app/Main.h"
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
        .Function("Restarted", &Main::Restarted)
        .Function("SetData", &Main::SetData)
        .Function("GetData", &Main::GetData)
        .Function("DelData", &Main::DelData)
        .Field("isRestart", &Main::isRestart)
        .Field("isFinishHotUpdate", &Main::isFinishHotUpdate)
        .Field("sArea", &Main::sArea)
        .Field("_DebugConsole", &Main::_DebugConsole)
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
        .Method("FinishHotUpdate", &Main::FinishHotUpdate);
}
