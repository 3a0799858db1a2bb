/*
 * Keeps local notifications in memory behind a Java class registered with the bridge. A
 * SetNotification call is checked by Args and stored in waiting_; Tick moves it to shown_ once it
 * is due, and a click or a cancel takes it out. An id is in at most one of the two maps. Clicking
 * hands the stored action to JavaBridge::SendMessage. Install has to run before the shell calls
 * in, and Tick has to keep running, since nothing else shows notifications or makes scheduled
 * clicks.
 */
#include "platform/android/NotificationPlugin.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/android/JavaBridge.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/ConsoleText.h"
#include "platform/engine/time/Time.h"

namespace rook::android {

namespace {

constexpr std::size_t kLineText = 120;  // of a title or message, in a console line
// Size of the id range, so image ids run from 0x7f080000 to 0x7f08ffff.
constexpr std::int32_t kImageIds = 0x10000;

// Returns a reference to the one shared pointer, so the same call serves to read it and to set it.
NotificationPlugin*& InstalledPlugin() {
    static NotificationPlugin* plugin = nullptr;
    return plugin;
}

// Reads the arguments of a static method against its Java signature: I int, J long, Z
// boolean, S String, s String or null. A call that does not match is a missing method on a
// device; a text past the plugin's bound is refused as a device refuses a bad request.
class Args {
public:
    // Checks the count, then each argument's type and length, before a reader below touches one,
    // so a refused call has changed nothing. The arguments are kept by reference and must outlive
    // this object.
    Args(std::string_view method, std::string_view signature, const JavaArgs& args) : method_(method), args_(args) {
        if (args.size() != signature.size()) {
            Fail("java.lang.NoSuchMethodError", "takes " + std::to_string(signature.size()) + " arguments, given " +
                                                    std::to_string(args.size()));
        }
        for (std::size_t i = 0; i < signature.size(); ++i) {
            const JavaValue& v = args[i];
            bool fits = false;
            switch (signature[i]) {
                case 'I': fits = std::holds_alternative<std::int32_t>(v); break;
                // An int is taken for a long, as Java widens it; Long() does the conversion.
                case 'J': fits = std::holds_alternative<std::int64_t>(v) || std::holds_alternative<std::int32_t>(v); break;
                case 'Z': fits = std::holds_alternative<bool>(v); break;
                case 'S': fits = std::holds_alternative<std::string>(v); break;
                case 's': fits = std::holds_alternative<std::string>(v) || std::holds_alternative<std::monostate>(v); break;
            }
            if (!fits) {
                Fail("java.lang.NoSuchMethodError",
                     "argument " + std::to_string(i + 1) + " is " + JavaTypeName(v) + ", not the signature's");
            }
            // The bound counts bytes, not characters, and a text of exactly kMaxText still passes.
            if (const auto* text = std::get_if<std::string>(&v); text && text->size() > NotificationPlugin::kMaxText) {
                Fail("java.lang.IllegalArgumentException", "argument " + std::to_string(i + 1) + " is " +
                                                               std::to_string(text->size()) + " bytes long, more than " +
                                                               std::to_string(NotificationPlugin::kMaxText));
            }
        }
    }

    // Each reader takes the next argument, so they must be called in the order of the signature;
    // reading another type than the one checked makes std::get throw.
    std::int32_t Int() { return std::get<std::int32_t>(args_[next_++]); }
    std::int64_t Long() {
        const JavaValue& v = args_[next_++];
        if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
        return std::get<std::int64_t>(v);
    }
    bool Bool() { return std::get<bool>(args_[next_++]); }
    // Null reads as empty text, so a null picture and an empty one look the same from here on.
    std::string Text() {
        const auto* s = std::get_if<std::string>(&args_[next_++]);
        return s ? *s : std::string();
    }

    [[noreturn]] void Fail(const std::string& kind, const std::string& detail) const {
        throw JavaException(kind, std::string(NotificationPlugin::ManagerClass), std::string(method_), detail);
    }

private:
    std::string_view method_;
    const JavaArgs& args_;
    std::size_t next_ = 0;
};

// FNV-1a: the same name gets the same id in every run.
std::uint32_t Hash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    // Going through unsigned char gives bytes above 127 the same hash whether or not plain char is
    // signed.
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

NotificationPlugin* NotificationPlugin::Installed() { return InstalledPlugin(); }

NotificationPlugin::~NotificationPlugin() {
    // A plugin installed later may have taken the pointer over, and then it stays.
    if (InstalledPlugin() == this) InstalledPlugin() = nullptr;
    // The registered methods capture this plugin, so the class must not stay callable after it.
    if (installed_) JavaBridge::UnregisterClass(std::string(ManagerClass));
}

void NotificationPlugin::Install() {
    // A second call does nothing, so the class is registered once for each plugin.
    if (installed_) return;
    installed_ = true;
    InstalledPlugin() = this;
    JavaBridge::RegisterClass(MakeManager());
}

JavaRef NotificationPlugin::MakeManager() {
    auto manager = std::make_shared<JavaStandIn>(std::string(ManagerClass));
    manager->Define("SetNotification",
                    {"id", "delayMs", "title", "message", "subMessage", "picture", "bgColor", "sound", "vibrate",
                     "lights", "bigIcon", "smallIcon", "soundName", "channel", "bundle", "actionIdentifier",
                     "actionTitle", "actionIcon", "actionForeground", "actionObject", "actionMethod"},
                    [this](const JavaArgs& args) {
                        // One letter for each of the 21 parameters, in the order of the names
                        // above and of the reads below; a change to one needs the same change in
                        // the other two.
                        Args a("SetNotification", "IJSSSsIZZZSSSSSSSsZSS", args);
                        PluginNotification n;
                        n.id = a.Int();
                        const std::int64_t delayMs = a.Long();
                        // A delay of 1500 is due 1.5 seconds from now; zero or a negative one is
                        // due at once and shows at the next Tick.
                        n.due = engine::Time::realtimeSinceStartupAsDouble() +
                                (delayMs > 0 ? static_cast<double>(delayMs) / 1000.0 : 0.0);
                        n.title = a.Text();
                        n.message = a.Text();
                        n.subMessage = a.Text();
                        n.picture = a.Text();
                        n.bgColor = a.Int();
                        n.sound = a.Bool();
                        n.vibrate = a.Bool();
                        n.lights = a.Bool();
                        n.bigIcon = a.Text();
                        n.smallIcon = a.Text();
                        n.soundName = a.Text();
                        n.channel = a.Text();
                        n.bundle = a.Text();
                        n.actionIdentifier = a.Text();
                        n.actionTitle = a.Text();
                        n.actionIcon = a.Text();
                        n.actionForeground = a.Bool();
                        n.actionObject = a.Text();
                        n.actionMethod = a.Text();
                        // An id already held makes no new entry, so it may be set again even when
                        // the maps are full. Adding the two sizes counts no id twice, because the
                        // maps share none.
                        const bool replaces = waiting_.count(n.id) || shown_.count(n.id);
                        if (!replaces && waiting_.size() + shown_.size() >= kMaxNotifications) {
                            a.Fail("java.lang.IllegalStateException",
                                   std::to_string(kMaxNotifications) + " notifications are already waiting or shown");
                        }
                        Set(std::move(n));
                        return JavaValue{};
                    });
    manager->Define("CancelNotification", {"id"}, [this](const JavaArgs& args) {
        Args a("CancelNotification", "I", args);
        Cancel(a.Int());
        return JavaValue{};
    });
    manager->Define("GetImgId", {"name"}, [this](const JavaArgs& args) {
        // The signature admits null, which becomes an empty name and so gets id 0.
        Args a("GetImgId", "s", args);
        return JavaValue(ImageId(a.Text()));
    });
    manager->Define("CallLuaFun", {}, [this](const JavaArgs& args) {
        // Built for its check alone: any argument makes the call fail.
        Args a("CallLuaFun", "", args);
        CallLuaFun();
        return JavaValue{};
    });
    return manager;
}

void NotificationPlugin::Set(PluginNotification notification) {
    // A replaced notification goes back to waiting, even if it was on show, and must not remain in
    // both maps.
    shown_.erase(notification.id);
    waiting_.insert_or_assign(notification.id, std::move(notification));
}

void NotificationPlugin::Cancel(std::int32_t id) {
    // Erasing an absent id does nothing, so the caller need not know which map holds it, if
    // either.
    waiting_.erase(id);
    shown_.erase(id);
}

std::int32_t NotificationPlugin::ImageId(const std::string& name) {
    // Android answers 0 for a name it has no drawable for.
    if (name.empty()) return 0;
    if (auto it = imageIds_.find(name); it != imageIds_.end()) return it->second;
    // With all 65536 slots taken a new name gets 0; without this test the search for a free slot
    // below would not end.
    if (imageIds_.size() >= static_cast<std::size_t>(kImageIds)) return 0;
    // The hash picks the slot, and a taken one passes the name on to the next, wrapping from
    // 0xffff to 0. A name that collides therefore gets an id that depends on which names were
    // asked for before it.
    std::uint32_t slot = Hash(name) % kImageIds;
    while (imageNames_.count(kFirstImageId + static_cast<std::int32_t>(slot))) slot = (slot + 1) % kImageIds;
    const std::int32_t id = kFirstImageId + static_cast<std::int32_t>(slot);
    imageIds_.emplace(name, id);
    imageNames_.emplace(id, name);
    return id;
}

void NotificationPlugin::CallLuaFun() {
    engine::Console::Log("NotificationManager.CallLuaFun: the app was not opened from a notification");
}

void NotificationPlugin::Tick() {
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    // Walks by id, so notifications due in the same tick show in id order, not in order of their
    // due times.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second.due > now) {
            ++it;
            continue;
        }
        PluginNotification& n = it->second;
        engine::Console::Log("Notification " + std::to_string(n.id) + " shown: " +
                             engine::ClipForConsole(n.title, kLineText) + " | " +
                             engine::ClipForConsole(n.message, kLineText));
        // Copied out because the notification is moved from in the next statement; erase then
        // gives the entry to go on with.
        const std::int32_t id = n.id;
        shown_.insert_or_assign(id, std::move(n));
        it = waiting_.erase(it);
    }
    std::vector<PendingClick> due, later;
    // Runs after the loop above, so a click due in the same tick as its notification finds it
    // shown. Both lists keep the order of scheduling.
    for (const PendingClick& c : clicks_) (c.due <= now ? due : later).push_back(c);
    // The remaining clicks are stored before any is made, so one scheduled during a click is kept
    // and cannot disturb the loop.
    clicks_ = std::move(later);
    for (const PendingClick& c : due) Click(c.id);
}

bool NotificationPlugin::Click(std::int32_t id) {
    const auto it = shown_.find(id);
    if (it == shown_.end()) {
        engine::Console::Warning("Notification " + std::to_string(id) + " click: " +
                                 (waiting_.count(id) ? "it is not shown yet" : "no such notification is shown"));
        return false;
    }
    // Taken out of the map before the message goes out, so the action's texts stay valid and a
    // second click on the id finds nothing.
    const PluginNotification n = std::move(it->second);
    shown_.erase(it);
    engine::Console::Log("Notification " + std::to_string(id) + " clicked");
    JavaBridge::SendMessage(n.actionObject, n.actionMethod, n.actionIdentifier);
    return true;
}

void NotificationPlugin::ScheduleClick(TimedClick click) {
    // Stores an absolute time; whether the id is shown is looked at when the click comes due.
    clicks_.push_back({engine::Time::realtimeSinceStartupAsDouble() + click.seconds, click.id});
}

TimedClick NotificationPlugin::ParseTimedClick(std::string_view text) {
    // Builds the exception and leaves the throw to the caller; the quoted text is clipped to keep
    // the message short.
    const auto bad = [&](const std::string& why) {
        return std::invalid_argument("notification click \"" + engine::ClipForConsole(text, 80) + "\": " + why);
    };
    const auto at = text.find('@');
    if (at == std::string_view::npos) throw bad("expected ID@SECONDS");
    const std::string_view idText = text.substr(0, at);
    const std::string_view number = text.substr(at + 1);
    TimedClick click;
    // Parsing must use up the whole text: 7.5 stops at the point and is refused, as is a number
    // beyond 32 bits. Negative ids pass.
    auto [idEnd, idEc] = std::from_chars(idText.data(), idText.data() + idText.size(), click.id);
    if (idText.empty() || idEc != std::errc() || idEnd != idText.data() + idText.size()) {
        throw bad("the id must be a 32-bit integer");
    }
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), click.seconds);
    // from_chars also reads inf and nan, which would give a click no usable time, so the value
    // must be finite as well.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(click.seconds) ||
        click.seconds < 0) {
        throw bad("the time after \"@\" must be a number of seconds, 0 or more");
    }
    return click;
}

}  // namespace rook::android
