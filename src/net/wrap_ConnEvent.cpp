// ConnEvent for scripts: ConnEvent.Connected, ConnEvent.Disconnected.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/ConnEvent.h"

ROOK_SCRIPT_FACE(ConnEvent) {
    using rook::ConnEvent;

    rook::lua::ExposeEnum(env, "ConnEvent",
                          {{"Connected", static_cast<int>(ConnEvent::Connected)},
                           {"Disconnected", static_cast<int>(ConnEvent::Disconnected)}});
}
