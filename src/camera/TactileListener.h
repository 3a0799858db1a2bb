#pragma once
// The touch-gesture bridge, for now the least it must be for the launcher: it is never built
// yet, so destroying it has nothing to do.

namespace rook {

class TactileListener {
public:
    // Destroys the bridge; the next use builds it again (a restart calls it).
    static void Destroy();
};

}  // namespace rook
