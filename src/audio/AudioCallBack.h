#pragma once
// A callback of the audio manager's: no arguments, no result.

#include <functional>

namespace rook {

using AudioCallBack = std::function<void()>;

}  // namespace rook
