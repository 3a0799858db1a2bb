// SonaraManager for scripts: SonaraManager.Instance, its fields and operations. A BGM
// callback is a Lua function called (cookie, callbackType, info) when the event ends, with
// info = {eventID, playingID, gameObjID}; one whose environment has been replaced (a restart
// came between) is not called.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "audio/SonaraManager.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/GameObject.h"

ROOK_SCRIPT_FACE(SonaraManager) {
    using rook::SonaraManager;
    using rook::lua::LuaRef;
    using M = SonaraManager;
    rook::lua::ClassBuilder<M>(env, "SonaraManager")
        .StaticProperty("Instance", [] { return SonaraManager::InstancePtr(); })
        .Field("IsLoadedXml", &M::IsLoadedXml)
        .Field("IsPlayBGM", &M::IsPlayBGM)
        .Field("IsPlaySE", &M::IsPlaySE)
        .Field("global", &M::global)
        .Field("listenerBGM", &M::listenerBGM)
        .Field("listenerSE", &M::listenerSE)
        .Field("lastBGMSoundID", &M::lastBGMSoundID)
        .Field("bGMPlayingID", &M::bGMPlayingID)
        .Field("lastSESoundID", &M::lastSESoundID)
        .Field("sEPlayingID", &M::sEPlayingID)
        .Property("SoundVolumeBGM", &M::SoundVolumeBGM, &M::SetSoundVolumeBGM)
        .Property("SoundVolumeSE", &M::SoundVolumeSE, &M::SetSoundVolumeSE)
        .Method("Init", &M::Init)
        .Method("InitCompoent", &M::InitCompoent)
        .Method("PlayBGMSound",
                [](M& m, std::uint32_t soundID, std::optional<LuaRef> callback, std::optional<LuaRef> cookie) {
                    rook::sound::EventCallback notify;
                    if (callback && !callback->isNil()) {
                        notify = [fn = *callback, cookie](const std::any&, std::uint32_t type, const rook::sound::CallbackInfo& info) {
                            if (!fn.alive()) return;
                            const std::map<std::string, std::uint64_t> fields = {
                                {"eventID", info.eventId}, {"playingID", info.playingId}, {"gameObjID", info.emitterId}};
                            if (cookie && cookie->alive()) fn.Call(*cookie, type, fields);
                            else fn.Call(nullptr, type, fields);
                        };
                    }
                    return m.PlayBGMSound(soundID, std::move(notify));
                })
        .Method("PlaySESound", &M::PlaySESound)
        .Method("StopBMGSound", &M::StopBMGSound)
        .Method("StopSESound", &M::StopSESound)
        .Method("StopAll", &M::StopAll)
        .Method("StopPlayingID", &M::StopPlayingID)
        .Method("ClearLaseBGMSoundID", &M::ClearLaseBGMSoundID)
        .Method("ClearBanks", &M::ClearBanks)
        .Method("SetSwitch", &M::SetSwitch);
}
