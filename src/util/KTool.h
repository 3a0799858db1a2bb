#pragma once
// Small checks on the device's folders.

#include <string>

namespace rook {

class KTool {
public:
    // Whether a new file can be created, written and deleted in the folder. Never raises.
    static bool HasWriteAccessToFolder(const std::string& folderPath);
};

}  // namespace rook
