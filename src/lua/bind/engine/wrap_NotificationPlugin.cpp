// The simulated notification plugin for scripts: NotificationPlugin.Click(id) clicks a shown
// notification, as a player would, and the ids waiting and shown read back as lists.

#include <cstdint>
#include <map>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/android/NotificationPlugin.h"
#include "platform/engine/device/Console.h"

namespace {

using rook::android::NotificationPlugin;

std::vector<std::int32_t> Ids(const std::map<std::int32_t, rook::android::PluginNotification>& notifications) {
    std::vector<std::int32_t> ids;
    for (const auto& [id, n] : notifications) ids.push_back(id);
    return ids;
}

NotificationPlugin* Plugin(const char* operation) {
    NotificationPlugin* plugin = NotificationPlugin::Installed();
    if (!plugin) rook::engine::Console::Error(std::string("NotificationPlugin.") + operation + ": no notification plugin is installed");
    return plugin;
}

}  // namespace

ROOK_SCRIPT_FACE(NotificationPlugin) {
    rook::lua::ClassBuilder<NotificationPlugin>(env, "NotificationPlugin")
        .Function("Click",
                  [](std::int32_t id) {
                      NotificationPlugin* plugin = Plugin("Click");
                      return plugin && plugin->Click(id);
                  })
        .Function("Waiting",
                  [] {
                      NotificationPlugin* plugin = Plugin("Waiting");
                      return plugin ? Ids(plugin->waiting()) : std::vector<std::int32_t>{};
                  })
        .Function("Shown", [] {
            NotificationPlugin* plugin = Plugin("Shown");
            return plugin ? Ids(plugin->shown()) : std::vector<std::int32_t>{};
        });
}
