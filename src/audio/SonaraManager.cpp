#include "audio/SonaraManager.h"

#include "util/Log.h"

namespace rook {

SonaraManager& SonaraManager::Instance() {
    static SonaraManager manager;
    return manager;
}

void SonaraManager::Init() { Log::Debug("SonaraManager.Init"); }

void SonaraManager::StopAll() { Log::Debug("SonaraManager.StopAll"); }

}  // namespace rook
