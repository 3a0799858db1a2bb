#pragma once
// The iOS counterpart of the notification plugin's client: on iOS it keeps the messages to
// show by the moment they are due (seconds since 1970-01-01 UTC). On Android it keeps
// nothing, and the map stays empty for the whole run.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rook {

class LocalNotificationIOS {
public:
    // Keeps `message` for the moment `fireTime` on iOS; does nothing elsewhere. The title and
    // the repeat flag belong to the iOS notification itself.
    static void SendNotification(const std::string& message, const std::string& title, std::int64_t fireTime,
                                 bool isRepeat);
    // Forgets every kept message.
    static void ClearNotifications();
    static const std::map<std::int64_t, std::vector<std::string>>& Notifications() { return notifications_; }

private:
    // A moment holds at most this many messages, and the map at most this many moments.
    static constexpr std::size_t kMaxPerMoment = 64;
    static constexpr std::size_t kMaxMoments = 1024;

    static inline std::map<std::int64_t, std::vector<std::string>> notifications_;
};

}  // namespace rook
