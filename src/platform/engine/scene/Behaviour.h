#pragma once
// A component that can be switched off: a disabled behaviour gets no Start, Update,
// LateUpdate or FixedUpdate, and OnDisable / OnEnable mark the change. Its routines and timed
// calls go on.

#include "platform/engine/scene/Component.h"

namespace rook::engine {

class Behaviour : public Component {
public:
    std::string_view TypeName() const override { return "Behaviour"; }

    bool enabled() const;
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

protected:
    Behaviour() = default;
};

}  // namespace rook::engine
