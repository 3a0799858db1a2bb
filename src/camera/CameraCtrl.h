#pragma once
// The world-map camera: a component of the world-map scene that turns the gesture service's
// records into motion of the overview virtual camera (pan, glide, drift, pinch zoom), turns
// taps and long taps into ray hits on the map, and cuts the rig to a standby virtual camera
// for scripted moves and close views. The brain on the real camera does the blending; this
// component only says which virtual camera is live and where it stands. Scripts subscribe to
// its events and call its operations; nothing else in the shell calls it. Main thread only.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "lua/bind/Event.h"
#include "platform/engine/math/Math.h"
#include "platform/engine/math/Ray.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/gesture/Gesture.h"
#include "platform/physics/RaycastHit.h"

namespace rook::engine {
class Camera;
class Transform;
}  // namespace rook::engine
namespace rook::gesture {
class GestureService;
}
namespace rook::physics {
class BoxCollider;
}
namespace rook::rig {
class Brain;
class VirtualCamera;
}  // namespace rook::rig

namespace rook {

class CameraCtrl : public engine::Behaviour {
    ROOK_COMPONENT(CameraCtrl)
public:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;

    CameraCtrl();

    // Scene references, filled in by the world-map scene.
    std::shared_ptr<rig::Brain> CBrain;
    std::shared_ptr<rig::VirtualCamera> MapVCamera;
    std::shared_ptr<rig::VirtualCamera> StandbyMoveVCamera;
    std::shared_ptr<rig::VirtualCamera> StandbyCloseVCamera;
    std::shared_ptr<engine::Camera> MapCamera;
    std::shared_ptr<physics::BoxCollider> TouchMask;

    // Tuning; the scene may override these.
    float MoveSpeed = 0.438f;  // world units per pixel of finger motion per second
    float PhoneZoomSpeed = 1.0f;
    float MaxCameraSize = 15.0f;
    float MinCameraSize = 2.0f;
    float AttenuationTimeFactor = 6.0f;  // glide deceleration, speed units per second
    float mLastSpeedFactor = 10.0f;      // last drag delta (pixels) per unit of glide speed
    float mMaxLastDragSpeed = 10.0f;
    int mLoseDragCount = 1;  // drag updates dropped after each drag start

    // Events; delta x and y are the gesture's per-frame finger motion in pixels, hit points
    // are world positions.
    Event<Vector3> mDragStartEvent;
    Event<Vector3> mDragEvent;
    Event<Vector3> mDragEndEvent;
    Event<> mSliderEndEvent;
    Event<float> mOnPinchEvent;
    Event<Vector3, float, bool> mOnSimpleTapEvent;  // hit point, glide speed at the tap, isCheckClickBuild
    Event<Vector3> mOnLongTapEventStart;
    Event<Vector3> mOnLongTapEventTimer;  // (screen x, screen height - screen y, 0)
    Event<> mOnLongTapEndEvent;
    Event<> mClickUIEvent;
    Event<> mCutCamEndEvent;
    Event<> mCutCloseEndEvent;

    // Script-driven drift: dir × speed × multiple world units a second while speed ≠ 0.
    void SetPassiveMoveSpeed(float speed);
    void SetPassiveMoveDir(const Vector3& dir);
    void SetExpediteMultiple(float multiple);

    // A ray from MapCamera through (x, screen height - y): scripts pass a top-left origin.
    bool OnRayToMap(float x, float y, physics::RaycastHit& hit) const;
    void OnClickUI();
    // Blends the view to look at map point (x, 0, z) at the current zoom.
    void ToMoveVCam(float x, float z);
    // Moves the view by a screen offset from the screen's centre, through the map under it.
    void SceneOffsetToMapOffset(float x, float y);
    // A close view of map point (x, 0, z - OffsetCloseViewZ), or of the last computed point.
    void ToCloseViewVCam(float x, float z);
    void ToCloseViewVCam();
    // Back to the overview camera; with isFollow it continues where the close view was.
    void ToMapCamera(bool isFollow);

    // Template fields: the tuning values, by their names (numbers).
    void Deserialize(const nlohmann::json& fields) override;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    void CopyTo(engine::Component& clone) const override;

private:
    // Start-up, in order.
    void Init();
    void InitVCamera();
    void InitComponents();
    void SetParams();
    void InitCameraToMaskDis();

    // The gesture service of the live bridge; a bridge built anew (after a restart) gets the
    // map's settings again.
    std::shared_ptr<gesture::GestureService> Service();
    void ApplyServiceSettings(gesture::GestureService& service) const;

    Vector3 BorderCheck(const Vector3& target);
    Vector3 GetCurDis(const Vector3& mapPos) const;
    bool ScreenRay(Vector2 screen, int layerMask, physics::RaycastHit& hit) const;
    void MoveMapCamera(const Vector3& next);

    bool Arrived() const;
    void CutArrival();
    void AllStateCallBack();
    void Dispatch(gesture::Gesture& g);
    void OnTap(const gesture::Gesture& g, bool isCheckClickBuild);
    void OnLongTapStart(const gesture::Gesture& g);
    void OnLongTap(gesture::Gesture& g);
    void OnDragStart(const gesture::Gesture& g);
    void OnDrag(const gesture::Gesture& g);
    void OnDragEnd(const gesture::Gesture& g);
    void SliderEffcet();
    void PassiveMove();
    void OnPinch(float deltaPinch);
    void SetPinchSwitch(bool on);
    void StopGlide();

    void GetLeisureVCamera();
    void CutVCamera();
    void ToCloseView();
    void PlaceStandby(const Vector3& position, float ortSize);
    void SetBlendTime(float seconds);
    void mRenewEventListener();

    // Constants.
    int mTouchMaskLayer = 1024;  // layer 10
    int mSingleMapLayer = 2048;  // layer 11: the map surface alone
    int mMapLayer = 0x4800;      // layers 11 and 14: what taps hit
    float mRayLength = 5000.0f;
    float mLongTopTime = 0.3f;
    float mTapTimeOffset = 0.15f;
    float mCloseViewOrtSize = 8.0f;
    float OffsetCloseViewZ = 3.8f;

    // Run-time state.
    float mSceneWidth = 0.0f;
    float mSceneHeight = 0.0f;
    std::shared_ptr<engine::Transform> mMapCameraTrans;
    std::shared_ptr<engine::Transform> mVCameraTrans;
    std::shared_ptr<engine::Transform> mTouchMaskTrans;
    Vector3 mCameraToMaskDis{0.0f};
    float mCameraMinX = 0.0f, mCameraMaxX = 0.0f;
    float mCameraMinY = 0.0f, mCameraMaxY = 0.0f;
    float mCameraMinZ = 0.0f, mCameraMaxZ = 0.0f;
    Vector3 mNextPosition{0.0f};
    bool mIsMapVCamera = true;
    std::shared_ptr<rig::VirtualCamera> mCurVCamera;
    std::shared_ptr<rig::VirtualCamera> mNextVCamera;
    bool mCurVCamIsMoveCam = false;
    bool mIsCutMoveCam = false;
    bool mIsCutCloseCam = false;
    Vector3 mTargetCamPos{0.0f};
    float mTargetOrtSize = 0.0f;
    Vector3 mCloseViewV3{0.0f};
    float mLastDragSpeed = 0.0f;
    Vector2 mLastDargDir{0.0f};
    float AttenuationTime = 3.0f;
    float AttenuationSpeed = 0.0f;
    int mOffsetTimes = 0;
    bool mIsTap = false;
    float mTapTime = 0.0f;
    bool mPreSimpleTapType = true;
    bool mIsLongTopStart = false;
    float mCurLongTopTime = 0.0f;
    float mPassiveMoveSpeed = 0.0f;
    Vector3 mPassiveMoveDir{0.0f};
    float mExpediteMultiple = 1.0f;

    // A close view reports its arrival once and waits for the renewal that ends it.
    bool closeArrived_ = false;
    std::weak_ptr<gesture::GestureService> configured_;
};

}  // namespace rook
