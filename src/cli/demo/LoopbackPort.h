#pragma once
// A loopback port that nothing listens on right now, for servers a command or a test starts.

namespace rook::cli {

// The kernel's pick for port 0 on 127.0.0.1. Raises std::runtime_error when there is none.
int FreeLoopbackPort();

// Whether a server could listen on `port` of 127.0.0.1 now, binding as the shell's servers do
// (address reuse on, so a port whose old connections wait out TIME-WAIT counts as free).
bool LoopbackPortFree(int port);

}  // namespace rook::cli
