#pragma once
// The publisher SDK's Java layer, simulated: the app's activity with every method the SDK
// facade calls, registered with the Java bridge behind the player class's "currentActivity".
// It starts itself on the stages whose layer does so, and on the China stages when "onInit" is
// called; either way it reports the outcome as a "JavaCallLua" message to the SDK object.
// Logins and payments succeed at once; the device country comes from engine::SystemInfo.
//
// The init outcome is a setting: success, failure or never, at once or after a delay in
// seconds of the engine's clock. A delayed report waits in the layer until Tick(), called
// once a frame by whoever hosts the layer, finds it due; it then arrives the frame after.
//
// On demand the layer also makes the named calls the publisher's native layer makes on the
// SDK event handler's object (logins, purchases, age checks, push tokens, permission results,
// keyboard height...): SendEvent at once, ScheduleEvent on the engine's clock. A run, a test
// or a bot asks for them; the layer refuses, with one error line, a name it does not call, a
// missing argument where the call carries data, and an argument past kMaxEventArgument.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/JavaJournal.h"
#include "platform/android/JavaStandIn.h"

namespace rook::android {

enum class SdkInitOutcome { Success, Failure, Never };

struct SimulatedSdkSettings {
    std::string sdkObject = "SDK";  // the scene object that receives "JavaCallLua"
    std::string stage = "Develop";  // the release stage this layer was built for
    SdkInitOutcome initOutcome = SdkInitOutcome::Success;
    double initDelaySeconds = 0;
    std::string appKey;               // masked in the journal wherever it appears
    bool permissionsGranted = true;   // the answer of "isHavePermissions"
    // The scene object that receives the SDK's named callbacks.
    std::string eventObject = "OrvelmontSDKEventHandler";
    std::string packageName = "com.rook.client";  // the activity's "getPackageName"
};

// One named call of the native layer, as `rook run --sdk-event NAME[=ARG]@SECONDS` gives it.
struct TimedSdkEvent {
    std::string name;
    std::optional<std::string> arg;
    double seconds = 0;
};

class SimulatedSdk {
public:
    static constexpr std::string_view ActivityClass = "com.rook.client.GameActivity";
    static constexpr std::string_view BuildVersionClass = "android.os.Build$VERSION";
    static constexpr std::size_t kMaxEventArgument = 64 * 1024;

    explicit SimulatedSdk(SimulatedSdkSettings settings);
    // Unregisters what Install registered.
    ~SimulatedSdk();
    SimulatedSdk(const SimulatedSdk&) = delete;
    SimulatedSdk& operator=(const SimulatedSdk&) = delete;

    // Registers the player class and "android.os.Build$VERSION"; on a self-starting stage the
    // layer begins its start-up here.
    void Install();
    // Posts the reports and events that have come due.
    void Tick();

    // The named call `name(arg)` on the event object, delivered at the next frame. Without an
    // argument, a call that has a usual one sends it (a login result, an init result...).
    // False, with an error line, when the layer refuses it (see above).
    bool SendEvent(std::string_view name, const std::optional<std::string>& arg);
    // SendEvent once `seconds` of the engine's clock have passed from now.
    void ScheduleEvent(TimedSdkEvent event);
    // The names of the calls the layer makes, in its own order.
    static std::vector<std::string> EventNames();
    // "NAME[=ARG]@SECONDS": the name up to the first "=", the time after the last "@".
    // Throws std::invalid_argument naming the text when it has no name or no time, or the
    // time is not a number of seconds, 0 or more. The name is checked when it is sent.
    static TimedSdkEvent ParseTimedEvent(std::string_view text);
    // The layer installed last and still alive, for the script face; null without one.
    static SimulatedSdk* Installed();

    // "ChinaQA", "ChinaPreRelease", "ChinaBussiness", "ChinaProduction": the layer waits for
    // "onInit". Every other stage starts itself.
    static bool IsChinaStage(std::string_view stage);
    // "success", "failure" or "never", optionally followed by ":" and a delay in seconds
    // ("success:2.5"). Throws std::invalid_argument naming the text when it is none of them.
    static void ParseBehaviour(std::string_view text, SimulatedSdkSettings& settings);

    const SimulatedSdkSettings& settings() const { return settings_; }
    bool initStarted() const { return initStarted_; }
    // Reports scheduled but not yet posted.
    std::size_t pendingReports() const { return pending_.size(); }

    static std::vector<JavaCall> Journal() { return JavaJournal::Entries(); }
    static std::string Format(const JavaCall& entry) { return JavaJournal::Format(entry); }

private:
    struct Pending {
        double due;
        std::string json;
    };
    struct PendingEvent {
        double due;
        TimedSdkEvent event;
    };

    JavaRef MakeActivity();
    JavaRef MakeDeviceObjects();
    void BeginInit();
    void Report(std::string json, double delaySeconds);

    SimulatedSdkSettings settings_;
    JavaRef activity_;
    bool installed_ = false;
    bool initStarted_ = false;
    std::vector<Pending> pending_;
    std::vector<PendingEvent> events_;
    int orders_ = 0;
};

}  // namespace rook::android
