#pragma once
// An editable text field. All inputs share one caret, class-wide, created when an input takes
// the focus; the restart resets it so no disposed input keeps it.

#include <memory>

#include "platform/ui/GTextField.h"

namespace rook::ui {

class GTextInput : public GTextField {
public:
    struct Caret {
        std::weak_ptr<GTextInput> owner;
        int position = 0;  // in bytes of the text
    };

    GTextInput() : GTextField(ObjectType::TextInput) {}

    // Takes the caret, placed at the end of the text.
    void RequestFocus();
    bool focused() const;
    void Dispose() override;

    // Null until an input has taken the focus.
    static const Caret* caret();
    static void ResetCaret();
};

}  // namespace rook::ui
