// ResMgr's images read from files and the screenshot routine.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/time/Wait.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/ResMgr/ResMgrState.h"
#include "util/Log.h"

namespace rook {
namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

}  // namespace

std::shared_ptr<engine::Texture2D> ResMgr::GetTexture2DByFullPath(const std::string& fullPath) {
    auto& cache = S().avatarFile;
    auto it = cache.find(fullPath);
    if (it == cache.end()) {
        const std::string bytes = ReadWhole(fullPath);
        if (!bytes.empty()) {
            auto texture = std::make_shared<engine::Texture2D>(width, height);
            if (texture->LoadImage(bytes)) it = cache.emplace(fullPath, std::move(texture)).first;
        }
    }
    if (it != cache.end()) return it->second;
    Log::Debug("图片尚未加载");
    return nullptr;
}

engine::Routine ResMgr::ScreenShootToTex2d() {
    co_await engine::WaitForEndOfFrame();
    // The screen as drawn now, in a 24-bit copy: no alpha.
    auto shot = render::Renderer::CaptureScreen()->ToTexture2D(false);
    shot->Apply();
    temp = std::move(shot);
}

}  // namespace rook
