// The simulated SDK layer for scripts, so that a test or a bot makes the publisher's native
// layer report: SimulatedSdk.SendEvent("OnRcsdkLoginSuccess", json) reaches the SDK event
// handler in the next frame, as a device's callback would. Nothing is sent without a layer.

#include <optional>
#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/android/SimulatedSdk.h"
#include "platform/engine/device/Console.h"

ROOK_SCRIPT_FACE(SimulatedSdk) {
    using rook::android::SimulatedSdk;
    rook::lua::ClassBuilder<SimulatedSdk>(env, "SimulatedSdk")
        .Function("SendEvent",
                  [](const std::string& name, std::optional<std::string> arg) {
                      SimulatedSdk* layer = SimulatedSdk::Installed();
                      if (!layer) {
                          rook::engine::Console::Error("SimulatedSdk.SendEvent: no simulated SDK layer is installed");
                          return false;
                      }
                      return layer->SendEvent(name, arg);
                  })
        .Function("EventNames", [] { return SimulatedSdk::EventNames(); });
}
