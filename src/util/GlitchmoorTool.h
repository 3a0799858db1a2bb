#pragma once
// Start-up of the crash-reporting service.

#include <string>

namespace rook {

class GlitchmoorTool {
public:
    static GlitchmoorTool& Instance();

    // The crash reporter's app id at the service, from the package settings (set at boot).
    static inline std::string AppId;
    static inline const std::string VersionFileName = "version.txt";

    // Skipped on the Taiwan stages; elsewhere sets the version label, the user id, the log
    // hook and the exception handler.
    void InitGlitchmoorSDK();
    void SetUserId(const std::string& uid);

    // "<in-app version.txt>-<document version.txt>", each read as UTF-8 ("" when missing).
    static std::string AppVersionLabel();

private:
    GlitchmoorTool() = default;
    int logToken_ = 0;
};

}  // namespace rook
