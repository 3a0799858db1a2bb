/*
 * Runs sound banks, emitters, listeners and playing events on one process-wide State, reached
 * through S(). LoadBank needs Init first, and PostEvent needs a loaded bank and a registered
 * emitter as well; it picks the event's clip, files a Playing record and starts a voice in
 * VoicePlayer. When the voice ends, OnVoiceEnded takes the record out and tells the poster if that
 * was asked for. Changes to listeners, links or bus volumes go through ApplyGain to the voices
 * already sounding.
 */
#include "platform/sound/SoundEngine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/android/AssetBridge.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Platform.h"
#include "platform/sound/SoundBank.h"
#include "platform/sound/VoicePlayer.h"

namespace rook::sound {
namespace {

namespace fs = std::filesystem;
using engine::Console;

// What is set on one emitter. A group missing from `switches` counts as state 0, and a listener
// missing from `busVolumes` counts as volume 1.
struct Emitter {
    std::string name;
    std::map<std::uint32_t, std::uint32_t> switches;  // group -> state
    std::map<ListenerId, float> busVolumes;
};

// One posted event, kept from PostEvent until its voice reports its end. A stopped voice keeps its
// record until then, so a record alone does not mean that something is sounding.
struct Playing {
    EventId event = 0;
    EmitterId emitter = 0;
    VoicePlayer::VoiceId voice = 0;
    // Kept apart from the emitter's gain, so that ApplyGain can work out the product anew each
    // time instead of scaling an already scaled volume.
    float volume = 1.0f;  // the event's own
    std::uint32_t flags = 0;
    EventCallback callback;
    std::any cookie;
};

struct State {
    bool initialized = false;
    SonaraInitSettings settings;
    std::vector<std::string> basePaths;
    // The order matters for an event id found in two banks: PostEvent takes it from the one loaded
    // first.
    std::vector<std::shared_ptr<const SoundBank>> banks;  // in load order
    std::size_t bankReads = 0;
    std::map<EmitterId, Emitter> emitters;
    std::map<ListenerId, bool> listeners;  // id -> default listener
    // Kept outside Emitter because a link may be made before either side registers. The sets can
    // therefore name listeners that are not in `listeners`.
    std::map<EmitterId, std::set<ListenerId>> listening;
    std::map<PlayingId, Playing> playing;
    // Term leaves this running on, so the ids of a restarted engine do not start over at 1.
    PlayingId lastPlayingId = 0;
};

// A local static is built at the first call, so components may register before Init and whatever
// the order of static initialisation.
State& S() {
    static State state;
    return state;
}

// Empty optional: there is no such file, and the caller looks in the next place. An empty string
// with `result` set to InvalidBank: the file is there but refused, and the search ends.
std::optional<std::string> ReadFile(const fs::path& file, SonaraResult& result) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    // The size is checked before any byte is read, so an oversized file never gets into memory.
    const auto size = fs::file_size(file, ec);
    if (ec || size > SoundBank::kMaxBankBytes) {
        result = SonaraResult::InvalidBank;
        Console::Error("Sonara: the bank file " + file.string() + " is larger than " +
                       std::to_string(SoundBank::kMaxBankBytes) + " bytes");
        return std::string();
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// Emitters and listeners registered before this call are kept and can be used at once.
SonaraResult SoundEngine::Init(const SonaraInitSettings& settings) {
    State& s = S();
    if (s.initialized) return SonaraResult::Fail;
    s.initialized = true;
    s.settings = settings;
    Console::Log("Sonara: sound engine started");
    return SonaraResult::Success;
}

void SoundEngine::Term() {
    State& s = S();
    // The records go first, so the voices' end callbacks find nothing to notify.
    auto playing = std::move(s.playing);
    // A moved-from map is valid but its content is unspecified; clear() makes sure that it is
    // empty before the voices are stopped.
    s.playing.clear();
    for (const auto& [id, p] : playing) VoicePlayer::Stop(p.voice);
    s.banks.clear();
    s.basePaths.clear();
    s.settings = SonaraInitSettings();
    s.initialized = false;
}

bool SoundEngine::IsInitialized() { return S().initialized; }

SonaraResult SoundEngine::AddBasePath(const std::string& path) {
    std::error_code ec;
    // A NUL inside the path would cut it short for the file system, which would then check another
    // folder than the one stored.
    if (path.empty() || path.find('\0') != std::string::npos || !fs::is_directory(path, ec))
        return SonaraResult::PathNotFound;
    auto& paths = S().basePaths;
    // A folder added again keeps its first place: after A, B and A once more the list is A, B, and
    // B is still searched first.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    return SonaraResult::Success;
}

const std::vector<std::string>& SoundEngine::BasePaths() { return S().basePaths; }

// `name` must have passed IsValidName, since it goes into the paths as it is. On null, `result`
// holds the reason; the problem has then been logged.
std::shared_ptr<const SoundBank> SoundEngine::ReadBankFile(const std::string& name, SonaraResult& result) {
    State& s = S();
    const std::string file = name + kBankExtension;
    std::optional<std::string> bytes;
    std::string from;
    result = SonaraResult::Success;
    // The latest base path first, the packaged banks last: a downloaded bank replaces its
    // packaged version.
    for (auto it = s.basePaths.rbegin(); it != s.basePaths.rend() && !bytes; ++it) {
        from = (fs::path(*it) / file).string();
        // A refused file counts as found and ends the loop too, so an oversized download does not
        // fall back to the packaged bank.
        bytes = ReadFile(from, result);
    }
    if (!bytes) {
        // Plain joining, so defaultBankPath must be empty or end in '/': "Sound/" and "Main.bnk"
        // give "Sound/Main.bnk".
        const std::string rel = s.settings.defaultBankPath + file;
        // On Android the packaged files are entries of the app package, not files on disk, so they
        // come through the asset bridge. If that throws, `bytes` stays empty and the answer is
        // FileNotFound.
        if (engine::Platform::Current() == engine::RuntimePlatform::Android) {
            from = "the app package's assets/" + rel;
            try {
                bytes = android::AssetBridge::getAssetBytes(rel);
            } catch (const std::exception& e) {
                Console::Error(std::string("Sonara: cannot read the app package: ") + e.what());
            }
        } else if (!engine::Platform::InAppPath().empty()) {
            from = (fs::path(engine::Platform::InAppPath()) / rel).string();
            bytes = ReadFile(from, result);
        }
    }
    // This has to come before the bytes are used: for a refused file they are an empty string,
    // which would be counted as a read and logged a second time as damaged.
    if (result != SonaraResult::Success) return nullptr;
    if (!bytes) {
        result = SonaraResult::FileNotFound;
        Console::Error("Sonara: the bank \"" + name + "\" was not found (" + file + " is in no base path and not packaged)");
        return nullptr;
    }
    // Counts the banks that turn out damaged as well.
    ++s.bankReads;
    std::string error;
    auto bank = SoundBank::Read(*bytes, name, &error);
    if (!bank) {
        result = SonaraResult::InvalidBank;
        Console::Error("Sonara: " + error + " (" + from + ")");
    }
    return bank;
}

SonaraResult SoundEngine::LoadBank(std::string_view name) {
    State& s = S();
    if (!s.initialized) {
        // The name is not checked yet and may be of any length, so the log gets at most 80
        // characters of it.
        Console::Error("Sonara: LoadBank(" + std::string(name.substr(0, 80)) + "): the sound engine is not initialised");
        return SonaraResult::NotInitialized;
    }
    if (!SoundBank::IsValidName(name)) {
        Console::Error("Sonara: LoadBank: \"" + std::string(name.substr(0, 80)) + "\" is not a bank name");
        return SonaraResult::InvalidParameter;
    }
    // Looked up before the file is touched, so asking for a loaded bank again costs no read and no
    // decoding.
    for (const auto& b : s.banks)
        if (b->name() == name) return SonaraResult::BankAlreadyLoaded;
    SonaraResult result;
    auto bank = ReadBankFile(std::string(name), result);
    if (!bank) return result;
    s.banks.push_back(std::move(bank));
    // `bank` was moved from in the line above, so the counts come from the list's last element.
    Console::Log("Sonara: bank \"" + std::string(name) + "\" loaded (" + std::to_string(s.banks.back()->events().size()) +
                 " events, " + std::to_string(s.banks.back()->clipCount()) + " clips)");
    return SonaraResult::Success;
}

// Needs no check for a running engine: without one the list is empty and the answer is
// BankNotLoaded.
SonaraResult SoundEngine::UnloadBank(std::string_view name) {
    auto& banks = S().banks;
    auto it = std::find_if(banks.begin(), banks.end(), [&](const auto& b) { return b->name() == name; });
    if (it == banks.end()) return SonaraResult::BankNotLoaded;
    // What is sounding keeps its clip: the mixer holds it until the voice ends.
    banks.erase(it);
    return SonaraResult::Success;
}

SonaraResult SoundEngine::ClearBanks() {
    if (!S().initialized) return SonaraResult::NotInitialized;
    // The records stay in `playing`, unlike in Term, so the end callbacks still reach those who
    // posted.
    StopAll();
    S().banks.clear();
    return SonaraResult::Success;
}

std::vector<std::string> SoundEngine::LoadedBanks() {
    std::vector<std::string> names;
    for (const auto& b : S().banks) names.push_back(b->name());
    return names;
}

std::size_t SoundEngine::bankReads() { return S().bankReads; }

SonaraResult SoundEngine::RegisterEmitter(EmitterId id, std::string name) {
    if (id == 0) return SonaraResult::InvalidParameter;
    // Registering an id again changes the name only; its switches and bus volumes stay.
    S().emitters[id].name = std::move(name);
    return SonaraResult::Success;
}

void SoundEngine::UnregisterEmitter(EmitterId id) {
    // The end callbacks come from the playing records, which carry the emitter's id, so they still
    // work once the emitter is erased below.
    StopAll(id);
    S().emitters.erase(id);
    S().listening.erase(id);
}

SonaraResult SoundEngine::RegisterListener(ListenerId id, bool isDefault) {
    if (id == 0) return SonaraResult::InvalidParameter;
    S().listeners[id] = isDefault;
    // Every emitter is gone through, because a default listener is heard by all those without
    // listeners of their own.
    for (const auto& [emitter, unused] : S().emitters) ApplyGain(emitter);
    return SonaraResult::Success;
}

// The listener's links and bus volumes stay with the emitters and count again if the same id
// registers later.
void SoundEngine::UnregisterListener(ListenerId id) {
    if (!S().listeners.erase(id)) return;
    for (const auto& [emitter, unused] : S().emitters) ApplyGain(emitter);
}

SonaraResult SoundEngine::SetListening(EmitterId emitter, ListenerId listener, bool listening) {
    if (emitter == 0 || listener == 0) return SonaraResult::InvalidParameter;
    // Creates an empty set if there was none, even for a link being removed. EmitterGain treats an
    // empty set like a missing one, so an emitter that loses its last link goes back to the
    // default listeners.
    auto& set = S().listening[emitter];
    if (listening) set.insert(listener);
    else set.erase(listener);
    ApplyGain(emitter);
    return SonaraResult::Success;
}

// Takes the loudest listener, not the sum: bus volumes 0.3 and 0.7 give 0.7. An unknown emitter
// gives 0.
float SoundEngine::EmitterGain(EmitterId emitter) {
    State& s = S();
    auto e = s.emitters.find(emitter);
    if (e == s.emitters.end()) return 0.0f;
    std::vector<ListenerId> hearing;
    // Links alone decide which branch is taken. An emitter linked only to listeners that are not
    // registered is silent and does not turn to the default ones.
    if (auto l = s.listening.find(emitter); l != s.listening.end() && !l->second.empty()) {
        for (ListenerId id : l->second)
            if (s.listeners.count(id)) hearing.push_back(id);
    } else {
        for (const auto& [id, isDefault] : s.listeners)
            if (isDefault) hearing.push_back(id);
    }
    float gain = 0.0f;
    for (ListenerId id : hearing) {
        auto v = e->second.busVolumes.find(id);
        gain = std::max(gain, v == e->second.busVolumes.end() ? 1.0f : v->second);
    }
    return gain;
}

// Must be called after each change to what EmitterGain reads, or sounding voices keep their old
// volume. An event of volume 0.5 at a gain of 0.5 is set to 0.25.
void SoundEngine::ApplyGain(EmitterId emitter) {
    const float gain = EmitterGain(emitter);
    for (const auto& [id, p] : S().playing)
        if (p.emitter == emitter) VoicePlayer::SetVolume(p.voice, p.volume * gain);
}

PlayingId SoundEngine::PostEvent(EventId event, EmitterId emitter, std::uint32_t flags, EventCallback callback,
                                 std::any cookie) {
    State& s = S();
    const std::string what = "Sonara: PostEvent(" + std::to_string(event) + ")";
    if (!s.initialized) {
        Console::Error(what + ": the sound engine is not initialised");
        return 0;
    }
    auto e = s.emitters.find(emitter);
    if (e == s.emitters.end()) {
        Console::Error(what + ": no emitter " + std::to_string(emitter) + " is registered");
        return 0;
    }
    const BankEvent* found = nullptr;
    // Find overwrites `found` in each round, so it is null after the loop unless the last bank
    // asked has the event.
    for (const auto& b : s.banks)
        if ((found = b->Find(event))) break;
    if (!found) {
        Console::Error(what + ": the event is in no loaded bank");
        return 0;
    }
    // Counts records, so a stopped voice takes up a place until its end has been reported.
    if (s.playing.size() >= s.settings.maxPlayingEvents) {
        Console::Error(what + ": " + std::to_string(s.settings.maxPlayingEvents) + " events are sounding already");
        return 0;
    }
    // State 0 stands for a switch never set on this emitter, and ClipFor then gives the default
    // state's clip.
    std::uint32_t state = 0;
    if (found->switchGroup) {
        auto sw = e->second.switches.find(found->switchGroup);
        if (sw != e->second.switches.end()) state = sw->second;
    }
    auto clip = found->ClipFor(state);
    // 0 is the answer for a failed post, so it must not be given out when the counter wraps
    // around.
    PlayingId id = ++s.lastPlayingId;
    if (id == 0) id = ++s.lastPlayingId;  // after 2^32 posts
    Playing p;
    p.event = event;
    p.emitter = emitter;
    p.volume = found->volume;
    p.flags = flags;
    p.callback = std::move(callback);
    p.cookie = std::move(cookie);
    auto [it, fresh] = s.playing.insert_or_assign(id, std::move(p));
    (void)fresh;
    // The record is filed before the voice starts, so the end callback can find it by id. That
    // callback must not run inside Start: it erases the record that `it` points to, and the voice
    // id is stored through `it` afterwards.
    it->second.voice = VoicePlayer::Start(std::move(clip), found->volume * EmitterGain(emitter), found->loop,
                                          [id] { OnVoiceEnded(id); });
    return id;
}

void SoundEngine::OnVoiceEnded(PlayingId id) {
    auto& playing = S().playing;
    auto it = playing.find(id);
    if (it == playing.end()) return;
    // The record is taken out before the callback runs, so the callback may post, stop or even end
    // the engine without disturbing an iterator in use here.
    Playing p = std::move(it->second);
    playing.erase(it);
    if (!(p.flags & EndOfEvent) || !p.callback) return;
    try {
        p.callback(p.cookie, EndOfEvent, CallbackInfo{p.event, id, p.emitter});
    } catch (const std::exception& e) {
        Console::Error("Sonara: the end-of-event callback of event " + std::to_string(p.event) + " failed: " + e.what());
    }
}

// Only stops the voices; the records go later in OnVoiceEnded. The loop relies on Stop not calling
// that at once, since it erases from the map being walked.
void SoundEngine::StopAll(EmitterId emitter) {
    for (const auto& [id, p] : S().playing)
        if (p.emitter == emitter) VoicePlayer::Stop(p.voice);
}

void SoundEngine::StopAll() {
    for (const auto& [id, p] : S().playing) VoicePlayer::Stop(p.voice);
}

void SoundEngine::StopPlayingID(PlayingId id, int fadeMs) {
    auto it = S().playing.find(id);
    if (it == S().playing.end()) return;
    // Dividing by 1000.0 keeps fractions of a second: 400 ms become 0.4 s, where whole numbers
    // would give 0.
    VoicePlayer::FadeOut(it->second.voice, fadeMs > 0 ? fadeMs / 1000.0 : 0.0);
}

bool SoundEngine::IsPlaying(PlayingId id) {
    auto it = S().playing.find(id);
    // The voice is asked as well, because the record of a stopped one stays until its end is
    // reported.
    return it != S().playing.end() && VoicePlayer::IsActive(it->second.voice);
}

std::vector<PlayingId> SoundEngine::PlayingIds(EmitterId emitter) {
    std::vector<PlayingId> ids;
    // The map is sorted by playing id and ids count upwards, which gives the posting order.
    for (const auto& [id, p] : S().playing)
        if (p.emitter == emitter && VoicePlayer::IsActive(p.voice)) ids.push_back(id);
    return ids;
}

SonaraResult SoundEngine::SetSwitch(std::uint32_t group, std::uint32_t state, EmitterId emitter) {
    State& s = S();
    if (!s.initialized) return SonaraResult::NotInitialized;
    // Both zeros have a meaning of their own: group 0 marks an event without a switch, and state 0
    // a switch never set.
    if (group == 0 || state == 0) return SonaraResult::InvalidParameter;
    auto e = s.emitters.find(emitter);
    if (e == s.emitters.end()) return SonaraResult::UnknownEmitter;
    e->second.switches[group] = state;
    return SonaraResult::Success;
}

SonaraResult SoundEngine::SetGameObjectOutputBusVolume(EmitterId emitter, ListenerId listener, float volume) {
    State& s = S();
    if (!s.initialized) return SonaraResult::NotInitialized;
    auto e = s.emitters.find(emitter);
    if (e == s.emitters.end()) return SonaraResult::UnknownEmitter;
    if (!s.listeners.count(listener)) return SonaraResult::UnknownListener;
    if (!(volume >= 0.0f)) volume = 0.0f;  // NaN too
    // Stored even if the listener does not hear this emitter now; it counts as soon as a link
    // makes it do so.
    e->second.busVolumes[listener] = std::min(volume, 1.0f);
    ApplyGain(emitter);
    return SonaraResult::Success;
}

}  // namespace rook::sound
