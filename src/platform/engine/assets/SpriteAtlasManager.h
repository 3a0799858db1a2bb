#pragma once
// Late binding of sprite atlases: a sprite that names an atlas the engine has not loaded asks
// for it by the atlas's name, and whoever registered for the request hands the atlas over
// (or null). One handler at a time; a new one replaces the old.

#include <functional>
#include <memory>
#include <string>

namespace rook::engine {

class SpriteAtlas;

class SpriteAtlasManager {
public:
    using AtlasRequested = std::function<std::shared_ptr<SpriteAtlas>(const std::string& name)>;

    // An empty handler unregisters.
    static void SetAtlasRequested(AtlasRequested handler);
    static bool hasAtlasRequested();
    // The engine's request: the handler's answer, null without a handler.
    static std::shared_ptr<SpriteAtlas> RequestAtlas(const std::string& name);
};

}  // namespace rook::engine
