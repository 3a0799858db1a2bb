/*
 * Plays the Java side of the publisher SDK: it registers Java classes with the bridge, answers the
 * calls made on them and sends messages back to scene objects. Install registers the classes and,
 * outside the China stages, goes straight on to BeginInit; on the China stages an onInit call gets
 * there instead. Results leave by two routes: Report sends JSON to the SDK object, at once or
 * through pending_, and SendEvent sends a named call to the event object, at once or through
 * events_. Tick is what empties both queues, so a delayed item goes nowhere until the host calls
 * it.
 */
#include "platform/android/SimulatedSdk.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/android/JavaBridge.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/ConsoleText.h"
#include "platform/engine/device/SystemInfo.h"
#include "platform/engine/time/Time.h"

namespace rook::android {

namespace {

// The one method name that reports to the SDK object use; the "luaFun" field inside the JSON tells
// the reports apart.
constexpr std::string_view kJavaCallLua = "JavaCallLua";

// What the layer sends when a call that has a usual argument is asked for without one.
enum class Usual { None, Empty, InitResult, LoginResult, PayResult };

struct EventCall {
    std::string_view name;
    // None makes SendEvent refuse a call without an argument, while Empty lets it through with an
    // empty text.
    Usual usual;
};

// The named calls of the publisher's native layer on the event handler's object: the
// handler's operations, then the listener's entry points that lead to the same ones.
constexpr EventCall kEventCalls[] = {
    {"OnRcsdkInitSuccess", Usual::InitResult},
    {"OnRcsdkLoginSuccess", Usual::LoginResult},
    {"OnRcsdkPurchaseSuccess", Usual::PayResult},
    {"OnRcsdkRightAgeSuccess", Usual::None},
    {"OnRcsdkOfflineSuccess", Usual::Empty},
    {"OnRcsdkSwitchAccountSuccess", Usual::Empty},
    {"OnRadioPlayingStatus", Usual::None},
    {"OnLivePlayingStatus", Usual::None},
    {"OnFireBaseTokenReceived", Usual::None},
    {"CheckPermission", Usual::None},
    {"PermissionRequestSuccess", Usual::None},
    {"PermissionRequestFail", Usual::None},
    {"simpleHead", Usual::None},
    {"SetKeyboardHeight", Usual::None},
    {"customHead", Usual::None},
    {"rcsdkInitSuccess", Usual::InitResult},
    {"rcsdkLoginSuccess", Usual::LoginResult},
    {"rcsdkPurchaseSuccess", Usual::PayResult},
    {"rcsdkRightAgeSuccess", Usual::None},
    {"rcsdkOfflineSuccess", Usual::Empty},
    {"rcsdkSwitchAccountSuccess", Usual::Empty},
    {"RadioPlayingStatus", Usual::None},
    {"LivePlayingStatus", Usual::None},
};

// Exact, case-sensitive match. The pointer leads into the static table, so it stays valid and must
// not be freed; null means the layer has no such call.
const EventCall* FindEventCall(std::string_view name) {
    for (const EventCall& c : kEventCalls) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// The player's account at the publisher; `luaFun` names the message when it goes to the facade.
std::string LoginResult(const char* luaFun = nullptr) {
    // With a name the text is {"luaFun":"...","userId":"sim-..."}; without one, as SendEvent asks
    // for it, "userId" stands alone.
    nlohmann::json result = nlohmann::json::object();
    if (luaFun) result["luaFun"] = luaFun;
    result["userId"] = "sim-" + engine::SystemInfo::deviceUniqueIdentifier();
    return result.dump();
}

// Falls back to a static empty string when the index is past the end or the value is not a string.
// Otherwise the reference points into args and lives no longer than they do.
const std::string& Text(const JavaArgs& args, std::size_t i) {
    static const std::string empty;
    const auto* s = i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
    return s ? *s : empty;
}

// The publisher's methods take strings only; a call that does not match the signature is a
// missing method on a device.
void CheckStrings(const std::string& className, const std::string& method, const std::vector<std::string>& params,
                  bool varargs, const JavaArgs& args) {
    // For a varargs method the count is free and params is not consulted. Otherwise "track" with
    // one argument fails here as "takes 3 arguments, given 1".
    if (!varargs && args.size() != params.size()) {
        throw JavaException("java.lang.NoSuchMethodError", className, method,
                            "takes " + std::to_string(params.size()) + " arguments, given " +
                                std::to_string(args.size()));
    }
    // Types are checked after the count and for varargs methods too, so a number passed to
    // "reportRoleLevel" has the right count and still throws.
    for (const JavaValue& arg : args) {
        if (!std::holds_alternative<std::string>(arg)) {
            throw JavaException("java.lang.NoSuchMethodError", className, method,
                                "takes String arguments, given " + JavaTypeName(arg));
        }
    }
}

// Returns a reference to the slot itself, so that Install and the destructor can assign through
// it.
SimulatedSdk*& InstalledLayer() {
    static SimulatedSdk* layer = nullptr;
    return layer;
}

}  // namespace

SimulatedSdk::SimulatedSdk(SimulatedSdkSettings settings) : settings_(std::move(settings)) {}

SimulatedSdk* SimulatedSdk::Installed() { return InstalledLayer(); }

SimulatedSdk::~SimulatedSdk() {
    // A layer installed later may have taken the slot over; an older one that dies afterwards must
    // leave that pointer alone.
    if (InstalledLayer() == this) InstalledLayer() = nullptr;
    // A layer that was never installed registered nothing, and unregistering here would take away
    // the classes of another layer that is.
    if (!installed_) return;
    JavaBridge::UnregisterClass(std::string(JavaBridge::PlayerClass));
    JavaBridge::UnregisterClass(std::string(BuildVersionClass));
}

bool SimulatedSdk::IsChinaStage(std::string_view stage) {
    return stage == "ChinaQA" || stage == "ChinaPreRelease" || stage == "ChinaBussiness" ||
           stage == "ChinaProduction";
}

void SimulatedSdk::ParseBehaviour(std::string_view text, SimulatedSdkSettings& settings) {
    const auto colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text, so "never" is all outcome
    // and the delay stays 0. "success:2.5" splits into "success" and "2.5".
    const std::string_view outcome = text.substr(0, colon);
    double delay = 0;
    if (colon != std::string_view::npos) {
        const std::string_view number = text.substr(colon + 1);
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), delay);
        // from_chars stops at the first character it cannot use, so the end check is what rejects
        // "2s". It does accept "nan" and "inf", which is why isfinite is needed as well.
        if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(delay) ||
            delay < 0) {
            throw std::invalid_argument("SDK behaviour \"" + std::string(text) +
                                        "\": the delay must be a number of seconds, 0 or more");
        }
    }
    // Both throws come before any assignment takes effect, so a rejected text leaves the caller's
    // settings as they were.
    if (outcome == "success") {
        settings.initOutcome = SdkInitOutcome::Success;
    } else if (outcome == "failure") {
        settings.initOutcome = SdkInitOutcome::Failure;
    } else if (outcome == "never") {
        settings.initOutcome = SdkInitOutcome::Never;
    } else {
        throw std::invalid_argument("SDK behaviour \"" + std::string(text) +
                                    "\": expected success, failure or never, optionally with :seconds");
    }
    settings.initDelaySeconds = delay;
}

void SimulatedSdk::Install() {
    // A second Install is a no-op: it neither registers the classes again nor starts the layer
    // again.
    if (installed_) return;
    installed_ = true;
    InstalledLayer() = this;
    // The key is handed to the journal before the classes are registered, so it is already known
    // when the first call that carries it can arrive.
    JavaJournal::AddSecret(settings_.appKey);
    activity_ = MakeActivity();

    auto player = std::make_shared<JavaStandIn>(std::string(JavaBridge::PlayerClass));
    // The facade reaches the activity through this static field, so the activity has to be built
    // before the player class is registered.
    player->SetField("currentActivity", activity_);
    JavaBridge::RegisterClass(player);

    auto version = std::make_shared<JavaStandIn>(std::string(BuildVersionClass));
    // Android 13 is API level 33, so this field and RELEASE belong together and should change
    // together.
    version->SetField("SDK_INT", std::int32_t{33});
    version->SetField("RELEASE", std::string("13"));
    JavaBridge::RegisterClass(version);

    // Start-up comes last because with no delay BeginInit sends its report before Install returns.
    if (!IsChinaStage(settings_.stage)) BeginInit();
}

void SimulatedSdk::Tick() {
    // Read once, so reports and events are judged against the same moment.
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    std::vector<Pending> later;
    for (Pending& p : pending_) {
        if (p.due <= now) {
            JavaBridge::SendMessage(settings_.sdkObject, std::string(kJavaCallLua), p.json);
        } else {
            later.push_back(std::move(p));
        }
    }
    pending_ = std::move(later);

    // In the order they were asked for among those due at once; a send may schedule more.
    std::vector<PendingEvent> due;
    std::vector<PendingEvent> waiting;
    // The split keeps the order of asking, not of due times: if events for 2.0 s and 1.0 s were
    // asked for in that order and one Tick finds both due, the 2.0 s one goes first.
    for (PendingEvent& e : events_) (e.due <= now ? due : waiting).push_back(std::move(e));
    events_ = std::move(waiting);
    // A refused event is logged by SendEvent and dropped; it is already out of events_, so it is
    // not tried again.
    for (const PendingEvent& e : due) SendEvent(e.event.name, e.event.arg);
}

bool SimulatedSdk::SendEvent(std::string_view name, const std::optional<std::string>& arg) {
    const EventCall* call = FindEventCall(name);
    if (!call) {
        std::string known;
        for (const EventCall& c : kEventCalls) known += (known.empty() ? "" : ", ") + std::string(c.name);
        // The name comes from the caller and can be of any length, so it is clipped before it goes
        // into the error line.
        engine::Console::Error("SimulatedSdk: the SDK layer makes no call \"" + engine::ClipForConsole(name, 64) +
                               "\"; it makes " + known);
        return false;
    }
    std::string text;
    if (arg) {
        // The limit itself is allowed: 65536 bytes pass and 65537 are refused. Nothing is cut
        // short.
        if (arg->size() > kMaxEventArgument) {
            engine::Console::Error("SimulatedSdk: " + std::string(call->name) + " refused: its argument of " +
                                   std::to_string(arg->size()) + " bytes is longer than " +
                                   std::to_string(kMaxEventArgument));
            return false;
        }
        text = *arg;
    } else {
        // Reached only when no argument was given at all. An argument that is present but empty
        // took the branch above and is sent as it is.
        switch (call->usual) {
            case Usual::None:
                engine::Console::Error("SimulatedSdk: " + std::string(call->name) +
                                       " refused: it needs an argument (" + std::string(call->name) + "=VALUE)");
                return false;
            case Usual::Empty: break;
            case Usual::InitResult: text = nlohmann::json{{"code", 0}, {"msg", "init success"}}.dump(); break;
            case Usual::LoginResult: text = LoginResult(); break;
            case Usual::PayResult:
                // The counter moves only when the layer makes up the order itself, so the ids run
                // sim-order-1, sim-order-2 and so on, whatever calls with their own argument come
                // between.
                text = nlohmann::json{{"code", 0}, {"orderId", "sim-order-" + std::to_string(++orders_)}}.dump();
                break;
        }
    }
    JavaBridge::SendMessage(settings_.eventObject, std::string(call->name), text);
    return true;
}

void SimulatedSdk::ScheduleEvent(TimedSdkEvent event) {
    // The delay becomes an absolute time here. The name is not looked up until Tick passes the
    // event to SendEvent, so a wrong one shows up as an error line at that moment.
    const double due = engine::Time::realtimeSinceStartupAsDouble() + event.seconds;
    events_.push_back({due, std::move(event)});
}

std::vector<std::string> SimulatedSdk::EventNames() {
    std::vector<std::string> names;
    for (const EventCall& c : kEventCalls) names.emplace_back(c.name);
    return names;
}

TimedSdkEvent SimulatedSdk::ParseTimedEvent(std::string_view text) {
    const auto bad = [&](const std::string& why) {
        return std::invalid_argument("SDK event \"" + engine::ClipForConsole(text, 80) + "\": " + why);
    };
    const auto at = text.rfind('@');
    if (at == std::string_view::npos) throw bad("expected NAME[=ARG]@SECONDS");
    const std::string_view head = text.substr(0, at);
    const std::string_view number = text.substr(at + 1);
    double seconds = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds) ||
        seconds < 0) {
        throw bad("the time after \"@\" must be a number of seconds, 0 or more");
    }
    TimedSdkEvent event;
    event.seconds = seconds;
    const auto eq = head.find('=');
    event.name = std::string(head.substr(0, eq));
    // "NAME=" sets an empty argument while "NAME" leaves arg unset, and SendEvent treats the two
    // differently. Later "=" signs stay in the argument.
    if (eq != std::string_view::npos) event.arg = std::string(head.substr(eq + 1));
    if (event.name.empty()) throw bad("the event has no name");
    return event;
}

void SimulatedSdk::BeginInit() {
    // One guard serves both ways in, so onInit on a stage that started itself, or a second onInit,
    // sends no further report.
    if (initStarted_) return;
    initStarted_ = true;
    switch (settings_.initOutcome) {
        case SdkInitOutcome::Success:
            Report(nlohmann::json{{"luaFun", "onInitSuccess"}, {"code", 0}, {"msg", "init success"}}.dump(),
                   settings_.initDelaySeconds);
            break;
        case SdkInitOutcome::Failure:
            Report(nlohmann::json{{"luaFun", "onInitFail"}, {"code", -1}, {"msg", "init failed"}}.dump(),
                   settings_.initDelaySeconds);
            break;
        // The layer still counts as started, so a later onInit brings no report either.
        case SdkInitOutcome::Never: break;
    }
}

void SimulatedSdk::Report(std::string json, double delaySeconds) {
    // An immediate report never enters pending_, so pendingReports does not count it and it needs
    // no Tick.
    if (delaySeconds <= 0) {
        JavaBridge::SendMessage(settings_.sdkObject, std::string(kJavaCallLua), json);
        return;
    }
    pending_.push_back({engine::Time::realtimeSinceStartupAsDouble() + delaySeconds, std::move(json)});
}

JavaRef SimulatedSdk::MakeActivity() {
    auto activity = std::make_shared<JavaStandIn>(std::string(ActivityClass));
    // The method bodies capture this copy of the name rather than the activity; a shared pointer
    // to the activity held by its own methods would be a cycle that keeps it alive for good.
    const std::string cls = activity->className();

    // Defines a method of String parameters that answers nothing unless `body` does.
    auto define = [&](const std::string& method, std::vector<std::string> params,
                      std::function<JavaValue(const JavaArgs&)> body = nullptr, bool varargs = false) {
        // Everything is captured by value because the method runs long after define's parameters
        // are gone. The signature check comes first, so a body can count on the right number of
        // strings.
        activity->Define(method, params, [cls, method, params, body, varargs](const JavaArgs& args) {
            CheckStrings(cls, method, params, varargs, args);
            return body ? body(args) : JavaValue{};
        });
    };

    // Shared by the six methods that log in or change account. They return nothing; the result
    // follows as a message. The body captures this, so it must not run once the layer is
    // destroyed.
    auto loginSuccess = [this](const JavaArgs&) {
        Report(LoginResult("onOrvelLoginSuccess"), 0);
        return JavaValue{};
    };

    // The two arguments are checked but not used: the outcome and its delay come from the
    // settings.
    define("onInit", {"gameId", "appKey"}, [this](const JavaArgs&) {
        BeginInit();
        return JavaValue{};
    });
    define("track", {"eventStr", "describe", "value"});
    define("autoLogin", {}, loginSuccess);
    define("gusetLogin", {}, loginSuccess);
    define("kxSDKLogin", {"type"}, loginSuccess);
    define("startSDKLoginView", {}, loginSuccess);
    define("onLogin", {}, loginSuccess);
    define("onChangeAccount", {}, loginSuccess);
    define("exitLogin", {});
    define("reportServerCode", {"serverId", "roleId", "roleName"});
    define("reportRoleLevel", {"level"});
    define("onRoleInfo", {"roleInfo"});
    define("requestSDKUserProfile", {});
    define("requestSDKRcharge", {"roleId", "roleName", "roleLevel", "serverId", "productId", "orderId", "expand"},
           [this](const JavaArgs& args) {
               // Indices 4 and 5 are "productId" and "orderId" in the parameter list above and
               // must follow it if it changes. The replace handler turns invalid UTF-8 in the
               // caller's text into U+FFFD, where the default one would throw.
               Report(nlohmann::json{{"luaFun", "onOrvelPaySuccess"},
                                     {"productId", Text(args, 4)},
                                     {"orderId", Text(args, 5)}}
                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                      0);
               return JavaValue{};
           });
    define("onPay", {"payInfo"}, [this](const JavaArgs& args) {
        Report(nlohmann::json{{"luaFun", "onOrvelPaySuccess"}, {"payInfo", Text(args, 0)}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
               0);
        return JavaValue{};
    });
    define("BindPlatform", {"type"});
    define("UnbindPlatform", {"type"});
    define("onShowExitDailog", {});
    define("getAppConfig", {});
    define("onShowPersonal", {});
    define("onShare", {"inviteCode", "img_id"});
    define("onShowUA", {});
    define("onAge_Appropriate", {});
    define("onShowAgeAppropriate", {});
    define("onShowKXWebDialog", {"url"});
    define("onJoinCommunity", {"url"});
    define("joinLiveRadioRoom", {});
    define("leaveLiveRadioRoom", {});
    define("joinLiveShowRoom", {});
    define("leaveLiveShowRoom", {});
    define("performLiveShowFeature", {"isOpen"});
    define("selectImage", {"source"});
    define("canAccessStorage", {}, [this](const JavaArgs&) { return JavaValue(settings_.permissionsGranted); });
    define("requestStorage", {});
    // With varargs set, the empty parameter list does not mean no arguments: any number of strings
    // is accepted.
    define("reqPermissions", {}, nullptr, true);
    define(
        "isHavePermissions", {}, [this](const JavaArgs&) { return JavaValue(settings_.permissionsGranted); }, true);
    define("donotDialogPermissions", {}, nullptr, true);

    // Defined directly on the activity because define would insist on strings, and this method
    // takes one byte array.
    activity->Define("SendScreenshotData", {"png"}, [cls](const JavaArgs& args) {
        if (args.size() != 1 || !std::holds_alternative<JavaBytes>(args[0])) {
            throw JavaException("java.lang.NoSuchMethodError", cls, "SendScreenshotData", "takes one byte[]");
        }
        return JavaValue{};
    });

    activity->Define("getPackageName", {}, [this](const JavaArgs&) { return JavaValue(settings_.packageName); });

    JavaRef resources = MakeDeviceObjects();
    // The lambda shares ownership of the object, so each call hands out the same resources.
    activity->Define("getResources", {}, [resources](const JavaArgs&) { return JavaValue(resources); });
    return activity;
}

// getResources() -> getConfiguration() -> field "locale" -> getCountry(), as Android has them.
JavaRef SimulatedSdk::MakeDeviceObjects() {
    auto locale = std::make_shared<JavaStandIn>("java.util.Locale");
    // The country is read when it is asked for, so a change of device after Install still shows.
    locale->Define("getCountry", {}, [](const JavaArgs&) { return JavaValue(engine::SystemInfo::country()); });

    auto configuration = std::make_shared<JavaStandIn>("android.content.res.Configuration");
    configuration->SetField("locale", JavaRef(locale));

    auto resources = std::make_shared<JavaStandIn>("android.content.res.Resources");
    resources->Define("getConfiguration", {}, [configuration](const JavaArgs&) { return JavaValue(configuration); });
    return resources;
}

}  // namespace rook::android
