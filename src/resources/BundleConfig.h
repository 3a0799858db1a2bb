#pragma once
// The pack configuration: the list of pack settings the content build stores as the text
// asset "bundle" of the config bundle, and the rule that maps an asset path to its bundle
// path. The shell's resource manager and the content packer share this rule, so what the
// packer writes is what the shell looks for.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/BundleSetting.h"

namespace rook {

class BundleConfig {
public:
    // The content project's bundle folder; pack settings name folders below it.
    static inline const std::string BaseDir = "Assets/BundleResources";
    // The setting for paths that no pack setting covers.
    static const BundleSetting Default;

    // Parses the pack configuration (a JSON array of {"Dir", "Strategy", "MD5", "NameStrip"}
    // objects), sorted so that deeper folders come before their parents. Items that are not
    // objects or lack "Dir" are skipped with a warning; text that is not a JSON array raises
    // std::invalid_argument naming `source`.
    static std::vector<BundleSetting> ParsePacks(std::string_view json, std::string_view source = "bundle");
    // The inverse, for the content build.
    static std::string WritePacks(const std::vector<BundleSetting>& packs);

    // Runtime settings: `Dir` without the BaseDir prefix, lower case, no leading "/".
    static std::vector<BundleSetting> ToRuntime(const std::vector<BundleSetting>& packs);
    // The first runtime setting whose Dir is "" or a folder prefix of `relPath`; else Default.
    static const BundleSetting& Match(const std::vector<BundleSetting>& runtime, std::string_view relPath);
    // The bundle path of an asset path under `runtime` settings. `md5` names MD5 bundles
    // (the resource manager passes its cached digest).
    static std::string BundleNameFor(const std::vector<BundleSetting>& runtime, std::string_view path,
                                     const std::function<std::string(const std::string&)>& md5);

    // The cached settings of this run (the resource manager fills them from the config
    // bundle on first use); Reset drops them with the cached Lua file map.
    static const std::vector<BundleSetting>* Cached();
    static void SetCached(std::vector<BundleSetting> packs);
    static void Reset();
    static std::optional<std::string>& LuaFileMapCache();
};

}  // namespace rook
