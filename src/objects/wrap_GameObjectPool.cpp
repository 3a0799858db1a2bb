// GameObjectPool and PoolInfo for scripts: GameObjectPool(poolName, prefab, initCount, root)
// with its fields read-only, and PoolInfo() with writable fields for content settings.

#include <memory>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "objects/GameObjectPool.h"
#include "objects/PoolInfo.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"

ROOK_SCRIPT_FACE(GameObjectPool) {
    using rook::GameObjectPool;
    using rook::PoolInfo;
    using rook::engine::GameObject;
    using rook::engine::Transform;

    rook::lua::ClassBuilder<GameObjectPool>(env, "GameObjectPool")
        .Constructor([](std::string poolName, std::shared_ptr<GameObject> prefab, int initCount,
                        std::shared_ptr<Transform> pool) {
            return std::make_shared<GameObjectPool>(std::move(poolName), std::move(prefab), initCount, std::move(pool));
        })
        .Property("poolSize", [](const GameObjectPool& p) { return p.poolSize; })
        .Property("poolName", [](const GameObjectPool& p) { return p.poolName; })
        .Property("poolRoot", [](const GameObjectPool& p) { return p.poolRoot; })
        .Property("poolObjectPrefab", [](const GameObjectPool& p) { return p.poolObjectPrefab; })
        .Property("availableCount", &GameObjectPool::availableCount)
        // A copy: a script that changed it would leave the pool's count and its root apart.
        .Property("availableObjStack", &GameObjectPool::ParkedObjects)
        .Method("NextAvailableObject", &GameObjectPool::NextAvailableObject)
        .Method("ReturnObjectToPool", &GameObjectPool::ReturnObjectToPool);

    rook::lua::ClassBuilder<PoolInfo>(env, "PoolInfo")
        .Constructor<>()
        .Field("poolName", &PoolInfo::poolName)
        .Field("prefab", &PoolInfo::prefab)
        .Field("poolSize", &PoolInfo::poolSize)
        .Field("fixedSize", &PoolInfo::fixedSize);
}
