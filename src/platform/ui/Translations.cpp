#include "platform/ui/Translations.h"

#include <utility>

namespace rook::ui {

namespace {
std::shared_ptr<const Translations::Strings>& Installed() {
    static std::shared_ptr<const Translations::Strings> strings;
    return strings;
}
}  // namespace

void Translations::Install(std::shared_ptr<const Strings> strings) { Installed() = std::move(strings); }

const std::string* Translations::Find(const std::string& key) {
    const auto& strings = Installed();
    if (!strings || key.empty()) return nullptr;
    auto it = strings->find(key);
    return it == strings->end() ? nullptr : &it->second;
}

const std::string& Translations::Translate(const std::string& key, const std::string& fallback) {
    const std::string* found = Find(key);
    return found ? *found : fallback;
}

}  // namespace rook::ui
