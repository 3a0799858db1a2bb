#pragma once
// Content's settings for one pool of scene objects.

#include <memory>
#include <string>

namespace rook {
namespace engine {
class GameObject;
}

struct PoolInfo {
    std::string poolName;
    std::shared_ptr<engine::GameObject> prefab;
    int poolSize = 0;
    bool fixedSize = false;
};

}  // namespace rook
