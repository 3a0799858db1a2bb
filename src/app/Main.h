#pragma once
// The launcher: the component on the persistent object of the first scene that owns the boot
// road from the first frame to the game's "Init", and the restart that tears the script world
// down and builds it again. It also hosts the update road's routines, so that a restart stops
// them all at once, and keeps a small data cache that outlives restarts.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/time/Routine.h"

namespace rook {

class LuaBehaviour;

class Main : public engine::Behaviour {
    ROOK_COMPONENT(Main)

public:
    // The launcher; set when it starts.
    static inline std::shared_ptr<Main> Instance;
    // Launch id of this run; "" until the launcher starts.
    static inline std::string playerId_Login;
    static inline std::map<std::string, std::string> _dataCache;
    static inline bool _isRestarted = false;

    bool isRestart = false;
    bool isFinishHotUpdate = false;
    std::shared_ptr<LuaBehaviour> luaBehaviour;
    engine::Rect sArea;
    std::shared_ptr<engine::GameObject> _DebugConsole;

    // The component that hosts the update road's routines: the launcher once it has started;
    // before that (tools, tests without a launcher) a persistent stand-in host.
    static engine::Component& RoutineHost();

    engine::Routine OnInitSuccess();
    void InitMain();
    void StartCheckUpdate();
    void GotoGame();
    void setScreenMatch();
    void OnShowDebugLogWindow();
    void OnHideDebugLogWindow();
    static bool Restarted() { return _isRestarted; }
    void Restart();
    void executeRestart();
    void FinishHotUpdate();
    static void SetData(const std::string& key, const std::string& value);
    static std::string GetData(const std::string& key);
    static void DelData(const std::string& key);

    // The opening routine: the hot-update screen, then the two opening tracking events.
    engine::Routine PlayTips();
    // The deferred steps, reached by timed calls of these names.
    void doFinishHotUpdate();
    void doStartGame();
    void DelayCheckUpdate();

    // The launch id: whole seconds since 1970-01-01 UTC, "_", a number from 1 to 999999.
    static std::string LaunchId(int64_t unixSeconds, int32_t random);
    // Where the launch id's parts come from; empty means the system clock and a random device.
    // `launchRandom(lo, hi)` answers a number from lo to hi, both included.
    static inline std::function<int64_t()> launchClock;
    static inline std::function<int32_t(int32_t lo, int32_t hi)> launchRandom;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace rook
