#include "lua/LuaModule.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "lua/bind/LuaError.h"
#include "lua/CustomLuaExtension.h"
#include "resources/ResMgr/ResMgr.h"
#include "sdk/InitSdk.h"
#include "util/AsciiCase.h"
#include "util/Log.h"

namespace rook {
namespace {


// The module name as the body of a single-quoted Lua string, so no name can break the chunk.
std::string QuotedBody(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03u", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The start-up milestones of the Lua host go to the SDK facade's event reports.
void TrackGameEvent(const std::string& name) { InitSdk::trackGameEventVq(name, "", ""); }

}  // namespace

LuaModule& LuaModule::Instance() {
    static LuaModule* instance = new LuaModule();  // never freed: scripts may outlive static teardown
    return *instance;
}

LuaModule::LuaModule() {
    TrackGameEvent("StartLuaEnv");
    CreateEnv();
    TrackGameEvent("LuaEnvRegisterAll");
}

void LuaModule::CreateEnv() {
    auto env = std::make_unique<lua::LuaEnv>();
    env->AddLoader([](std::string& name) { return CustomLoader(name); });
    CustomLuaExtension::RegisterAll(*env);
    _luaEnv = std::move(env);
}

void LuaModule::ReCreate() {
    LuaModule& self = Instance();
    if (self._luaEnv) self._luaEnv->Dispose();  // refused while Lua code runs in it
    self._luaEnv.reset();
    self._importCache.clear();
    self.CreateEnv();
}

lua::LuaEnv& LuaModule::luaEnv() {
    if (!_luaEnv) throw lua::LuaError("the Lua environment is being recreated");
    return *_luaEnv;
}

void LuaModule::ClearAllCache() { _importCache.clear(); }

lua::LuaRef LuaModule::Import(std::string_view fileName) {
    std::string key = AsciiLower(fileName);
    if (auto it = _importCache.find(key); it != _importCache.end()) return it->second;
    lua::LuaRef value = CallScript(key);
    _importCache.emplace(std::move(key), value);
    return value;
}

lua::LuaRef LuaModule::CallScript(std::string_view path) {
    std::vector<lua::LuaRef> values = luaEnv().DoString("return require('" + QuotedBody(path) + "')", "chunk");
    // Lua 5.4's require answers the loader data second; the module's value is the first.
    if (values.empty()) return {};
    return std::move(values.front());
}

lua::LuaRef LuaModule::CreateByNew(std::string_view luaPath, const lua::LuaRef& target) {
    lua::LuaRef module = Import(luaPath);
    if (!module.isTable())
        throw lua::LuaError("CreateByNew: script '" + std::string(luaPath) + "' returned a " + module.typeName() +
                            ", not a table with a function New");
    lua::LuaRef create = module.Get("New");
    if (!create.isFunction())
        throw lua::LuaError("CreateByNew: script '" + std::string(luaPath) + "' has no function New");
    lua::LuaRef object = create.Call<lua::LuaRef>(target);
    return object.isTable() ? object : lua::LuaRef{};
}

std::optional<Util::Bytes> LuaModule::CustomLoader(std::string& filepath) {
    std::string relPath = AsciiLower(filepath + ".lua");
    Util::Bytes bytes = ResMgr::GetLuaFile(relPath);
    if (bytes.empty()) return std::nullopt;
    filepath = std::move(relPath);
    return bytes;
}

}  // namespace rook
