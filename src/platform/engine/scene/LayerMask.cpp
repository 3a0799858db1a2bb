/*
 * Translates between layer names, layer numbers and bit masks over one table of 32 names shared by
 * the whole process. Lookups and changes both reach it through Names(), and SetLayerName keeps
 * non-empty names unique, so a name leads to one layer at most.
 */
#include "platform/engine/scene/LayerMask.h"

#include <utility>

#include "platform/engine/device/Console.h"

namespace rook::engine {

namespace {

// Lower numbers are refused even where they have no name, such as 3, 6 and 7.
constexpr int kFirstProjectLayer = 8;
constexpr std::size_t kMaxNameBytes = 64;

std::array<std::string, LayerMask::kLayerCount> BuiltIn() {
    std::array<std::string, LayerMask::kLayerCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

}  // namespace

std::array<std::string, LayerMask::kLayerCount>& LayerMask::Names() {
    static std::array<std::string, kLayerCount> names = BuiltIn();
    return names;
}

int LayerMask::NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first unnamed slot, layer 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i) {
        if (names[i] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < kLayerCount ? Names()[layer] : std::string();
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const auto& name : names) {
        const int layer = NameToLayer(name);
        // The unsigned 1u keeps the shift well defined for layer 31. Repeated names change
        // nothing.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < kFirstProjectLayer || layer >= kLayerCount) {
        Console::Error("LayerMask.SetLayerName: layer " + std::to_string(layer) + " is not one of the project's (8..31)");
        return false;
    }
    if (name.size() > kMaxNameBytes) {
        Console::Error("LayerMask.SetLayerName: a layer name is at most " + std::to_string(kMaxNameBytes) + " bytes");
        return false;
    }
    const int other = NameToLayer(name);
    // Giving a layer its present name again passes, and so does "", which NameToLayer never finds.
    if (other >= 0 && other != layer) {
        Console::Error("LayerMask.SetLayerName: layer " + std::to_string(other) + " is named '" + name + "' already");
        return false;
    }
    Names()[layer] = std::move(name);
    return true;
}

void LayerMask::ResetNames() { Names() = BuiltIn(); }

}  // namespace rook::engine
