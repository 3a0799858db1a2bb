/*
 * Fills the members from the item's controllers and children by fixed index. A failed lookup logs
 * an error and clears the bound flag, and CreateInstance then returns null.
 */
#include "update/screen/UI_Alert.h"

namespace rook {

std::shared_ptr<UI_Alert> UI_Alert::CreateInstance() { return Create<UI_Alert>("UI_Alert", URL); }

void UI_Alert::OnConstruct() {
    // Has to come first, as the lookups below go through the owner it stores.
    BeginMembers(*this);
    m_c1 = ControllerAt(0, "m_c1");
    m_bgMask = Child<ui::GLoader>(0, "m_bgMask", "a loader");
    m_bg = Child<ui::GLoader>(1, "m_bg", "a loader");
    m_btnClose = Child<UI_btnClose>(2, "m_btnClose", "a UI_btnClose");
    m_btnRight = Child<UI_btn_loading>(3, "m_btnRight", "a UI_btn_loading");
    m_btnLeft = Child<UI_btn_loading>(4, "m_btnLeft", "a UI_btn_loading");
    m_content = Child<ui::GTextField>(5, "m_content", "a text field");
}

}  // namespace rook
