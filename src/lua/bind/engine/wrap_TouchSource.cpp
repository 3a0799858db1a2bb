// The touch source for scripts, so that a bot or a test drives the map with fingers:
// TouchSource.Inject(finger, TouchPhase.Began, x, y) is seen by the gesture service in the
// next frame, as a device's touch would be; this frame's touches read back as Touch values.

#include <stdexcept>
#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/gesture/TouchSource.h"

namespace {

using rook::gesture::Touch;
using rook::gesture::TouchPhase;
using rook::gesture::TouchSource;

TouchPhase PhaseOf(int phase) {
    if (phase < static_cast<int>(TouchPhase::Began) || phase > static_cast<int>(TouchPhase::Canceled)) {
        throw rook::lua::ConversionError("TouchSource.Inject: " + std::to_string(phase) + " is no TouchPhase");
    }
    return static_cast<TouchPhase>(phase);
}

}  // namespace

ROOK_SCRIPT_FACE(TouchSource) {
    rook::lua::ExposeEnum(env, "TouchPhase",
                          {{"Began", static_cast<lua_Integer>(TouchPhase::Began)},
                           {"Moved", static_cast<lua_Integer>(TouchPhase::Moved)},
                           {"Stationary", static_cast<lua_Integer>(TouchPhase::Stationary)},
                           {"Ended", static_cast<lua_Integer>(TouchPhase::Ended)},
                           {"Canceled", static_cast<lua_Integer>(TouchPhase::Canceled)}});
    rook::lua::ClassBuilder<Touch>(env, "Touch")
        .Property("fingerId", [](const Touch& t) { return t.fingerId; })
        .Property("phase", [](const Touch& t) { return static_cast<int>(t.phase); })
        .Property("position", [](const Touch& t) { return t.position; })
        .Property("deltaPosition", [](const Touch& t) { return t.deltaPosition; })
        .Property("deltaTime", [](const Touch& t) { return t.deltaTime; });
    rook::lua::ClassBuilder<TouchSource>(env, "TouchSource")
        .Function("Inject", [](int finger, int phase, float x, float y) {
            TouchSource::Inject(finger, PhaseOf(phase), rook::engine::Vector2(x, y));
        })
        .StaticProperty("touchCount", &TouchSource::touchCount)
        .Function("GetTouch", &TouchSource::GetTouch)
        .StaticProperty("touches", [] { return TouchSource::touches(); });
}
