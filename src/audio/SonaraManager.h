#pragma once
// The shell's front to the sound-bank middleware (platform/sound): starts it, keeps two
// emitter/listener channels (background music, sound effects), maps event ids to banks from
// the bank description, loads each bank the first time one of its events plays, and tracks
// what plays on each channel. Created on first use of Instance; it, its channels, its map and
// its loaded banks live for the whole run, restarts included. Main thread only.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/SonaraTypes.h"

namespace rook::engine {
class GameObject;
}

namespace rook {

class SonaraManager : public std::enable_shared_from_this<SonaraManager> {
public:
    static constexpr std::uint32_t kListenerIdBGM = 1;
    static constexpr std::uint32_t kListenerIdSE = 2;

    static SonaraManager& Instance();
    static std::shared_ptr<SonaraManager> InstancePtr();
    // Forgets the manager and stops the middleware (a process that builds its world anew:
    // embeddings and tests; not on the script face).
    static void Reset();

    bool IsLoadedXml = false;
    bool IsPlayBGM = true;
    bool IsPlaySE = true;
    std::shared_ptr<engine::GameObject> global;
    std::shared_ptr<engine::GameObject> listenerBGM;
    std::shared_ptr<engine::GameObject> listenerSE;
    std::uint32_t lastBGMSoundID = 0;
    std::uint32_t bGMPlayingID = 0;
    std::uint32_t lastSESoundID = 0;
    std::uint32_t sEPlayingID = 0;

    void Init();
    void InitCompoent();
    // `callback` (may be empty) hears the end of the event before the manager does.
    std::uint32_t PlayBGMSound(std::uint32_t soundID, sound::EventCallback callback = {}, std::any cookie = {});
    std::uint32_t PlaySESound(std::uint32_t soundID);
    void StopBMGSound();
    void StopSESound();
    void StopAll();
    void StopPlayingID(std::uint32_t id, int dura);
    void ClearLaseBGMSoundID();
    void ClearBanks();
    void SetSwitch(std::uint32_t groupId, std::uint32_t stateId);

    float SoundVolumeBGM() const { return _SoundVolumeBGM; }
    void SetSoundVolumeBGM(float value);
    float SoundVolumeSE() const { return _SoundVolumeSE; }
    void SetSoundVolumeSE(float value);

    const std::map<std::uint32_t, std::string>& BankInfoDict() const { return m_BankInfoDict; }
    const std::vector<std::string>& LoadBankList() const { return m_LoadBankList; }

    SonaraManager() = default;
    ~SonaraManager();

private:
    bool LoadSound(std::uint32_t soundID);
    // False when the description is missing, malformed or names an event twice.
    bool ReadBankInfo(std::string_view text);
    std::shared_ptr<engine::GameObject> CreateChannel(const char* name, std::uint32_t listenerId);
    static sound::EmitterId EmitterOf(const std::shared_ptr<engine::GameObject>& channel);

    float _SoundVolumeBGM = 1.0f;
    float _SoundVolumeSE = 1.0f;
    std::map<std::uint32_t, std::string> m_BankInfoDict;
    std::vector<std::string> m_LoadBankList;
};

}  // namespace rook
