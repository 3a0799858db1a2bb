#pragma once
// A pool of instances of one template, parked inactive under a root: made up front
// (`initCount` of them) and one more whenever the pool runs dry.

#include <memory>
#include <stack>
#include <string>
#include <vector>

namespace rook {
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class GameObjectPool {
public:
    // A null template or a negative count is refused with std::invalid_argument; counts over
    // kMaxInitCount too, so content cannot make a pool fill memory.
    static constexpr int kMaxInitCount = 100000;

    GameObjectPool(std::string poolName, std::shared_ptr<engine::GameObject> poolObjectPrefab, int initCount,
                   std::shared_ptr<engine::Transform> pool);

    int poolSize = 0;
    std::string poolName;
    std::shared_ptr<engine::Transform> poolRoot;
    std::shared_ptr<engine::GameObject> poolObjectPrefab;

    std::shared_ptr<engine::GameObject> NextAvailableObject();
    void ReturnObjectToPool(const std::string& pool, const std::shared_ptr<engine::GameObject>& po);
    // Parked instances.
    int availableCount() const { return static_cast<int>(availableObjStack.size()); }
    // The parked instances, bottom of the stack first (the next one handed out is the last).
    std::vector<std::shared_ptr<engine::GameObject>> ParkedObjects() const;

private:
    void AddObjectToPool(const std::shared_ptr<engine::GameObject>& po);
    void NewObjectInstance();

    std::stack<std::shared_ptr<engine::GameObject>> availableObjStack;
};

}  // namespace rook
