#pragma once
// The component on the stage's scene object: it ticks the toolkit once a frame.

#include "platform/engine/scene/Behaviour.h"

namespace rook::ui {

class StageEngine : public engine::Behaviour {
    ROOK_COMPONENT(StageEngine)

protected:
    void Update() override;
};

}  // namespace rook::ui
