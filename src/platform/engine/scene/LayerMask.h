#pragma once
// The names of the 32 object layers that cameras draw and rays test (GameObject::layer). The
// engine's own layers are named as in such engines: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI"; a project names the others (8..31) with SetLayerName.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rook::engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    // The layer of that name; -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(const std::vector<std::string>& names);
    // Names one of the project's layers (8..31); "" unnames it. The engine's own layers and
    // numbers outside 0..31 are refused with an error (false).
    static bool SetLayerName(int layer, std::string name);
    // Back to the engine's own names only.
    static void ResetNames();

private:
    static std::array<std::string, kLayerCount>& Names();
};

}  // namespace rook::engine
