#pragma once
// The notification manager: lets scripts schedule and cancel local notifications through the
// Android notification plugin, and turns the plugin's clicks and the native layer's push
// tokens into events on the event bus ("ClickNotify", "SetToken"). The plugin reaches it by
// named calls on its scene object. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Behaviour.h"

namespace rook {

class NotifyMgr : public engine::Behaviour {
    ROOK_COMPONENT(NotifyMgr)

public:
    NotifyMgr();

    // The manager that started last; null before one has.
    static std::shared_ptr<NotifyMgr> Instance();

    static inline std::string hexToken;
    bool tokenSent = false;
    bool notifyReceive = false;

    // Notification `id`, shown `delay` milliseconds from now with sound, without vibration
    // or lights, on the channel "default"; a click on it raises "ClickNotify" with `info`.
    void SendNotify(std::int32_t id, std::int64_t delay, const std::string& title, const std::string& content,
                    const std::string& subMsg, const engine::Color& bgColor, const std::string& bigIcon,
                    const std::string& minIcon, const std::string& soundName, const std::string& info);
    void StopNotify(std::int32_t id);
    std::int32_t GetImgId(const std::string& img);
    void StartCall();
    // From the plugin, when a notification is clicked.
    void OnAction(const std::string& info);
    // From the native layer, with a push token.
    void SetToken(const std::string& token);
    // iOS only: keeps the message for now + `delay` seconds.
    void SendIOSNotify(const std::string& content, const std::string& title, std::int64_t delay, bool isRepeat);
    void StopIOSNotify();

protected:
    void Start() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    static inline std::weak_ptr<NotifyMgr> instance_;
};

}  // namespace rook
