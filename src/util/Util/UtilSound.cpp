// Script shortcuts to the sound-bank manager: a sound effect, background music without a
// callback, and the manager's set-up of its channels and bank description (InitCompoent; its
// start, Init, is the launcher's and runs once). Event ids come as numbers or as their decimal
// text; anything else is logged and plays nothing.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "audio/SonaraManager.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

std::optional<std::uint32_t> SoundId(const char* caller, const std::string& text) {
    std::uint32_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        Log::Error("{0}: \"{1}\" is not a sound event id", caller, Excerpt(text, 80));
        return std::nullopt;
    }
    return id;
}

}  // namespace

void Util::PlaySESonaraSound(const std::string& soundId) {
    if (auto id = SoundId("PlaySESonaraSound", soundId)) SonaraManager::Instance().PlaySESound(*id);
}

void Util::PlayBGMSonaraSound(const std::string& soundId) {
    if (auto id = SoundId("PlayBGMSonaraSound", soundId)) SonaraManager::Instance().PlayBGMSound(*id);
}

void Util::SonaraInitCompoent() { SonaraManager::Instance().InitCompoent(); }

}  // namespace rook
