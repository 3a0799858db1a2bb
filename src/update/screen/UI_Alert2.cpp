/*
 * Takes the dialog's parts from the item by child index, so reordering the item's children means
 * changing the numbers here. One missing or mistyped part makes CreateInstance return null.
 */
#include "update/screen/UI_Alert2.h"

namespace rook {

std::shared_ptr<UI_Alert2> UI_Alert2::CreateInstance() { return Create<UI_Alert2>("UI_Alert2", URL); }

void UI_Alert2::OnConstruct() {
    BeginMembers(*this);
    m_bgMask = Child<ui::GLoader>(0, "m_bgMask", "a loader");
    m_bg = Child<ui::GLoader>(1, "m_bg", "a loader");
    // Succeeds only if the child was itself built as a UI_btnClose.
    m_btnClose = Child<UI_btnClose>(2, "m_btnClose", "a UI_btnClose");
    m_btnConfirm = Child<UI_btn_loading>(3, "m_btnConfirm", "a UI_btn_loading");
    m_btnCancel = Child<UI_btn_loading>(4, "m_btnCancel", "a UI_btn_loading");
    m_content = Child<ui::GTextField>(5, "m_content", "a text field");
    m_title = Child<ui::GTextField>(6, "m_title", "a text field");
}

}  // namespace rook
