// Script shortcuts to the sound-bank manager: a sound effect, background music without a
// callback, and the manager's set-up of its channels and bank description (InitCompoent; its
// start, Init, is the launcher's and runs once). The manager cannot do these yet, so until it
// can a request is logged at Debug and dropped: nothing plays and nothing fails.

#include <string>

#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {

void Util::PlaySESonaraSound(const std::string& soundId) { Log::Debug("PlaySESonaraSound: {0} (no sound banks yet)", Excerpt(soundId)); }

void Util::PlayBGMSonaraSound(const std::string& soundId) { Log::Debug("PlayBGMSonaraSound: {0} (no sound banks yet)", Excerpt(soundId)); }

void Util::SonaraInitCompoent() { Log::Debug("SonaraInitCompoent (no sound banks yet)"); }

}  // namespace rook
