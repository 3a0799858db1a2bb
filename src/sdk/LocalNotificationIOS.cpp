/*
 * Groups message texts by due time in one static map, with a cap on the moments and another on the
 * messages of a moment.
 */
#include "sdk/LocalNotificationIOS.h"

#include "platform/engine/device/Platform.h"
#include "util/Log.h"

namespace rook {

void LocalNotificationIOS::SendNotification(const std::string& message, const std::string& /*title*/,
                                            std::int64_t fireTime, bool /*isRepeat*/) {
    if (engine::Platform::Current() != engine::RuntimePlatform::IPhonePlayer) return;
    auto it = notifications_.find(fireTime);
    if (it == notifications_.end()) {
        // Checked just for a new moment: with 1024 kept, a message for a known moment still gets
        // in until that one holds 64.
        if (notifications_.size() >= kMaxMoments) {
            Log::Error("LocalNotificationIOS: {0} moments are kept already; the message for {1} is dropped",
                       kMaxMoments, fireTime);
            return;
        }
        it = notifications_.emplace(fireTime, std::vector<std::string>{}).first;
    }
    if (it->second.size() >= kMaxPerMoment) {
        Log::Error("LocalNotificationIOS: {0} messages are kept for {1} already; this one is dropped", kMaxPerMoment,
                   fireTime);
        return;
    }
    // Messages of a moment stay in order of arrival, and equal texts are kept twice.
    it->second.push_back(message);
}

void LocalNotificationIOS::ClearNotifications() { notifications_.clear(); }

}  // namespace rook
