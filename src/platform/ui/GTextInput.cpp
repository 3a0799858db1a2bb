/*
 * Keeps a selection counted in code points over text stored as UTF-8 bytes, and one caret shared
 * by all inputs. ReplaceSelection clamps the selection again, turns both ends into byte offsets,
 * puts in the new text and leaves an empty selection behind it. The caret counts bytes, not
 * characters, and holds its owner weakly, so having the focus does not keep an input alive.
 */
#include "platform/ui/GTextInput.h"

#include <algorithm>
#include <utility>

#include "platform/engine/device/Console.h"

namespace rook::ui {
namespace {

// Byte offset of character `index` (a code point starts at every byte that is not 10xxxxxx).
std::size_t ByteOffset(const std::string& text, int index) {
    // In "h\xC3\xA9llo" character 2 is at byte 3, as the second byte of é is skipped. An index
    // past the last character gives the size.
    std::size_t at = 0;
    for (int n = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (n++ == index) return at;
    }
    return text.size();
}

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
    // The input must already be owned by a shared_ptr, or shared_from_this throws.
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

int GTextInput::characterCount() const {
    int n = 0;
    for (char c : text()) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void GTextInput::SetSelection(int start, int length) {
    const int count = characterCount();
    // Summed as long long so that a large start plus length cannot overflow. Start 3 with length
    // -2 gives 3 to 1, swapped to 1 to 3.
    long long from = start, to = static_cast<long long>(start) + length;
    if (from > to) std::swap(from, to);
    from = std::clamp<long long>(from, 0, count);
    to = std::clamp<long long>(to, 0, count);
    selStart_ = static_cast<int>(from);
    selLength_ = static_cast<int>(to - from);
}

std::string GTextInput::selectedText() const {
    const std::size_t from = ByteOffset(text(), selStart_);
    return text().substr(from, ByteOffset(text(), selStart_ + selLength_) - from);
}

void GTextInput::ReplaceSelection(const std::string& inserted) {
    SetSelection(selStart_, selLength_);  // the text may have changed since
    std::string value = text();
    const std::size_t from = ByteOffset(value, selStart_);
    const std::size_t to = ByteOffset(value, selStart_ + selLength_);
    value.replace(from, to - from, inserted);
    SetText(value);
    int added = 0;
    for (char c : inserted) added += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The selection moves by characters, while the caret below moves by bytes.
    selStart_ += added;
    selLength_ = 0;
    if (focused()) SharedCaret()->position = static_cast<int>(from + inserted.size());
}

const GTextInput::Caret* GTextInput::caret() { return SharedCaret().get(); }

void GTextInput::ResetCaret() { SharedCaret().reset(); }

}  // namespace rook::ui
