#include "objects/GameObjectPool.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"

namespace rook {

GameObjectPool::GameObjectPool(std::string name, std::shared_ptr<engine::GameObject> prefab, int initCount,
                               std::shared_ptr<engine::Transform> pool)
    : poolSize(initCount), poolName(std::move(name)), poolRoot(std::move(pool)), poolObjectPrefab(std::move(prefab)) {
    if (!engine::IsAlive(poolObjectPrefab)) throw std::invalid_argument("GameObjectPool: poolObjectPrefab is missing");
    if (initCount < 0 || initCount > kMaxInitCount) {
        throw std::invalid_argument("GameObjectPool: initCount " + std::to_string(initCount) + " is outside 0.." +
                                    std::to_string(kMaxInitCount));
    }
    for (int i = 0; i < poolSize; ++i) NewObjectInstance();
}

void GameObjectPool::NewObjectInstance() { AddObjectToPool(engine::GameObject::Instantiate(poolObjectPrefab)); }

void GameObjectPool::AddObjectToPool(const std::shared_ptr<engine::GameObject>& po) {
    po->SetActive(false);
    availableObjStack.push(po);
    auto t = po->transform();
    t->SetParent(engine::IsAlive(poolRoot) ? poolRoot : nullptr, false);
    t->SetRotation(engine::kQuaternionIdentity);
    t->SetPosition(engine::kVectorZero);
    t->SetLocalScale(engine::kVectorOne);
}

std::shared_ptr<engine::GameObject> GameObjectPool::NextAvailableObject() {
    // Parked instances destroyed behind the pool's back are dropped, not handed out.
    while (!availableObjStack.empty() && !engine::IsAlive(availableObjStack.top())) availableObjStack.pop();
    if (availableObjStack.empty()) NewObjectInstance();
    auto po = availableObjStack.top();
    availableObjStack.pop();
    po->SetActive(true);
    return po;
}

void GameObjectPool::ReturnObjectToPool(const std::string& pool, const std::shared_ptr<engine::GameObject>& po) {
    if (pool != poolName) {
        engine::Console::Error("Trying to add object to incorrect pool " + poolName + " ");
        return;
    }
    if (!engine::IsAlive(po)) {
        engine::Console::Error("GameObjectPool " + poolName + ": a destroyed object cannot be returned");
        return;
    }
    AddObjectToPool(po);
}

std::vector<std::shared_ptr<engine::GameObject>> GameObjectPool::ParkedObjects() const {
    // std::stack has no iteration; a copy drained top first, then reversed, gives bottom first.
    auto copy = availableObjStack;
    std::vector<std::shared_ptr<engine::GameObject>> out;
    out.reserve(copy.size());
    for (; !copy.empty(); copy.pop()) out.push_back(copy.top());
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace rook
