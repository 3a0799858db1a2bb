#pragma once
// An editable text field. All inputs share one caret, class-wide, created when an input takes
// the focus; the restart resets it so no disposed input keeps it.

#include <memory>
#include <string>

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

    // The selection, in characters (code points) of the text: a start and a length, 0 long
    // for a bare caret place. Kept within the text: a start past the end is the end.
    int selectionStart() const { return selStart_; }
    int selectionLength() const { return selLength_; }
    // A negative length selects towards the start.
    void SetSelection(int start, int length);
    // The selected characters.
    std::string selectedText() const;
    // Puts `text` in place of the selection (at the caret place when it is empty); the
    // selection then is empty, after the new text. A focused input's caret follows.
    void ReplaceSelection(const std::string& text);
    // Characters in the text.
    int characterCount() const;
    bool focused() const;
    void Dispose() override;

    // Null until an input has taken the focus.
    static const Caret* caret();
    static void ResetCaret();

private:
    int selStart_ = 0, selLength_ = 0;
};

}  // namespace rook::ui
