// ObjectManager for scripts: ObjectManager.Instance and every operation by id; ObjData, the
// record GetObjData answers, read-only.

#include <memory>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "objects/ObjectManager.h"
#include "platform/engine/scene/GameObject.h"

// Neither class is given a constructor, so a script cannot make one by calling its name: it
// reaches the manager through Instance and a record through GetObjData.
ROOK_SCRIPT_FACE(ObjectManager) {
    using rook::ObjData;
    using rook::ObjectManager;

    // The getters run when a script reads the property, so they give the field's value at that
    // moment, and with no setter beside them a script cannot assign to it. Dispose is the one
    // entry here that acts on the record.
    rook::lua::ClassBuilder<ObjData>(env, "ObjData")
        .Property("Uuid", [](const ObjData& d) { return d.Uuid; })
        .Property("PrefabName", [](const ObjData& d) { return d.PrefabName; })
        .Property("RemoveAtParent", [](const ObjData& d) { return d.RemoveAtParent; })
        .Property("m_obj", [](const ObjData& d) { return d.m_obj; })
        .Property("RecycleTimeSamp", [](const ObjData& d) { return d.RecycleTimeSamp; })
        .Property("isUsed", [](const ObjData& d) { return d.isUsed; })
        .Method("Dispose", &ObjData::Dispose);

    // Instance hands out the address of the single C++ manager, so scripts and C++ work on the
    // same object. The quoted names are what scripts look up, so their spelling, "Destory"
    // included, has to stay as it is. Methods are bound by plain member pointer, which works only
    // while each name has a single overload; adding a second would make its line ambiguous until a
    // cast picks one.
    rook::lua::ClassBuilder<ObjectManager>(env, "ObjectManager")
        .StaticProperty("Instance", [] { return &ObjectManager::Instance(); })
        .StaticProperty("DestoryCount", [] { return ObjectManager::DestoryCount; })
        .StaticProperty("DestoryDelay", [] { return ObjectManager::DestoryDelay; })
        .Method("Init", &ObjectManager::Init)
        .Method("OnUpdate", &ObjectManager::OnUpdate)
        .Method("DestroyAll", &ObjectManager::DestroyAll)
        .Method("CreateOrGetObj", &ObjectManager::CreateOrGetObj)
        .Method("RecycleObj", &ObjectManager::RecycleObj)
        .Method("RecycleObjWithOutParent", &ObjectManager::RecycleObjWithOutParent)
        .Method("ImmediatelyDestroy", &ObjectManager::ImmediatelyDestroy)
        .Method("MoveOneToPool", &ObjectManager::MoveOneToPool)
        .Method("MoveToPool", &ObjectManager::MoveToPool)
        .Method("CheckWaitDestroy", &ObjectManager::CheckWaitDestroy)
        .Method("GetObjById", &ObjectManager::GetObjById)
        .Method("GetObjData", &ObjectManager::GetObjData)
        .Method("GetComponent", &ObjectManager::GetComponent)
        .Method("NewObject", &ObjectManager::NewObject)
        .Method("SetParentById", &ObjectManager::SetParentById)
        .Method("SetParent", &ObjectManager::SetParent)
        .Method("SetActive", &ObjectManager::SetActive)
        .Method("SetPos", &ObjectManager::SetPos)
        .Method("SetLocalPos", &ObjectManager::SetLocalPos)
        .Method("SetRota", &ObjectManager::SetRota)
        .Method("Rotate", &ObjectManager::Rotate)
        .Method("SetScale", &ObjectManager::SetScale)
        .Method("SetDetailScale", &ObjectManager::SetDetailScale)
        .Method("SetObjLayer", &ObjectManager::SetObjLayer)
        .Method("SetObjName", &ObjectManager::SetObjName);
}
