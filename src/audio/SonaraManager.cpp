/*
 * Plays music and sound effects through the sound engine on two separate channels, each an object
 * with its own emitter and listener. Init starts the engine; InitCompoent then builds the channels
 * and reads which bank holds which event, and play requests are refused until a channel exists. A
 * request looks up its event's bank, loads it if it is not yet listed, posts the event to the
 * channel's emitter and remembers both the event id and the playing id. Stops and end-of-event
 * callbacks set the remembered event id back to 0, which means that nothing is tracked.
 */
#include "audio/SonaraManager.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include <pugixml.hpp>

#include "audio/SonaraResourceModule.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/sound/SonaraComponents.h"
#include "platform/sound/SoundEngine.h"
#include "util/Excerpt.h"
#include "util/Log.h"

namespace rook {
namespace {

using engine::GameObject;
using sound::SonaraResult;
using sound::SoundEngine;

// The one slot for the instance, returned by reference so that InstancePtr can fill it and Reset
// can empty it. As a function-local static it is built at the first call, whatever the order of
// static initialization.
std::shared_ptr<SonaraManager>& Held() {
    static std::shared_ptr<SonaraManager> instance;
    return instance;
}

// An unsigned decimal that fits an event id, nothing before or after it.
std::optional<std::uint32_t> EventIdOf(std::string_view text) {
    std::uint32_t value = 0;
    // from_chars skips no blanks, takes no sign for an unsigned type and reports overflow. So
    // "12a" stops before its end, "-1" holds no number and "4294967296" is one past the 32-bit
    // maximum; all three give nullopt.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

SonaraManager& SonaraManager::Instance() { return *InstancePtr(); }

std::shared_ptr<SonaraManager> SonaraManager::InstancePtr() {
    // The manager has to be owned by a shared_ptr, because the play methods call weak_from_this
    // for their callbacks.
    if (!Held()) Held() = std::make_shared<SonaraManager>();
    return Held();
}

void SonaraManager::Reset() {
    // The slot is emptied first, so a call to Instance from here on makes a new manager. The
    // channels go before the global object that may be their parent, and this reference to the
    // manager is dropped before the engine stops.
    if (auto m = std::exchange(Held(), nullptr)) {
        for (auto* object : {&m->listenerBGM, &m->listenerSE, &m->global})
            if (engine::IsAlive(*object)) engine::Object::DestroyImmediate(*object);
    }
    SoundEngine::Term();
}

SonaraManager::~SonaraManager() = default;

void SonaraManager::Init() {
    Log::Debug("SonaraManager.Init");
    IsLoadedXml = false;
    global = GameObject::Create("Sonara Global");
    // Kept inactive until the settings are in place, because activating it is what starts the
    // engine. The early return below therefore leaves the engine unstarted.
    global->SetActive(false);
    global->DontDestroyOnLoad();
    auto initializer = global->AddComponent<sound::SonaraInitializer>();
    auto settings = sound::SonaraInitSettings::LoadBuiltIn();
    if (!settings) {
        Log::Warning("SonaraManager.Init: the built-in resources have no {0}; the sound engine is not started",
                     sound::SonaraInitSettings::kResourceName);
        return;
    }
    initializer->settings = *settings;
    global->SetActive(true);
}

std::shared_ptr<GameObject> SonaraManager::CreateChannel(const char* name, std::uint32_t listenerId) {
    auto channel = GameObject::Create(name);
    // Inactive while it is wired up, so that the emitter and listener do not become active before
    // their flags, id and link are set.
    channel->SetActive(false);
    // Under the global object the channel shares that object's lifetime; without one it has to
    // outlive scene loads by itself.
    if (engine::IsAlive(global)) channel->transform()->SetParent(global->transform(), false);
    else channel->DontDestroyOnLoad();
    auto emitter = channel->AddComponent<sound::SonaraEmitter>();
    emitter->isEnvironmentAware = false;
    auto listener = channel->AddComponent<sound::SonaraListener>();
    listener->isDefaultListener = false;
    listener->listenerId = listenerId;
    listener->StartListeningToEmitter(*emitter);
    channel->SetActive(true);
    return channel;
}

void SonaraManager::InitCompoent() {
    const std::string& path = SonaraResourceModule::Instance().Sonara_SoundBank_Dynamic;
    // A refused path is only logged; the channels are still built and the description is still
    // read.
    if (SoundEngine::AddBasePath(path) != SonaraResult::Success) Log::Error("不存在此音频路径: {0}", Excerpt(path));
    // A second set-up replaces the channels rather than leaving the old ones sounding.
    for (auto* old : {&listenerBGM, &listenerSE})
        if (engine::IsAlive(*old)) engine::Object::DestroyImmediate(*old);
    listenerBGM = CreateChannel("listenerBGM", kListenerIdBGM);
    listenerSE = CreateChannel("listenerSE", kListenerIdSE);
    if (ReadBankInfo(SonaraResourceModule::Instance().LoadSoundbanksInfo())) IsLoadedXml = true;
}

bool SonaraManager::ReadBankInfo(std::string_view text) {
    // Empty text is logged but counts as read: the result is true and the map stays as it was.
    // Only text that does not parse or a repeated event id gives false.
    if (text.empty()) {
        Log::Error("Load SoundBankInfo.xml error");
        return true;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        Log::Error("SoundbanksInfo.xml is not XML: {0} at byte {1}; no sound events are known from it",
                   parsed.description(), static_cast<long long>(parsed.offset));
        return false;
    }
    // A reading starts afresh, so that reading the same description again finds no repeats.
    std::map<std::uint32_t, std::string> events;
    bool whole = true;
    // Banks are found at any depth of the document; one without IncludedEvents adds nothing to the
    // map.
    for (const pugi::xpath_node& node : doc.select_nodes("//SoundBank")) {
        const pugi::xml_node bank = node.node();
        const std::string name = bank.child("ShortName").text().get();
        const pugi::xml_node included = bank.child("IncludedEvents");
        if (!included) continue;
        for (const pugi::xml_node event : included.children("Event")) {
            const auto id = EventIdOf(event.attribute("Id").value());
            if (!id) {
                Log::Error("SoundbanksInfo.xml: the bank {0} lists an event whose Id \"{1}\" is not an unsigned number",
                           Excerpt(name, 80), Excerpt(event.attribute("Id").value(), 80));
                // One unreadable id costs only that event and does not make the result false.
                continue;
            }
            // emplace leaves an existing entry alone, so on a repeat `at->second` still names the
            // bank that listed the event first.
            auto [at, fresh] = events.emplace(*id, name);
            if (!fresh) {
                Log::Error("SoundbanksInfo.xml: the event {0} is in the bank {1} and again in the bank {2}; the reading stops here",
                           *id, Excerpt(at->second, 80), Excerpt(name, 80));
                whole = false;
                break;
            }
        }
        // The break above leaves only the loop over events; this one ends the loop over banks as
        // well.
        if (!whole) break;
    }
    // After a repeat the map still takes the events read before it. Text that failed to parse has
    // returned earlier and left the former map in place.
    m_BankInfoDict = std::move(events);
    return whole;
}

// True means that the bank was asked for, now or earlier, not that it loaded. Both play methods
// ignore the result and post the event anyway, which leaves it to the sound engine to refuse it.
bool SonaraManager::LoadSound(std::uint32_t soundID) {
    if (soundID == 0) {
        Log::Error("soundID不能为0");
        return false;
    }
    auto it = m_BankInfoDict.find(soundID);
    if (it == m_BankInfoDict.end()) {
        Log::Error("加载event（{0}）失败,没有找到所属的SoundEvent", soundID);
        return false;
    }
    // The middleware reports a bank it cannot load; it is not tried again.
    if (std::find(m_LoadBankList.begin(), m_LoadBankList.end(), it->second) == m_LoadBankList.end()) {
        SoundEngine::LoadBank(it->second);
        m_LoadBankList.push_back(it->second);
    }
    return true;
}

sound::EmitterId SonaraManager::EmitterOf(const std::shared_ptr<GameObject>& channel) {
    // 0 stands for "no emitter"; the stops and volume setters skip their engine call when they get
    // it.
    if (!engine::IsAlive(channel)) return 0;
    auto emitter = channel->GetComponent<sound::SonaraEmitter>();
    return emitter ? emitter->id() : 0;
}

std::uint32_t SonaraManager::PlayBGMSound(std::uint32_t soundID, sound::EventCallback callback, std::any cookie) {
    if (!engine::IsAlive(listenerBGM)) {
        Log::Error("BGM还未初始化");
        return 0;
    }
    LoadSound(soundID);
    // Asking for the music that is already tracked returns its running id; the callback and cookie
    // of this second request are dropped.
    if (soundID == lastBGMSoundID) return bGMPlayingID;
    // Stopping has to come before the new id is stored, because StopBMGSound sets lastBGMSoundID
    // to 0.
    StopBMGSound();
    lastBGMSoundID = soundID;
    // A weak pointer keeps a pending callback from holding the manager alive; once the manager is
    // gone, the end of the event changes nothing.
    std::weak_ptr<SonaraManager> self = weak_from_this();
    auto onEnd = [self, callback = std::move(callback)](const std::any& c, std::uint32_t type, const sound::CallbackInfo& info) {
        if (callback) {
            // An exception from the caller's callback must not keep the clearing below from
            // running.
            try {
                callback(c, type, info);
            } catch (const std::exception& e) {
                Log::Error("PlayBGMSound: the end-of-event callback of event {0} failed: {1}", info.eventId, e.what());
            }
        }
        // Only the end of what the channel plays now clears it: a stopped predecessor ends later.
        if (auto m = self.lock(); m && m->bGMPlayingID == info.playingId) m->lastBGMSoundID = 0;
    };
    bGMPlayingID = SoundEngine::PostEvent(soundID, EmitterOf(listenerBGM), sound::EndOfEvent, std::move(onEnd), std::move(cookie));
    if (bGMPlayingID == 0) lastBGMSoundID = 0;  // nothing plays, so the next request tries again
    return bGMPlayingID;
}

// Unlike music, an effect neither stops its predecessor nor is held back when its id repeats, so
// effects can overlap. sEPlayingID follows only the latest one, and the end of an earlier one
// leaves lastSESoundID alone.
std::uint32_t SonaraManager::PlaySESound(std::uint32_t soundID) {
    if (!engine::IsAlive(listenerSE)) {
        Log::Error("SE还未初始化");
        return 0;
    }
    LoadSound(soundID);
    lastSESoundID = soundID;
    std::weak_ptr<SonaraManager> self = weak_from_this();
    auto onEnd = [self](const std::any&, std::uint32_t, const sound::CallbackInfo& info) {
        if (auto m = self.lock(); m && m->sEPlayingID == info.playingId) m->lastSESoundID = 0;
    };
    sEPlayingID = SoundEngine::PostEvent(soundID, EmitterOf(listenerSE), sound::EndOfEvent, std::move(onEnd));
    return sEPlayingID;
}

void SonaraManager::StopBMGSound() {
    if (auto emitter = EmitterOf(listenerBGM)) SoundEngine::StopAll(emitter);
    lastBGMSoundID = 0;
}

void SonaraManager::StopSESound() {
    if (auto emitter = EmitterOf(listenerSE)) SoundEngine::StopAll(emitter);
    lastSESoundID = 0;
}

void SonaraManager::StopAll() {
    Log::Debug("SonaraManager.StopAll");
    StopBMGSound();
    StopSESound();
}

void SonaraManager::StopPlayingID(std::uint32_t id, int dura) {
    SoundEngine::StopPlayingID(id, dura);
    // Cleared at once, although the sound may still be fading out: a request for the same music
    // then starts it anew instead of returning the id of the fading one.
    if (id == bGMPlayingID) lastBGMSoundID = 0;
    if (id == sEPlayingID) lastSESoundID = 0;
}

// Stops nothing by itself. The next request for the same music no longer matches, so it stops what
// is playing and starts again.
void SonaraManager::ClearLaseBGMSoundID() { lastBGMSoundID = 0; }

void SonaraManager::ClearBanks() {
    SoundEngine::ClearBanks();
    // The list has to be emptied together with the engine's banks, or LoadSound would take them
    // for loaded and never ask for them again.
    m_LoadBankList.clear();
    lastBGMSoundID = 0;
    lastSESoundID = 0;
}

void SonaraManager::SetSwitch(std::uint32_t groupId, std::uint32_t stateId) {
    // The switch is set on the sound-effects emitter, so it is meant for events played through
    // PlaySESound and not for the music channel.
    const SonaraResult result = SoundEngine::SetSwitch(groupId, stateId, EmitterOf(listenerSE));
    Log::Error("SetSwitch({0}, {1}): {2} {3}", groupId, stateId, static_cast<int>(result), sound::ResultName(result));
}

void SonaraManager::SetSoundVolumeBGM(float value) {
    // The value is stored even when no channel exists, so the getter returns it either way; only a
    // live emitter passes it on to the engine.
    _SoundVolumeBGM = value;
    if (auto emitter = EmitterOf(listenerBGM)) SoundEngine::SetGameObjectOutputBusVolume(emitter, kListenerIdBGM, value);
}

void SonaraManager::SetSoundVolumeSE(float value) {
    _SoundVolumeSE = value;
    if (auto emitter = EmitterOf(listenerSE)) SoundEngine::SetGameObjectOutputBusVolume(emitter, kListenerIdSE, value);
}

}  // namespace rook
