/*
 * Keeps lists in first-seen order while a hash index finds each by position, so both must be
 * cleared together.
 */
#include "worldmap/MapScan.h"

namespace rook {

std::vector<int>& ColorPointMap::operator[](float key) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(key, std::vector<int>{});
    return entries_[it->second].second;
}

void ColorPointMap::clear() {
    entries_.clear();
    index_.clear();
}

}  // namespace rook
