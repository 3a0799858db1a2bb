/*
 * Moves float values over time and reports each step through a setter. Tweening::To puts a tween
 * on the active list and makes sure a scene object exists whose component calls Tweening::Update.
 * Update advances the tweens, and Recycle then moves the finished or killed ones to a pool from
 * which To takes its next tween. A pointer kept after a tween ends may therefore later refer to a
 * new, running one.
 */
#include "platform/tween/Tweening.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Time.h"

namespace rook::tween {
namespace {

class TweeningComponent : public engine::Behaviour {
    ROOK_COMPONENT(TweeningComponent)

protected:
    void Update() override { Tweening::Update(engine::Time::deltaTime()); }
};

struct Service {
    std::shared_ptr<engine::GameObject> object;
    std::vector<std::shared_ptr<Tween>> active;
    std::vector<std::shared_ptr<Tween>> pool;
};

Service& State() {
    static Service service;
    return service;
}

// Pooling comes before erasing, because the erase drops the list's own references to the spent
// tweens.
void Recycle() {
    auto& s = State();
    for (auto& tween : s.active) {
        if (!tween->isActive()) s.pool.push_back(tween);
    }
    std::erase_if(s.active, [](const auto& t) { return !t->isActive(); });
}

}  // namespace

Tween::Tween(std::function<void(float)> setter, float from, float to, float duration) {
    Reset(std::move(setter), from, to, duration);
}

void Tween::Reset(std::function<void(float)> setter, float from, float to, float duration) {
    setter_ = std::move(setter);
    // A pooled tween would otherwise still carry the callback of its last use.
    onComplete_ = {};
    from_ = from;
    to_ = to;
    // Negative, infinite and NaN durations become 0, which ends the tween on its first Advance.
    duration_ = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    elapsed_ = 0;
    active_ = true;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!active_) return;
    if (complete) Finish();
    active_ = false;
}

void Tween::Advance(float delta) {
    if (!active_) return;
    elapsed_ += std::max(0.0f, delta);
    // A duration of 0 always ends here, so the division below never sees it. For 0 to 10 over 1 s,
    // 0.5 s elapsed sets 5.
    if (elapsed_ >= duration_) {
        Finish();
        active_ = false;
        return;
    }
    if (setter_) setter_(from_ + (to_ - from_) * (elapsed_ / duration_));
}

void Tween::Finish() {
    elapsed_ = duration_;
    if (setter_) setter_(to_);
    // Taken out of the member before it runs, so a callback that calls Kill(true) on its own tween
    // does not run again.
    auto callback = std::move(onComplete_);
    onComplete_ = {};
    if (callback) callback();
}

std::shared_ptr<Tween> Tweening::To(std::function<void(float)> setter, float from, float to, float duration) {
    auto& s = State();
    // The object may have been destroyed since the last call, so it is checked for life and not
    // just for null.
    if (!engine::IsAlive(s.object)) {
        s.object = engine::GameObject::Create("[Tweening]");
        s.object->DontDestroyOnLoad();
        s.object->AddComponent<TweeningComponent>();
    }
    std::shared_ptr<Tween> tween;
    if (!s.pool.empty()) {
        tween = std::move(s.pool.back());
        s.pool.pop_back();
        tween->Reset(std::move(setter), from, to, duration);
    } else {
        tween = std::make_shared<Tween>(std::move(setter), from, to, duration);
    }
    s.active.push_back(tween);
    return tween;
}

void Tweening::Update(float delta) {
    // Iterates over a copy because a setter or completion may call To, which can reallocate the
    // active list.
    auto snapshot = State().active;
    for (const auto& tween : snapshot) tween->Advance(delta);
    Recycle();
}

int Tweening::KillAll(bool complete) {
    auto snapshot = State().active;
    int killed = 0;
    for (const auto& tween : snapshot) {
        // A completion run earlier in this loop may have killed this tween already; it is then not
        // counted.
        if (tween->isActive()) {
            tween->Kill(complete);
            ++killed;
        }
    }
    Recycle();
    return killed;
}

void Tweening::Clear(bool destroy) {
    KillAll(false);
    auto& s = State();
    s.active.clear();
    s.pool.clear();
    if (destroy && s.object) {
        // Moved out first, so the service no longer refers to the object while it is being
        // destroyed.
        auto object = std::move(s.object);
        s.object.reset();
        if (engine::IsAlive(object)) engine::Object::DestroyImmediate(object);
    }
}

int Tweening::totalPlayingTweens() {
    // Counts by state, since a tween killed directly stays in the list until the next Recycle.
    return static_cast<int>(std::count_if(State().active.begin(), State().active.end(),
                                          [](const auto& t) { return t->isActive(); }));
}

int Tweening::pooledTweens() { return static_cast<int>(State().pool.size()); }

std::shared_ptr<engine::GameObject> Tweening::serviceObject() {
    return engine::IsAlive(State().object) ? State().object : nullptr;
}

}  // namespace rook::tween
