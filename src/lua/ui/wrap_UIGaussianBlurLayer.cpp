// UIGaussianBlurLayer for scripts: the content-set shader, camera and step count as fields, the
// working state (textures, material, quad, block, format) to read.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/UIGaussianBlurLayer.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/camera/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"

ROOK_SCRIPT_FACE(UIGaussianBlurLayer) {
    using rook::UIGaussianBlurLayer;
    using rook::render::RenderTextureFormat;
    rook::lua::ClassBuilder<UIGaussianBlurLayer>(env, "UIGaussianBlurLayer")
        .Base<rook::engine::Component>()
        .Property("enabled", &UIGaussianBlurLayer::enabled, &UIGaussianBlurLayer::SetEnabled)
        .Field("m_shr", &UIGaussianBlurLayer::m_shr)
        .Field("m_camera", &UIGaussianBlurLayer::m_camera)
        .Field("m_iter", &UIGaussianBlurLayer::m_iter)
        .Property("m_rt", [](const UIGaussianBlurLayer& b) { return b.m_rt; })
        .Property("m_mat", [](const UIGaussianBlurLayer& b) { return b.m_mat; })
        .Field("m_MeshRenderer", &UIGaussianBlurLayer::m_MeshRenderer)
        .Property("prop", [](const UIGaussianBlurLayer& b) { return b.prop; })
        .Property("currentDestination", [](const UIGaussianBlurLayer& b) { return b.currentDestination; })
        .Property("fomat", [](const UIGaussianBlurLayer& b) { return static_cast<int>(b.fomat); },
                  [](UIGaussianBlurLayer& b, int format) { b.fomat = static_cast<RenderTextureFormat>(format); })
        .Property("supportFormat", [](const UIGaussianBlurLayer& b) { return b.supportFormat; })
        .Method("OnRenderImage", &UIGaussianBlurLayer::OnRenderImage);
}
