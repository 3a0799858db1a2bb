#pragma once
// The audio manager, for now the least it must be for the launcher: it caches no clips yet, so
// cleaning the cache has nothing to do.

namespace rook {

class AudioManager {
public:
    static AudioManager& audioManager();

    // Drops the clip cache (a restart after a hot update calls it).
    void CleanAudios();

private:
    AudioManager() = default;
};

}  // namespace rook
