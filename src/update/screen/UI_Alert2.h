/*
 * Declares a dialog built like UI_Alert, with a title field and confirm and cancel buttons but no
 * controller. Callers should use CreateInstance and check for null, since constructing the class
 * directly leaves every member null.
 */
#pragma once
// The titled confirm dialog, item "Alert2" of the "HotUpdate" package: data repair.

#include <memory>

#include "platform/ui/GComponent.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GTextField.h"
#include "update/screen/UI_Bound.h"
#include "update/screen/UI_btnClose.h"
#include "update/screen/UI_btn_loading.h"

namespace rook {

class UI_Alert2 : public ui::GComponent, public UI_Bound {
public:
    // Serves both as the key for registering the factory and as the address CreateInstance builds
    // from, so the two cannot drift apart.
    static constexpr const char* URL = "ui://7j8fcjo5a0nlv";

    UI_Alert2() : UI_Bound("UI_Alert2") {}
    static std::shared_ptr<UI_Alert2> CreateInstance();

    std::shared_ptr<ui::GLoader> m_bgMask;
    std::shared_ptr<ui::GLoader> m_bg;
    std::shared_ptr<UI_btnClose> m_btnClose;
    std::shared_ptr<UI_btn_loading> m_btnConfirm;
    std::shared_ptr<UI_btn_loading> m_btnCancel;
    std::shared_ptr<ui::GTextField> m_content;
    std::shared_ptr<ui::GTextField> m_title;

protected:
    void OnConstruct() override;
};

}  // namespace rook
