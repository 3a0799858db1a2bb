// Input for scripts: Input.GetKeyDown(KeyCode.Escape) in a frame, and Input.PressKey(key),
// which presses a key for the next frame as the device would (tests and bots). KeyCode is the
// global table of key codes.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/device/Input.h"

namespace {

using rook::engine::KeyCode;

// A number out of the codes' range names no key (and must not wrap round onto one).
KeyCode KeyOf(lua_Integer key) {
    return key > 0 && key <= 0xFFFF ? static_cast<KeyCode>(static_cast<int>(key)) : KeyCode::None;
}

}  // namespace

ROOK_SCRIPT_FACE(Input) {
    using rook::engine::Input;

    auto code = [](KeyCode k) { return static_cast<lua_Integer>(k); };
    rook::lua::ExposeEnum(env, "KeyCode",
                          {{"None", code(KeyCode::None)},
                           {"Backspace", code(KeyCode::Backspace)},
                           {"Tab", code(KeyCode::Tab)},
                           {"Return", code(KeyCode::Return)},
                           {"Escape", code(KeyCode::Escape)},
                           {"Space", code(KeyCode::Space)},
                           {"UpArrow", code(KeyCode::UpArrow)},
                           {"DownArrow", code(KeyCode::DownArrow)},
                           {"RightArrow", code(KeyCode::RightArrow)},
                           {"LeftArrow", code(KeyCode::LeftArrow)}});
    // Key codes are numbers; one that names no key is never down, and pressing it does nothing.
    rook::lua::ClassBuilder<Input>(env, "Input")
        .Function("GetKeyDown", [](lua_Integer key) { return Input::GetKeyDown(KeyOf(key)); })
        .Function("PressKey", [](lua_Integer key) { Input::PressKey(KeyOf(key)); });
}
