/*
 * Registers one factory per component class under that class's URL, so the toolkit builds such an
 * item as a fresh, default-constructed instance. BindAll has to run before any CreateInstance:
 * UI_Bound::Create logs an error and returns null for an item built as another type.
 */
#include "update/screen/HotUpdateBinder.h"

#include <memory>

#include "platform/ui/UIObjectFactory.h"
#include "update/screen/UI_Alert.h"
#include "update/screen/UI_Alert2.h"
#include "update/screen/UI_HotUpdate.h"
#include "update/screen/UI_btnCS.h"
#include "update/screen/UI_btnClose.h"
#include "update/screen/UI_btnRepair.h"
#include "update/screen/UI_btn_loading.h"
#include "update/screen/UI_progressBar.h"

namespace rook {
namespace {

template <class T>
void Bind() {
    ui::UIObjectFactory::SetPackageItemExtension(T::URL, [] { return std::make_shared<T>(); });
}

}  // namespace

void HotUpdateBinder::BindAll() {
    Bind<UI_btn_loading>();
    Bind<UI_btnClose>();
    Bind<UI_btnCS>();
    Bind<UI_btnRepair>();
    Bind<UI_HotUpdate>();
    Bind<UI_progressBar>();
    Bind<UI_Alert>();
    Bind<UI_Alert2>();
}

}  // namespace rook
