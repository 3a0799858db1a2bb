#pragma once
// The sound-bank middleware's engine: banks loaded by name from base paths, emitters and
// listeners by id, events posted on emitters and played through the mixer (VoicePlayer),
// switches per emitter and output-bus volumes from an emitter to a listener. Class-wide, like
// the middleware it stands in for; main thread only.
//
// Hearing: a voice's volume is its event's volume times the emitter's output-bus volume to
// the listener that hears it loudest. An emitter is heard by the listeners made to listen to
// it, or, when none was, by every default listener; with no listener at all it plays silent
// (and still ends on time). Bus volumes start at 1.

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/SonaraInitSettings.h"
#include "platform/sound/SonaraTypes.h"

namespace rook::sound {

class SoundBank;

class SoundEngine {
public:
    static constexpr const char* kBankExtension = ".bnk";

    // Starts the engine (the initialisation component does, when its object is activated).
    // A second Init while running answers Fail and changes nothing.
    static SonaraResult Init(const SonaraInitSettings& settings);
    // Stops every sound without notifications and forgets banks, base paths and settings.
    // Emitters and listeners stay registered: their components own that.
    static void Term();
    static bool IsInitialized();

    // A folder searched for bank files (name + ".bnk") before those added earlier and before
    // the packaged banks. PathNotFound, and nothing added, for a folder that is not there.
    static SonaraResult AddBasePath(const std::string& path);
    static const std::vector<std::string>& BasePaths();

    // Reads the bank file and decodes its clips once. FileNotFound, InvalidBank (a damaged
    // file: logged with what is wrong), BankAlreadyLoaded, InvalidParameter (a name that is no
    // bank name), NotInitialized.
    static SonaraResult LoadBank(std::string_view name);
    static SonaraResult UnloadBank(std::string_view name);
    // Stops every sound (with notifications) and unloads all banks.
    static SonaraResult ClearBanks();
    static std::vector<std::string> LoadedBanks();
    // How many times a bank file was read since the process started (tools and tests).
    static std::size_t bankReads();

    static SonaraResult RegisterEmitter(EmitterId id, std::string name);
    // Stops the emitter's sounds (with notifications) and forgets it, its switches, bus
    // volumes and listeners.
    static void UnregisterEmitter(EmitterId id);
    static SonaraResult RegisterListener(ListenerId id, bool isDefault);
    static void UnregisterListener(ListenerId id);
    // Makes `listener` hear `emitter`, or stop hearing it. Either may register later.
    static SonaraResult SetListening(EmitterId emitter, ListenerId listener, bool listening);

    // Plays the event on the emitter; the answer is its playing id, or 0 (logged) when it
    // cannot: not initialised, an unknown emitter, an event in no loaded bank, too many events
    // sounding. With EndOfEvent in `flags`, `callback` gets `cookie` back once the sound ends.
    static PlayingId PostEvent(EventId event, EmitterId emitter, std::uint32_t flags = 0, EventCallback callback = {},
                               std::any cookie = {});
    static void StopAll(EmitterId emitter);
    // Every sound of every emitter.
    static void StopAll();
    // A fade of `fadeMs` milliseconds to silence, then the sound stops; 0 or less stops it now.
    static void StopPlayingID(PlayingId id, int fadeMs);
    static bool IsPlaying(PlayingId id);
    // The playing ids of the emitter still sounding, in posting order.
    static std::vector<PlayingId> PlayingIds(EmitterId emitter);

    // The state of a switch group on an emitter, picked up by the events posted after it.
    static SonaraResult SetSwitch(std::uint32_t group, std::uint32_t state, EmitterId emitter);
    // 0..1 (clamped); applies at once to what the emitter plays.
    static SonaraResult SetGameObjectOutputBusVolume(EmitterId emitter, ListenerId listener, float volume);
    // The volume a sound of the emitter plays at, before its event's own volume.
    static float EmitterGain(EmitterId emitter);

private:
    static void OnVoiceEnded(PlayingId id);
    static void ApplyGain(EmitterId emitter);
    static std::shared_ptr<const SoundBank> ReadBankFile(const std::string& name, SonaraResult& result);
};

}  // namespace rook::sound
