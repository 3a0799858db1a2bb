/*
 * Reads a table of which bundle needs which and answers for the direct and for the complete
 * dependencies of a bundle. FromJson lowers the paths and drops repeated ones, so the queries need
 * only lower their argument. GetAllDependencies has Walk search depth first, then keeps the
 * result; since the table does not change after construction, that cache cannot go stale.
 */
#include "platform/engine/assets/AssetBundleManifest.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/assets/AssetJson.h"
#include "platform/engine/device/Console.h"

namespace rook::engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

AssetBundleManifest::AssetBundleManifest(Key, std::string name, Dependencies direct)
    : Object(std::move(name)), direct_(std::move(direct)) {}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view bytes, std::string name) {
    const std::string what = "AssetBundleManifest '" + name + "'";
    auto json = AssetJson::Parse(bytes, what);
    if (!json) return nullptr;
    Dependencies direct;
    for (const auto& [key, value] : json->items()) {
        std::string bundle = Lower(key);
        // Keys that differ only in case meet here: "UI/Shop" and "ui/shop" are one bundle, and the
        // one met first is kept.
        if (direct.contains(bundle)) {
            Console::Warning(what + ": the bundle '" + bundle + "' is listed twice; the first list is used");
            continue;
        }
        // Makes the entry before the value is checked, so a bundle with a malformed list is still
        // listed, with no dependencies.
        std::vector<std::string>& deps = direct[bundle];
        if (!value.is_array()) {
            AssetJson::Warn(what, key, "an array of bundle paths");
            continue;
        }
        for (const auto& item : value) {
            if (!item.is_string()) {
                Console::Warning(what + ": a dependency of '" + bundle + "' is not a bundle path; left out");
                continue;
            }
            std::string dep = Lower(item.get<std::string>());
            // Compared after lowering, so ["d", "D"] leaves a single "d".
            if (std::find(deps.begin(), deps.end(), dep) == deps.end()) deps.push_back(std::move(dep));
        }
    }
    // Runs once the table is complete, as a bundle may name one listed further on. An unlisted
    // dependency is only reported and stays in the results.
    for (const auto& [bundle, deps] : direct) {
        for (const auto& dep : deps) {
            if (!direct.contains(dep)) {
                Console::Warning(what + ": '" + bundle + "' depends on '" + dep +
                                 "', which the manifest does not list as a bundle");
            }
        }
    }
    return std::make_shared<AssetBundleManifest>(Key{}, std::move(name), std::move(direct));
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    CheckAlive();
    std::vector<std::string> names;
    names.reserve(direct_.size());
    for (const auto& [bundle, deps] : direct_) names.push_back(bundle);
    return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundlePath) const {
    CheckAlive();
    auto it = direct_.find(Lower(bundlePath));
    return it == direct_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundlePath) const {
    CheckAlive();
    std::string root = Lower(bundlePath);
    auto cached = all_.find(root);
    if (cached != all_.end()) return cached->second;
    std::vector<std::string> deps = direct_.contains(root) ? Walk(root) : std::vector<std::string>{};
    all_.emplace(std::move(root), deps);
    return deps;
}

// Depth first without recursion, so a long chain cannot exhaust the stack.
std::vector<std::string> AssetBundleManifest::Walk(const std::string& root) const {
    // Frames point at a list, so a bundle the manifest does not list needs an empty one that
    // outlasts the walk.
    static const std::vector<std::string> kNone;
    // No mark means not met yet, OnPath that its dependencies are still being walked, Done that it
    // is finished.
    enum class Mark { OnPath, Done };
    std::unordered_map<std::string, Mark> marks{{root, Mark::OnPath}};
    // The pointers lead to `root` or into direct_, neither of which moves during the walk. `next`
    // is where to go on once a dependency is finished.
    struct Frame {
        const std::string* bundle;
        const std::vector<std::string>* deps;
        std::size_t next = 0;
    };
    auto depsOf = [this](const std::string& bundle) -> const std::vector<std::string>* {
        auto it = direct_.find(bundle);
        return it == direct_.end() ? &kNone : &it->second;
    };
    std::vector<Frame> path{{&root, depsOf(root)}};
    std::vector<std::string> order;
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next == top.deps->size()) {
            marks[*top.bundle] = Mark::Done;
            // A bundle is added after all it needs. The root, alone on the path at the end, is
            // left out of its own list.
            if (path.size() > 1) order.push_back(*top.bundle);
            path.pop_back();
            continue;
        }
        // The position is advanced before the push below, which may move the frames and leave
        // `top` dangling; `dep` refers into direct_ and stays valid.
        const std::string& dep = (*top.deps)[top.next++];
        auto mark = marks.find(dep);
        // A dependency that is Done falls through both branches, as it stands in `order` already.
        // One still OnPath closes a cycle; warnedLinks_ is shared by all walks, so a link is
        // reported once even when other roots meet it again.
        if (mark == marks.end()) {
            marks.emplace(dep, Mark::OnPath);
            path.push_back({&dep, depsOf(dep)});
        } else if (mark->second == Mark::OnPath && warnedLinks_.emplace(*top.bundle, dep).second) {
            std::string cycle;
            bool inCycle = false;
            // Starts printing at `dep`, since frames before it only lead to the cycle. With a, b,
            // c on the path and a link from c to a, this gives 'a' -> 'b' -> 'c' -> and the
            // message adds the closing 'a'.
            for (const Frame& f : path) {
                inCycle = inCycle || *f.bundle == dep;
                if (inCycle) cycle += "'" + *f.bundle + "' -> ";
            }
            Console::Warning("AssetBundleManifest '" + storedName() + "': the dependencies form a cycle " + cycle +
                             "'" + dep + "'; the link from '" + *top.bundle + "' to '" + dep + "' is ignored");
        }
    }
    return order;
}

}  // namespace rook::engine
