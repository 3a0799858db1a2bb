#pragma once
// The stage: the toolkit's presence in the engine. Instantiate puts a persistent scene object
// in the world whose component ticks the toolkit each frame (its tweens and transitions);
// Dispose removes it and disposes the UI root with everything on it.
//
// The class-wide restart flag is raised while the shell tears the script world down; while
// it is raised the stage does not tick, so nothing of the old world moves or calls back.

#include <memory>

namespace rook::engine {
class GameObject;
}

namespace rook::ui {

class Stage {
public:
    // Nothing when the stage exists already.
    static void Instantiate();
    static bool isInstantiated();
    // Nothing when there is no stage.
    static void Dispose();
    // The scene object that carries the stage, null without a stage.
    static std::shared_ptr<engine::GameObject> gameObject();

    static bool isRestart();
    static void SetRestart(bool restarting);

    // One frame of the toolkit, with the engine's frame times; nothing while restarting.
    static void Tick();
};

}  // namespace rook::ui
