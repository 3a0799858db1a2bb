/*
 * Turns one camera render into a blurred still each time the layer is enabled. Enabling hides the
 * quad, gives old textures back to the pool and diverts the camera; the next LateUpdate renders
 * that camera into a temporary and passes it to OnRenderImage, which blurs it, binds the result to
 * the quad and switches the camera off. The disabled camera is what makes later LateUpdates return
 * early. The layer holds m_rt and currentDestination on loan from the pool, and divertedCamera_
 * remembers whose diversion has to be undone.
 */
#include "lua/ui/UIGaussianBlurLayer.h"

#include <algorithm>

#include "platform/engine/assets/Material.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(UIGaussianBlurLayer);

void UIGaussianBlurLayer::Awake() {
    // A renderer assigned beforehand is kept.
    if (!m_MeshRenderer) m_MeshRenderer = gameObject()->GetComponent<render::MeshRenderer>();
}

void UIGaussianBlurLayer::Start() {
    ShowQuad(false);
    // Repeats what OnEnable did, because m_camera may have been assigned only after that ran, and
    // SetCameraOn does nothing for a null camera.
    SetCameraOn(true);
    if (!render::RenderTexture::SupportsFormat(fomat)) {
        // Only the flag changes here; the replacement format is known once there is a source
        // image.
        supportFormat = false;
        engine::Console::Error("not support argbhalf!");
    }
}

void UIGaussianBlurLayer::OnEnable() {
    ShowQuad(false);
    ReleaseScratch();
    SetCameraOn(true);
}

// Without this the pool would stay short of the textures and the camera would remain diverted
// after the layer is gone.
void UIGaussianBlurLayer::OnDestroy() {
    ReleaseScratch();
    Undivert();
}

void UIGaussianBlurLayer::Undivert() {
    // Works on the remembered camera, since m_camera may have been replaced or cleared meanwhile.
    if (divertedCamera_) render::Renderer::SetDiverted(*divertedCamera_, false);
    divertedCamera_.reset();
}

void UIGaussianBlurLayer::ShowQuad(bool shown) {
    if (m_MeshRenderer) m_MeshRenderer->SetEnabled(shown);
}

void UIGaussianBlurLayer::SetCameraOn(bool on) {
    // While the camera works for the blur, its image goes here and not to the screen.
    Undivert();
    if (!m_camera) return;
    if (on) {
        divertedCamera_ = m_camera;
        render::Renderer::SetDiverted(*m_camera, true);
    }
    m_camera->SetEnabled(on);
}

void UIGaussianBlurLayer::ReleaseScratch() {
    // Forgotten as they go back: the pool may hand them to someone else next.
    render::RenderTexture::ReleaseTemporary(m_rt);
    render::RenderTexture::ReleaseTemporary(currentDestination);
    m_rt.reset();
    currentDestination.reset();
}

void UIGaussianBlurLayer::LateUpdate() {
    // A camera swapped in after the last SetCameraOn(true) is not the diverted one, so it is left
    // alone until the layer is enabled again.
    if (!m_camera || !m_camera->isActiveAndEnabled() || divertedCamera_ != m_camera) return;
    auto src = render::RenderTexture::GetTemporary(engine::Screen::width(), engine::Screen::height());
    render::Renderer::RenderCamera(*m_camera, *src);
    OnRenderImage(src);
    // Returned even when OnRenderImage gave up early; the camera is then still on, and the next
    // frame tries again.
    render::RenderTexture::ReleaseTemporary(src);
}

void UIGaussianBlurLayer::OnRenderImage(const std::shared_ptr<render::RenderTexture>& src) {
    if (!m_MeshRenderer || !src) return;
    if (!m_mat) {
        if (!m_shr) {
            Log::Error("UIGaussianBlurLayer: there is no blur shader (m_shr)");
            return;
        }
        m_mat = std::make_shared<engine::Material>(m_shr->name(), "UIGaussianBlurLayer");
    }
    if (!supportFormat) fomat = src->format();
    const render::PixelSource source(*src);
    ReleaseScratch();
    // Never below one pixel: a pass needs a target.
    int w = std::max(1, src->width() / 2), h = std::max(1, src->height() / 2);
    m_rt = render::RenderTexture::GetTemporary(w, h, fomat);
    if (!render::Graphics::Blit(source, *m_rt, *m_mat, 0)) {
        ReleaseScratch();
        return;
    }
    // The first pass has already run, so an m_iter of 0 or less still halves once.
    int halvings = 1;
    while (halvings < m_iter) {
        // Nothing is left to halve at 1x1. A 4x2 source goes to 2x1 and 1x1 and stops after two
        // halvings, even with m_iter 3.
        if (h <= 1 && w < 2) break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        currentDestination = render::RenderTexture::GetTemporary(w, h, fomat);
        render::Graphics::Blit(render::PixelSource(*m_rt), *currentDestination, *m_mat, 0);
        render::RenderTexture::ReleaseTemporary(m_rt);
        // The move leaves currentDestination empty, so ReleaseScratch cannot hand the same texture
        // back twice.
        m_rt = std::move(currentDestination);
        ++halvings;
    }
    // Sizes are doubled from the smallest one and not replayed from the way down: 16x8 returns to
    // 16x8, but 4x2, clamped to 1x1, ends as 4x4.
    for (int i = 0; i < halvings; ++i) {
        w *= 2;
        h *= 2;
        currentDestination = render::RenderTexture::GetTemporary(w, h, fomat);
        render::Graphics::Blit(render::PixelSource(*m_rt), *currentDestination, *m_mat, 1);
        render::RenderTexture::ReleaseTemporary(m_rt);
        m_rt = std::move(currentDestination);
    }
    if (!prop) prop = std::make_shared<render::MaterialPropertyBlock>();
    // m_rt stays out of the pool while the quad shows it; ReleaseScratch returns it on the next
    // enable or on destruction.
    prop->SetTexture("_MainTex", m_rt);
    m_MeshRenderer->SetPropertyBlock(*prop);
    ShowQuad(true);
    SetCameraOn(false);
}

}  // namespace rook
