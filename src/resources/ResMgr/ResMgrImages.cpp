// ResMgr's images read from files and the screenshot routine.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/time/Wait.h"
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
    // Nothing is drawn yet (there is no renderer): the shot has the screen's size and stays
    // empty, every pixel transparent, so no script mistakes it for a picture of the game.
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    auto shot = std::make_shared<engine::Texture2D>(w, h);
    shot->SetPixels32(std::vector<engine::Color32>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                                   engine::Color32{0, 0, 0, 0}));
    shot->Apply();
    temp = std::move(shot);
}

}  // namespace rook
