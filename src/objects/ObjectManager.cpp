#include "objects/ObjectManager.h"

#include "util/Log.h"

namespace rook {

ObjectManager& ObjectManager::Instance() {
    static ObjectManager manager;
    return manager;
}

void ObjectManager::DestroyAll() { Log::Debug("ObjectManager.DestroyAll"); }

}  // namespace rook
