#pragma once
// The dependency manifest of a set of bundles, taken from the manifest bundle: for each bundle
// path, the bundles it needs directly. Bundle paths are lower case; lookups lower-case too.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/scene/Object.h"

namespace rook::engine {

class AssetBundleManifest final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr std::string_view kTypeName = "AssetBundleManifest";

    using Dependencies = std::map<std::string, std::vector<std::string>, std::less<>>;

    AssetBundleManifest(Key, std::string name, Dependencies direct);

    // The ".manifest" description (docs/formats.md). A dependency the manifest does not list
    // as a bundle is warned about here, once. Null for a description that is not a JSON object.
    static std::shared_ptr<AssetBundleManifest> FromJson(std::string_view bytes, std::string name);

    std::string_view TypeName() const override { return kTypeName; }

    // Every bundle the manifest lists, sorted.
    std::vector<std::string> GetAllAssetBundles() const;
    // As listed; empty for a bundle the manifest does not know.
    std::vector<std::string> GetDirectDependencies(std::string_view bundlePath) const;
    // Direct and indirect, each once, dependencies before the bundles that need them (depth
    // first in listed order). A link that closes a cycle is warned about, once, and ignored.
    std::vector<std::string> GetAllDependencies(std::string_view bundlePath) const;

private:
    std::vector<std::string> Walk(const std::string& root) const;

    Dependencies direct_;
    mutable std::map<std::string, std::vector<std::string>, std::less<>> all_;
    mutable std::set<std::pair<std::string, std::string>> warnedLinks_;
};

}  // namespace rook::engine
