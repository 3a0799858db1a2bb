#pragma once
// One scene object the object manager hands out by id: the template it came from, where it
// goes when pooled, when it was last returned with a delay, and whether a script holds it.

#include <memory>
#include <string>

namespace rook {
namespace engine {
class GameObject;
}

class ObjData {
public:
    // Instantiates the template through the resource manager. An unknown template leaves
    // `m_obj` null and `Uuid` 0, which no scene object has.
    explicit ObjData(std::string PrefabName);

    int Uuid = 0;
    std::string PrefabName;
    bool RemoveAtParent = false;
    std::shared_ptr<engine::GameObject> m_obj;
    int RecycleTimeSamp = 0;
    bool isUsed = false;

    // Forgets the timing and asks the engine to destroy the object at the end of the frame.
    void Dispose();
};

}  // namespace rook
