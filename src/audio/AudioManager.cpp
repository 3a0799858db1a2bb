#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/Main.h"
#include "app/VIRiro.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Wait.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Excerpt.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(AudioManager);

namespace {

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

constexpr int kMaxPool = 5;

}  // namespace

std::shared_ptr<AudioManager> AudioManager::getInstance() { return audioManager; }

void AudioManager::Awake() {
    audioManager = SelfAs<AudioManager>();
    musicAudio = gameObject()->AddComponent<engine::AudioSource>();
    clipAudio = MakeSource();
    // Sources of an earlier manager are not this pool's to take back.
    _playingMutexAudios.clear();
    _leases.clear();
    std::weak_ptr<AudioManager> self = audioManager;
    audioPool = std::make_shared<AudioPool<engine::AudioSource>>(
        [self] {
            auto manager = self.lock();
            return manager && engine::IsAlive(manager) ? manager->MakeSource() : nullptr;
        },
        [](std::shared_ptr<engine::AudioSource> source) {
            if (engine::IsAlive(source)) engine::Object::DestroyImmediate(source->gameObject());
        },
        kMaxPool);
}

void AudioManager::OnDestroy() {
    if (audioManager.get() != this) return;
    // Its sources go with its object; the clip cache stays.
    audioManager.reset();
    musicAudio.reset();
    clipAudio.reset();
    audioPool.reset();
    _playingMutexAudios.clear();
    _leases.clear();
}

std::shared_ptr<engine::AudioSource> AudioManager::MakeSource() {
    auto object = engine::GameObject::Create("AudioObject");
    object->transform()->SetParent(transform());
    object->transform()->SetPosition(transform()->position());
    return object->AddComponent<engine::AudioSource>();
}

float AudioManager::MusicVolume() const { return _musicVolume; }

void AudioManager::SetMusicVolume(float volume) {
    _musicVolume = Clamp01(volume);
    if (engine::IsAlive(musicAudio)) musicAudio->SetVolume(_musicVolume);
}

float AudioManager::SoundVolume() const { return _soundVolume; }

void AudioManager::SetSoundVolume(float volume) {
    _soundVolume = Clamp01(volume);
    if (engine::IsAlive(clipAudio)) clipAudio->SetVolume(_soundVolume);
    for (auto& [name, source] : _playingMutexAudios) {
        if (engine::IsAlive(source)) source->SetVolume(_soundVolume);
    }
}

bool AudioManager::MusicMute() const { return _musicMute; }

void AudioManager::SetMusicMute(bool mute) {
    _musicMute = mute;
    if (engine::IsAlive(musicAudio)) musicAudio->SetMute(mute);
}

bool AudioManager::ClipMute() const { return _clipMute; }

void AudioManager::SetClipMute(bool mute) {
    _clipMute = mute;
    if (engine::IsAlive(clipAudio)) clipAudio->SetMute(mute);
    for (auto& [name, source] : _playingMutexAudios) {
        if (engine::IsAlive(source)) source->SetMute(mute);
    }
}

void AudioManager::play(const std::shared_ptr<engine::AudioSource>& source,
                        const std::shared_ptr<engine::AudioClip>& clip, bool loop, float volume, bool mute,
                        double delay) {
    if (!engine::IsAlive(source)) return;
    source->SetClip(clip);
    source->SetLoop(loop);
    source->SetVolume(volume);
    source->SetMute(mute);
    source->PlayDelayed(static_cast<float>(delay));
}

engine::Component& AudioManager::RoutineHost() {
    if (engine::IsAlive(VIRiro::Instance) && VIRiro::Instance->gameObject()->activeInHierarchy()) {
        return *VIRiro::Instance;
    }
    return Main::RoutineHost();
}

void AudioManager::PlayMusic(const std::string& clipName) { PlayMusic(clipName, true, 0); }

void AudioManager::PlayMusic(const std::string& clipName, bool isloop, ulong delay) {
    CheckAlive();
    if (auto it = audios.find(clipName); it != audios.end()) {
        play(musicAudio, it->second, isloop, _musicVolume, _musicMute, static_cast<double>(delay));
        return;
    }
    RoutineHost().StartCoroutine(LoadSound(clipName, musicAudio, isloop, _musicVolume, _musicMute, delay, true));
}

void AudioManager::PauseMusic() {
    CheckAlive();
    if (engine::IsAlive(musicAudio)) musicAudio->Pause();
}

void AudioManager::PauseAndDelayPlayMusic(float delay) {
    CheckAlive();
    if (!engine::IsAlive(musicAudio)) return;
    musicAudio->Pause();
    musicAudio->PlayDelayed(delay);
}

void AudioManager::PlayClip(const std::string& clipName) { PlayClip(clipName, 1000, true, 0); }

void AudioManager::PlayClip(const std::string& clipName, int order, bool mutex, ulong delay) {
    CheckAlive();
    if (mutex) {
        if (_oldOrder >= order && engine::IsAlive(clipAudio)) clipAudio->Stop();
        _oldOrder = order;
    }
    auto it = audios.find(clipName);
    if (it == audios.end()) {
        RoutineHost().StartCoroutine(LoadSound(clipName, clipAudio, false, _soundVolume, _clipMute, 0, mutex));
        return;
    }
    if (mutex) {
        // The delay is not used on the shared channel.
        play(clipAudio, it->second, false, _soundVolume, _clipMute, 0);
        return;
    }
    if (_playingMutexAudios.count(clipName)) return;
    PlayExtra(clipName, it->second, _soundVolume, static_cast<double>(delay), true);
}

void AudioManager::PlayClipRepeat(const std::string& clipName, int order, bool mutex, bool isRepeat, ulong delay) {
    CheckAlive();
    if (mutex) {
        if (_oldOrder >= order && engine::IsAlive(clipAudio)) clipAudio->Stop();
        _oldOrder = order;
    }
    auto it = audios.find(clipName);
    if (it == audios.end()) {
        if (engine::IsAlive(VIRiro::Instance) && VIRiro::Instance->gameObject()->activeInHierarchy()) {
            VIRiro::Instance->StartCoroutine(LoadSound(clipName, clipAudio, false, _soundVolume, _clipMute, 0, mutex));
        }
        return;
    }
    if (mutex) {
        play(clipAudio, it->second, false, _soundVolume, _clipMute, 0);
        return;
    }
    if (!isRepeat && _playingMutexAudios.count(clipName)) return;
    PlayExtra(clipName, it->second, _soundVolume, static_cast<double>(delay), !isRepeat);
}

engine::Routine AudioManager::LoadSound(std::string clipName, std::shared_ptr<engine::AudioSource> auido, bool isloop,
                                        float volume, bool mute, ulong delay, bool mutex) {
    return LoadSoundRoutine(SelfAs<AudioManager>(), std::move(clipName), std::move(auido), isloop, volume, mute,
                            delay, mutex);
}

engine::Routine AudioManager::LoadSoundRoutine(std::shared_ptr<AudioManager> self, std::string clipName,
                                               std::shared_ptr<engine::AudioSource> auido, bool isloop, float volume,
                                               bool mute, ulong delay, bool mutex) {
    if (audios.count(clipName)) co_return;
    auto clip = ResMgr::Instance().GetAsset<engine::AudioClip>(clipName, "");
    if (clip && !clip->LoadAudioData()) co_await engine::WaitForNextFrame();
    audios.try_emplace(clipName, clip);
    if (!engine::IsAlive(self)) co_return;
    if (mutex) {
        play(auido, clip, isloop, volume, mute, static_cast<double>(delay));
        co_return;
    }
    if (_playingMutexAudios.count(clipName)) co_return;
    self->PlayExtra(clipName, clip, volume, 0, true);
}

void AudioManager::PlayExtra(const std::string& clipName, const std::shared_ptr<engine::AudioClip>& clip,
                             float volume, double delay, bool listed) {
    Lease lease = TakeSource();
    if (!lease.source) return;
    play(lease.source, clip, false, volume, _clipMute, delay);
    // The wait runs from the call, not from the end of the delay.
    const double seconds = engine::IsAlive(clip) ? clip->length() : 0.0;
    if (listed) _playingMutexAudios[clipName] = lease.source;
    RoutineHost().StartCoroutine(ReturnRoutine(clipName, std::move(lease), seconds));
}

AudioManager::Lease AudioManager::TakeSource() {
    if (!audioPool) return {};
    auto source = audioPool->GetObject();
    // A source destroyed from outside while idle is of no use; make a fresh one instead.
    while (source && !engine::IsAlive(source)) source = audioPool->GetObject();
    if (!source) return {};
    const std::uint64_t number = ++_lastLease;
    _leases[source.get()] = number;
    return {std::move(source), number};
}

bool AudioManager::ReturnSource(const std::string& clipName, const Lease& lease) {
    auto it = _leases.find(lease.source.get());
    if (it == _leases.end() || it->second != lease.number) return false;
    _leases.erase(it);
    if (auto entry = _playingMutexAudios.find(clipName);
        entry != _playingMutexAudios.end() && entry->second == lease.source) {
        _playingMutexAudios.erase(entry);
    }
    if (audioPool && engine::IsAlive(lease.source)) audioPool->PutObject(lease.source);
    return true;
}

engine::Routine AudioManager::ReturnRoutine(std::string clipName, Lease lease, double seconds) {
    // Runs when the wait is over, and also when the routine is stopped with its host, so that a
    // restart does not keep the source and its clip's entry forever.
    struct HandBack {
        std::string clipName;
        Lease lease;
        ~HandBack() {
            try {
                ReturnSource(clipName, lease);
            } catch (const std::exception& e) {
                Log::Error("AudioManager: returning a source for {0} failed: {1}", Excerpt(clipName), e.what());
            }
        }
    } handBack{std::move(clipName), std::move(lease)};
    co_await engine::WaitForSeconds(seconds);
}

void AudioManager::StopSound(const std::string& clipName) {
    CheckAlive();
    auto it = _playingMutexAudios.find(clipName);
    if (it == _playingMutexAudios.end()) return;
    auto source = it->second;
    if (engine::IsAlive(source)) source->Stop();
    if (auto lease = _leases.find(source.get()); lease != _leases.end()) {
        ReturnSource(clipName, {source, lease->second});
    } else {
        _playingMutexAudios.erase(it);
    }
}

void AudioManager::CleanAudios() {
    audios.clear();
    Log::Debug("AudioManager.CleanAudios");
}

}  // namespace rook
