#pragma once
// What the component classes bound to items of the "HotUpdate" package share: taking their
// members by index (or name) when the toolkit builds them, and refusing to hand out an object
// whose item lacks a member. A missing or mistyped member is an error naming the class, the
// item and the index, and CreateInstance answers null instead of a half-built component.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/ui/Controller.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIPackage.h"
#include "util/Log.h"

namespace rook {

class UI_Bound {
public:
    virtual ~UI_Bound() = default;
    // All members were found when the object was built.
    bool bound() const { return bound_; }

protected:
    explicit UI_Bound(const char* className) : className_(className) {}

    // The object of `url`, if it is a T with all its members; otherwise null and an error.
    template <class T>
    static std::shared_ptr<T> Create(const char* className, const char* url) {
        auto object = ui::UIPackage::CreateObjectFromURL(url);
        if (!object) return nullptr;  // the package said why
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) {
            Log::Error("{0}: {1} is not built as a {0} (HotUpdateBinder.BindAll has not run)", className, url);
            object->Dispose();
            return nullptr;
        }
        if (!typed->bound()) {
            typed->Dispose();
            return nullptr;
        }
        return typed;
    }

    // Call at the start of OnConstruct: `owner` is the component itself.
    void BeginMembers(ui::GComponent& owner) {
        owner_ = &owner;
        bound_ = true;
    }

    template <class T>
    std::shared_ptr<T> Child(int index, const char* member, std::string_view kind) {
        auto child = owner_->GetChildAt(index);
        if (!child) {
            Missing("has no child " + std::to_string(index) + " (" + member + ", " + std::string(kind) + ")");
            return nullptr;
        }
        auto typed = std::dynamic_pointer_cast<T>(child);
        if (!typed) {
            Missing("child " + std::to_string(index) + " '" + child->name() + "' is not " + std::string(kind) +
                    " (" + member + ")");
            return nullptr;
        }
        if constexpr (std::is_base_of_v<UI_Bound, T>) {
            if (!typed->bound()) {
                Missing("child " + std::to_string(index) + " (" + member + ") lacks members of its own");
                return nullptr;
            }
        }
        return typed;
    }

    std::shared_ptr<ui::Controller> ControllerAt(int index, const char* member) {
        auto controller = owner_->GetControllerAt(index);
        if (!controller) Missing("has no controller " + std::to_string(index) + " (" + member + ")");
        return controller;
    }

    std::shared_ptr<ui::Controller> ControllerNamed(std::string_view name, const char* member) {
        auto controller = owner_->GetController(name);
        if (!controller) Missing("has no controller \"" + std::string(name) + "\" (" + member + ")");
        return controller;
    }

    std::shared_ptr<ui::Transition> TransitionAt(int index, const char* member) {
        auto transition = owner_->GetTransitionAt(index);
        if (!transition) Missing("has no transition " + std::to_string(index) + " (" + member + ")");
        return transition;
    }

private:
    void Missing(const std::string& what) {
        bound_ = false;
        const auto& item = owner_->packageItem();
        std::string where = item ? "item \"" + item->name + "\" (" + item->url() + ")" : "its item";
        Log::Error("{0}: {1} {2}", className_, where, what);
    }

    const char* className_;
    ui::GComponent* owner_ = nullptr;
    bool bound_ = false;
};

}  // namespace rook
