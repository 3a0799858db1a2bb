#pragma once
// What the gate server orders after an update check.

#include <cstdint>

namespace rook {

enum class UpdateType : int32_t {
    NoUpdate = 0,      // content is current; enter the game
    ForceUpdate = 1,   // the app package itself must be updated from the store
    PreHotUpdate = 2,  // content of a coming version may download in the background
    HotUpdate = 3,     // content must be updated before playing
};

}  // namespace rook
