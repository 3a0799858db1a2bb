#pragma once
// The scene object manager, for now the least it must be for the launcher: it owns no objects
// yet, so destroying them all has nothing to do.

namespace rook {

class ObjectManager {
public:
    static ObjectManager& Instance();

    // Destroys every pooled and live scene object (a restart calls it).
    void DestroyAll();

private:
    ObjectManager() = default;
};

}  // namespace rook
