#pragma once
// A loopback port that nothing listens on right now, for servers a command or a test starts.

namespace rook::cli {

// The kernel's pick for port 0 on 127.0.0.1. Raises std::runtime_error when there is none.
int FreeLoopbackPort();

}  // namespace rook::cli
