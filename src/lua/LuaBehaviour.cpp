#include "lua/LuaBehaviour.h"

#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "lua/LuaModule.h"
#include "platform/engine/device/Application.h"
#include "platform/engine/device/Input.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"
#include "resources/ReleaseClock.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(LuaBehaviour);

std::shared_ptr<engine::GameObject> LuaBehaviour::Create(const std::string& prefabName, const std::string& luaPath) {
    if (Behaviours.find(prefabName) != Behaviours.end())
        throw std::runtime_error("LuaBehaviour.Create: a behaviour is recorded under '" + prefabName + "' already");
    auto copy = ResMgr::Instance().Instantiate(prefabName);
    if (!copy) throw std::runtime_error("LuaBehaviour.Create: no template '" + prefabName + "'");
    Behaviours.emplace(prefabName, AddLuaComponent(copy, luaPath));
    return copy;
}

std::shared_ptr<LuaBehaviour> LuaBehaviour::AddLuaComponent(const std::shared_ptr<engine::GameObject>& attach,
                                                            const std::string& luaPath) {
    if (!engine::IsAlive(attach)) throw std::invalid_argument("LuaBehaviour.AddLuaComponent: no scene object");
    for (const auto& existing : attach->GetComponents<LuaBehaviour>()) {
        if (existing->LuaPath == luaPath) return existing;
    }
    auto behaviour = attach->AddComponent<LuaBehaviour>();
    if (!behaviour) throw std::runtime_error("LuaBehaviour.AddLuaComponent: cannot add a behaviour to " + attach->name());
    behaviour->LuaPath = luaPath;
    BehaviourList[attach] = behaviour;
    // The engine woke it with no path; with the path set, the creation step runs now. On an
    // inactive object the engine wakes it later and that step runs then.
    if (behaviour->woken_) behaviour->Created();
    return behaviour;
}

std::shared_ptr<LuaBehaviour> LuaBehaviour::GetBehaviour(std::string_view prefabName) {
    auto it = Behaviours.find(prefabName);
    return it == Behaviours.end() ? nullptr : it->second;
}

void LuaBehaviour::DisposeLuaTable() {
    BehaviourListMap list = std::move(BehaviourList);
    BehaviourList.clear();
    for (auto& [attach, behaviour] : list) {
        lua::LuaRef table = std::exchange(behaviour->_cacheTable, {});
        table.Reset();
        engine::Object::DestroyImmediate(behaviour);
    }
    BehaviourList.clear();
}

void LuaBehaviour::Init() {
    _cacheTable = LuaModule::Instance().CreateByNew(LuaPath, SelfAs<LuaBehaviour>());
    auto find = [this](const char* name) {
        if (!_cacheTable.isTable()) return lua::LuaRef{};
        // Only a function is forwarded to: any other value under the name (a script's own
        // field called "Update") would fail every frame when called.
        lua::LuaRef fn = _cacheTable.Get(name);
        return fn.isFunction() ? fn : lua::LuaRef{};
    };
    luaAwake = find("Awake");
    luaStart = find("Start");
    luaUpdate = find("Update");
    luaLateUpdate = find("LateUpdate");
    luaFixedUpdate = find("FixedUpdate");
    luaOnDestroy = find("OnDestroy");
    luaChangeFocused = find("OnApplicationFocus");
    luaChangePaused = find("OnApplicationPause");
    luaKeyEscape = find("KeyEscape");
}

void LuaBehaviour::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("luaModule");
    if (it == fields.end()) return;
    if (!it->is_string()) {
        Log::Warning("LuaBehaviour: the template field luaModule is not a text");
        return;
    }
    LuaPath = it->get<std::string>();
}

void LuaBehaviour::CopyTo(engine::Component& clone) const {
    static_cast<LuaBehaviour&>(clone).LuaPath = LuaPath;
    static_cast<LuaBehaviour&>(clone).intervalTimer = intervalTimer;
}

void LuaBehaviour::Awake() {
    woken_ = true;
    Created();
}

void LuaBehaviour::Created() {
    if (LuaPath.empty() || created_) return;
    created_ = true;
    Init();
    if (luaAwake.alive()) luaAwake.Call(_cacheTable, SelfAs<LuaBehaviour>());
}

void LuaBehaviour::Start() {
    if (luaStart.alive()) luaStart.Call(_cacheTable);
    lastGcTimer = 0.0f;
}

void LuaBehaviour::Update() {
    if (Restarting() || !_cacheTable.alive()) return;
    if (luaUpdate.alive()) luaUpdate.Call(_cacheTable);
    const bool focused = engine::Application::isFocused();
    if (isFocused != focused) {
        Log::Debug(focused ? "LuaBehaviour: the app is in the foreground" : "LuaBehaviour: the app is in the background");
        isFocused = focused;
        if (luaChangeFocused.alive()) luaChangeFocused.Call(_cacheTable, focused);
    }
    if (luaKeyEscape.alive() && engine::Input::GetKeyDown(engine::KeyCode::Escape)) luaKeyEscape.Call(_cacheTable);
}

void LuaBehaviour::LateUpdate() {
    if (Restarting() || !_cacheTable.alive()) return;
    if (luaLateUpdate.alive()) luaLateUpdate.Call(_cacheTable);
    ReleaseStep();
}

void LuaBehaviour::ReleaseStep() {
    ReleaseClock::currentTimer += engine::Time::deltaTime();
    if (ReleaseClock::currentTimer - lastGcTimer > static_cast<float>(intervalTimer)) {
        lastGcTimer = ReleaseClock::currentTimer;
        ResMgr::Instance().RealeaseBundleHandle(ReleaseClock::currentTimer);
    }
}

void LuaBehaviour::FixedUpdate() {
    if (Restarting() || !_cacheTable.alive()) return;
    if (luaFixedUpdate.alive()) luaFixedUpdate.Call(_cacheTable);
}

void LuaBehaviour::OnApplicationFocus(bool hasFocus) {
    if (Restarting()) return;
    if (luaChangeFocused.alive()) luaChangeFocused.Call(_cacheTable, hasFocus);
}

void LuaBehaviour::OnApplicationPause(bool paused) {
    if (Restarting()) return;
    if (luaChangePaused.alive()) luaChangePaused.Call(_cacheTable, paused);
}

void LuaBehaviour::OnDestroy() {
    Log::Info("LuaBehaviour OnDestroy: {0}", LuaPath);
    if (luaOnDestroy.alive()) luaOnDestroy.Call(_cacheTable, SelfAs<LuaBehaviour>());
}

}  // namespace rook
