#pragma once
// One pack setting of the content build: which folder it covers and how its files are grouped
// into bundles.

#include <cstdint>
#include <string>
#include <vector>

namespace rook {

enum class BundlePackStrategy : int32_t {
    LastDir = 0,       // one bundle per containing folder
    SubDirOrFile = 1,  // one bundle per first sub-folder, or per file directly inside
    SingleFile = 2,    // one bundle per file
};

struct BundleSetting {
    std::string Dir;
    BundlePackStrategy Strategy = BundlePackStrategy::LastDir;
    bool UsedMD5Name = false;
    std::string SingleNameStrip;
    std::vector<std::string> Ignores;  // read by the content build only
};

}  // namespace rook
