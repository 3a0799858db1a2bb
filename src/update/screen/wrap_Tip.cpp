// Tip for scripts: one object of the loading tips, Tip() with its id and language columns as
// fields.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/Tip.h"

ROOK_SCRIPT_FACE(Tip) {
    using rook::Tip;
    rook::lua::ClassBuilder<Tip>(env, "Tip")
        .Constructor<>()
        .Field("id", &Tip::id)
        .Field("cn", &Tip::cn)
        .Field("en", &Tip::en)
        .Field("tw", &Tip::tw)
        .Field("fr", &Tip::fr)
        .Field("gr", &Tip::gr)
        .Field("ru", &Tip::ru)
        .Field("pt", &Tip::pt);
}
