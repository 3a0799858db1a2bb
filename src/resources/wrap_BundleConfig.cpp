// The pack configuration for scripts, all class-level: BundleConfig.BaseDir, BundleConfig.Default,
// BundleConfig.Packs() (the settings of this run, read once), BundleConfig.Reset(), and the
// mapping rule itself (ParsePacks, ToRuntime, Match, BundleNameFor) for tools written in Lua.
// Settings travel as copies: changing one in a script changes no cached setting.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/BundleConfig.h"
#include "resources/BundleEditor.h"
#include "util/Util/Util.h"

ROOK_SCRIPT_FACE(BundleConfig) {
    using rook::BundleConfig;
    using rook::BundleSetting;
    using Settings = std::vector<BundleSetting>;
    using Md5 = std::function<std::string(const std::string&)>;
    rook::lua::ClassBuilder<BundleConfig>(env, "BundleConfig")
        .StaticProperty("BaseDir", [] { return BundleConfig::BaseDir; })
        .StaticProperty("Default", [] { return BundleConfig::Default; })
        .StaticProperty("cachedPacks",
                        []() -> std::optional<Settings> {
                            const Settings* cached = BundleConfig::Cached();
                            return cached ? std::optional<Settings>(*cached) : std::nullopt;
                        })
        .StaticProperty("LuaFileMapCache", [] { return BundleConfig::LuaFileMapCache(); },
                        [](std::optional<std::string> map) { BundleConfig::LuaFileMapCache() = std::move(map); })
        .Function("Packs", [] { return rook::BundleEditor::Packs(); })
        .Function("Reset", &BundleConfig::Reset)
        .Function("Cached",
                  []() -> std::optional<Settings> {
                      const Settings* cached = BundleConfig::Cached();
                      return cached ? std::optional<Settings>(*cached) : std::nullopt;
                  })
        .Function("SetCached", &BundleConfig::SetCached)
        .Function("ParsePacks",
                  [](std::string_view json, std::optional<std::string> source) {
                      return BundleConfig::ParsePacks(json, source.value_or("bundle"));
                  })
        .Function("WritePacks", &BundleConfig::WritePacks)
        .Function("ToRuntime", &BundleConfig::ToRuntime)
        .Function("Match", [](const Settings& runtime, std::string_view relPath) {
            return BundleConfig::Match(runtime, relPath);
        })
        // Without a digest function the shell's own cached one names MD5 bundles.
        .Function("BundleNameFor", [](const Settings& runtime, std::string_view path, std::optional<Md5> md5) {
            const Md5 digest = md5 ? *md5 : Md5([](const std::string& p) { return rook::Util::MD5Path(p); });
            return BundleConfig::BundleNameFor(runtime, path, digest);
        });
}
