/*
 * Keeps the selected page as an index into two parallel lists, ids and names. Selecting by name
 * looks up the index and goes through SetSelectedIndex, so both ways share its range check and
 * change event.
 */
#include "platform/ui/Controller.h"

#include <algorithm>

#include "platform/engine/device/Console.h"

namespace rook::ui {

Controller::Controller(std::string name, std::vector<std::string> pageIds, std::vector<std::string> pageNames)
    : name_(std::move(name)), pageIds_(std::move(pageIds)), pageNames_(std::move(pageNames)) {
    // Gives each page a name slot: 3 ids with 2 names leave the third named "", and surplus names
    // are dropped.
    pageNames_.resize(pageIds_.size());
    if (!pageIds_.empty()) selected_ = 0;
}

void Controller::SetSelectedIndex(int index) {
    if (index < 0 || index >= pageCount()) {
        engine::Console::Error("Controller '" + name_ + "': page index " + std::to_string(index) +
                               " out of range (" + std::to_string(pageCount()) + " pages)");
        return;
    }
    if (index == selected_) return;
    // Both indices are updated before the event, so listeners can read the old and the new page.
    previous_ = selected_;
    selected_ = index;
    onChanged.Call();
}

std::string Controller::selectedPage() const { return selected_ < 0 ? std::string() : pageNames_[selected_]; }

void Controller::SetSelectedPage(std::string_view pageName) {
    // With duplicate names the first page wins.
    auto it = std::find(pageNames_.begin(), pageNames_.end(), pageName);
    if (it == pageNames_.end()) {
        engine::Console::Error("Controller '" + name_ + "': no page named '" + std::string(pageName) + "'");
        return;
    }
    SetSelectedIndex(static_cast<int>(it - pageNames_.begin()));
}

}  // namespace rook::ui
