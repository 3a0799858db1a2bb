#pragma once
// The tweening package: value tweens run by one service object in the scene, which advances
// them each frame on game time. KillAll stops them; Clear also empties the pool of spent
// tweens, and destroys the service object only when asked to.

#include <functional>
#include <memory>

namespace rook::engine {
class GameObject;
}

namespace rook::tween {

class Tween {
public:
    Tween(std::function<void(float)> setter, float from, float to, float duration);

    bool isActive() const { return active_; }
    float elapsed() const { return elapsed_; }
    // `complete` first sets the end value and runs the completion.
    void Kill(bool complete = false);
    Tween& OnComplete(std::function<void()> callback);

    void Advance(float delta);

private:
    friend class Tweening;
    void Reset(std::function<void(float)> setter, float from, float to, float duration);
    void Finish();

    std::function<void(float)> setter_;
    std::function<void()> onComplete_;
    float from_ = 0, to_ = 0, duration_ = 0, elapsed_ = 0;
    bool active_ = false;
};

class Tweening {
public:
    // Creates the service object on first use. A spent tween from the pool is reused.
    static std::shared_ptr<Tween> To(std::function<void(float)> setter, float from, float to, float duration);
    // One step of every active tween; the service object calls it each frame.
    static void Update(float delta);
    // Returns how many tweens were killed.
    static int KillAll(bool complete = false);
    // Kills all and empties the pool; `destroy` also removes the service object.
    static void Clear(bool destroy = false);

    static int totalPlayingTweens();
    static int pooledTweens();
    static std::shared_ptr<engine::GameObject> serviceObject();
};

}  // namespace rook::tween
