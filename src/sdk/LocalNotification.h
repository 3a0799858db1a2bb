#pragma once
// The shell's client of the Android local-notification plugin: its manager class's static
// methods, called through the Java bridge with the app's bundle identifier added. Java
// failures (no plugin, a refused request) are logged and answered with neutral results.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/android/NotificationPlugin.h"
#include "platform/engine/math/Color.h"

namespace rook {

class LocalNotification {
public:
    // What a click on a notification does: the one-string call HandlerMethod(Identifier) on
    // the scene object named HandlerObject.
    struct Action {
        std::string Identifier;
        std::string Title;
        std::string Icon;  // "" for none
        bool Foreground = false;
        std::string HandlerObject;
        std::string HandlerMethod;
    };

    static constexpr std::string_view fullClassName = android::NotificationPlugin::ManagerClass;

    // Shows notification `id` `delayMs` milliseconds from now; one with the same id goes.
    // `picture` "" for none; the colour goes to the plugin as 8-bit channels.
    static void SendNotification(std::int32_t id, std::int64_t delayMs, const std::string& title,
                                 const std::string& message, const std::string& subMessage,
                                 const std::string& picture, const engine::Color& bgColor, bool sound, bool vibrate,
                                 bool lights, const std::string& bigIcon, const std::string& smallIcon,
                                 const std::string& soundName, const std::string& channel, const Action& action);
    static void CancelNotification(std::int32_t id);
    // The plugin's resource id of an image name; 0 without one.
    static std::int32_t GetImgId(const std::string& name);
    static void CallLuaFun();

private:
    // 0xAARRGGBB, as Android keeps colours.
    static std::int32_t ToJavaColor(const engine::Color& color);
    // The app's package name, asked of the activity; "" without a Java layer.
    static std::string BundleIdentifier();
};

}  // namespace rook
