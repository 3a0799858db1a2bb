/*
 * Carries an unfinished message, or the skipping of an oversized one, from one Feed to the next,
 * so reads may split anywhere.
 */
#include "platform/webview/DevToolsFramer.h"

namespace rook::webview {

std::vector<std::string> DevToolsFramer::Feed(std::string_view bytes) {
    std::vector<std::string> out;
    while (!bytes.empty()) {
        size_t nul = bytes.find('\0');
        std::string_view piece = bytes.substr(0, nul);
        if (!skipping_) {
            // With a cap of 4, "ab" then "cde" makes 5 and is dropped; exactly 4 passes.
            if (partial_.size() + piece.size() > max_) {
                partial_.clear();
                skipping_ = true;
                ++dropped_;
            } else {
                partial_.append(piece);
            }
        }
        if (nul == std::string_view::npos) break;
        if (!skipping_) out.push_back(std::move(partial_));
        // A moved-from string's content is unspecified, so empty it before the next message.
        partial_.clear();
        skipping_ = false;
        bytes.remove_prefix(nul + 1);
    }
    return out;
}

}  // namespace rook::webview
