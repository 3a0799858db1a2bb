/*
 * Builds an item's URL by plain joining, without a separator.
 */
#include "platform/ui/PackageItem.h"

namespace rook::ui {

std::string PackageItem::url() const { return "ui://" + packageId + id; }

}  // namespace rook::ui
