#pragma once
// The device the shell believes it runs on. Defaults are read from the host; `rook run` and
// tests can set any of them, so a bot can pose as a given phone.

#include <string>

namespace rook::engine {

struct DeviceInfo {
    std::string uniqueIdentifier;
    std::string model;
    std::string operatingSystem;
    std::string systemLanguage;  // the language's English name, e.g. "English"
    std::string country;         // two-letter region code, e.g. "US"
    int systemMemorySize = 0;    // megabytes
    int processorCount = 0;
    int processorFrequency = 0;  // MHz
    // The graphics device. The headless player draws with a software renderer on the
    // processor (FromHost says what it reports); a test or `rook run` may pose as a phone's.
    int graphicsDeviceVendorID = 0;  // the PCI vendor id, 0 for a device that is no card
    std::string graphicsDeviceVendor;
    std::string graphicsDeviceName;
    int graphicsMemorySize = 0;  // megabytes
};

class SystemInfo {
public:
    static const DeviceInfo& Device();
    static void SetDevice(DeviceInfo info);
    // Reads the host: machine id, kernel, memory, processors, locale from LANG, and the
    // figures of the software renderer.
    static DeviceInfo FromHost();
    // The host's total memory in megabytes (sysinfo, else /proc/meminfo), 0 if neither answers.
    static int HostMemoryMegabytes();

    static const std::string& deviceUniqueIdentifier() { return Device().uniqueIdentifier; }
    static const std::string& deviceModel() { return Device().model; }
    static const std::string& operatingSystem() { return Device().operatingSystem; }
    static const std::string& systemLanguage() { return Device().systemLanguage; }
    static const std::string& country() { return Device().country; }
    static int systemMemorySize() { return Device().systemMemorySize; }
    static int processorCount() { return Device().processorCount; }
    static int processorFrequency() { return Device().processorFrequency; }
    static int graphicsDeviceVendorID() { return Device().graphicsDeviceVendorID; }
    static const std::string& graphicsDeviceVendor() { return Device().graphicsDeviceVendor; }
    static const std::string& graphicsDeviceName() { return Device().graphicsDeviceName; }
    static int graphicsMemorySize() { return Device().graphicsMemorySize; }

    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // "en_US.UTF-8" → ("English", "US"); unknown parts fall back to English and US.
    static std::string LanguageName(std::string_view locale);
    static std::string CountryCode(std::string_view locale);
};

}  // namespace rook::engine
