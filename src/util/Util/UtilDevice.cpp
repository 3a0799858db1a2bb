// Device and platform queries, answered by the platform setting and the device stand-in.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "lua/ZeluaEvent.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/device/SystemInfo.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

using engine::Platform;
using engine::RuntimePlatform;
using engine::SystemInfo;

// The platform's own name, as the engine spells its enumeration.
std::string EnumName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::OSXEditor: return "OSXEditor";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    }
    return "";
}

std::string AddressText(const sockaddr* sa) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        return inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf) ? buf : "";
    }
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    if (!inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf)) return "";
    std::string text = buf;
    // Link-local addresses carry their interface as a numeric scope.
    if (in6->sin6_scope_id != 0) text += "%" + std::to_string(in6->sin6_scope_id);
    return text;
}

}  // namespace

bool Util::IsAndroid() { return Platform::Current() == RuntimePlatform::Android; }
bool Util::IsEditor() { return Platform::IsEditor(); }
bool Util::IsWin() { return Platform::Current() == RuntimePlatform::WindowsPlayer; }
bool Util::IsIos() { return Platform::Current() == RuntimePlatform::IPhonePlayer; }

std::string Util::GetPlatformStr() {
    switch (Platform::Current()) {
        case RuntimePlatform::WindowsPlayer: return "WINDOWS";
        case RuntimePlatform::IPhonePlayer: return "IPHONE";
        case RuntimePlatform::Android: return "ANDROID";
        case RuntimePlatform::WindowsEditor: return "EDITOR";
        default: return "";
    }
}

std::string Util::GetDeviceOS() {
    switch (const RuntimePlatform p = Platform::Current()) {
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::WindowsEditor: return "Editor";
        case RuntimePlatform::IPhonePlayer: return "IOS";
        case RuntimePlatform::Android: return "Android";
        default: return EnumName(p);
    }
}

std::string Util::GetUdid() { return SystemInfo::deviceUniqueIdentifier(); }

std::string Util::GetDeviceId() {
    std::string id = SystemInfo::deviceUniqueIdentifier();
    Log::Warning("获取设备ID为 {0}", id);
    return id;
}

std::string Util::GetDevice() { return SystemInfo::deviceModel(); }
std::string Util::GetDeviceMemory() { return std::to_string(SystemInfo::systemMemorySize()); }
int32_t Util::GetSystemInfoProcessorFrequency() { return SystemInfo::processorFrequency(); }
int32_t Util::GetProcessorCount() { return SystemInfo::processorCount(); }
std::string Util::GetLocalLanguage() { return SystemInfo::systemLanguage(); }
std::string Util::GetCountry() { return SystemInfo::country(); }
std::string Util::GetPlatformUrl() { return Platform::PersistentDataPath(); }
void Util::SetMultiTouchEnabled(bool value) { SystemInfo::SetMultiTouchEnabled(value); }

void Util::GetDeviceAdId() {
    // The device stand-in has no advertising service, so no identifier will arrive; a platform
    // that has one hands it to AdvertisingIdArrived.
    Log::Info("GetDeviceAdId: this device offers no advertising identifier");
}

void AdvertisingIdArrived(const std::string& id) { ZeluaEvent::Raise("SetAdVertisingID", id); }

std::string Util::GetLocalIP(int32_t Addfam) {
    const int family = Addfam == 0 ? AF_INET : Addfam == 1 ? AF_INET6 : AF_UNSPEC;
    if (family == AF_UNSPEC) return "";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string last;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != family) continue;
        if (std::string text = AddressText(a->ifa_addr); !text.empty()) last = std::move(text);
    }
    freeifaddrs(list);
    return last;
}

// Memory is managed by hand here: there is no managed heap to collect, and the engine
// stand-in keeps no cache of unused assets.
void Util::MonoGc() {}
void Util::ResourcesUnloadUnusedAssets() {}
void Util::GetStartMemoryLeakCheck() {}
void Util::GetCurrentMemoryLeakCheck() {}
void Util::GetConpareMemoryLeakCheck() {}
std::string Util::ModeInfo() { return ""; }

}  // namespace rook
