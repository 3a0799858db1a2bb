// LossTrack for scripts: LossTrack.Add(LossReason.launchgame, "1") marks a step (any number is
// taken, as marks are not recorded), LossTrack.AddEvent(category, stepId, stepValue) reports one.

#include <cstdint>
#include <string>

#include "app/LossTrack.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

ROOK_SCRIPT_FACE(LossTrack) {
    using rook::LossTrack;
    rook::lua::ClassBuilder<LossTrack>(env, "LossTrack")
        .Function("Add",
                  [](int32_t reason, const std::string& value) {
                      LossTrack::Add(static_cast<rook::LossReason>(reason), value);
                  })
        .Function("AddEvent", &LossTrack::AddEvent);
}
