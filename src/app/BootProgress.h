#pragma once
// How far the boot got with the game's entry script: `rook run` turns it into its exit code.

namespace rook::BootProgress {

enum class InitState { NotReached, Ran, Failed };

// Set by the Lua behaviour that requires "Init"; reset by whoever starts a run.
inline InitState initState = InitState::NotReached;

}  // namespace rook::BootProgress
