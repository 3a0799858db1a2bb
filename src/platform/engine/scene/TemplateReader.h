#pragma once
// Scene object templates from their ".prefab" description: a JSON object tree of names,
// active flags, layers, local transforms and components by registered type name, built as a
// GameObject template (GameObject::CreateTemplate) that Instantiate turns into scene objects.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/assets/AssetLookup.h"

namespace rook::engine {

class GameObject;

class TemplateReader {
public:
    // Deeper objects are left out with a warning, so a hostile file cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    // The template, its root named by "name" or else `assetName`. An unknown component type,
    // a malformed value or a child that is not an object is warned about and skipped; the rest
    // of the tree loads. Null, with an error, when the description is not a JSON object.
    // Components that name assets in their fields find them through `lookup`.
    static std::shared_ptr<GameObject> Read(std::string_view bytes, const std::string& assetName,
                                            const AssetLookup& lookup = {});
};

}  // namespace rook::engine
