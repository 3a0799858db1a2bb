// AudioManager for scripts: the class-wide manager, channels, pool and clip cache as class
// fields, the volumes and mutes as fields, and the play operations. LoadSound starts its routine
// where the play operations would (the framework component, else the launcher's host).

#include <memory>
#include <string>

#include "app/Main.h"
#include "app/VIRiro.h"
#include "audio/AudioManager.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"

ROOK_SCRIPT_FACE(AudioManager) {
    using rook::AudioManager;
    using rook::engine::AudioSource;
    using ulong = AudioManager::ulong;
    using S = const std::string&;
    rook::lua::ClassBuilder<AudioManager>(env, "AudioManager")
        .Base<rook::engine::Component>()
        .StaticProperty("audioManager", [] { return AudioManager::audioManager; })
        .StaticProperty("musicAudio", [] { return AudioManager::musicAudio; })
        .StaticProperty("clipAudio", [] { return AudioManager::clipAudio; })
        .StaticProperty("audioPool", [] { return AudioManager::audioPool; })
        .StaticProperty("audios", [] { return AudioManager::audios; })
        .Function("getInstance", &AudioManager::getInstance)
        .Property("MusicVolume", &AudioManager::MusicVolume, &AudioManager::SetMusicVolume)
        .Property("SoundVolume", &AudioManager::SoundVolume, &AudioManager::SetSoundVolume)
        .Property("MusicMute", &AudioManager::MusicMute, &AudioManager::SetMusicMute)
        .Property("ClipMute", &AudioManager::ClipMute, &AudioManager::SetClipMute)
        .Method("PlayMusic", [](AudioManager& m, S name) { m.PlayMusic(name); })
        .Method("PlayMusic", [](AudioManager& m, S name, bool isloop, ulong delay) { m.PlayMusic(name, isloop, delay); })
        .Method("PauseMusic", &AudioManager::PauseMusic)
        .Method("PauseAndDelayPlayMusic", &AudioManager::PauseAndDelayPlayMusic)
        .Method("PlayClip", [](AudioManager& m, S name) { m.PlayClip(name); })
        .Method("PlayClip", [](AudioManager& m, S name, int order, bool mutex, ulong delay) {
            m.PlayClip(name, order, mutex, delay);
        })
        .Method("PlayClipRepeat", &AudioManager::PlayClipRepeat)
        .Method("LoadSound",
                [](AudioManager& m, S name, std::shared_ptr<AudioSource> auido, bool isloop, float volume, bool mute,
                   ulong delay, bool mutex) {
                    auto routine = m.LoadSound(name, std::move(auido), isloop, volume, mute, delay, mutex);
                    auto& framework = rook::VIRiro::Instance;
                    if (rook::engine::IsAlive(framework) && framework->gameObject()->activeInHierarchy()) {
                        framework->StartCoroutine(std::move(routine));
                    } else {
                        rook::Main::RoutineHost().StartCoroutine(std::move(routine));
                    }
                })
        .Method("StopSound", &AudioManager::StopSound)
        .Method("CleanAudios", &AudioManager::CleanAudios);
}
