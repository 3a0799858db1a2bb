#pragma once
// A controller: a named list of pages, one of them selected. Scripts switch a component's
// look by selecting a page.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/EventListener.h"

namespace rook::ui {

class Controller {
public:
    Controller(std::string name, std::vector<std::string> pageIds, std::vector<std::string> pageNames);

    const std::string& name() const { return name_; }
    int pageCount() const { return static_cast<int>(pageIds_.size()); }
    const std::vector<std::string>& pageIds() const { return pageIds_; }
    const std::vector<std::string>& pageNames() const { return pageNames_; }

    // -1 when the controller has no pages.
    int selectedIndex() const { return selected_; }
    // An index outside the pages is refused with an error and the selection kept.
    void SetSelectedIndex(int index);
    // The selected page's name, "" without pages.
    std::string selectedPage() const;
    // A name that is no page is refused with an error and the selection kept.
    void SetSelectedPage(std::string_view pageName);
    int previousIndex() const { return previous_; }

    // Raised when the selection changes to another page.
    EventListener<> onChanged;

private:
    std::string name_;
    std::vector<std::string> pageIds_;
    std::vector<std::string> pageNames_;
    int selected_ = -1;
    int previous_ = -1;
};

}  // namespace rook::ui
