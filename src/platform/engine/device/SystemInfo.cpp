#include "platform/engine/device/SystemInfo.h"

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
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        d.systemMemorySize = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    d.processorCount = static_cast<int>(std::thread::hardware_concurrency());
    d.processorFrequency = CpuMhz();
    return d;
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
