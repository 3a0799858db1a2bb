/*
 * Keeps one process-wide handler for atlas requests, which registration replaces and each request
 * calls directly.
 */
#include "platform/engine/assets/SpriteAtlasManager.h"

#include "platform/engine/assets/SpriteAtlas.h"

namespace rook::engine {
namespace {

// The static is created on first use, so registering works even during static initialization.
SpriteAtlasManager::AtlasRequested& Handler() {
    static SpriteAtlasManager::AtlasRequested handler;
    return handler;
}

}  // namespace

void SpriteAtlasManager::SetAtlasRequested(AtlasRequested handler) { Handler() = std::move(handler); }

bool SpriteAtlasManager::hasAtlasRequested() { return static_cast<bool>(Handler()); }

std::shared_ptr<SpriteAtlas> SpriteAtlasManager::RequestAtlas(const std::string& name) {
    return Handler() ? Handler()(name) : nullptr;
}

}  // namespace rook::engine
