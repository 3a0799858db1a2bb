/*
 * Connects scripts, the notification clients and the event bus. Outgoing requests are filled in
 * with fixed values and passed to the Android or the iOS client; incoming calls arrive by
 * registered method name and are raised again as events. The instance is published when the
 * component starts and held weakly, so it does not keep the component alive.
 */
#include "sdk/NotifyMgr.h"

#include <chrono>
#include <limits>

#include "lua/ZeluaEvent.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "sdk/LocalNotification.h"
#include "sdk/LocalNotificationIOS.h"

namespace rook {

ROOK_REGISTER_COMPONENT(NotifyMgr);

namespace {

// Used both to register the handler and to fill the action sent to the plugin, so the two names
// can't drift apart.
constexpr const char* kClickMethod = "OnAction";

bool OnIOS() { return engine::Platform::Current() == engine::RuntimePlatform::IPhonePlayer; }

}  // namespace

NotifyMgr::NotifyMgr() {
    RegisterMethod(kClickMethod, [this](const std::string& info) { OnAction(info); });
    RegisterMethod("SetToken", [this](const std::string& token) { SetToken(token); });
}

std::shared_ptr<NotifyMgr> NotifyMgr::Instance() {
    auto self = instance_.lock();
    // A destroyed component can still be held by someone's shared pointer, so a successful lock
    // alone does not prove it usable.
    return self && !self->destroyed() ? self : nullptr;
}

void NotifyMgr::Start() { instance_ = SelfAs<NotifyMgr>(); }

void NotifyMgr::OnDestroy() {
    // An older manager destroyed after a newer one has started must leave the newer one in place.
    if (instance_.lock().get() == this) instance_.reset();
}

void NotifyMgr::SendNotify(std::int32_t id, std::int64_t delay, const std::string& title, const std::string& content,
                           const std::string& subMsg, const engine::Color& bgColor, const std::string& bigIcon,
                           const std::string& minIcon, const std::string& soundName, const std::string& info) {
    LocalNotification::Action action;
    action.Identifier = info;
    action.Title = title;
    // The object's name is copied at scheduling time, and the click is addressed by it, so a later
    // rename would not reach requests already sent.
    action.HandlerObject = gameObject()->name();
    action.HandlerMethod = kClickMethod;
    LocalNotification::SendNotification(id, delay, title, content, subMsg, "", bgColor, true, false, false, bigIcon,
                                        minIcon, soundName, "default", action);
}

void NotifyMgr::StopNotify(std::int32_t id) { LocalNotification::CancelNotification(id); }

std::int32_t NotifyMgr::GetImgId(const std::string& img) { return LocalNotification::GetImgId(img); }

void NotifyMgr::StartCall() { LocalNotification::CallLuaFun(); }

void NotifyMgr::OnAction(const std::string& info) { ZeluaEvent::Raise("ClickNotify", info); }

void NotifyMgr::SetToken(const std::string& token) { ZeluaEvent::Raise("SetToken", token); }

void NotifyMgr::SendIOSNotify(const std::string& content, const std::string& title, std::int64_t delay,
                              bool isRepeat) {
    if (!OnIOS()) return;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A delay past the clock's range stops at its end instead of wrapping around.
    std::int64_t at = 0;
    // A sum overflows only when both operands have the same sign, so the sign of the delay tells
    // which end was passed. With a clock after 1970, a delay of the largest int64 gives that same
    // largest value as the moment.
    if (__builtin_add_overflow(now, delay, &at)) {
        at = delay > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    LocalNotificationIOS::SendNotification(content, title, at, isRepeat);
}

void NotifyMgr::StopIOSNotify() {
    if (OnIOS()) LocalNotificationIOS::ClearNotifications();
}

}  // namespace rook
