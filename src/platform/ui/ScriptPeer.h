#pragma once
// A component's script peer: the script-side object that extends it. The toolkit only tells it
// of moments by name ("OnExtendClose" when the window holding it hides); the binding that made
// the peer decides what calling a name means.

#include <string>

namespace rook::ui {

class GComponent;

class ScriptPeer {
public:
    virtual ~ScriptPeer() = default;
    // Runs the peer's handler of `name`, if it has one.
    virtual void Notify(const std::string& name, GComponent& owner) = 0;
};

}  // namespace rook::ui
