// Util for scripts: every class-wide operation, bytes being Lua strings. The scripts' streams
// are byte buffers, so CopyTo copies between two of them. Failures of the file, digest and
// compression operations become Lua errors naming the file or what was wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/ByteBuffer.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "util/Util/Util.h"

namespace {

using rook::Util;
using rook::lua::LuaRef;
using rook::lua::Varargs;

// A script value for the numeric conversions; tables, functions and objects are refused.
Util::Value ValueOf(const LuaRef& v, const char* function) {
    switch (v.type()) {
    case LUA_TNONE:
    case LUA_TNIL: return std::monostate{};
    case LUA_TBOOLEAN: return v.As<bool>();
    case LUA_TNUMBER:
        try {
            return v.As<int64_t>();
        } catch (const std::exception&) {
            return v.As<double>();
        }
    case LUA_TSTRING: return v.As<std::string>();
    default:
        throw rook::lua::LuaError(std::string("bad argument #1 to '") + function + "' (number or string expected, got " +
                                  v.typeName() + ")");
    }
}

// Lua 5.4 keeps integers and floats apart: Random(0, 10) draws an integer, Random(0.0, 1.0) a
// real, whatever the values.
bool IsInteger(const LuaRef& v) {
    lua_State* L = v.state();
    if (!L || v.type() != LUA_TNUMBER) return false;
    v.Push(L);
    const bool integer = lua_isinteger(L, -1) != 0;
    lua_pop(L, 1);
    return integer;
}

std::string RandomArgument(int n) { return "bad argument #" + std::to_string(n) + " to 'Util.Random' ("; }

int32_t Int32Argument(const LuaRef& v, int n) {
    try {
        return v.As<int32_t>();
    } catch (const std::exception&) {
        throw rook::lua::LuaError(RandomArgument(n) + "integer out of the 32-bit range)");
    }
}

LuaRef Random(const LuaRef& min, const LuaRef& max) {
    if (min.type() != LUA_TNUMBER) throw rook::lua::LuaError(RandomArgument(1) + "number expected, got " + min.typeName() + ")");
    if (max.type() != LUA_TNUMBER) throw rook::lua::LuaError(RandomArgument(2) + "number expected, got " + max.typeName() + ")");
    lua_State* L = min.state();
    if (IsInteger(min) && IsInteger(max)) {
        lua_pushinteger(L, Util::Random(Int32Argument(min, 1), Int32Argument(max, 2)));
    } else {
        lua_pushnumber(L, Util::Random(min.As<double>(), max.As<double>()));
    }
    LuaRef result(L, -1);
    lua_pop(L, 1);
    return result;
}

Varargs Results(std::optional<std::vector<LuaRef>> results) {
    Varargs out;
    if (results) out.values = std::move(*results);
    return out;
}

}  // namespace

ROOK_SCRIPT_FACE(Util) {
    rook::lua::ClassBuilder<Util>(env, "Util")
        .StaticField("LUADLL", &Util::LUADLL)
        .StaticEvent("Click", &Util::Click)
        // Compression.
        .Function("Zip", &Util::Zip)
        .Function("Unzip", &Util::Unzip)
        .Function("UnzipBytes", &Util::UnzipBytes)
        .Function("PackZip", &Util::PackZip)
        .Function("ZipFolder", &Util::ZipFolder)
        // Digests.
        .Function("md5", &Util::md5)
        .Function("MD5ForBytes", &Util::MD5ForBytes)
        .Function("MD5Path", &Util::MD5Path)
        .Function("MD5ToPath", &Util::MD5ToPath)
        // The caches read as tables, copies taken when read: scripts cannot make MD5ToPath lie.
        .StaticProperty("cachedMD5", [] { return Util::PathDigests(); })
        .StaticProperty("md5ToPath", [] { return Util::DigestPaths(); })
        .Function("md5file", &Util::md5file)
        .Function("ComputeHash", &Util::ComputeHash)
        // Bundle name offset and the native transforms.
        .Function("Escape", &Util::Escape)
        .Function("Strip", &Util::Strip)
        .Function("NameBytes", &Util::NameBytes)
        .Function("Offset", &Util::Offset)
        // Files.
        .Function("WriteFile", [](const std::string& path, const std::string& bytes, std::optional<bool> compress) {
            Util::WriteFile(path, bytes, compress.value_or(false));
        })
        .Function("WriteTextFile", [](const std::string& path, const std::string& text, std::optional<bool> compress) {
            Util::WriteTextFile(path, text, compress.value_or(false));
        })
        .Function("EnsureHaveDir", &Util::EnsureHaveDir)
        .Function("DeleteFile", &Util::DeleteFile)
        .Function("DeleteDir", &Util::DeleteDir)
        .Function("DirectoryCopy",
                  [](const std::string& source, const std::string& dest, std::optional<std::vector<std::string>> ignores) {
                      Util::DirectoryCopy(source, dest, ignores.value_or(std::vector<std::string>{}));
                  })
        .Function("IsIgnoreFile", &Util::IsIgnoreFile)
        .Function("fileSize", &Util::fileSize)
        .Function("GetFileText", &Util::GetFileText)
        .Function("CopyTo", [](rook::ByteBuffer& src, rook::ByteBuffer& dest) { Util::CopyTo(src, dest); })
        // Device and platform.
        .Function("IsAndroid", &Util::IsAndroid)
        .Function("IsEditor", &Util::IsEditor)
        .Function("IsWin", &Util::IsWin)
        .Function("IsIos", &Util::IsIos)
        .Function("GetPlatformStr", &Util::GetPlatformStr)
        .Function("GetDeviceOS", &Util::GetDeviceOS)
        .Function("GetUdid", &Util::GetUdid)
        .Function("GetDeviceId", &Util::GetDeviceId)
        .Function("GetDevice", &Util::GetDevice)
        .Function("GetDeviceMemory", &Util::GetDeviceMemory)
        .Function("GetSystemInfoProcessorFrequency", &Util::GetSystemInfoProcessorFrequency)
        .Function("GetProcessorCount", &Util::GetProcessorCount)
        .Function("GetLocalLanguage", &Util::GetLocalLanguage)
        .Function("GetCountry", &Util::GetCountry)
        .Function("GetPlatformUrl", &Util::GetPlatformUrl)
        .Function("GetLocalIP", &Util::GetLocalIP)
        .Function("GetDeviceAdId", &Util::GetDeviceAdId)
        .Function("SetMultiTouchEnabled", &Util::SetMultiTouchEnabled)
        .Function("MonoGc", &Util::MonoGc)
        .Function("ResourcesUnloadUnusedAssets", &Util::ResourcesUnloadUnusedAssets)
        .Function("GetStartMemoryLeakCheck", &Util::GetStartMemoryLeakCheck)
        .Function("GetCurrentMemoryLeakCheck", &Util::GetCurrentMemoryLeakCheck)
        .Function("GetConpareMemoryLeakCheck", &Util::GetConpareMemoryLeakCheck)
        .Function("ModeInfo", &Util::ModeInfo)
        // Time.
        .Function("GetTime", &Util::GetTime)
        .Function("GetNowMS", &Util::GetNowMS)
        .Function("GetTimestamp", &Util::GetTimestamp)
        .Function("TimestampOf", &Util::TimestampOf)
        // Text and numbers.
        .Function("GetGBLength", &Util::GetGBLength)
        .Function("GetStringByLimit", &Util::GetStringByLimit)
        .Function("ClearEmoji", &Util::ClearEmoji)
        .Function("Uid", &Util::Uid)
        .Function("FromBase64String", &Util::FromBase64String)
        .Function("Int", [](const LuaRef& o) { return Util::Int(ValueOf(o, "Util.Int")); })
        .Function("Long", [](const LuaRef& o) { return Util::Long(ValueOf(o, "Util.Long")); })
        .Function("Float", [](const LuaRef& o) { return Util::Float(ValueOf(o, "Util.Float")); })
        .Function("Random", &Random)
        // Scene objects and engine assets.
        .Function("Child", &Util::Child)
        .Function("Peer", &Util::Peer)
        // Component types go by name: Util.Get(go, "a/b", "Image"), Util.Add(go, "Image").
        .Function("Get", &Util::Get)
        .Function("Add", &Util::Add)
        .Function("ClearChild", &Util::ClearChild)
        .Function("GetNewMat", &Util::GetNewMat)
        .Function("SpriteCreate", &Util::SpriteCreate)
        .Function("ParticleSystemLength", &Util::ParticleSystemLength)
        // Stored player settings.
        .Function("GetPlayerData", &Util::GetPlayerData)
        .Function("SetPlayerData", &Util::SetPlayerData)
        .Function("CleanPlayerData", &Util::CleanPlayerData)
        // The sound-bank manager.
        .Function("PlaySESonaraSound", &Util::PlaySESonaraSound)
        .Function("PlayBGMSonaraSound", &Util::PlayBGMSonaraSound)
        .Function("SonaraInitCompoent", &Util::SonaraInitCompoent)
        // Network.
        .Function("CloseSocket", &Util::CloseSocket)
        // Script calls: the function's results, or nothing when there is no such function.
        .Function("CallScriptMethod", [](const std::string& luaPath, const std::string& func, Varargs args) {
            return Results(Util::CallScriptMethod(luaPath, func, args.values));
        })
        .Function("CallMethod", [](const LuaRef& table, const std::string& func, Varargs args) {
            return Results(Util::CallMethod(table, func, args.values));
        });
}
