#pragma once
// The engine component that gives a scene object a Lua script object: it builds the object
// from a module's "New" and forwards the component's life events to the object's functions
// (each optional, looked up once). Its late phase also drives the release clock and the
// periodic bundle release pass. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "lua/bind/LuaRef.h"
#include "platform/engine/scene/Behaviour.h"

namespace rook::engine {
class GameObject;
}

namespace rook {

class LuaBehaviour : public engine::Behaviour {
    ROOK_COMPONENT(LuaBehaviour)
public:
    using BehaviourMap = std::map<std::string, std::shared_ptr<LuaBehaviour>, std::less<>>;
    using BehaviourListMap = std::map<std::shared_ptr<engine::GameObject>, std::shared_ptr<LuaBehaviour>>;

    LuaBehaviour() = default;

    // A copy of the template with a behaviour of `luaPath`, recorded under `prefabName`.
    // Raises std::runtime_error for a missing template or a name recorded already.
    static std::shared_ptr<engine::GameObject> Create(const std::string& prefabName, const std::string& luaPath);
    // The object's behaviour of `luaPath` if it has one, else a new one.
    static std::shared_ptr<LuaBehaviour> AddLuaComponent(const std::shared_ptr<engine::GameObject>& attach,
                                                         const std::string& luaPath);
    static std::shared_ptr<LuaBehaviour> GetBehaviour(std::string_view prefabName);
    // Restart clean-up: every behaviour of BehaviourList loses its script object and is
    // destroyed at once; the list is emptied.
    static void DisposeLuaTable();

    // Set by the launcher: true while it restarts, when no frame event reaches a script.
    static inline std::function<bool()> RestartGuard;

    static inline BehaviourMap Behaviours;
    static inline BehaviourListMap BehaviourList;

    // Builds the script object and looks its functions up.
    void Init();
    const lua::LuaRef& cacheTable() const { return _cacheTable; }

    // The script object's functions as Init found them (empty handles where it has none).
    const lua::LuaRef& FunctionAwake() const { return luaAwake; }
    const lua::LuaRef& FunctionStart() const { return luaStart; }
    const lua::LuaRef& FunctionUpdate() const { return luaUpdate; }
    const lua::LuaRef& FunctionLateUpdate() const { return luaLateUpdate; }
    const lua::LuaRef& FunctionFixedUpdate() const { return luaFixedUpdate; }
    const lua::LuaRef& FunctionOnDestroy() const { return luaOnDestroy; }
    const lua::LuaRef& FunctionChangeFocused() const { return luaChangeFocused; }
    const lua::LuaRef& FunctionChangePaused() const { return luaChangePaused; }
    const lua::LuaRef& FunctionKeyEscape() const { return luaKeyEscape; }

    // Reads "luaModule" (the module path) from a template's fields.
    void Deserialize(const nlohmann::json& fields) override;

    // The fields every frame reads come first, right behind the component's own: a frame's
    // broadcast fetches the first five cache lines of each component ahead of its call.
    bool isFocused = true;
    float lastGcTimer = 0.0f;
    int intervalTimer = 10;

private:
    bool woken_ = false;    // the engine ran Awake
    bool created_ = false;  // the creation step ran with a path
    lua::LuaRef _cacheTable, luaUpdate, luaLateUpdate, luaKeyEscape;

public:
    std::string LuaPath;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    // A script without FixedUpdate needs no call at physics steps; its table is bound by then
    // (a behaviour not yet bound to a script stays in, as it may be bound later).
    bool TakesFixedUpdate() const override { return !created_ || luaFixedUpdate.alive(); }
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
    void CopyTo(engine::Component& clone) const override;

private:
    static bool Restarting() { return RestartGuard && RestartGuard(); }
    void Created();
    void ReleaseStep();

    lua::LuaRef luaAwake, luaStart, luaFixedUpdate, luaOnDestroy, luaChangeFocused, luaChangePaused;
};

}  // namespace rook
