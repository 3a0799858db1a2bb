#include "platform/engine/device/Platform.h"

#include <filesystem>
#include <utility>

namespace rook::engine {
namespace {

struct State {
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string persistent = Platform::AsFolder(std::filesystem::current_path().string() + "/doc");
    std::string device;
    std::string inApp;
};

State& S() {
    static State s;
    return s;
}

struct NameRow {
    RuntimePlatform platform;
    const char* name;
};
constexpr NameRow kNames[] = {
    {RuntimePlatform::Android, "android"},
    {RuntimePlatform::IPhonePlayer, "ios"},
    {RuntimePlatform::WindowsPlayer, "windows"},
    {RuntimePlatform::OSXPlayer, "macos"},
    {RuntimePlatform::LinuxPlayer, "linux"},
    {RuntimePlatform::WindowsEditor, "windows-editor"},
    {RuntimePlatform::OSXEditor, "macos-editor"},
    {RuntimePlatform::LinuxEditor, "linux-editor"},
};

}  // namespace

RuntimePlatform Platform::Current() { return S().platform; }
void Platform::Set(RuntimePlatform platform) { S().platform = platform; }

bool Platform::IsEditor() {
    switch (S().platform) {
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::LinuxEditor: return true;
        default: return false;
    }
}

std::optional<RuntimePlatform> Platform::Parse(std::string_view name) {
    for (const auto& row : kNames)
        if (name == row.name) return row.platform;
    return std::nullopt;
}

std::string Platform::Name(RuntimePlatform platform) {
    for (const auto& row : kNames)
        if (row.platform == platform) return row.name;
    return "unknown";
}

std::string Platform::AsFolder(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

const std::string& Platform::PersistentDataPath() { return S().persistent; }
void Platform::SetPersistentDataPath(std::string path) { S().persistent = AsFolder(std::move(path)); }

const std::string& Platform::DeviceDataPath() {
    State& s = S();
    if (s.device.empty()) {
        // Beside the document folder: "<doc>.device/".
        std::string doc = s.persistent;
        while (doc.size() > 1 && doc.back() == '/') doc.pop_back();
        s.device = AsFolder(doc + ".device");
    }
    return s.device;
}
const std::string& Platform::InAppPath() { return S().inApp; }
void Platform::SetInAppPath(std::string path) { S().inApp = std::move(path); }

void Platform::SetDeviceDataPath(std::string path) { S().device = path.empty() ? "" : AsFolder(std::move(path)); }

}  // namespace rook::engine
