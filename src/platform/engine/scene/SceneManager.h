#pragma once
// The scene: the ordered top-level objects of the world. Loading a scene destroys every root
// object not marked DontDestroyOnLoad and lets the caller populate the new one; the runner
// builds the first scene this way, with its launcher object marked to survive.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rook::engine {

class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    // The scene's own roots, without the objects that survive scene loads.
    std::vector<std::shared_ptr<GameObject>> GetRootGameObjects() const;
    int rootCount() const;

private:
    friend class SceneManager;
    explicit Scene(std::string name) : name_(std::move(name)) {}

    std::string name_;
};

class SceneManager {
public:
    static Scene GetActiveScene();
    // Immediate: the old roots are destroyed (their OnDestroy runs) before `populate` runs.
    static void LoadScene(const std::string& name, const std::function<void()>& populate = {});
    // Every top-level scene object, surviving ones included, in order.
    static std::vector<std::shared_ptr<GameObject>> GetAllRootGameObjects();

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;

    static const std::vector<std::shared_ptr<GameObject>>& roots();
    static void AddRoot(const std::shared_ptr<GameObject>& root);
    static void RemoveRoot(const GameObject& root);
    static int RootIndex(const GameObject& root);
    static void MoveRoot(const GameObject& root, int index);
    static void Reset();
};

}  // namespace rook::engine
