// LocalNotificationIOS for scripts: its operations and, as a table of moment -> messages, what
// it keeps (always empty on Android).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/LocalNotificationIOS.h"

ROOK_SCRIPT_FACE(LocalNotificationIOS) {
    using rook::LocalNotificationIOS;
    rook::lua::ClassBuilder<LocalNotificationIOS>(env, "LocalNotificationIOS")
        .StaticProperty("Notifications", &LocalNotificationIOS::Notifications)
        .Function("SendNotification", &LocalNotificationIOS::SendNotification)
        .Function("ClearNotifications", &LocalNotificationIOS::ClearNotifications);
}
