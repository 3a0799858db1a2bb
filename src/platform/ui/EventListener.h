#pragma once
// A subscribable event: subscribers run in the order they were added; raising it with none
// does nothing. A subscriber added or removed while the event runs takes effect next time.

#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace rook::ui {

template <typename... Args>
class EventListener {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;

    // Returns the token that removes this subscriber again; 0 for an empty function. `key`
    // names the subscriber for RemoveKey (a script face keys a script function by identity).
    Token Add(Callback callback, const void* key = nullptr) {
        if (!callback) return 0;
        subscribers_.push_back({++lastToken_, key, std::move(callback)});
        return lastToken_;
    }
    void Remove(Token token) {
        std::erase_if(subscribers_, [token](const auto& s) { return s.token == token; });
    }
    // Removes the latest subscriber added with `key`; false when there is none.
    bool RemoveKey(const void* key) {
        if (!key) return false;
        for (auto it = subscribers_.rbegin(); it != subscribers_.rend(); ++it) {
            if (it->key == key) {
                subscribers_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }
    void Clear() { subscribers_.clear(); }
    bool isEmpty() const { return subscribers_.empty(); }
    std::size_t count() const { return subscribers_.size(); }

    void Call(Args... args) const {
        auto snapshot = subscribers_;
        for (const auto& s : snapshot) s.callback(args...);
    }

private:
    struct Subscriber {
        Token token;
        const void* key;
        Callback callback;
    };
    std::vector<Subscriber> subscribers_;
    Token lastToken_ = 0;
};

}  // namespace rook::ui
