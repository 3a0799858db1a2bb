// Animator controllers for scripts: the default state and the clips they play.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"

ROOK_SCRIPT_FACE(RuntimeAnimatorController) {
    using rook::engine::RuntimeAnimatorController;
    rook::lua::ClassBuilder<RuntimeAnimatorController>(env, "RuntimeAnimatorController")
        .Base<rook::engine::Object>()
        .Property("defaultState", &RuntimeAnimatorController::defaultState)
        .Property("animationClips", &RuntimeAnimatorController::animationClips);
}
