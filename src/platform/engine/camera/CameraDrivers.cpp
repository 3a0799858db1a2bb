#include "platform/engine/camera/CameraDrivers.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/Guard.h"

namespace rook::engine {
namespace {

struct Entry {
    const Component* host;
    std::uint64_t id;  // tells a fresh registration of the same host from the one a step saw
    std::function<void()> drive;
};

struct Books {
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
};

Books& B() {
    static Books books;
    return books;
}

}  // namespace

void CameraDrivers::Add(const Component& host, std::function<void()> drive) {
    Remove(host);
    auto& b = B();
    b.entries.push_back({&host, b.nextId++, std::move(drive)});
}

void CameraDrivers::Remove(const Component& host) {
    auto& e = B().entries;
    e.erase(std::remove_if(e.begin(), e.end(), [&host](const Entry& x) { return x.host == &host; }), e.end());
}

bool CameraDrivers::Contains(const Component& host) {
    const auto& e = B().entries;
    return std::any_of(e.begin(), e.end(), [&host](const Entry& x) { return x.host == &host; });
}

void CameraDrivers::RunAll() {
    std::vector<std::uint64_t> ids;
    for (const Entry& x : B().entries) ids.push_back(x.id);
    for (std::uint64_t id : ids) {
        // Look it up again: an earlier driver may have removed it (and the list may have moved).
        const auto& e = B().entries;
        auto it = std::find_if(e.begin(), e.end(), [id](const Entry& x) { return x.id == id; });
        if (it == e.end()) continue;
        const Component* host = it->host;
        std::function<void()> drive = it->drive;  // a copy: the driver may remove itself
        Guard::Run(*host, "DriveCamera", drive);
    }
}

void CameraDrivers::Clear() { B().entries.clear(); }

}  // namespace rook::engine
