#pragma once
// The Android local-notification plugin, simulated: the Java manager class whose static
// methods the shell calls, registered with the Java bridge.
//
//   SetNotification(int id, long delayMs, String title, String message, String subMessage,
//                   String picture, int bgColor, boolean sound, boolean vibrate, boolean lights,
//                   String bigIcon, String smallIcon, String soundName, String channel,
//                   String bundle, String actionIdentifier, String actionTitle,
//                   String actionIcon, boolean actionForeground, String actionObject,
//                   String actionMethod)
//   CancelNotification(int id)      withdraws it, waiting or shown
//   GetImgId(String name) -> int    the drawable id of an image name, stable for the name
//   CallLuaFun()                    hands the game the action that opened the app; a run
//                                   here is never opened from a notification, so it says so
//
// bgColor is 0xAARRGGBB, as Android keeps colours; picture and actionIcon may be null. A
// notification waits `delayMs` on the engine's clock (Time::realtimeSinceStartup), then shows:
// one console line "Notification <id> shown: <title> | <message>". Scheduling an id again
// replaces the earlier one. Clicking a shown one sends its action, the one-string call
// `actionMethod(actionIdentifier)` on the scene object `actionObject`, and takes it away.
//
// What the shell passes is bounded: texts longer than kMaxText and more than kMaxNotifications
// at once are refused with an IllegalArgumentException, as a device refuses a bad request.
// Tick() runs once a frame, from whoever hosts the plugin.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/JavaStandIn.h"

namespace rook::android {

struct PluginNotification {
    std::int32_t id = 0;
    double due = 0;  // engine clock
    std::string title, message, subMessage, picture;
    std::int32_t bgColor = 0;
    bool sound = false, vibrate = false, lights = false;
    std::string bigIcon, smallIcon, soundName, channel, bundle;
    std::string actionIdentifier, actionTitle, actionIcon;
    bool actionForeground = false;
    std::string actionObject, actionMethod;
};

// A click of `rook run --click-notification ID@SECONDS`.
struct TimedClick {
    std::int32_t id = 0;
    double seconds = 0;
};

class NotificationPlugin {
public:
    static constexpr std::string_view ManagerClass = "com.rook.notification.NotificationManager";
    static constexpr std::size_t kMaxText = 4096;
    static constexpr std::size_t kMaxNotifications = 512;
    // Drawable ids of an app's own resources start here on Android.
    static constexpr std::int32_t kFirstImageId = 0x7f080000;

    NotificationPlugin() = default;
    // Unregisters what Install registered.
    ~NotificationPlugin();
    NotificationPlugin(const NotificationPlugin&) = delete;
    NotificationPlugin& operator=(const NotificationPlugin&) = delete;

    void Install();
    // Shows the notifications that have come due, then makes the clicks that have.
    void Tick();

    // Clicks shown notification `id`. False, with a warning, when none of that id is shown.
    bool Click(std::int32_t id);
    // Click once `seconds` of the engine's clock have passed from now.
    void ScheduleClick(TimedClick click);
    // "ID@SECONDS"; throws std::invalid_argument naming the text when it is not that.
    static TimedClick ParseTimedClick(std::string_view text);

    // Waiting and shown notifications, by id.
    const std::map<std::int32_t, PluginNotification>& waiting() const { return waiting_; }
    const std::map<std::int32_t, PluginNotification>& shown() const { return shown_; }

    // The plugin installed last and still alive, for the script face; null without one.
    static NotificationPlugin* Installed();

private:
    struct PendingClick {
        double due;
        std::int32_t id;
    };

    JavaRef MakeManager();
    void Set(PluginNotification notification);
    void Cancel(std::int32_t id);
    std::int32_t ImageId(const std::string& name);
    void CallLuaFun();

    bool installed_ = false;
    std::map<std::int32_t, PluginNotification> waiting_, shown_;
    std::map<std::string, std::int32_t> imageIds_;
    std::map<std::int32_t, std::string> imageNames_;
    std::vector<PendingClick> clicks_;
};

}  // namespace rook::android
