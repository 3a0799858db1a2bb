#pragma once
// What happened to the game-server connection, as the network manager hands it to scripts.

#include <cstdint>

namespace rook {

enum class ConnEvent : int32_t { Connected = 0, Disconnected = 1 };

}  // namespace rook
