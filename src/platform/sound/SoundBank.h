#pragma once
// One sound bank as the middleware holds it once loaded: its events, each with the clip (or,
// for a switch event, the clip of each switch state) decoded once, when the bank is read.
// The bank file is a zip archive of ours (docs/formats.md, "Sound banks"); a bank file comes
// from content, so everything in it is checked and capped, and a damaged one is refused whole.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/audio/PcmData.h"
#include "platform/sound/SonaraTypes.h"

namespace rook::sound {

struct BankEvent {
    EventId id = 0;
    std::string name;
    bool loop = false;
    float volume = 1.0f;
    std::uint32_t switchGroup = 0;   // 0: the event has one clip, under state 0
    std::uint32_t defaultState = 0;  // the clip used when the emitter's state has none
    std::map<std::uint32_t, std::shared_ptr<const engine::PcmData>> clips;  // by switch state

    // The clip for an emitter whose state of the event's group is `state` (0: never set).
    std::shared_ptr<const engine::PcmData> ClipFor(std::uint32_t state) const;
};

class SoundBank {
public:
    static constexpr std::size_t kMaxBankBytes = std::size_t{64} << 20;
    static constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxEvents = 4096;
    static constexpr std::size_t kMaxClips = 1024;
    static constexpr std::size_t kMaxVariants = 64;
    // How far a clip's length may be from the length the manifest gives it.
    static constexpr double kLengthTolerance = 0.01;
    static constexpr const char* kManifestEntry = "bank.json";
    static constexpr int kFormat = 1;

    // Null, with *error saying what is wrong in one line naming the bank, for bytes that are
    // not a whole, consistent bank named `name`.
    static std::shared_ptr<const SoundBank> Read(std::string_view bytes, std::string_view name, std::string* error);

    // A bank name is a file name of its own: letters, digits, '_', '-' and '.', not starting
    // with '.', at most 64 characters.
    static bool IsValidName(std::string_view name);

    const std::string& name() const { return name_; }
    const BankEvent* Find(EventId id) const;
    const std::map<EventId, BankEvent>& events() const { return events_; }
    std::size_t clipCount() const { return clipCount_; }

private:
    std::string name_;
    std::map<EventId, BankEvent> events_;
    std::size_t clipCount_ = 0;
};

}  // namespace rook::sound
