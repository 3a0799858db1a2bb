#pragma once
// Scene objects addressed by id for scripts: made from templates, handed out again from a
// per-template idle list (first returned, first reused), parked out of sight while idle, and
// destroyed when nobody took them back in time, at most DestoryCount per pass with passes
// at least 3 seconds apart. Times are whole seconds of game time. Main thread only.

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "objects/ObjData.h"
#include "platform/engine/math/Math.h"

namespace rook {
namespace engine {
class Component;
class GameObject;
class Transform;
}  // namespace engine

class ObjectManager {
public:
    static constexpr int DestoryCount = 60;
    static constexpr int DestoryDelay = 8;
    // Seconds of OnUpdate time between destroy passes.
    static constexpr float kDestroyPassSeconds = 3.0f;

    static ObjectManager& Instance();

    // Makes the pool root "ObjectPool" (keeps a live one).
    void Init();
    // The per-frame drive: the destroy pass every 3 seconds of `dt`, then one recycle deadline.
    void OnUpdate(float dt);
    // Destroys every managed object and the pool root, and forgets every list.
    void DestroyAll();

    // An idle object of that template, activated, or a new instance; 0 when the template is
    // unknown.
    int CreateOrGetObj(const std::string& PrefabName);
    void RecycleObj(int Uuid, int timeStamp, bool isWithOutParent);
    void RecycleObjWithOutParent(int Uuid, int timeStamp) { RecycleObj(Uuid, timeStamp, true); }
    void ImmediatelyDestroy(int Uuid);
    void MoveOneToPool(int objId);
    void MoveToPool();

    std::shared_ptr<engine::GameObject> GetObjById(int uuid);
    std::shared_ptr<ObjData> GetObjData(int uuid) const;
    std::shared_ptr<engine::Component> GetComponent(int Uuid, std::string_view componentName);
    std::shared_ptr<engine::GameObject> NewObject();

    void SetParentById(int uuid, int parentId);
    void SetParent(int uuid, const std::shared_ptr<engine::Transform>& parentTrans);
    void SetActive(int uuid, bool active);
    void SetPos(int uuid, float x, float y, float z);
    void SetLocalPos(int uuid, float x, float y, float z);
    void SetRota(int uuid, float x, float y, float z);
    void Rotate(int uuid, float x, float y, float z);
    void SetScale(int uuid, float mScale);
    void SetDetailScale(int uuid, float x, float y, float z);
    void SetObjLayer(int uuid, int targetLayer, bool isSetChild);
    void SetObjName(int uuid, const std::string& name);

    // The destroy pass OnUpdate runs.
    void CheckWaitDestroy();

private:
    ObjectManager() = default;

    // An idle list that answers "already there?" at once: entries carry the ticket they were
    // queued with, and only the id's current ticket counts, so removal is O(1) too.
    struct IdleList {
        std::deque<std::pair<int, unsigned>> order;
        std::unordered_map<int, unsigned> tickets;
        unsigned nextTicket = 0;
        bool Contains(int id) const { return tickets.contains(id); }
        void Append(int id);
        void Remove(int id) { tickets.erase(id); }
        // The oldest id, taken off; 0 when empty.
        int TakeFirst();
    };

    static int Now();
    std::shared_ptr<ObjData> Find(int id) const;
    IdleList& IdleOf(const std::string& prefab);
    void RemoveFromIdle(const ObjData& data);
    // Forgets the record and disposes of it.
    void Forget(const std::shared_ptr<ObjData>& data);
    void MoveUnderPool(engine::GameObject& obj);
    void AddWaitRecycle(int deadline, int id);
    void AddDestroyCandidate(int time, int id);
    // Destroys the record of `id` when it is still known and not in use again.
    void DestroyIfIdle(int id);
    // The live object of a known id; null (after GetObjById's warning) otherwise.
    std::shared_ptr<engine::GameObject> Alive(int uuid);

    std::unordered_map<int, std::shared_ptr<ObjData>> m_ObjectDict;
    std::unordered_map<std::string, IdleList> m_SameNameObjectPools;
    std::map<int, std::vector<int>> m_WaitRecycleMap;
    std::set<int> m_WaitRecycleTimeSamp;
    int nextTimeSamp = 0;
    std::map<int, std::vector<int>> m_DestroyQueue;
    std::set<int> m_DestroyTimeList;
    std::deque<int> m_FreeTimeDestroyList;
    float m_delay = 0.0f;
    std::shared_ptr<engine::GameObject> objectPool;
    std::shared_ptr<engine::Transform> objectPoolTran;
    engine::Vector3 m_RecyclePos{10000.0f, 10000.0f, 10000.0f};
};

}  // namespace rook
