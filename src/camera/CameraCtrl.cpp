#include "camera/CameraCtrl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/TactileListener.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Time.h"
#include "platform/gesture/GestureService.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "util/Log.h"

namespace rook {

using engine::IsAlive;
using engine::Time;
using gesture::Gesture;
using gesture::GestureType;
using physics::Physics;
using physics::RaycastHit;

ROOK_REGISTER_COMPONENT(CameraCtrl);

namespace {

// The service's long-tap time while the map is shown.
constexpr float kMapLongTapTime = 0.2f;

bool IsZero(CameraCtrl::Vector2 v) { return glm::dot(v, v) < 1e-10f; }

CameraCtrl::Vector3 Delta3(const Gesture& g) { return {g.deltaPosition.x, g.deltaPosition.y, 0.0f}; }

// Where an unlimited cast on the default layers meets anything; the world origin on a miss.
CameraCtrl::Vector3 GroundOrOrigin(const CameraCtrl::Vector3& origin, const CameraCtrl::Vector3& direction) {
    RaycastHit hit;
    return Physics::Raycast(origin, direction, hit) ? hit.point : CameraCtrl::Vector3(0.0f);
}

void SetObjectActive(const std::shared_ptr<rig::VirtualCamera>& camera, bool active) {
    if (IsAlive(camera)) camera->gameObject()->SetActive(active);
}

}  // namespace

CameraCtrl::CameraCtrl() { RegisterMethod("mRenewEventListener", [this] { mRenewEventListener(); }); }

// --- start-up ---------------------------------------------------------------------------

void CameraCtrl::Start() {
    for (const auto& [set, name] : {std::pair{IsAlive(CBrain), "CBrain"}, std::pair{IsAlive(MapVCamera), "MapVCamera"},
                                    std::pair{IsAlive(StandbyMoveVCamera), "StandbyMoveVCamera"},
                                    std::pair{IsAlive(StandbyCloseVCamera), "StandbyCloseVCamera"},
                                    std::pair{IsAlive(MapCamera), "MapCamera"}, std::pair{IsAlive(TouchMask), "TouchMask"}}) {
        if (!set) Log::Error(std::string("CameraCtrl: ") + name + " is not set in the scene");
    }
    Init();
    InitVCamera();
    InitComponents();
    SetParams();
    InitCameraToMaskDis();
}

void CameraCtrl::Init() {
    Service();  // switches twist off and sets the long-tap time
    mSceneHeight = static_cast<float>(engine::Screen::height());
    mSceneWidth = static_cast<float>(engine::Screen::width());
    mMapCameraTrans = IsAlive(MapCamera) ? MapCamera->transform() : nullptr;
}

void CameraCtrl::InitVCamera() {
    mIsMapVCamera = true;
    SetObjectActive(MapVCamera, true);
    SetObjectActive(StandbyMoveVCamera, false);
    SetObjectActive(StandbyCloseVCamera, false);
}

void CameraCtrl::InitComponents() {
    mVCameraTrans = IsAlive(MapVCamera) ? MapVCamera->transform() : nullptr;
    if (mVCameraTrans) {
        mVCameraTrans->SetLocalEulerAngles({55.0f, 0.0f, 0.0f});
        mVCameraTrans->SetLocalPosition({0.0f, 10.0f, -6.84f});
    }
    mTouchMaskTrans = IsAlive(TouchMask) ? TouchMask->transform() : nullptr;
}

void CameraCtrl::SetParams() {
    if (!IsAlive(mVCameraTrans) || !IsAlive(MapVCamera)) return;
    const float a = MapVCamera->m_Lens.OrthographicSize;
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const Vector3 c = mVCameraTrans->position();
    const Vector3 f = mVCameraTrans->forward();
    const Vector3 p1 = GroundOrOrigin(c, f);
    const float e = aspect * (2.0f * a) * 0.5f;
    const Vector3 bottomLeft = c - e * mVCameraTrans->right() - a * mVCameraTrans->up();
    const Vector3 p2 = GroundOrOrigin(bottomLeft, f);
    const Vector3 d = c - p1;
    const Vector3 h = p1 - p2;

    Vector3 maskMin(0.0f), maskMax(0.0f);
    if (IsAlive(mTouchMaskTrans) && IsAlive(TouchMask)) {
        const Vector3 m = mTouchMaskTrans->position();
        const Vector3 size = TouchMask->size();
        const Vector3 halfUp = mTouchMaskTrans->up() * size.y * 0.5f;
        const Vector3 halfRight = mTouchMaskTrans->right() * size.x * 0.5f;
        maskMin = m - halfUp - halfRight;
        maskMax = m + halfUp + halfRight;
    }
    const Vector3 min = d + h + maskMin;
    const Vector3 max = d + maskMax - h;
    mCameraMinX = min.x, mCameraMinY = min.y, mCameraMinZ = min.z;
    mCameraMaxX = max.x, mCameraMaxY = max.y, mCameraMaxZ = max.z;
}

void CameraCtrl::InitCameraToMaskDis() {
    RaycastHit hit;
    if (IsAlive(mVCameraTrans)) {
        const Vector3 c = mVCameraTrans->position();
        const Vector3 f = mVCameraTrans->forward();
        if (Physics::Raycast(c, f, hit, mRayLength, mTouchMaskLayer)) {
            mCameraToMaskDis = c - (hit.point + f * 0.5f);
            return;
        }
    }
    Log::Error("初始化失败，检查场景");
}

std::shared_ptr<gesture::GestureService> CameraCtrl::Service() {
    auto service = TactileListener::Instance()->GetTactile();
    if (!service) return nullptr;
    if (configured_.lock() != service) {
        ApplyServiceSettings(*service);
        configured_ = service;
    }
    return service;
}

void CameraCtrl::ApplyServiceSettings(gesture::GestureService& service) const {
    service.SetEnableTwist(false);
    service.SetLongTapTime(kMapLongTapTime);
}

// --- clamping and rays ------------------------------------------------------------------

CameraCtrl::Vector3 CameraCtrl::BorderCheck(const Vector3& target) {
    // The lower bound last: a mask smaller than the view on an axis pins that axis to its min.
    mNextPosition = Vector3(std::max(mCameraMinX, std::min(mCameraMaxX, target.x)),
                            std::max(mCameraMinY, std::min(mCameraMaxY, target.y)),
                            std::max(mCameraMinZ, std::min(mCameraMaxZ, target.z)));
    return mNextPosition;
}

bool CameraCtrl::ScreenRay(Vector2 screen, int layerMask, RaycastHit& hit) const {
    hit = RaycastHit{};
    if (!IsAlive(MapCamera)) return false;
    const engine::Ray ray = MapCamera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
    return Physics::Raycast(ray, hit, mRayLength, layerMask);
}

bool CameraCtrl::OnRayToMap(float x, float y, RaycastHit& hit) const {
    return ScreenRay(Vector2(x, mSceneHeight - y), mSingleMapLayer, hit);
}

void CameraCtrl::MoveMapCamera(const Vector3& next) {
    if (IsAlive(mVCameraTrans)) mVCameraTrans->SetPosition(BorderCheck(next));
}

// --- the frame ----------------------------------------------------------------------------

void CameraCtrl::Update() {
    CutArrival();
    if (mIsTap) {
        mTapTime += Time::deltaTime();
        if (mTapTime > mTapTimeOffset) {
            mIsTap = false;
            mTapTime = 0.0f;
        }
    }
}

void CameraCtrl::LateUpdate() {
    if (mIsCutCloseCam) return;
    SliderEffcet();
    PassiveMove();
    AllStateCallBack();
}

void CameraCtrl::AllStateCallBack() {
    const auto service = Service();
    if (!service) return;
    // Every record of the frame, in the order raised: the service raises several in one frame
    // (a drag's step and its swipe, a pinch and its two-finger drag), and the last one alone
    // would drop motion.
    std::vector<Gesture> records = service->frameGestures();
    for (Gesture& g : records) {
        if (destroyed() || mIsCutCloseCam) return;
        Dispatch(g);
    }
}

void CameraCtrl::Dispatch(Gesture& g) {
    if (!mIsMapVCamera) {
        // Close views look at the kind only, not at the fingers.
        switch (g.type) {
            case GestureType::TouchDown:
                OnTap(g, false);
                mPreSimpleTapType = false;
                break;
            case GestureType::LongTapStart: OnLongTapStart(g); break;
            case GestureType::LongTap: OnLongTap(g); break;
            case GestureType::LongTapEnd: mOnLongTapEndEvent.Raise(); break;
            case GestureType::OverUIElement: mClickUIEvent.Raise(); break;
            default: break;
        }
        return;
    }
    // A pinch's end comes with both fingers counted; it ends the pinch whatever the count.
    if (g.type == GestureType::PinchEnd) {
        SetParams();
        return;
    }
    if (g.touchCount == 2) {
        switch (g.type) {
            case GestureType::TouchStart2Fingers: SetPinchSwitch(true); break;
            // The service signs its delta (spreading positive). Closing the fingers (pinch in)
            // grows the size and zooms out; spreading them (pinch out) shrinks it and zooms in.
            case GestureType::PinchIn: OnPinch(std::fabs(g.deltaPinch)); break;
            case GestureType::PinchOut: OnPinch(-std::fabs(g.deltaPinch)); break;
            case GestureType::DragEnd2Fingers: SetPinchSwitch(false); break;
            default: break;
        }
        return;
    }
    if (g.touchCount != 1) return;
    switch (g.type) {
        case GestureType::SimpleTap:
            OnTap(g, true);
            mPreSimpleTapType = true;
            break;
        case GestureType::LongTapStart: OnLongTapStart(g); break;
        case GestureType::LongTap: OnLongTap(g); break;
        case GestureType::LongTapEnd: mOnLongTapEndEvent.Raise(); break;
        case GestureType::DragStart: OnDragStart(g); break;
        case GestureType::Drag: OnDrag(g); break;
        case GestureType::DragEnd: OnDragEnd(g); break;
        default: break;
    }
}

void CameraCtrl::SetPinchSwitch(bool on) {
    if (auto service = Service()) service->SetEnablePinch(on);
}

// --- taps ----------------------------------------------------------------------------------

void CameraCtrl::OnTap(const Gesture& g, bool isCheckClickBuild) {
    if (mIsTap && mPreSimpleTapType) return;  // a second overview tap inside the debounce window
    mIsTap = true;
    RaycastHit hit;
    if (!ScreenRay(g.position, mMapLayer, hit)) return;
    // The tap stops the glide and tells how fast it was.
    const float speed = mLastDragSpeed;
    mLastDragSpeed = 0.0f;
    mOnSimpleTapEvent.Raise(hit.point, speed, isCheckClickBuild);
}

void CameraCtrl::OnLongTapStart(const Gesture& g) {
    mIsLongTopStart = true;
    mCurLongTopTime = 0.0f;
    RaycastHit hit;
    if (ScreenRay(g.position, mSingleMapLayer, hit)) mOnLongTapEventStart.Raise(hit.point);
}

void CameraCtrl::OnLongTap(Gesture& g) {
    g.position.y = mSceneHeight - g.position.y;
    if (!mIsLongTopStart) return;
    mCurLongTopTime += Time::deltaTime();
    if (mCurLongTopTime > mLongTopTime) {
        mIsLongTopStart = false;
        mOnLongTapEventTimer.Raise(Vector3(g.position.x, g.position.y, 0.0f));
    }
}

// --- drag and glide ------------------------------------------------------------------------

void CameraCtrl::StopGlide() { mLastDragSpeed = 0.0f; }

void CameraCtrl::OnDragStart(const Gesture& g) {
    mOffsetTimes = 0;
    if (mLastDragSpeed != 0.0f) {
        mLastDragSpeed = 0.0f;
        mSliderEndEvent.Raise();
    }
    mDragStartEvent.Raise(Delta3(g));
}

void CameraCtrl::OnDrag(const Gesture& g) {
    if (IsZero(g.deltaPosition)) return;
    if (mOffsetTimes < mLoseDragCount) {
        ++mOffsetTimes;
        return;
    }
    if (!IsAlive(mVCameraTrans) || !IsAlive(mTouchMaskTrans)) return;
    const float dt = Time::deltaTime();
    const Vector3 next = mVCameraTrans->localPosition() - mTouchMaskTrans->right() * g.deltaPosition.x * MoveSpeed * dt -
                         mTouchMaskTrans->up() * g.deltaPosition.y * MoveSpeed * dt;
    MoveMapCamera(next);
    mDragEvent.Raise(Delta3(g));
}

void CameraCtrl::OnDragEnd(const Gesture& g) {
    if (IsZero(g.deltaPosition)) {
        mLastDragSpeed = 0.0f;
        mSliderEndEvent.Raise();
        return;
    }
    const float speed = std::min(glm::length(g.deltaPosition) / mLastSpeedFactor, mMaxLastDragSpeed);
    mLastDragSpeed = speed;
    mLastDargDir = -glm::normalize(g.deltaPosition);
    AttenuationTime = speed / AttenuationTimeFactor;
    AttenuationSpeed = speed / AttenuationTime;
    mDragEndEvent.Raise(Delta3(g));
}

void CameraCtrl::SliderEffcet() {
    if (mLastDragSpeed == 0.0f) return;
    const float dt = Time::deltaTime();
    mLastDragSpeed = std::max(0.0f, mLastDragSpeed - dt * AttenuationSpeed);
    const float speed = mLastDragSpeed;
    // The step that reaches 0 still moves (by nothing) and clamps.
    if (IsAlive(mVCameraTrans) && IsAlive(mTouchMaskTrans)) {
        const Vector3 next = mVCameraTrans->localPosition() + mTouchMaskTrans->right() * mLastDargDir.x * speed * dt +
                             mTouchMaskTrans->up() * mLastDargDir.y * speed * dt;
        MoveMapCamera(next);
    }
    if (speed == 0.0f) mSliderEndEvent.Raise();
}

void CameraCtrl::PassiveMove() {
    if (mPassiveMoveSpeed == 0.0f || !IsAlive(mVCameraTrans)) return;
    const Vector3 next =
        mVCameraTrans->localPosition() + mPassiveMoveDir * mPassiveMoveSpeed * mExpediteMultiple * Time::deltaTime();
    MoveMapCamera(next);
}

void CameraCtrl::SetPassiveMoveSpeed(float speed) {
    if (!std::isfinite(speed)) {
        Log::Error("CameraCtrl.SetPassiveMoveSpeed refused: the speed is not a finite number");
        return;
    }
    mPassiveMoveSpeed = speed;
}

void CameraCtrl::SetPassiveMoveDir(const Vector3& dir) {
    if (!std::isfinite(dir.x) || !std::isfinite(dir.y) || !std::isfinite(dir.z)) {
        Log::Error("CameraCtrl.SetPassiveMoveDir refused: the direction is not finite");
        return;
    }
    mPassiveMoveDir = dir;
}

void CameraCtrl::SetExpediteMultiple(float multiple) {
    if (!std::isfinite(multiple)) {
        Log::Error("CameraCtrl.SetExpediteMultiple refused: the multiple is not a finite number");
        return;
    }
    mExpediteMultiple = multiple;
}

// --- pinch ---------------------------------------------------------------------------------

void CameraCtrl::OnPinch(float deltaPinch) {
    if (deltaPinch == 0.0f || !IsAlive(MapVCamera)) return;
    float size = MapVCamera->m_Lens.OrthographicSize + Time::deltaTime() * (PhoneZoomSpeed * deltaPinch * 0.1f);
    // Upper bound first: limits set the wrong way round pin the size to the minimum.
    size = std::max(MinCameraSize, std::min(MaxCameraSize, size));
    MapVCamera->m_Lens.OrthographicSize = size;
    mOnPinchEvent.Raise(size);
}

// --- lifecycle -----------------------------------------------------------------------------

void CameraCtrl::OnDestroy() { CancelInvoke(); }

void CameraCtrl::CopyTo(engine::Component& clone) const {
    auto& c = static_cast<CameraCtrl&>(clone);
    c.CBrain = CBrain;
    c.MapVCamera = MapVCamera;
    c.StandbyMoveVCamera = StandbyMoveVCamera;
    c.StandbyCloseVCamera = StandbyCloseVCamera;
    c.MapCamera = MapCamera;
    c.TouchMask = TouchMask;
    c.MoveSpeed = MoveSpeed;
    c.PhoneZoomSpeed = PhoneZoomSpeed;
    c.MaxCameraSize = MaxCameraSize;
    c.MinCameraSize = MinCameraSize;
    c.AttenuationTimeFactor = AttenuationTimeFactor;
    c.mLastSpeedFactor = mLastSpeedFactor;
    c.mMaxLastDragSpeed = mMaxLastDragSpeed;
    c.mLoseDragCount = mLoseDragCount;
}

void CameraCtrl::Deserialize(const nlohmann::json& fields) {
    auto number = [&fields](const char* key, auto& out) {
        auto it = fields.find(key);
        if (it == fields.end()) return;
        if (!it->is_number()) {
            engine::Console::Warning(std::string("CameraCtrl: the template field ") + key + " is not a number");
            return;
        }
        out = it->get<std::remove_reference_t<decltype(out)>>();
    };
    number("MoveSpeed", MoveSpeed);
    number("PhoneZoomSpeed", PhoneZoomSpeed);
    number("MaxCameraSize", MaxCameraSize);
    number("MinCameraSize", MinCameraSize);
    number("AttenuationTimeFactor", AttenuationTimeFactor);
    number("mLastSpeedFactor", mLastSpeedFactor);
    number("mMaxLastDragSpeed", mMaxLastDragSpeed);
    number("mLoseDragCount", mLoseDragCount);
}

}  // namespace rook
