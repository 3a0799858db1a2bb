/*
 * Composes pictures in software by painting back to front, with no depth buffer: what is drawn
 * later covers what is already there. World objects become flat boxes in target pixels, are sorted
 * by distance and go through a Canvas; the UI and the web views are then laid over the same
 * target. Only the entry points that start a picture clear the target, so the overlay steps must
 * run after them. The one piece of state kept between calls is the set of diverted cameras, which
 * the screen pass obeys and a single camera's pass ignores.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/SceneManager.h"
#include "platform/engine/scene/SpriteRenderer.h"
#include "platform/engine/scene/Transform.h"
#include "platform/render/Canvas.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/UIPainter.h"
#include "platform/ui/GRoot.h"
#include "platform/webview/WebViewObject.h"

namespace rook::render {
namespace {

// Holds plain addresses that are compared and never dereferenced or owned. An entry stays until
// SetDiverted(camera, false) or Reset takes it out.
std::set<const engine::Camera*>& Diverted() {
    static std::set<const engine::Camera*> cameras;
    return cameras;
}

// One box ready to paint: `src` is in pixels of the source, `rect` in pixels of the target, and
// `depth` is used for sorting only.
struct Quad {
    float depth;
    engine::Rect rect;  // target pixels
    PixelSource source;
    engine::Rect src;
    engine::Color tint;
    bool flipX, flipY;
};

// The box of the projected corners, or nothing when a corner is behind the near plane or past
// the far plane.
std::optional<std::pair<engine::Rect, float>> Project(const engine::Camera& camera, const engine::Transform& t,
                                                      float x0, float y0, float x1, float y1, float sx, float sy) {
    // The corners are offset from the position in x and y by the scale alone, so all four share
    // the object's world z.
    const engine::Vector3 p = t.position();
    const engine::Vector3 s = t.lossyScale();
    // Starting from the infinities lets the first corner set all four bounds. A negative scale
    // swaps the corners, and the box still gets a positive size.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY, depth = 0;
    for (const auto& [cx, cy] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
        const engine::Vector3 world{p.x + cx * s.x, p.y + cy * s.y, p.z};
        const engine::Vector3 q = camera.WorldToScreenPoint(world);
        // One bad corner drops the whole box; nothing is clipped against the planes. The finite
        // test keeps a failed projection from leaving infinite bounds in the rectangle.
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || q.z < camera.nearClipPlane() || q.z > camera.farClipPlane())
            return std::nullopt;
        minX = std::min(minX, q.x * sx);
        maxX = std::max(maxX, q.x * sx);
        minY = std::min(minY, q.y * sy);
        maxY = std::max(maxY, q.y * sy);
        depth = q.z;
    }
    return std::pair{engine::Rect{minX, minY, maxX - minX, maxY - minY}, depth};
}

// Projected points are in screen pixels, so sx and sy carry them to the target: a 16-pixel-wide
// target for an 8-pixel-wide screen gives sx = 2. The two factors are separate, so another aspect
// ratio stretches the view. The lower bound of 1 avoids dividing by zero.
void DrawWorld(const engine::Camera& camera, Canvas& canvas) {
    const float sx = static_cast<float>(canvas.target().width()) / static_cast<float>(std::max(1, engine::Screen::width()));
    const float sy = static_cast<float>(canvas.target().height()) / static_cast<float>(std::max(1, engine::Screen::height()));
    std::vector<Quad> quads;
    for (const auto& root : engine::SceneManager::GetAllRootGameObjects()) {
        if (!root->activeInHierarchy()) continue;
        for (const auto& sr : root->GetComponentsInChildren<engine::SpriteRenderer>()) {
            const auto& sprite = sr->sprite();
            if (!sprite || !sprite->texture()) continue;
            const engine::Rect& r = sprite->rect();
            const float ppu = sprite->pixelsPerUnit();
            const engine::Vector2 pivot = sprite->pivot();
            // The pivot is in pixels of the sprite and becomes the local origin: 2 pixels wide
            // with the pivot at 1 and 1 pixel per unit spans -1 to 1.
            const float x0 = -pivot.x / ppu, y0 = -pivot.y / ppu;
            auto box = Project(camera, *sr->transform(), x0, y0, x0 + r.width / ppu, y0 + r.height / ppu, sx, sy);
            if (!box) continue;
            quads.push_back({box->second, box->first, PixelSource(*sprite->texture()), r, sr->color(), sr->flipX, sr->flipY});
        }
        for (const auto& mr : root->GetComponentsInChildren<MeshRenderer>()) {
            if (!mr->enabled()) continue;
            auto rt = mr->propertyBlock().GetTexture("_MainTex");
            // The material's texture is looked up only when the property block has none, so the
            // block wins. With neither, there is nothing to draw.
            std::shared_ptr<engine::Texture2D> tex = (!rt && mr->material()) ? mr->material()->mainTexture() : nullptr;
            if (!rt && !tex) continue;
            // The quad is one unit wide around its position, so the object's scale is its size in
            // world units.
            auto box = Project(camera, *mr->transform(), -0.5f, -0.5f, 0.5f, 0.5f, sx, sy);
            if (!box) continue;
            PixelSource source = rt ? PixelSource(*rt) : PixelSource(*tex);
            const engine::Color tint = mr->material() ? mr->material()->color() : engine::Color{1, 1, 1, 1};
            quads.push_back({box->second, box->first, source,
                             {0, 0, static_cast<float>(source.width()), static_cast<float>(source.height())}, tint, false,
                             false});
        }
    }
    // Far boxes come first so near ones cover them. The sort is stable, so at equal depth the
    // order of collection decides: by root, and within a root the sprites before the quads.
    std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
    for (const auto& q : quads) canvas.DrawImage(q.source, q.src, q.rect, q.tint, q.flipX, q.flipY);
}

}  // namespace

// Does not ask IsDiverted, so an effect can still get the image of a camera that is kept off the
// screen.
void Renderer::RenderCamera(const engine::Camera& camera, RenderTexture& target) {
    target.Clear(Background());
    Canvas canvas(target);
    DrawWorld(camera, canvas);
}

void Renderer::RenderUI(RenderTexture& target) {
    if (!ui::GRoot::exists()) return;
    auto root = ui::GRoot::inst();
    Canvas canvas(target);
    // The UI keeps its proportions: one factor, taken from the width, scales both directions.
    const float k = static_cast<float>(target.width()) / static_cast<float>(std::max(1, engine::Screen::width()));
    UIPainter::Paint(canvas, *root, 0, 0, root->contentScaleFactor() * k);
}

// A shown web view lies over the game and its UI, as a phone's native view does: its page's
// last picture at the view's margins, scaled with the target as the UI is.
void Renderer::RenderWebViews(RenderTexture& target) {
    const double k = static_cast<double>(target.width()) / std::max(1, engine::Screen::width());
    for (const auto& view : webview::WebViewObject::ShownViews()) {
        const engine::DecodedImage& picture = view->picture();
        if (picture.width <= 0 || picture.height <= 0) continue;
        const int x0 = static_cast<int>(std::lround(view->marginLeft() * k));
        const int top = static_cast<int>(std::lround(view->marginTop() * k));
        const int w = static_cast<int>(std::lround(picture.width * k));
        const int h = static_cast<int>(std::lround(picture.height * k));
        // Walks the target's pixels and looks up the nearest picture pixel for each, so enlarging
        // leaves no holes. Both images store the bottom row first, while y counts down from the
        // view's top: with k = 2, y 0 and 1 both read the picture's top row. Pixels are replaced,
        // not blended.
        for (int y = 0; y < h; ++y) {
            const int ty = target.height() - 1 - (top + y);  // the target counts rows from the bottom
            if (ty < 0 || ty >= target.height()) continue;
            const int sy = picture.height - 1 - std::min(picture.height - 1, static_cast<int>(y / k));
            for (int x = 0; x < w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= target.width()) continue;
                const int sx = std::min(picture.width - 1, static_cast<int>(x / k));
                target.SetPixel(tx, ty, engine::Color::From(picture.pixels[static_cast<size_t>(sy) * picture.width + sx]));
            }
        }
    }
}

void Renderer::RenderScreen(RenderTexture& target) {
    target.Clear(Background());
    auto cameras = engine::Camera::allCameras();
    // A higher camera depth is drawn later and so lies on top. The target is not cleared between
    // cameras, which lets the earlier ones show through where a later one draws nothing.
    std::stable_sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) { return a->depth() < b->depth(); });
    Canvas canvas(target);
    for (const auto& camera : cameras) {
        if (!IsDiverted(*camera)) DrawWorld(*camera, canvas);
    }
    RenderUI(target);
    RenderWebViews(target);
}

std::shared_ptr<RenderTexture> Renderer::CaptureScreen() {
    auto target = std::make_shared<RenderTexture>(engine::Screen::width(), engine::Screen::height());
    RenderScreen(*target);
    return target;
}

std::shared_ptr<RenderTexture> Renderer::RenderObject(const ui::GObject& object, int margin) {
    const float scale = ui::GRoot::exists() ? ui::GRoot::inst()->contentScaleFactor() : 1.0f;
    // A negative margin would cut into the object, and the upper limit keeps the sums below small.
    margin = std::clamp(margin, 0, 1024);
    // At scale 2 an object 10.5 wide with margin 3 gets 21 + 6 = 27 pixels. Rounding up keeps a
    // partly covered last pixel, and an empty object still gets one.
    const int w = std::max(1, static_cast<int>(std::ceil(object.width() * scale)) + 2 * margin);
    const int h = std::max(1, static_cast<int>(std::ceil(object.height() * scale)) + 2 * margin);
    // The texture would turn a side above kMaxSize into 1 pixel, so the side is cut to the limit
    // first.
    auto target = std::make_shared<RenderTexture>(std::min(w, RenderTexture::kMaxSize), std::min(h, RenderTexture::kMaxSize));
    // Transparent, not the screen's black, so the surroundings of the object stay empty in the
    // picture.
    target->Clear({0, 0, 0, 0});
    Canvas canvas(*target);
    UIPainter::Paint(canvas, object, static_cast<float>(margin), static_cast<float>(margin), scale);
    return target;
}

// Diverting is a flag, not a count: one call with false undoes any number with true, and undoing
// what was never set does nothing.
void Renderer::SetDiverted(const engine::Camera& camera, bool diverted) {
    if (diverted) Diverted().insert(&camera);
    else Diverted().erase(&camera);
}

bool Renderer::IsDiverted(const engine::Camera& camera) { return Diverted().count(&camera) > 0; }

void Renderer::Reset() { Diverted().clear(); }

}  // namespace rook::render
