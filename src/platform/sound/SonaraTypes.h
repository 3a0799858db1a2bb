#pragma once
// The sound-bank middleware's vocabulary: ids, result codes, callback flags and what an
// end-of-event notification carries. docs/formats.md ("Sound banks") describes the banks.

#include <any>
#include <cstdint>
#include <functional>
#include <string_view>

namespace rook::sound {

using EventId = std::uint32_t;    // an event of a bank; 0 is no event
using PlayingId = std::uint32_t;  // one posted event while it sounds; 0 means nothing plays
using EmitterId = std::uint64_t;  // the emitter's scene object (its instance id)
using ListenerId = std::uint64_t;

// What middleware calls answer. The numbers are the middleware's own and stable: scripts and
// logs show them.
enum class SonaraResult : int {
    Success = 1,
    Fail = 2,
    NotInitialized = 3,
    InvalidParameter = 4,
    FileNotFound = 5,
    InvalidBank = 6,
    BankAlreadyLoaded = 7,
    BankNotLoaded = 8,
    UnknownEmitter = 9,
    UnknownListener = 10,
    PathNotFound = 11,
};

std::string_view ResultName(SonaraResult result);

// Flags of PostEvent.
enum CallbackFlags : std::uint32_t {
    EndOfEvent = 1,  // notify when the event's sound has ended (by itself or stopped)
};

struct CallbackInfo {
    EventId eventId = 0;
    PlayingId playingId = 0;
    EmitterId emitterId = 0;
};

// Called on the main thread, at the frame step in which the sound ended.
using EventCallback = std::function<void(const std::any& cookie, std::uint32_t type, const CallbackInfo& info)>;

}  // namespace rook::sound
