#pragma once
// The front of the sound-bank middleware, for now the least it must be for the launcher: it
// starts nothing and plays nothing yet, so there is nothing to stop.

namespace rook {

class SonaraManager {
public:
    static SonaraManager& Instance();

    // Starts the middleware (the launcher's first act when it wakes).
    void Init();
    // Stops every sound (a restart calls it).
    void StopAll();

private:
    SonaraManager() = default;
};

}  // namespace rook
