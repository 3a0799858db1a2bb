/*
 * Forwards notification requests to static methods of a Java manager class. The public methods
 * wrap their Java call in a lambda and pass it to one helper, which builds the class wrapper, runs
 * the lambda and turns a thrown std::exception into a log line and a fallback result. Scheduling
 * does some work first: it asks the current activity for the package name, under a try block of
 * its own, and replaces empty optional strings with null. Nothing is kept between calls.
 */
#include "sdk/LocalNotification.h"

#include <exception>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/JavaBridge.h"
#include "util/Log.h"

namespace rook {

namespace {

// Runs a call of the plugin; a Java failure is logged and answers `fallback`.
template <class R, class F>
R Plugin(const char* operation, R fallback, F call) {
    try {
        // Built inside the try, so a class that can't be reached ends in the same log line and
        // fallback as a call that throws.
        android::AndroidJavaClass manager{std::string(LocalNotification::fullClassName)};
        return call(manager);
    } catch (const std::exception& e) {
        Log::Error("LocalNotification.{0}: {1}", operation, e.what());
        return fallback;
    }
}

}  // namespace

std::int32_t LocalNotification::ToJavaColor(const engine::Color& color) {
    const engine::Color32 c = color.To32();
    // Widening to 32 unsigned bits comes before the shift, because a promoted int would push an
    // alpha of 128 or more into its sign bit. Bytes a=FF, r=00, g=80, b=FF give 0xFF0080FF, which
    // the cast hands to Java as -16744193.
    const std::uint32_t argb = (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
                               std::uint32_t{c.b};
    return static_cast<std::int32_t>(argb);
}

std::string LocalNotification::BundleIdentifier() {
    try {
        android::AndroidJavaClass player{std::string(android::JavaBridge::PlayerClass)};
        const auto activity = player.GetStatic<android::AndroidJavaObject>("currentActivity");
        // A missing activity gives "" without a log line; a thrown failure gives "" with one.
        if (activity.IsNull()) return "";
        return activity.Call<std::string>("getPackageName");
    } catch (const std::exception& e) {
        Log::Error("LocalNotification: no bundle identifier: {0}", e.what());
        return "";
    }
}

void LocalNotification::SendNotification(std::int32_t id, std::int64_t delayMs, const std::string& title,
                                         const std::string& message, const std::string& subMessage,
                                         const std::string& picture, const engine::Color& bgColor, bool sound,
                                         bool vibrate, bool lights, const std::string& bigIcon,
                                         const std::string& smallIcon, const std::string& soundName,
                                         const std::string& channel, const Action& action) {
    // An empty bundle does not stop the request; it is sent on as it is.
    const std::string bundle = BundleIdentifier();
    // No picture and no action icon go to Java as null.
    const android::JavaValue pictureValue = picture.empty() ? android::JavaValue{} : android::JavaValue(picture);
    const android::JavaValue iconValue = action.Icon.empty() ? android::JavaValue{} : android::JavaValue(action.Icon);
    Plugin("SendNotification", 0, [&](const android::AndroidJavaClass& manager) {
        // The arguments are positional and many neighbours share a type, so two swapped strings or
        // flags would still compile.
        manager.CallStatic("SetNotification", id, delayMs, title, message, subMessage, pictureValue,
                           ToJavaColor(bgColor), sound, vibrate, lights, bigIcon, smallIcon, soundName, channel,
                           bundle, action.Identifier, action.Title, iconValue, action.Foreground,
                           action.HandlerObject, action.HandlerMethod);
        return 0;
    });
}

void LocalNotification::CancelNotification(std::int32_t id) {
    Plugin("CancelNotification", 0, [&](const android::AndroidJavaClass& manager) {
        manager.CallStatic("CancelNotification", id);
        return 0;
    });
}

std::int32_t LocalNotification::GetImgId(const std::string& name) {
    // The typed zero sets the helper's return type. A failed call also answers 0, so the caller
    // can't tell it from an image without an id.
    return Plugin("GetImgId", std::int32_t{0}, [&](const android::AndroidJavaClass& manager) {
        return manager.CallStatic<std::int32_t>("GetImgId", name);
    });
}

void LocalNotification::CallLuaFun() {
    Plugin("CallLuaFun", 0, [](const android::AndroidJavaClass& manager) {
        manager.CallStatic("CallLuaFun");
        return 0;
    });
}

}  // namespace rook
