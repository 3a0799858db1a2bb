#include "platform/ui/Transition.h"

#include <algorithm>

#include "platform/engine/device/Console.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/TweenManager.h"

namespace rook::ui {
namespace {

float Read(const GObject& object, const std::string& property) {
    if (property == "x") return object.x();
    if (property == "y") return object.y();
    if (property == "width") return object.width();
    if (property == "height") return object.height();
    if (property == "alpha") return object.alpha();
    if (property == "visible") return object.visible() ? 1.0f : 0.0f;
    return 0;
}

void Write(GObject& object, const std::string& property, float value) {
    if (property == "x") object.SetXY(value, object.y());
    else if (property == "y") object.SetXY(object.x(), value);
    else if (property == "width") object.SetSize(value, object.height());
    else if (property == "height") object.SetSize(object.width(), value);
    else if (property == "alpha") object.SetAlpha(value);
    else if (property == "visible") object.SetVisible(value != 0);
}

}  // namespace

Transition::Transition(GComponent& owner, TransitionDesc desc) : owner_(owner), desc_(std::move(desc)) {
    for (const auto& step : desc_.steps) length_ = std::max(length_, step.time + step.duration);
    states_.resize(desc_.steps.size());
}

Transition::~Transition() {
    if (tweener_) tweener_->Kill(false);
}

bool Transition::playing() const { return tweener_ && !tweener_->killed() && !tweener_->completed(); }

void Transition::Play(std::function<void()> onComplete) {
    if (owner_.isDisposed()) {
        engine::Console::Error("Transition '" + desc_.name + "': its component is disposed");
        return;
    }
    if (tweener_) tweener_->Kill(false);
    std::fill(states_.begin(), states_.end(), StepState{});
    onComplete_ = std::move(onComplete);
    ApplyUntil(0);
    tweener_ = TweenManager::CreateTween(0, length_, length_);
    tweener_->SetTarget(this).SetIgnoreEngineTimeScale(ignoreTimeScale_);
    tweener_->OnUpdate([this](GTweener& t) { ApplyUntil(t.value()); });
    tweener_->OnComplete([this](GTweener&) { Complete(); });
}

void Transition::Stop(bool setToComplete, bool processCallback) {
    if (!playing()) return;
    auto tweener = std::move(tweener_);
    tweener->Kill(false);
    if (setToComplete) ApplyUntil(length_);
    auto callback = std::move(onComplete_);
    onComplete_ = {};
    if (processCallback && callback) callback();
}

void Transition::Complete() {
    ApplyUntil(length_);
    auto callback = std::move(onComplete_);
    onComplete_ = {};
    if (callback) callback();
}

std::shared_ptr<GObject> Transition::Target(const TransitionStepDesc& step) const {
    if (step.target.empty()) return owner_.shared_from_this();
    return owner_.GetChild(step.target);
}

void Transition::ApplyUntil(float elapsed) {
    for (std::size_t i = 0; i < desc_.steps.size(); ++i) {
        const auto& step = desc_.steps[i];
        auto& state = states_[i];
        if (state.done || elapsed < step.time) continue;
        auto target = Target(step);
        if (!target) {
            state.done = true;
            continue;
        }
        if (!state.started) {
            state.started = true;
            state.from = Read(*target, step.property);
        }
        float progress = step.duration > 0 ? std::min(1.0f, (elapsed - step.time) / step.duration) : 1.0f;
        Write(*target, step.property, state.from + (step.value - state.from) * progress);
        state.done = progress >= 1.0f;
    }
}

}  // namespace rook::ui
