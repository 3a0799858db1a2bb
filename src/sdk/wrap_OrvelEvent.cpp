// OrvelEvent for scripts: the SDK's event names as read-only class fields.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/OrvelEvent.h"

ROOK_SCRIPT_FACE(OrvelEvent) {
    using rook::OrvelEvent;
    rook::lua::ClassBuilder<OrvelEvent>(env, "OrvelEvent")
        .StaticField("INITSUCCESS", &OrvelEvent::INITSUCCESS)
        .StaticField("INITFAILED", &OrvelEvent::INITFAILED)
        .StaticField("LOGINSUCCESS", &OrvelEvent::LOGINSUCCESS)
        .StaticField("LOGINFAILED", &OrvelEvent::LOGINFAILED)
        .StaticField("CANCELLOGIN", &OrvelEvent::CANCELLOGIN)
        .StaticField("BINDSUCCESS", &OrvelEvent::BINDSUCCESS)
        .StaticField("BINDFAILED", &OrvelEvent::BINDFAILED)
        .StaticField("BINDCANCEL", &OrvelEvent::BINDCANCEL)
        .StaticField("UNBINDFAILED", &OrvelEvent::UNBINDFAILED)
        .StaticField("UNBINDSUCCESS", &OrvelEvent::UNBINDSUCCESS)
        .StaticField("UNBINDCANCEL", &OrvelEvent::UNBINDCANCEL)
        .StaticField("PAYSUCCESS", &OrvelEvent::PAYSUCCESS)
        .StaticField("PAYFAILED", &OrvelEvent::PAYFAILED)
        .StaticField("PAYCANCEL", &OrvelEvent::PAYCANCEL)
        .StaticField("SKUSUCCESS", &OrvelEvent::SKUSUCCESS)
        .StaticField("SKUFAILED", &OrvelEvent::SKUFAILED)
        .StaticField("FIREBASETOKEN", &OrvelEvent::FIREBASETOKEN)
        .StaticField("REWARDADLOADSTATECHANGED", &OrvelEvent::REWARDADLOADSTATECHANGED)
        .StaticField("REWARDADPLAYSTATECHANGED", &OrvelEvent::REWARDADPLAYSTATECHANGED)
        .StaticField("VERIFYRESULT", &OrvelEvent::VERIFYRESULT)
        .StaticField("SIMPEHEAD", &OrvelEvent::SIMPEHEAD)
        .StaticField("BINDINFO", &OrvelEvent::BINDINFO)
        .StaticField("QUESTIONINFO", &OrvelEvent::QUESTIONINFO)
        .StaticField("FINISHQUESTION", &OrvelEvent::FINISHQUESTION)
        .StaticField("DIAGNOSISNETWORKEND", &OrvelEvent::DIAGNOSISNETWORKEND)
        .StaticField("GET_EMAIL_CODE", &OrvelEvent::GET_EMAIL_CODE)
        .StaticField("CHECK_BIND_STATUS", &OrvelEvent::CHECK_BIND_STATUS)
        .StaticField("VERIFY_EMAIL_CODE", &OrvelEvent::VERIFY_EMAIL_CODE);
}
