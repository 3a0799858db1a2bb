#include "camera/TactileListener.h"

#include "util/Log.h"

namespace rook {

void TactileListener::Destroy() { Log::Debug("TactileListener.Destroy"); }

}  // namespace rook
