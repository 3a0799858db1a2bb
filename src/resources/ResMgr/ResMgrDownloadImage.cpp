// ResMgr's images downloaded for the UI (player avatars and the like), kept by key as UI
// textures for the rest of the run.
//
// The answer comes from outside, so it is held to limits before it becomes a texture: its
// size, its time, and the image's dimensions, read from its header before anything is decoded
// (a small file can announce a picture of gigabytes). A request that fails, or bytes that are
// no image, store nothing: the key stays free and a later call tries again, where a texture
// made of an error page would stand in for the picture for good.

#include <climits>
#include <memory>
#include <string>
#include <utility>

#include <stb/stb_image.h>

#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/scene/Object.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/ui/NTexture.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/ResMgr/ResMgrState.h"
#include "util/Excerpt.h"
#include "util/Log.h"

namespace rook {
namespace {

// The first size of a downloaded texture; decoding gives it the image's own.
constexpr int kFirstImageSide = 1200;

// Why `bytes` cannot become a downloaded image; "" when they can.
std::string ImageProblem(const std::string& bytes) {
    if (bytes.empty()) return "the answer is empty";
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return "the answer is too large";
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w,
                               &h, &channels))
        return "the answer is no PNG, JPEG or TGA image";
    if (w <= 0 || h <= 0 || w > ResMgr::kMaxImageSide || h > ResMgr::kMaxImageSide)
        return "the image is " + std::to_string(w) + "x" + std::to_string(h) + ", more than " +
               std::to_string(ResMgr::kMaxImageSide) + " pixels a side";
    return {};
}

}  // namespace

engine::Routine ResMgr::DownloadImage(std::string userId, std::string url) {
    if (S().urlTextureList.contains(userId)) co_return;
    auto request = engine::WebRequest::Get(url);
    request->SetTimeout(kImageTimeoutSeconds);
    request->SetMaxBodyBytes(kMaxImageBytes);
    co_await request->SendWebRequest();
    if (request->result() != engine::WebRequest::Result::Success) {
        Log::Error("DownloadImage: {0} failed for {1}: {2}", Excerpt(url), Excerpt(userId), request->error());
        co_return;
    }
    const std::string& bytes = request->text();
    if (std::string problem = ImageProblem(bytes); !problem.empty()) {
        Log::Error("DownloadImage: {0} for {1}: {2}", Excerpt(url), Excerpt(userId), problem);
        co_return;
    }
    auto texture = std::make_shared<engine::Texture2D>(kFirstImageSide, kFirstImageSide, "DownloadImage " + userId);
    if (!texture->LoadImage(bytes)) {  // damaged past its header: the engine has said why
        engine::Object::DestroyImmediate(texture);
        Log::Error("DownloadImage: {0} for {1}: the image is damaged", Excerpt(url), Excerpt(userId));
        co_return;
    }
    // Another download of the same key may have finished first: its texture stays.
    auto [slot, fresh] = S().urlTextureList.try_emplace(std::move(userId));
    if (fresh)
        slot->second = std::make_shared<ui::NTexture>(std::move(texture));
    else
        engine::Object::DestroyImmediate(texture);
}

std::shared_ptr<ui::NTexture> ResMgr::GetImage(std::string_view key) const {
    const auto& images = S().urlTextureList;
    auto it = images.find(key);
    return it == images.end() ? nullptr : it->second;
}

const ResMgr::ImageMap& ResMgr::urlTextureList() { return S().urlTextureList; }

}  // namespace rook
