#include "audio/AudioManager.h"

#include "util/Log.h"

namespace rook {

AudioManager& AudioManager::audioManager() {
    static AudioManager manager;
    return manager;
}

void AudioManager::CleanAudios() { Log::Debug("AudioManager.CleanAudios"); }

}  // namespace rook
