#include "platform/ui/StageEngine.h"

#include "platform/ui/Stage.h"

namespace rook::ui {

void StageEngine::Update() { Stage::Tick(); }

}  // namespace rook::ui
