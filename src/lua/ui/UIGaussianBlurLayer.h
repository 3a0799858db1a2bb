#pragma once
// A one-shot frosted backdrop: the camera's image, once it has rendered, is halved m_iter times
// through pass 0 of the blur shader and doubled back as many times through pass 1, and the
// result is shown on the quad of this object; the camera is then switched off until the layer
// is enabled again.

#include <memory>

#include "platform/engine/scene/Behaviour.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/RenderTexture.h"

namespace rook::engine {
class Camera;
class Material;
}  // namespace rook::engine

namespace rook::render {
class MeshRenderer;
class Shader;
}  // namespace rook::render

namespace rook {

class UIGaussianBlurLayer final : public engine::Behaviour {
    ROOK_COMPONENT(UIGaussianBlurLayer)

public:
    std::shared_ptr<render::Shader> m_shr;
    std::shared_ptr<engine::Camera> m_camera;
    int m_iter = 3;
    std::shared_ptr<render::RenderTexture> m_rt;
    std::shared_ptr<engine::Material> m_mat;
    std::shared_ptr<render::MeshRenderer> m_MeshRenderer;
    std::shared_ptr<render::MaterialPropertyBlock> prop;
    std::shared_ptr<render::RenderTexture> currentDestination;
    render::RenderTextureFormat fomat = render::RenderTextureFormat::ARGBHalf;
    bool supportFormat = true;

    // The camera's image `src` has been rendered: blur it onto the quad.
    void OnRenderImage(const std::shared_ptr<render::RenderTexture>& src);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }

private:
    void ShowQuad(bool shown);
    void SetCameraOn(bool on);
    void ReleaseScratch();
    void Undivert();
    std::shared_ptr<engine::Camera> divertedCamera_;
};

}  // namespace rook
