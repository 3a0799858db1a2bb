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
};

class SimulatedSdk {
public:
    static constexpr std::string_view ActivityClass = "com.rook.client.GameActivity";
    static constexpr std::string_view BuildVersionClass = "android.os.Build$VERSION";

    explicit SimulatedSdk(SimulatedSdkSettings settings);
    // Unregisters what Install registered.
    ~SimulatedSdk();
    SimulatedSdk(const SimulatedSdk&) = delete;
    SimulatedSdk& operator=(const SimulatedSdk&) = delete;

    // Registers the player class and "android.os.Build$VERSION"; on a self-starting stage the
    // layer begins its start-up here.
    void Install();
    // Posts the reports that have come due.
    void Tick();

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

    JavaRef MakeActivity();
    JavaRef MakeDeviceObjects();
    void BeginInit();
    void Report(std::string json, double delaySeconds);

    SimulatedSdkSettings settings_;
    JavaRef activity_;
    bool installed_ = false;
    bool initStarted_ = false;
    std::vector<Pending> pending_;
};

}  // namespace rook::android
