#include "update/screen/UI_btn_loading.h"

namespace rook {

std::shared_ptr<UI_btn_loading> UI_btn_loading::CreateInstance() {
    return Create<UI_btn_loading>("UI_btn_loading", URL);
}

void UI_btn_loading::OnConstruct() {
    BeginMembers(*this);
    m_color = ControllerAt(0, "m_color");
    m_n7 = Child<ui::GImage>(0, "m_n7", "an image");
    m_n8 = Child<ui::GImage>(1, "m_n8", "an image");
    m_title = Child<ui::GTextField>(2, "m_title", "a text field");
}

}  // namespace rook
