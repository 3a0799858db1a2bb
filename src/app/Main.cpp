#include "app/Main.h"

#include "platform/engine/GameObject.h"

namespace rook {
namespace {

class RoutineHostStandIn : public engine::Behaviour {
    ROOK_COMPONENT(RoutineHostStandIn)
};

}  // namespace

engine::Component& Main::RoutineHost() {
    if (Instance && !Instance->destroyed()) return *Instance;
    // Tools and tests that run update routines without a launcher.
    static std::shared_ptr<RoutineHostStandIn> standIn;
    if (!standIn || standIn->destroyed()) {
        auto host = engine::GameObject::Create("RoutineHost");
        host->DontDestroyOnLoad();
        standIn = host->AddComponent<RoutineHostStandIn>();
    }
    return *standIn;
}

// Placeholder bodies until the launcher is built.
engine::Routine Main::OnInitSuccess() { co_return; }
void Main::InitMain() {}
void Main::StartCheckUpdate() {}
void Main::GotoGame() {}
void Main::setScreenMatch() {}
void Main::OnShowDebugLogWindow() {}
void Main::OnHideDebugLogWindow() {}
void Main::Restart() {}
void Main::executeRestart() {}
void Main::FinishHotUpdate() {}
void Main::SetData(const std::string&, const std::string&) {}
std::string Main::GetData(const std::string&) { return {}; }
void Main::DelData(const std::string&) {}

}  // namespace rook
