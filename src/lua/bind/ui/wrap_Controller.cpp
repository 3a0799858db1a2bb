// Controllers for scripts: the selected page by index or by name, and the change event.

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/Controller.h"

ROOK_SCRIPT_FACE(Controller) {
    using rook::ui::Controller;
    rook::lua::ClassBuilder<Controller>(env, "Controller")
        .Property("name", &Controller::name)
        .Property("pageCount", &Controller::pageCount)
        .Property("pageNames", &Controller::pageNames)
        .Property("selectedIndex", &Controller::selectedIndex, &Controller::SetSelectedIndex)
        .Property("selectedPage", &Controller::selectedPage,
                  [](Controller& c, const std::string& page) { c.SetSelectedPage(page); })
        .Property("previousIndex", &Controller::previousIndex)
        .EventProperty("onChanged", [](const std::shared_ptr<Controller>& c) {
            return std::shared_ptr<rook::ui::EventListener<>>(c, &c->onChanged);
        });
}
