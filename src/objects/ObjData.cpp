#include "objects/ObjData.h"

#include <utility>

#include "platform/engine/scene/GameObject.h"
#include "resources/ResMgr/ResMgr.h"

namespace rook {

ObjData::ObjData(std::string prefabName) : PrefabName(std::move(prefabName)) {
    m_obj = ResMgr::Instance().Instantiate(PrefabName);
    if (m_obj) Uuid = m_obj->GetInstanceID();
    isUsed = true;
}

void ObjData::Dispose() {
    RecycleTimeSamp = 0;
    RemoveAtParent = false;
    if (engine::IsAlive(m_obj)) engine::Object::Destroy(m_obj);
}

}  // namespace rook
