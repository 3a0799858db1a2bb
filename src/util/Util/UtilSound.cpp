// Script shortcuts to the sound-bank manager.

#include <string>

#include "audio/SonaraManager.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {

// The manager cannot play sound events yet; until it can, a request is logged and dropped.
void Util::PlaySESonaraSound(const std::string& soundId) { Log::Debug("PlaySESonaraSound: {0} (no sound banks yet)", Excerpt(soundId)); }

void Util::PlayBGMSonaraSound(const std::string& soundId) { Log::Debug("PlayBGMSonaraSound: {0} (no sound banks yet)", Excerpt(soundId)); }

void Util::SonaraInitCompoent() { SonaraManager::Instance().Init(); }

}  // namespace rook
