/*
 * Keeps the active scene's name and the ordered list of root objects in one process-wide State.
 * LoadScene destroys the roots not marked to survive, switches the name and then lets the callback
 * fill the scene.
 */
#include "platform/engine/scene/SceneManager.h"

#include <algorithm>

#include "platform/engine/scene/GameObject.h"

namespace rook::engine {
namespace {

struct State {
    std::string activeName;
    std::vector<std::shared_ptr<GameObject>> roots;
};

// The state is not deleted, so it stays usable during static destruction at exit.
State& S() {
    static State* s = new State;
    return *s;
}

}  // namespace

std::vector<std::shared_ptr<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<std::shared_ptr<GameObject>> own;
    for (const auto& r : S().roots) {
        if (!r->isDontDestroyOnLoad()) own.push_back(r);
    }
    return own;
}

int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

Scene SceneManager::GetActiveScene() { return Scene(S().activeName); }

void SceneManager::LoadScene(const std::string& name, const std::function<void()>& populate) {
    // Loops over a copy because destruction callbacks may change the list. An earlier callback may
    // also have destroyed a later root, hence the destroyed() test.
    for (const auto& root : std::vector(S().roots)) {
        if (!root->destroyed() && !root->isDontDestroyOnLoad()) GameObject::DestroyImmediate(root);
    }
    S().activeName = name;
    if (populate) populate();
}

std::vector<std::shared_ptr<GameObject>> SceneManager::GetAllRootGameObjects() { return S().roots; }

const std::vector<std::shared_ptr<GameObject>>& SceneManager::roots() { return S().roots; }

void SceneManager::AddRoot(const std::shared_ptr<GameObject>& root) { S().roots.push_back(root); }

void SceneManager::RemoveRoot(const GameObject& root) {
    std::erase_if(S().roots, [&root](const auto& r) { return r.get() == &root; });
}

int SceneManager::RootIndex(const GameObject& root) {
    const auto& roots = S().roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&root](const auto& r) { return r.get() == &root; });
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void SceneManager::MoveRoot(const GameObject& root, int index) {
    auto& roots = S().roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&root](const auto& r) { return r.get() == &root; });
    if (it == roots.end()) return;
    // Holds the object while it is out of the list, as the erased handle could be the last one.
    std::shared_ptr<GameObject> keep = *it;
    roots.erase(it);
    // Clamped after the erase: with three roots two remain, so index 5 becomes 2, the end.
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, std::move(keep));
}

void SceneManager::Reset() { S() = State{}; }

}  // namespace rook::engine
