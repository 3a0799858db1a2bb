/*
 * Keeps one process-wide stage object and drives tweens from it. Instantiate creates it, Tick
 * advances it and Dispose tears it down.
 */
#include "platform/ui/Stage.h"

#include "platform/engine/scene/GameObject.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/StageEngine.h"
#include "platform/ui/TweenManager.h"

namespace rook::ui {
namespace {

struct StageState {
    std::shared_ptr<engine::GameObject> object;
    bool restarting = false;
};

StageState& State() {
    static StageState state;
    return state;
}

}  // namespace

void Stage::Instantiate() {
    auto& state = State();
    // Repeated calls keep the living stage; a destroyed one is replaced.
    if (engine::IsAlive(state.object)) return;
    state.object = engine::GameObject::Create("Stage");
    state.object->DontDestroyOnLoad();
    state.object->AddComponent<StageEngine>();
}

bool Stage::isInstantiated() { return engine::IsAlive(State().object); }

void Stage::Dispose() {
    auto& state = State();
    if (!state.object) return;
    // The state is emptied before teardown, so a nested Dispose returns at once and isInstantiated
    // is already false. The root goes first, then the tweens, then the object.
    auto object = std::move(state.object);
    state.object.reset();
    if (GRoot::exists()) GRoot::inst()->Dispose();
    TweenManager::Clean();
    if (engine::IsAlive(object)) engine::Object::DestroyImmediate(object);
}

std::shared_ptr<engine::GameObject> Stage::gameObject() {
    return engine::IsAlive(State().object) ? State().object : nullptr;
}

bool Stage::isRestart() { return State().restarting; }

void Stage::SetRestart(bool restarting) { State().restarting = restarting; }

void Stage::Tick() {
    // Tweens stand still while a restart is flagged.
    if (State().restarting) return;
    TweenManager::Update();
}

}  // namespace rook::ui
