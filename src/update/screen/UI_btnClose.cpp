#include "update/screen/UI_btnClose.h"

namespace rook {

std::shared_ptr<UI_btnClose> UI_btnClose::CreateInstance() { return Create<UI_btnClose>("UI_btnClose", URL); }

void UI_btnClose::OnConstruct() {
    BeginMembers(*this);
    m_button = ControllerAt(0, "m_button");
    m_n1 = Child<ui::GImage>(0, "m_n1", "an image");
}

}  // namespace rook
