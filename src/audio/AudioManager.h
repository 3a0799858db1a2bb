#pragma once
// The game's music and sound effects on the engine's audio sources: one music channel, one
// shared effect channel on which each new effect cuts the previous one off, and a pool of extra
// effect sources so that different effects can overlap. Clips are loaded by name through the
// resource manager and cached by name, a clip that is missing included.
//
// The component is put on a scene object by the scene or the scripts; the last one woken is
// the manager. Loading and the return of extra sources run as routines on the framework
// component (VIRiro), or on the manager itself while there is none.
//
// An extra source is out of the pool on a lease: the routine that will hand it back holds the
// lease's number, and only the current lease returns a source or removes its clip's entry.
// So StopSound, which hands the source back at once, leaves nothing for the late routine to
// do, and a routine lost with its host (a restart) still gives its source back.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "audio/AudioCallBack.h"
#include "audio/AudioPool.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/time/Routine.h"

namespace rook {

class AudioManager : public engine::Behaviour {
    ROOK_COMPONENT(AudioManager)

public:
    using ulong = std::uint64_t;

    static inline std::shared_ptr<AudioManager> audioManager;
    static inline std::shared_ptr<engine::AudioSource> musicAudio;
    static inline std::shared_ptr<engine::AudioSource> clipAudio;
    static inline std::shared_ptr<AudioPool<engine::AudioSource>> audioPool;
    // Clip name -> clip; a null clip is one the resource manager did not have.
    static inline std::map<std::string, std::shared_ptr<engine::AudioClip>> audios;

    static std::shared_ptr<AudioManager> getInstance();

    float MusicVolume() const;
    void SetMusicVolume(float volume);
    float SoundVolume() const;
    void SetSoundVolume(float volume);
    bool MusicMute() const;
    void SetMusicMute(bool mute);
    bool ClipMute() const;
    void SetClipMute(bool mute);

    void PlayMusic(const std::string& clipName);
    void PlayMusic(const std::string& clipName, bool isloop, ulong delay);
    void PauseMusic();
    void PauseAndDelayPlayMusic(float delay);
    void PlayClip(const std::string& clipName);
    void PlayClip(const std::string& clipName, int order, bool mutex, ulong delay);
    void PlayClipRepeat(const std::string& clipName, int order, bool mutex, bool isRepeat, ulong delay);
    // The routine that loads `clipName` and plays it (on `auido` when `mutex`, else on an extra
    // source); the play operations start it.
    engine::Routine LoadSound(std::string clipName, std::shared_ptr<engine::AudioSource> auido, bool isloop,
                              float volume, bool mute, ulong delay, bool mutex);
    void StopSound(const std::string& clipName);
    void CleanAudios();

protected:
    void Awake() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    struct Lease {
        std::shared_ptr<engine::AudioSource> source;
        std::uint64_t number = 0;
    };

    static engine::Routine LoadSoundRoutine(std::shared_ptr<AudioManager> self, std::string clipName,
                                            std::shared_ptr<engine::AudioSource> auido, bool isloop, float volume,
                                            bool mute, ulong delay, bool mutex);
    static engine::Routine ReturnRoutine(std::string clipName, Lease lease, double seconds);
    static void play(const std::shared_ptr<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip,
                     bool loop, float volume, bool mute, double delay);
    static Lease TakeSource();
    // Hands a leased source back and drops its clip's entry if the entry is this source;
    // false, doing nothing, for a lease that is no longer current.
    static bool ReturnSource(const std::string& clipName, const Lease& lease);
    // Plays on an extra source, which is listed under the clip's name when `listed`.
    void PlayExtra(const std::string& clipName, const std::shared_ptr<engine::AudioClip>& clip, float volume,
                   double delay, bool listed);
    engine::Component& RoutineHost();
    std::shared_ptr<engine::AudioSource> MakeSource();

    // Extra sources now playing, at most one per clip name.
    static inline std::map<std::string, std::shared_ptr<engine::AudioSource>> _playingMutexAudios;
    // The current lease of every extra source out of the pool.
    static inline std::map<const engine::AudioSource*, std::uint64_t> _leases;
    static inline std::uint64_t _lastLease = 0;

    float _musicVolume = 1.0f;
    float _soundVolume = 1.0f;
    int _oldOrder = 0;
    bool _musicMute = false;
    bool _clipMute = false;
};

}  // namespace rook
