#pragma once
// The shell's class-wide toolbox: gzip, MD5 digests with a path cache, the bundle name offset,
// the native byte transforms, files and folders, device queries, time stamps and text helpers.
//
// Bytes travel as std::string, as the scripts see them (Lua strings). Compression, file and
// digest operations raise the UtilError family (util/UtilError.h) with a message naming the file
// or saying what was wrong; the other operations answer neutral results.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "lua/bind/Event.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/math/Rect.h"
#include "util/Util/UtilError.h"

namespace rook::lua {
class LuaRef;
}

namespace rook::engine {
class Component;
class GameObject;
class Material;
class Sprite;
class Texture2D;
class Transform;
}  // namespace rook::engine

namespace rook {

class ByteBuffer;

class Util {
public:
    using Bytes = std::string;
    // A script value handed to the numeric conversions: nil, boolean, integer, number or text.
    using Value = std::variant<std::monostate, bool, int64_t, double, std::string>;

    // The native library that holds "escape" and "strip".
    static constexpr std::string_view LUADLL = "zelua";
    // A slot for scripts; the shell itself neither raises nor watches it.
    static inline Event<> Click;

    // --- Compression: gzip (RFC 1952) at level 6; zip archives through libzip.
    static Bytes Zip(std::string_view bytes);
    // Gunzip, then UTF-8 decoding (invalid sequences become U+FFFD).
    static std::string Unzip(std::string_view bytes);
    static Bytes UnzipBytes(std::string_view bytes);
    // Replaces `target` by a zip of every file below `source` that IsIgnoreFile keeps (tested on
    // the path relative to `source`); entry names are those relative paths.
    static void PackZip(const std::string& source, const std::string& target);
    // A zip of the folder at level 6, skipping paths containing "release.zip" or "develop.zip"
    // and the archive itself; entry names are relative to `targetDir`.
    static void ZipFolder(const std::string& targetDir, const std::string& zipFile);

    // --- Digests: 32 lower-case hex digits.
    static std::string md5(std::string_view source);
    static std::string MD5ForBytes(std::string_view data);
    // md5(source), remembered both ways for MD5ToPath.
    static std::string MD5Path(const std::string& source);
    // The path MD5Path saw for `md5`, or `md5` itself.
    static std::string MD5ToPath(const std::string& md5);
    // What MD5Path remembers, both ways (path -> digest, digest -> path); only MD5Path adds.
    static const std::unordered_map<std::string, std::string>& PathDigests() { return cachedMD5; }
    static const std::unordered_map<std::string, std::string>& DigestPaths() { return md5ToPath; }
    // Streams the file; any failure raises FileError "md5file() fail, error:" + reason.
    static std::string md5file(const std::string& file);
    // 32-bit FNV-1a with a final avalanche mix; the bundle name hash.
    static int32_t ComputeHash(std::string_view data);

    // --- Bundle name offset and the native transforms of "zelua".
    static Bytes Escape(std::string_view content);
    // Unwraps a wrapped script package; other bytes come back unchanged. A damaged wrapped
    // package raises UtilError.
    static Bytes Strip(std::string_view content);
    // The bytes a bundle file written for `name` carries before its data.
    static Bytes NameBytes(std::string_view name);
    static int32_t Offset(std::string_view name);

    // --- Files. Failures raise FileError naming the path.
    static void WriteFile(const std::string& path, std::string_view bytes, bool compress);
    static void WriteTextFile(const std::string& path, std::string_view content, bool compress);
    static void EnsureHaveDir(const std::string& path);
    static void DeleteFile(const std::string& path);
    static void DeleteDir(const std::string& path);
    // Copies a folder tree, overwriting; files whose name contains one of `ignores` stay behind.
    static void DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName,
                              const std::vector<std::string>& ignores = {});
    static bool IsIgnoreFile(std::string_view path);
    static int64_t fileSize(const std::string& file);
    // The whole file as UTF-8 text, without a leading byte-order mark.
    static std::string GetFileText(const std::string& path);
    // Copies in blocks of 4096 bytes until `src` is exhausted.
    static void CopyTo(std::istream& src, std::ostream& dest);
    // The same for the scripts' streams: from `src`'s position to its end, written at `dest`'s
    // position; both positions move past what was copied. A closed buffer, or a fixed `dest`
    // too small for the bytes, raises ByteBufferError (what fitted before stays written).
    static void CopyTo(ByteBuffer& src, ByteBuffer& dest);

    // --- Device and platform, answered by the platform setting (engine::Platform).
    static bool IsAndroid();
    static bool IsEditor();
    static bool IsWin();
    static bool IsIos();
    static std::string GetPlatformStr();
    static std::string GetDeviceOS();
    static std::string GetUdid();
    static std::string GetDeviceId();
    static std::string GetDevice();
    static std::string GetDeviceMemory();
    static int32_t GetSystemInfoProcessorFrequency();
    static int32_t GetProcessorCount();
    static std::string GetLocalLanguage();
    static std::string GetCountry();
    static std::string GetPlatformUrl();
    // The last local address of the family (0 IPv4, 1 IPv6), "" when there is none.
    static std::string GetLocalIP(int32_t Addfam);
    // Asks the platform for the advertising identifier; its arrival raises "SetAdVertisingID"
    // on the event bus (AdvertisingIdArrived).
    static void GetDeviceAdId();
    static void SetMultiTouchEnabled(bool value);
    static void MonoGc();
    static void ResourcesUnloadUnusedAssets();
    static void GetStartMemoryLeakCheck();
    static void GetCurrentMemoryLeakCheck();
    static void GetConpareMemoryLeakCheck();
    static std::string ModeInfo();

    // --- Time since 1970-01-01 UTC.
    static int64_t GetTime();
    static int64_t GetNowMS();
    static int64_t GetTimestamp();
    // Seconds of a moment given in milliseconds, rounded to nearest, halves to even.
    static int64_t TimestampOf(int64_t unixMs);

    // --- Text and numbers.
    static int32_t GetGBLength(std::string_view utf8String);
    static std::string GetStringByLimit(std::string_view utf8String, int32_t limit);
    static std::string ClearEmoji(std::string_view str);
    static std::string Uid(std::string_view uid);
    // Standard Base64 (whitespace ignored, padding required); anything else raises UtilError.
    static Bytes FromBase64String(std::string_view str);
    // Numbers round halves to even; texts are parsed; nil is 0; out of range raises UtilError.
    static int32_t Int(const Value& o);
    static int64_t Long(const Value& o);
    // The number rounded to 2 decimals, halves to even.
    static double Float(const Value& o);
    // Uniform in min .. max - 1 (min when they are equal).
    static int32_t Random(int32_t min, int32_t max);
    // Uniform in min .. max, both included.
    static double Random(double min, double max);

    // --- Scene objects and engine assets. Destroyed or missing objects answer null.
    // The object at the relative path `subnode` below `go`, or below `go`'s parent.
    static std::shared_ptr<engine::GameObject> Child(const std::shared_ptr<engine::GameObject>& go, std::string_view subnode);
    static std::shared_ptr<engine::GameObject> Peer(const std::shared_ptr<engine::GameObject>& go, std::string_view subnode);
    // The component of the type named `typeName` on the object at `subnode` below `go`.
    static std::shared_ptr<engine::Component> Get(const std::shared_ptr<engine::GameObject>& go, std::string_view subnode,
                                                  std::string_view typeName);
    // Destroys every component of the type named `typeName` on `go`, then adds a new one. The
    // Transform cannot be replaced: asking raises UtilError.
    static std::shared_ptr<engine::Component> Add(const std::shared_ptr<engine::GameObject>& go, std::string_view typeName);
    // Destroys every child of `go` at the end of the frame, the last child first.
    static void ClearChild(const std::shared_ptr<engine::GameObject>& go);
    static std::shared_ptr<engine::Material> GetNewMat(const std::shared_ptr<engine::Material>& mat);
    // Null, with an error, for a region outside the texture (engine::Sprite::Create).
    static std::shared_ptr<engine::Sprite> SpriteCreate(const std::shared_ptr<engine::Texture2D>& texture,
                                                        const engine::Rect& rect, const engine::Vector2& pivot);
    // Seconds the particle effect below `transform` plays; -1 when it loops, 0 without systems.
    static float ParticleSystemLength(const std::shared_ptr<engine::Transform>& transform);

    // --- Stored player settings (engine::PlayerPrefs); "" for a key never set.
    static std::string GetPlayerData(const std::string& key);
    static void SetPlayerData(const std::string& key, const std::string& value);
    static void CleanPlayerData();

    // --- The sound-bank manager (SonaraManager).
    static void PlaySESonaraSound(const std::string& soundId);
    static void PlayBGMSonaraSound(const std::string& soundId);
    static void SonaraInitCompoent();

    // --- Network (net/UtilSocket.cpp): closes the game-server connection with a Disconnected event.
    static void CloseSocket();

    // --- Script calls (lua/UtilScript.cpp). The function at the dotted path `func` of the module
    // `luaPath` (which must return a table: Log::Assert fails otherwise) or of `table`, called
    // with `args`; its results, or nullopt when there is no such function.
    static std::optional<std::vector<lua::LuaRef>> CallScriptMethod(const std::string& luaPath, const std::string& func,
                                                                    const std::vector<lua::LuaRef>& args);
    static std::optional<std::vector<lua::LuaRef>> CallMethod(const lua::LuaRef& table, const std::string& func,
                                                              const std::vector<lua::LuaRef>& args);

private:
    static inline std::unordered_map<std::string, std::string> cachedMD5;
    static inline std::unordered_map<std::string, std::string> md5ToPath;
};

// Where the platform hands over the advertising identifier GetDeviceAdId asked for: raises
// "SetAdVertisingID" with it on the event bus.
void AdvertisingIdArrived(const std::string& id);

}  // namespace rook
