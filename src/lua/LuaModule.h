#pragma once
// The one Lua environment of the shell. It loads scripts from the content (the Lua file map
// and its script bundles, or the project's "Product/Lua/" in the editor's direct-read mode),
// registers the built-in modules, imports modules by name with a cache, and builds script
// objects through a module's "New". A restart throws the environment away and makes a new
// one (ReCreate); every native holder of a script value must have let go before that.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lua/bind/LuaEnv.h"
#include "lua/bind/LuaRef.h"
#include "util/Util/Util.h"

namespace rook {

class LuaModule {
public:
    // The one module object; the first use creates the environment.
    static LuaModule& Instance();
    // Replaces the environment by a fresh one and empties the import cache.
    static void ReCreate();

    LuaModule(const LuaModule&) = delete;
    LuaModule& operator=(const LuaModule&) = delete;

    // The environment; throws LuaError while there is none (inside a recreation).
    lua::LuaEnv& luaEnv();

    void ClearAllCache();
    // The value module `fileName` returned, cached by its lower-cased name (nil included). A
    // module that fails to load raises LuaError and leaves nothing cached.
    lua::LuaRef Import(std::string_view fileName);
    // Runs "return require('path')" and answers what the module returned.
    lua::LuaRef CallScript(std::string_view path);
    // The first value of module.New(target) when it is a table; an empty handle otherwise.
    // A module that is not a table, or has no function "New", raises LuaError naming it.
    lua::LuaRef CreateByNew(std::string_view luaPath, const lua::LuaRef& target);
    template <class T>
    lua::LuaRef CreateByNew(std::string_view luaPath, const T& target) {
        return CreateByNew(luaPath, luaEnv().MakeRef(target));
    }

    // The script loader: the chunk of `filepath` (module name), renamed to its file path,
    // or nothing when the content has no such script.
    static std::optional<Util::Bytes> CustomLoader(std::string& filepath);

private:
    LuaModule();
    void CreateEnv();

    std::unique_ptr<lua::LuaEnv> _luaEnv;
    std::unordered_map<std::string, lua::LuaRef> _importCache;
};

}  // namespace rook
