// Transitions for scripts: Play (with a function to call at the end), Stop, and their state.

#include <functional>
#include <optional>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/Transition.h"

ROOK_SCRIPT_FACE(Transition) {
    using rook::ui::Transition;
    rook::lua::ClassBuilder<Transition>(env, "Transition")
        .Property("name", &Transition::name)
        .Property("totalDuration", &Transition::totalDuration)
        .Property("playing", &Transition::playing)
        .Property("ignoreEngineTimeScale", &Transition::ignoreEngineTimeScale, &Transition::SetIgnoreEngineTimeScale)
        .Method("Play", [](Transition& t, std::optional<std::function<void()>> onComplete) {
            // A script may leave the function out; Play then gets an empty std::function, which
            // tests false, instead of an optional.
            t.Play(onComplete ? std::move(*onComplete) : std::function<void()>());
        })
        .Method("Stop", [](Transition& t, std::optional<bool> setToComplete, std::optional<bool> processCallback) {
            // Arguments left out take defaults: Stop() becomes Stop(true, false), and Stop(false)
            // becomes Stop(false, false). The end callback is thus asked for only when a script
            // passes true as the second argument.
            t.Stop(setToComplete.value_or(true), processCallback.value_or(false));
        });
}
