#pragma once
// The touch-gesture service: a component that reads the frame's touches (TouchSource) once a
// frame, recognises gestures (GestureRecognizer, rules in docs/gestures.md) and raises one
// notification per record, by kind. The frame loop runs every enabled service on an active
// object right after the start phase, before the fixed steps and Update, so handlers have
// set their state before anything moves, and the frame's records can be read by any
// component for the rest of the frame (GetCurrentGesture, frameGestures).
//
// Picking and the "over a UI element" test are functions the embedding connects: the service
// knows the picking cameras and layer masks, not how a ray meets the scene or the UI.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/scene/Behaviour.h"
#include "platform/gesture/Gesture.h"
#include "platform/gesture/GestureRecognizer.h"
#include "platform/ui/EventListener.h"

namespace rook::gesture {

// A subscribable notification: subscribers run in the order they were added; Add answers the
// token that Remove takes.
using GestureEvent = ui::EventListener<const Gesture&>;

// One question to the picker: what is under `screenPosition` seen through `camera` (null: the
// embedding's main camera), on the layers of `layerMask`, among 3D or 2D colliders.
struct PickRequest {
    std::shared_ptr<engine::Component> camera;
    bool isGuiCamera = false;
    engine::Vector2 screenPosition{0, 0};
    int layerMask = -1;
    bool twoD = false;
};
using Picker = std::function<std::shared_ptr<engine::GameObject>(const PickRequest&)>;
using UIHitTest = std::function<bool(engine::Vector2 screenPosition)>;

class GestureService : public engine::Behaviour {
    ROOK_COMPONENT(GestureService)
public:
    GestureService();

    // Notifications, one per kind of record.
    GestureEvent& On(GestureType type);

    // The last record raised in this frame; null in a frame without any. The pointer holds
    // until the service's next frame.
    const Gesture* GetCurrentGesture() const;
    // Every record of this frame, in the order raised.
    const std::vector<Gesture>& frameGestures() const { return frame_; }

    // Switches and settings. Recognition reads them as it goes: a change made by a handler
    // applies from the next rule it reaches.
    bool enable() const { return settings_.enable; }
    void SetEnable(bool enable) { settings_.enable = enable; }
    float longTapTime() const { return settings_.longTapTime; }
    void SetLongTapTime(float seconds);  // negative or not a number: refused, old value kept
    bool enableTwoFingers() const { return settings_.enableTwoFingers; }
    void SetEnableTwoFingers(bool on) { settings_.enableTwoFingers = on; }
    bool enablePinch() const { return settings_.enablePinch; }
    void SetEnablePinch(bool on) { settings_.enablePinch = on; }
    float minPinchLength() const { return settings_.minPinchLength; }
    void SetMinPinchLength(float pixels);
    bool enableTwist() const { return settings_.enableTwist; }
    void SetEnableTwist(bool on) { settings_.enableTwist = on; }
    bool enableTwoFingerSwipe() const { return settings_.enableTwoFingerSwipe; }
    void SetEnableTwoFingerSwipe(bool on) { settings_.enableTwoFingerSwipe = on; }
    GesturePriority priorityMode() const { return settings_.priority; }
    void SetPriorityMode(GesturePriority mode) { settings_.priority = mode; }
    // Every setting at once, the thresholds included; a set with a negative or non-finite
    // number is refused as a whole.
    const GestureSettings& settings() const { return settings_; }
    void SetSettings(const GestureSettings& settings);

    // Picking: when a finger goes down with automatic picking on, each picking camera in the
    // order added is asked for 3D colliders on the 3D layers, then (2D picking on) for 2D ones
    // on the 2D layers; the first object found is the record's picked object.
    bool autoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool on) { autoSelect_ = on; }
    int pickableLayers3D() const { return layers3D_; }
    void SetPickableLayers3D(int mask) { layers3D_ = mask; }
    bool enable2D() const { return enable2D_; }
    void SetEnable2D(bool on) { enable2D_ = on; }
    int pickableLayers2D() const { return layers2D_; }
    void SetPickableLayers2D(int mask) { layers2D_ = mask; }
    // Adding a camera again only updates its UI flag.
    void AddCamera(const std::shared_ptr<engine::Component>& camera, bool isGuiCamera);
    void RemoveCamera(const std::shared_ptr<engine::Component>& camera);
    struct PickCamera {
        std::shared_ptr<engine::Component> camera;
        bool isGuiCamera = false;
    };
    const std::vector<PickCamera>& cameras() const { return cameras_; }
    void SetPicker(Picker picker) { picker_ = std::move(picker); }
    void SetUIHitTest(UIHitTest test) { uiHitTest_ = std::move(test); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    // A copy gets the settings, cameras, picker and UI test; not the subscribers, not the fingers.
    void CopyTo(engine::Component& clone) const override;

private:
    friend void RunGestureFrame();
    static void RunFrame();
    void Step();
    Picked Pick(engine::Vector2 position) const;
    void Raise(const Gesture& g);

    GestureSettings settings_;
    GestureRecognizer recognizer_;
    std::vector<GestureEvent> events_;
    std::vector<Gesture> frame_;
    bool autoSelect_ = false;
    int layers3D_ = -1;  // every layer
    bool enable2D_ = false;
    int layers2D_ = -1;
    std::vector<PickCamera> cameras_;
    Picker picker_;
    UIHitTest uiHitTest_;
};

// Called by the frame loop only, after the start phase: every enabled service on an active
// object reads this frame's touches and raises its notifications.
void RunGestureFrame();

}  // namespace rook::gesture
