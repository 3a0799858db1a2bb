#pragma once
// Reads a UI package description (JSON, docs/formats.md "UI packages") into package items.
// Everything is checked here, so a package that was added builds without surprises.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/PackageItem.h"

namespace rook::ui {

struct PackageData {
    std::string id;
    std::string name;
    std::vector<std::shared_ptr<PackageItem>> items;
};

class PackageReader {
public:
    // `defaultName` is taken when the description has no "name". Throws std::runtime_error
    // naming what was wrong and where.
    static PackageData Read(std::string_view text, const std::string& defaultName);
};

}  // namespace rook::ui
