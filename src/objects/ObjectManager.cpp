#include "objects/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"
#include "util/Log.h"

namespace rook {

using engine::GameObject;
using engine::IsAlive;

ObjectManager& ObjectManager::Instance() {
    static ObjectManager manager;
    return manager;
}

void ObjectManager::IdleList::Append(int id) {
    if (Contains(id)) return;
    const unsigned ticket = nextTicket++;
    tickets.emplace(id, ticket);
    order.emplace_back(id, ticket);
}

int ObjectManager::IdleList::TakeFirst() {
    while (!order.empty()) {
        const auto [id, ticket] = order.front();
        order.pop_front();
        auto it = tickets.find(id);
        if (it != tickets.end() && it->second == ticket) {
            tickets.erase(it);
            return id;
        }
    }
    return 0;
}

// Sums of frame steps drift below whole seconds (30 steps of 1/30 make 0.99999...): forgiven,
// as the engine forgives waits, so the frame that reaches a second counts as that second.
int ObjectManager::Now() { return static_cast<int>(std::floor(engine::Time::timeAsDouble() + 1e-9)); }

std::shared_ptr<ObjData> ObjectManager::Find(int id) const {
    auto it = m_ObjectDict.find(id);
    return it == m_ObjectDict.end() ? nullptr : it->second;
}

ObjectManager::IdleList& ObjectManager::IdleOf(const std::string& prefab) { return m_SameNameObjectPools[prefab]; }

void ObjectManager::RemoveFromIdle(const ObjData& data) {
    auto it = m_SameNameObjectPools.find(data.PrefabName);
    if (it != m_SameNameObjectPools.end()) it->second.Remove(data.Uuid);
}

void ObjectManager::Forget(const std::shared_ptr<ObjData>& data) {
    RemoveFromIdle(*data);
    m_ObjectDict.erase(data->Uuid);
    data->Dispose();
}

void ObjectManager::MoveUnderPool(GameObject& obj) {
    // Before Init (and after DestroyAll) there is no root: the object goes to the top level.
    obj.transform()->SetParent(IsAlive(objectPoolTran) ? objectPoolTran : nullptr, true);
}

void ObjectManager::Init() {
    if (IsAlive(objectPool)) return;
    objectPool = GameObject::Create("ObjectPool");
    objectPoolTran = objectPool->transform();
}

void ObjectManager::OnUpdate(float dt) {
    // A broken frame time must not stop the passes for good.
    if (std::isfinite(dt) && dt > 0.0f) m_delay += dt;
    if (m_delay >= kDestroyPassSeconds) {
        CheckWaitDestroy();
        m_delay = 0.0f;
    }
    MoveToPool();
}

void ObjectManager::DestroyAll() {
    Log::Debug("ObjectManager.DestroyAll");
    for (const auto& [id, data] : m_ObjectDict) {
        if (IsAlive(data->m_obj)) engine::Object::DestroyImmediate(data->m_obj);
    }
    m_ObjectDict.clear();
    m_SameNameObjectPools.clear();
    m_WaitRecycleMap.clear();
    m_WaitRecycleTimeSamp.clear();
    m_DestroyQueue.clear();
    m_DestroyTimeList.clear();
    nextTimeSamp = 0;
    if (IsAlive(objectPool)) engine::Object::DestroyImmediate(objectPool);
    objectPool.reset();
    objectPoolTran.reset();
}

int ObjectManager::CreateOrGetObj(const std::string& PrefabName) {
    auto pool = m_SameNameObjectPools.find(PrefabName);
    if (pool != m_SameNameObjectPools.end()) {
        while (const int id = pool->second.TakeFirst()) {
            auto data = Find(id);
            if (!data) continue;
            data->isUsed = true;
            if (IsAlive(data->m_obj)) {
                data->m_obj->SetActive(true);
                return id;
            }
            engine::Console::Error("发生错误=============================");
            engine::Console::Error(PrefabName + "      " + std::to_string(data->RecycleTimeSamp));
            // Destroyed behind the manager's back: forget it and hand out a live one.
            m_ObjectDict.erase(id);
            data->Dispose();
        }
    } else {
        m_SameNameObjectPools.emplace(PrefabName, IdleList{});
    }
    auto data = std::make_shared<ObjData>(PrefabName);
    if (!data->m_obj) {
        Log::Error("CreateOrGetObj: the template '{0}' could not be instantiated", PrefabName.substr(0, 256));
        return 0;
    }
    m_ObjectDict[data->Uuid] = data;
    return data->Uuid;
}

void ObjectManager::RecycleObj(int Uuid, int timeStamp, bool isWithOutParent) {
    auto data = Find(Uuid);
    if (!data) return;
    data->isUsed = false;
    data->RemoveAtParent = isWithOutParent;
    if (!IsAlive(data->m_obj)) {
        Forget(data);
        return;
    }
    if (isWithOutParent) MoveUnderPool(*data->m_obj);
    const int now = Now();
    int deadline = now;
    if (timeStamp != 0) {
        data->RecycleTimeSamp = now;
        deadline = now + timeStamp;
        AddWaitRecycle(deadline, Uuid);
    } else {
        MoveOneToPool(Uuid);
        if (IsAlive(data->m_obj)) {
            data->m_obj->transform()->SetPosition(m_RecyclePos);
            data->m_obj->SetActive(false);
        }
    }
    AddDestroyCandidate(deadline + DestoryDelay, Uuid);
}

void ObjectManager::AddWaitRecycle(int deadline, int id) {
    auto [it, added] = m_WaitRecycleMap.try_emplace(deadline);
    it->second.push_back(id);
    if (added) m_WaitRecycleTimeSamp.insert(deadline);
    if (nextTimeSamp == 0) nextTimeSamp = deadline;
}

void ObjectManager::AddDestroyCandidate(int time, int id) {
    m_DestroyQueue[time].push_back(id);
    m_DestroyTimeList.insert(time);
}

void ObjectManager::ImmediatelyDestroy(int Uuid) {
    if (auto data = Find(Uuid)) Forget(data);
}

void ObjectManager::MoveOneToPool(int objId) {
    auto data = objId == 0 ? nullptr : Find(objId);
    if (!data) {
        Log::Error("回收ID异常  {0}", objId);
        return;
    }
    if (data->isUsed) {
        Log::Error("该物体正在使用中");
        return;
    }
    IdleOf(data->PrefabName).Append(objId);
    if (!IsAlive(data->m_obj)) {
        m_ObjectDict.erase(objId);
        RemoveFromIdle(*data);
        return;
    }
    if (data->RemoveAtParent) MoveUnderPool(*data->m_obj);
}

void ObjectManager::MoveToPool() {
    if (nextTimeSamp == 0 || Now() < nextTimeSamp) return;
    const int deadline = nextTimeSamp;
    auto list = m_WaitRecycleMap.find(deadline);
    if (list != m_WaitRecycleMap.end()) {
        for (const int id : list->second) {
            auto data = id == 0 ? nullptr : Find(id);
            if (!data || data->isUsed) continue;
            IdleOf(data->PrefabName).Append(id);
            if (IsAlive(data->m_obj)) {
                data->m_obj->SetActive(false);
                if (data->RemoveAtParent) MoveUnderPool(*data->m_obj);
            } else {
                m_ObjectDict.erase(id);
                RemoveFromIdle(*data);
            }
        }
    }
    if (m_WaitRecycleTimeSamp.empty()) {
        nextTimeSamp = 0;
    } else {
        nextTimeSamp = *m_WaitRecycleTimeSamp.begin();
        m_WaitRecycleTimeSamp.erase(m_WaitRecycleTimeSamp.begin());
    }
    // A deadline no longer pending is done with: its list would only grow the map.
    if (list != m_WaitRecycleMap.end() && deadline != nextTimeSamp && !m_WaitRecycleTimeSamp.contains(deadline)) {
        m_WaitRecycleMap.erase(list);
    }
}

void ObjectManager::DestroyIfIdle(int id) {
    auto data = Find(id);
    if (data && !data->isUsed) Forget(data);
}

void ObjectManager::CheckWaitDestroy() {
    if (!m_FreeTimeDestroyList.empty()) {
        for (int n = 0; n < DestoryCount && !m_FreeTimeDestroyList.empty(); ++n) {
            const int id = m_FreeTimeDestroyList.front();
            m_FreeTimeDestroyList.pop_front();
            DestroyIfIdle(id);
        }
        return;
    }
    if (m_DestroyTimeList.empty() || *m_DestroyTimeList.begin() > Now()) return;
    const int time = *m_DestroyTimeList.begin();
    auto entry = m_DestroyQueue.find(time);
    if (entry == m_DestroyQueue.end() || entry->second.empty()) {
        engine::Console::Error("该时间戳没有单位    " + std::to_string(time));
        m_DestroyTimeList.erase(m_DestroyTimeList.begin());
        if (entry != m_DestroyQueue.end()) m_DestroyQueue.erase(entry);
        return;
    }
    std::vector<int> ids = std::move(entry->second);
    m_DestroyQueue.erase(entry);
    m_DestroyTimeList.erase(m_DestroyTimeList.begin());
    for (int n = 0; n < DestoryCount && !ids.empty(); ++n) {
        const int id = ids.back();
        ids.pop_back();
        DestroyIfIdle(id);
    }
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) m_FreeTimeDestroyList.push_back(*it);
}

std::shared_ptr<GameObject> ObjectManager::GetObjById(int uuid) {
    auto data = Find(uuid);
    if (!data) {
        Log::Warning("该对象已经不存在GetObjById");
        return nullptr;
    }
    return data->m_obj;
}

std::shared_ptr<ObjData> ObjectManager::GetObjData(int uuid) const { return Find(uuid); }

std::shared_ptr<engine::Component> ObjectManager::GetComponent(int Uuid, std::string_view componentName) {
    auto obj = GetObjById(Uuid);
    if (!IsAlive(obj)) {
        Log::Debug("没有找到该对象");
        return nullptr;
    }
    return obj->GetComponent(componentName);
}

std::shared_ptr<GameObject> ObjectManager::NewObject() { return GameObject::Create(); }

std::shared_ptr<GameObject> ObjectManager::Alive(int uuid) {
    auto obj = GetObjById(uuid);
    return IsAlive(obj) ? obj : nullptr;
}

void ObjectManager::SetParentById(int uuid, int parentId) {
    auto obj = GetObjById(uuid);
    if (!obj) {
        Log::Error("该对象已经不存在SetParentById");
        return;
    }
    if (!IsAlive(obj)) return;
    auto parent = GetObjById(parentId);
    if (!IsAlive(parent)) {
        engine::Console::Error("对象已被销毁");
        return;
    }
    obj->transform()->SetParent(parent->transform(), true);
}

void ObjectManager::SetParent(int uuid, const std::shared_ptr<engine::Transform>& parentTrans) {
    auto obj = GetObjById(uuid);
    if (!obj) return;
    if (!IsAlive(obj) || (parentTrans && parentTrans->destroyed())) {
        engine::Console::Error("对象已被销毁");
        return;
    }
    obj->transform()->SetParent(parentTrans, false);
}

void ObjectManager::SetActive(int uuid, bool active) {
    auto obj = GetObjById(uuid);
    if (!obj) return;
    if (!IsAlive(obj)) {
        engine::Console::Error("对象已被销毁");
        return;
    }
    obj->SetActive(active);
}

void ObjectManager::SetPos(int uuid, float x, float y, float z) {
    if (auto obj = Alive(uuid)) obj->transform()->SetPosition({x, y, z});
}

void ObjectManager::SetLocalPos(int uuid, float x, float y, float z) {
    if (auto obj = Alive(uuid)) obj->transform()->SetLocalPosition({x, y, z});
}

void ObjectManager::SetRota(int uuid, float x, float y, float z) {
    if (auto obj = Alive(uuid)) obj->transform()->SetLocalEulerAngles({x, y, z});
}

void ObjectManager::Rotate(int uuid, float x, float y, float z) {
    if (auto obj = Alive(uuid)) obj->transform()->Rotate({x, y, z});
}

void ObjectManager::SetScale(int uuid, float mScale) {
    if (auto obj = Alive(uuid)) obj->transform()->SetLocalScale({mScale, mScale, mScale});
}

void ObjectManager::SetDetailScale(int uuid, float x, float y, float z) {
    if (auto obj = Alive(uuid)) obj->transform()->SetLocalScale({x, y, z});
}

void ObjectManager::SetObjLayer(int uuid, int targetLayer, bool isSetChild) {
    auto obj = Alive(uuid);
    if (!obj) return;
    obj->SetLayer(targetLayer);
    if (!isSetChild) return;
    // Iterative, so a deep hierarchy cannot exhaust the stack.
    std::vector<std::shared_ptr<engine::Transform>> pending{obj->transform()};
    while (!pending.empty()) {
        auto t = std::move(pending.back());
        pending.pop_back();
        for (int i = 0; i < t->childCount(); ++i) {
            auto child = t->GetChild(i);
            child->gameObject()->SetLayer(targetLayer);
            pending.push_back(std::move(child));
        }
    }
}

void ObjectManager::SetObjName(int uuid, const std::string& name) {
    if (auto obj = Alive(uuid)) obj->SetName(name);
}

}  // namespace rook
