#pragma once
// Which device the shell runs as, and its folders. On a phone these are fixed by the OS;
// here they are settings that `rook run` fills from its command line.

#include <optional>
#include <string>
#include <string_view>

namespace rook::engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
    WindowsEditor,
    OSXEditor,
    LinuxEditor,
};

class Platform {
public:
    static RuntimePlatform Current();
    static void Set(RuntimePlatform platform);
    static bool IsEditor();

    // "android", "ios", "windows", "macos", "linux", each optionally followed by "-editor".
    static std::optional<RuntimePlatform> Parse(std::string_view name);
    static std::string Name(RuntimePlatform platform);

    // The app's writable document folder; always ends in "/".
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The device's own data folder (stored settings live here, outside the document folder,
    // so that cleaning downloaded content never erases them). Ends in "/".
    static const std::string& DeviceDataPath();
    static void SetDeviceDataPath(std::string path);

    // The in-app content (read-only): a folder, or the app package file on the Android build.
    static const std::string& InAppPath();
    static void SetInAppPath(std::string path);

    // Adds the trailing "/" a folder setting needs.
    static std::string AsFolder(std::string path);
};

}  // namespace rook::engine
