#include "platform/ui/GTextInput.h"

#include "platform/engine/device/Console.h"

namespace rook::ui {
namespace {

std::unique_ptr<GTextInput::Caret>& SharedCaret() {
    static std::unique_ptr<GTextInput::Caret> caret;
    return caret;
}

}  // namespace

void GTextInput::RequestFocus() {
    if (isDisposed()) {
        engine::Console::Error("GTextInput '" + name() + "': cannot focus a disposed input");
        return;
    }
    auto& caret = SharedCaret();
    if (!caret) caret = std::make_unique<Caret>();
    caret->owner = std::static_pointer_cast<GTextInput>(shared_from_this());
    caret->position = static_cast<int>(text().size());
}

bool GTextInput::focused() const {
    const auto& caret = SharedCaret();
    return caret && caret->owner.lock().get() == this;
}

void GTextInput::Dispose() {
    if (focused()) SharedCaret()->owner.reset();
    GTextField::Dispose();
}

const GTextInput::Caret* GTextInput::caret() { return SharedCaret().get(); }

void GTextInput::ResetCaret() { SharedCaret().reset(); }

}  // namespace rook::ui
