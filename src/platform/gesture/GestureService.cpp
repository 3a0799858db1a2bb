#include "platform/gesture/GestureService.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Guard.h"
#include "platform/engine/time/Time.h"

namespace rook::gesture {
namespace {

// The services that take part in frames: enabled on an active object, in the order they
// became so. Weak, so the list never keeps a component alive.
std::vector<std::weak_ptr<GestureService>>& Services() {
    static std::vector<std::weak_ptr<GestureService>> services;
    return services;
}

bool Valid(const GestureSettings& s) {
    for (float v : {s.longTapTime, s.tapMaxMove, s.doubleTapInterval, s.doubleTapMaxDistance, s.swipeMinSpeed,
                    s.minPinchLength, s.minTwistAngle}) {
        if (!std::isfinite(v) || v < 0) return false;
    }
    return true;
}

}  // namespace

std::string_view GestureTypeName(GestureType type) {
    static constexpr std::string_view kNames[kGestureTypeCount] = {
        "TouchStart", "TouchDown", "TouchUp", "SimpleTap", "DoubleTap", "LongTapStart", "LongTap", "LongTapEnd",
        "DragStart", "Drag", "DragEnd", "SwipeStart", "Swipe", "SwipeEnd", "PinchIn", "PinchOut", "PinchEnd",
        "Twist", "TwistEnd", "TouchStart2Fingers", "DragStart2Fingers", "Drag2Fingers", "DragEnd2Fingers",
        "SwipeStart2Fingers", "Swipe2Fingers", "SwipeEnd2Fingers", "Cancel", "Cancel2Fingers", "OverUIElement",
        "UIElementTouchUp",
    };
    const int i = static_cast<int>(type);
    return i >= 0 && i < kGestureTypeCount ? kNames[i] : std::string_view("?");
}

GestureService::GestureService() : events_(kGestureTypeCount) {
    recognizer_.pick = [this](engine::Vector2 p) { return Pick(p); };
    recognizer_.overUI = [this](engine::Vector2 p) { return uiHitTest_ && uiHitTest_(p); };
}

GestureEvent& GestureService::On(GestureType type) {
    const int i = std::clamp(static_cast<int>(type), 0, kGestureTypeCount - 1);
    return events_[static_cast<std::size_t>(i)];
}

const Gesture* GestureService::GetCurrentGesture() const { return frame_.empty() ? nullptr : &frame_.back(); }

void GestureService::SetLongTapTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        engine::Console::Error("GestureService: long-tap time " + std::to_string(seconds) + " refused; it stays " +
                               std::to_string(settings_.longTapTime));
        return;
    }
    settings_.longTapTime = seconds;
}

void GestureService::SetMinPinchLength(float pixels) {
    if (!std::isfinite(pixels) || pixels < 0) {
        engine::Console::Error("GestureService: minimum pinch length " + std::to_string(pixels) + " refused; it stays " +
                               std::to_string(settings_.minPinchLength));
        return;
    }
    settings_.minPinchLength = pixels;
}

void GestureService::SetSettings(const GestureSettings& settings) {
    if (!Valid(settings)) {
        engine::Console::Error("GestureService: settings with a negative or non-finite number refused");
        return;
    }
    settings_ = settings;
}

void GestureService::AddCamera(const std::shared_ptr<engine::Component>& camera, bool isGuiCamera) {
    if (!camera) return;
    for (PickCamera& c : cameras_) {
        if (c.camera == camera) {
            c.isGuiCamera = isGuiCamera;
            return;
        }
    }
    cameras_.push_back({camera, isGuiCamera});
}

void GestureService::RemoveCamera(const std::shared_ptr<engine::Component>& camera) {
    std::erase_if(cameras_, [&](const PickCamera& c) { return c.camera == camera; });
}

Picked GestureService::Pick(engine::Vector2 position) const {
    if (!autoSelect_ || !picker_) return {};
    auto ask = [&](const std::shared_ptr<engine::Component>& camera, bool gui) -> Picked {
        PickRequest r{camera, gui, position, layers3D_, false};
        if (auto hit = picker_(r); engine::IsAlive(hit)) return {hit, camera, gui};
        if (!enable2D_) return {};
        r.layerMask = layers2D_;
        r.twoD = true;
        if (auto hit = picker_(r); engine::IsAlive(hit)) return {hit, camera, gui};
        return {};
    };
    if (cameras_.empty()) return ask(nullptr, false);
    for (const PickCamera& c : cameras_) {
        if (!engine::IsAlive(c.camera)) continue;  // a destroyed camera sees nothing
        if (Picked p = ask(c.camera, c.isGuiCamera); p.object) return p;
    }
    return {};
}

void GestureService::CopyTo(engine::Component& clone) const {
    auto& c = static_cast<GestureService&>(clone);
    c.settings_ = settings_;
    c.autoSelect_ = autoSelect_;
    c.layers3D_ = layers3D_;
    c.enable2D_ = enable2D_;
    c.layers2D_ = layers2D_;
    c.cameras_ = cameras_;
    c.picker_ = picker_;
    c.uiHitTest_ = uiHitTest_;
}

void GestureService::OnEnable() {
    auto& list = Services();
    std::erase_if(list, [this](const std::weak_ptr<GestureService>& w) { return w.expired() || w.lock().get() == this; });
    list.push_back(SelfAs<GestureService>());
}

void GestureService::OnDisable() {
    std::erase_if(Services(), [this](const std::weak_ptr<GestureService>& w) {
        return w.expired() || w.lock().get() == this;
    });
    // Fingers held while the service was away are strangers to it when it comes back.
    recognizer_.Reset();
    frame_.clear();
}

void GestureService::Raise(const Gesture& g) {
    if (destroyed()) return;  // a handler destroyed the service: nothing more from it
    frame_.push_back(g);
    const GestureEvent& event = On(g.type);
    if (event.isEmpty()) return;
    engine::Guard::Run(*this, GestureTypeName(g.type), [&] { event.Call(g); });
}

void GestureService::Step() {
    frame_.clear();
    recognizer_.Update(TouchSource::touches(), engine::Time::realtimeSinceStartupAsDouble(),
                       engine::Time::unscaledDeltaTime(), settings_, [this](const Gesture& g) { Raise(g); });
}

void GestureService::RunFrame() {
    std::vector<std::shared_ptr<GestureService>> running;
    for (const auto& w : Services()) {
        if (auto s = w.lock()) running.push_back(s);
    }
    for (const auto& s : running) {
        if (!s->destroyed() && s->isActiveAndEnabled()) s->Step();
    }
}

void RunGestureFrame() { GestureService::RunFrame(); }

}  // namespace rook::gesture
