#pragma once
// Draws what the cameras see and the UI over it. A camera draws the sprites (SpriteRenderer) and
// quads (MeshRenderer) of active objects in front of it, far to near, each as the axis-aligned
// box of its projected corners; the screen is every enabled camera in depth order over black,
// then the UI root. Headless, nothing is drawn each frame: a picture is made when one is asked
// for (a screenshot at the end of a frame, a camera's image for an effect).

#include <memory>

#include "platform/engine/math/Color.h"

namespace rook::engine {
class Camera;
}

namespace rook::ui {
class GObject;
}

namespace rook::render {

class RenderTexture;

class Renderer {
public:
    static engine::Color Background() { return {0, 0, 0, 1}; }

    // Clears `target` and draws the camera's view into it, stretched to its size.
    static void RenderCamera(const engine::Camera& camera, RenderTexture& target);
    // The UI root, if there is one, over `target` (sized like the screen or a multiple of it).
    static void RenderUI(RenderTexture& target);
    // The shown web views' pages over `target`, at their margins.
    static void RenderWebViews(RenderTexture& target);
    // The whole screen into `target`: cameras, the UI, then the shown web views.
    static void RenderScreen(RenderTexture& target);
    // A new texture of the screen's size holding the screen now.
    static std::shared_ptr<RenderTexture> CaptureScreen();
    // One UI object by itself, at the UI's scale, with `margin` pixels around it.
    static std::shared_ptr<RenderTexture> RenderObject(const ui::GObject& object, int margin = 0);

    // A camera whose image goes to an effect instead of the screen.
    static void SetDiverted(const engine::Camera& camera, bool diverted);
    static bool IsDiverted(const engine::Camera& camera);
    static void Reset();
};

}  // namespace rook::render
