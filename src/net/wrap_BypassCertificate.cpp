// BypassCertificate for scripts: BypassCertificate.Exist().

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/BypassCertificate.h"

ROOK_SCRIPT_FACE(BypassCertificate) {
    rook::lua::ClassBuilder<rook::BypassCertificate>(env, "BypassCertificate")
        .Function("Exist", &rook::BypassCertificate::Exist);
}
