#pragma once
// A subscribable event: subscribers run in the order they were added; raising it with none
// does nothing. A subscriber added or removed while the event runs takes effect next time.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace rook::ui {

template <typename... Args>
class EventListener {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;

    // Returns the token that removes this subscriber again; 0 for an empty function.
    Token Add(Callback callback) {
        if (!callback) return 0;
        subscribers_.emplace_back(++lastToken_, std::move(callback));
        return lastToken_;
    }
    void Remove(Token token) {
        std::erase_if(subscribers_, [token](const auto& s) { return s.first == token; });
    }
    void Clear() { subscribers_.clear(); }
    bool isEmpty() const { return subscribers_.empty(); }
    std::size_t count() const { return subscribers_.size(); }

    void Call(Args... args) const {
        auto snapshot = subscribers_;
        for (const auto& [token, callback] : snapshot) callback(args...);
    }

private:
    std::vector<std::pair<Token, Callback>> subscribers_;
    Token lastToken_ = 0;
};

}  // namespace rook::ui
