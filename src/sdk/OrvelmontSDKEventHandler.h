#pragma once
// The SDK event handler, for now the least it must be for the launcher: it binds no script
// handlers yet, so disposing of them has nothing to do.

namespace rook {

class OrvelmontSDKEventHandler {
public:
    static OrvelmontSDKEventHandler& Instance();

    // Drops the scripts' bindings (a restart calls it).
    void Dispose();

private:
    OrvelmontSDKEventHandler() = default;
};

}  // namespace rook
