#include "sdk/OrvelmontSDKEventHandler.h"

#include "util/Log.h"

namespace rook {

OrvelmontSDKEventHandler& OrvelmontSDKEventHandler::Instance() {
    static OrvelmontSDKEventHandler handler;
    return handler;
}

void OrvelmontSDKEventHandler::Dispose() { Log::Debug("OrvelmontSDKEventHandler.Dispose"); }

}  // namespace rook
