#include "platform/engine/device/SystemInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace rook::engine {
namespace {

struct State {
    std::optional<DeviceInfo> device;
    bool multiTouch = true;
};
State& S() {
    static State s;
    return s;
}

std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

int CpuMhz() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu MHz", 0) == 0) {
            auto colon = line.find(':');
            if (colon != std::string::npos) return std::atoi(line.c_str() + colon + 1);
        }
    }
    return 0;
}

// "MemTotal:       24677104 kB" -> megabytes; 0 when the line is missing.
int MeminfoMegabytes() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) == 0) return static_cast<int>(std::atoll(line.c_str() + 9) / 1024);
    }
    return 0;
}

int ProcessorCount() {
    if (const unsigned n = std::thread::hardware_concurrency(); n > 0) return static_cast<int>(n);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// The software renderer the headless player draws with. It runs on the processor and keeps
// its textures and frame buffers in main memory, so:
// - vendor id 0: it is no PCI device. In particular it is not 0x8086 on an Intel processor,
//   which the device rating reads as weak integrated Intel graphics;
// - graphics memory = system memory: there is no separate pool, everything it draws lives in
//   the memory the machine has, as on a phone whose graphics share the main memory.
// A machine that runs the player well therefore rates by its processors and memory.
constexpr int kSoftwareRendererVendorID = 0;
constexpr const char* kSoftwareRendererVendor = "Rook";
constexpr const char* kSoftwareRendererName = "Rook Software Renderer";

struct Lang {
    const char* code;
    const char* name;
};
constexpr Lang kLanguages[] = {
    {"en", "English"},   {"zh", "Chinese"},  {"ja", "Japanese"}, {"ko", "Korean"},
    {"fr", "French"},    {"de", "German"},   {"es", "Spanish"},  {"pt", "Portuguese"},
    {"ru", "Russian"},   {"it", "Italian"},  {"th", "Thai"},     {"vi", "Vietnamese"},
    {"id", "Indonesian"}, {"ar", "Arabic"},  {"tr", "Turkish"},  {"nl", "Dutch"},
    {"pl", "Polish"},    {"sv", "Swedish"},  {"he", "Hebrew"},   {"ms", "Malay"},
};

}  // namespace

std::string SystemInfo::LanguageName(std::string_view locale) {
    std::string code(locale.substr(0, locale.find_first_of("_.@")));
    for (auto& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& l : kLanguages)
        if (code == l.code) return l.name;
    return "English";
}

std::string SystemInfo::CountryCode(std::string_view locale) {
    auto us = locale.find('_');
    if (us != std::string_view::npos && us + 3 <= locale.size()) {
        std::string cc(locale.substr(us + 1, 2));
        if (std::isalpha(static_cast<unsigned char>(cc[0])) && std::isalpha(static_cast<unsigned char>(cc[1]))) {
            for (auto& c : cc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return cc;
        }
    }
    return "US";
}

DeviceInfo SystemInfo::FromHost() {
    DeviceInfo d;
    d.uniqueIdentifier = FirstLine("/etc/machine-id");
    if (d.uniqueIdentifier.empty()) d.uniqueIdentifier = "rook-headless";
    utsname u{};
    if (uname(&u) == 0) {
        d.model = std::string("Rook Headless ") + u.machine;
        d.operatingSystem = std::string(u.sysname) + " " + u.release;
    } else {
        d.model = "Rook Headless";
        d.operatingSystem = "Linux";
    }
    const char* lang = std::getenv("LC_ALL");
    if (!lang || !*lang) lang = std::getenv("LANG");
    std::string_view locale = lang ? lang : "";
    d.systemLanguage = LanguageName(locale);
    d.country = CountryCode(locale);
    d.systemMemorySize = HostMemoryMegabytes();
    d.processorCount = ProcessorCount();
    d.processorFrequency = CpuMhz();
    d.graphicsDeviceVendorID = kSoftwareRendererVendorID;
    d.graphicsDeviceVendor = kSoftwareRendererVendor;
    d.graphicsDeviceName = kSoftwareRendererName;
    d.graphicsMemorySize = d.systemMemorySize;
    return d;
}

int SystemInfo::HostMemoryMegabytes() {
    struct sysinfo info {};
    if (sysinfo(&info) == 0 && info.totalram > 0) {
        const unsigned long long unit = info.mem_unit > 0 ? info.mem_unit : 1;
        return static_cast<int>(static_cast<unsigned long long>(info.totalram) * unit / (1024 * 1024));
    }
    return MeminfoMegabytes();
}

const DeviceInfo& SystemInfo::Device() {
    State& s = S();
    if (!s.device) s.device = FromHost();
    return *s.device;
}

void SystemInfo::SetDevice(DeviceInfo info) { S().device = std::move(info); }

bool SystemInfo::multiTouchEnabled() { return S().multiTouch; }
void SystemInfo::SetMultiTouchEnabled(bool enabled) { S().multiTouch = enabled; }

}  // namespace rook::engine
