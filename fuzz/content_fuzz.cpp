// Content read from the package or a download: UI package descriptions, the pack
// configuration, asset bundles and video clip descriptions; and chat text through the markup
// parser. Anything gives a value or a std::runtime_error (or std::invalid_argument) naming
// what was wrong; a bundle or clip that cannot be read is null.

#include <stdexcept>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/VideoClip.h"
#include "platform/ui/PackageReader.h"
#include "platform/ui/UBBParser.h"
#include "resources/BundleConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = rook::fuzz::Text(data, size);
    try {
        rook::ui::PackageReader::Read(bytes, "Fuzz");
    } catch (const std::runtime_error&) {
    }
    try {
        rook::BundleConfig::ParsePacks(bytes, "fuzz");
    } catch (const std::invalid_argument&) {
    }
    rook::engine::VideoClip::FromJson(bytes, "fuzz");
    rook::ui::UBBParser().Parse(bytes);
    if (auto bundle = rook::engine::AssetBundle::LoadFromMemory(std::string(bytes))) {
        for (const auto& name : bundle->GetAllAssetNames()) bundle->LoadAsset(name);
        bundle->Unload(true);
    }
    return 0;
}
