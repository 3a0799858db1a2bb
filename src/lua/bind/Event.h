#pragma once
// A subscribable event: native handlers and script functions, called in the order they were
// added; raising it with no subscribers does nothing. Scripts see it as an object with
// Add(fn) and Remove(fn) (ClassBuilder::Event). A raise calls the subscribers present when it
// began, so a handler may add or remove subscribers. A script subscriber whose environment is
// gone is skipped; one that raises a Lua error stops the raise with LuaError.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "lua/bind/LuaRef.h"

namespace rook {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Add(Handler handler) { return Insert(std::move(handler), lua::LuaRef()); }
    Token Add(lua::LuaRef function) { return Insert(Handler(), std::move(function)); }

    bool Remove(Token token) {
        return Erase([token](const Subscriber& s) { return s.token == token; });
    }
    // Removes the latest subscription of that same Lua function.
    bool Remove(const lua::LuaRef& function) {
        return Erase([&function](const Subscriber& s) { return !s.native && s.script.RawEquals(function); });
    }
    void Clear() { subscribers_.reset(); }

    std::size_t size() const noexcept { return subscribers_ ? subscribers_->size() : 0; }
    bool empty() const noexcept { return size() == 0; }

    void Raise(Args... args) const {
        const std::shared_ptr<const List> list = subscribers_;
        if (!list) return;
        for (const Subscriber& s : *list) {
            if (s.native) {
                s.native(args...);
            } else if (s.script.alive()) {
                s.script.Call(args...);
            }
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Subscriber {
        Token token;
        Handler native;
        lua::LuaRef script;
    };
    using List = std::vector<Subscriber>;

    Token Insert(Handler native, lua::LuaRef script) {
        auto next = std::make_shared<List>();
        if (subscribers_) {
            for (const Subscriber& s : *subscribers_) {
                if (s.native || s.script.alive()) next->push_back(s);
            }
        }
        const Token token = ++lastToken_;
        next->push_back(Subscriber{token, std::move(native), std::move(script)});
        subscribers_ = std::move(next);
        return token;
    }

    template <class Match>
    bool Erase(Match match) {
        if (!subscribers_) return false;
        for (auto it = subscribers_->rbegin(); it != subscribers_->rend(); ++it) {
            if (!match(*it)) continue;
            auto next = std::make_shared<List>(*subscribers_);
            next->erase(next->begin() + (std::distance(it, subscribers_->rend()) - 1));
            subscribers_ = next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
            return true;
        }
        return false;
    }

    // Replaced, never changed in place: a raise in progress keeps the list it started with.
    std::shared_ptr<const List> subscribers_;
    Token lastToken_ = 0;
};

}  // namespace rook
