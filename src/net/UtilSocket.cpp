// The network operation of Util: scripts close the game-server connection through it.

#include "net/SocketClient.h"
#include "util/Util/Util.h"

namespace rook {

void Util::CloseSocket() { SocketClient::CloseSocket(true); }

}  // namespace rook
