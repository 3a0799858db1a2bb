// CameraCtrl's scripted cuts: the two standby virtual cameras taken in turn, the brain's blend
// time set before each cut, and the arrival of the real camera reported to scripts.

#include <algorithm>
#include <cmath>

#include "camera/CameraCtrl.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/rig/Brain.h"
#include "platform/rig/VirtualCamera.h"
#include "util/Log.h"

namespace rook {

using engine::IsAlive;
using physics::Physics;
using physics::RaycastHit;

namespace {

// A close view stays without input for this long after its arrival.
constexpr double kRenewDelaySeconds = 0.3;
// The longest blend of a scripted move; shorter moves blend at 5 units a second.
constexpr float kMaxMoveBlend = 0.5f;
constexpr float kMoveBlendSpeed = 5.0f;
constexpr float kCloseViewBlend = 0.5f;

bool Finite(float x, float z) { return std::isfinite(x) && std::isfinite(z); }

}  // namespace

CameraCtrl::Vector3 CameraCtrl::GetCurDis(const Vector3& mapPos) const {
    if (IsAlive(mMapCameraTrans)) {
        const Vector3 f = mMapCameraTrans->forward();
        const Vector3 start = mapPos + f * 500.0f;
        RaycastHit hit;
        if (Physics::Raycast(start, -f, hit, mRayLength, mTouchMaskLayer) ||
            Physics::Raycast(start, f, hit, mRayLength, mTouchMaskLayer)) {
            return hit.point + mCameraToMaskDis;
        }
    }
    Log::Error("Map的某一个点向Mask碰撞层发射线必有交点，场景错误。");
    return mapPos + mCameraToMaskDis;
}

void CameraCtrl::GetLeisureVCamera() {
    if (mCurVCamIsMoveCam) {
        mCurVCamIsMoveCam = false;
        mNextVCamera = StandbyMoveVCamera;
    } else {
        mCurVCamIsMoveCam = true;
        mNextVCamera = StandbyCloseVCamera;
    }
}

void CameraCtrl::CutVCamera() {
    if (IsAlive(mCurVCamera)) mCurVCamera->gameObject()->SetActive(false);
    if (IsAlive(mNextVCamera)) mNextVCamera->gameObject()->SetActive(true);
    mCurVCamera = mNextVCamera;
}

void CameraCtrl::PlaceStandby(const Vector3& position, float ortSize) {
    if (!IsAlive(mNextVCamera)) return;
    mNextVCamera->transform()->SetPosition(position);
    mNextVCamera->m_Lens.OrthographicSize = ortSize;
}

void CameraCtrl::SetBlendTime(float seconds) {
    if (IsAlive(CBrain)) CBrain->SetDefaultBlend(seconds);
}

void CameraCtrl::ToMoveVCam(float x, float z) {
    if (!Finite(x, z)) {
        Log::Error("CameraCtrl.ToMoveVCam refused: the map point is not finite");
        return;
    }
    GetLeisureVCamera();
    StopGlide();
    mIsMapVCamera = false;
    mCloseViewV3 = GetCurDis(Vector3(x, 0.0f, z));
    const float ortSize = IsAlive(MapVCamera) ? MapVCamera->m_Lens.OrthographicSize : mTargetOrtSize;
    mTargetCamPos = mCloseViewV3;
    mTargetOrtSize = ortSize;
    mIsCutMoveCam = true;
    if (IsAlive(mMapCameraTrans)) {
        SetBlendTime(std::min(glm::distance(mCloseViewV3, mMapCameraTrans->position()) / kMoveBlendSpeed, kMaxMoveBlend));
    }
    PlaceStandby(mCloseViewV3, ortSize);
    CutVCamera();
}

void CameraCtrl::SceneOffsetToMapOffset(float x, float y) {
    if (!Finite(x, y)) {
        Log::Error("CameraCtrl.SceneOffsetToMapOffset refused: the offset is not finite");
        return;
    }
    RaycastHit hit;
    if (ScreenRay(Vector2(mSceneWidth * 0.5f + x, mSceneHeight * 0.5f + y), mSingleMapLayer, hit)) {
        ToMoveVCam(hit.point.x, hit.point.z);
    } else {
        ToMoveVCam(0.0f, 0.0f);
    }
}

void CameraCtrl::ToCloseViewVCam(float x, float z) {
    if (!Finite(x, z)) {
        Log::Error("CameraCtrl.ToCloseViewVCam refused: the map point is not finite");
        return;
    }
    StopGlide();
    GetLeisureVCamera();
    mCloseViewV3 = GetCurDis(Vector3(x, 0.0f, z - OffsetCloseViewZ));
    ToCloseView();
}

void CameraCtrl::ToCloseViewVCam() {
    StopGlide();
    GetLeisureVCamera();
    ToCloseView();
}

void CameraCtrl::ToCloseView() {
    PlaceStandby(mCloseViewV3, mCloseViewOrtSize);
    // A renewal still pending from an earlier close view would end this one's wait early and
    // lose its arrival.
    CancelInvoke("mRenewEventListener");
    closeArrived_ = false;
    mIsCutCloseCam = true;
    mIsMapVCamera = false;
    SetBlendTime(kCloseViewBlend);
    CutVCamera();
    mTargetCamPos = mCloseViewV3;
    mTargetOrtSize = mCloseViewOrtSize;
}

void CameraCtrl::ToMapCamera(bool isFollow) {
    if (isFollow && IsAlive(mVCameraTrans)) mVCameraTrans->SetPosition(mCloseViewV3);
    mIsMapVCamera = true;
    mIsCutMoveCam = false;
    // A close view left before its wait ended would otherwise hold the map's input for good:
    // its arrival can no longer come.
    if (mIsCutCloseCam) {
        CancelInvoke("mRenewEventListener");
        closeArrived_ = false;
        mIsCutCloseCam = false;
    }
    if (IsAlive(StandbyMoveVCamera)) StandbyMoveVCamera->gameObject()->SetActive(false);
    if (IsAlive(StandbyCloseVCamera)) StandbyCloseVCamera->gameObject()->SetActive(false);
}

void CameraCtrl::OnClickUI() { mClickUIEvent.Raise(); }

bool CameraCtrl::Arrived() const {
    if (!IsAlive(MapCamera) || !IsAlive(mMapCameraTrans)) return false;
    const Vector3 offset = mMapCameraTrans->position() - mTargetCamPos;
    return glm::dot(offset, offset) < 1e-10f && MapCamera->orthographicSize() == mTargetOrtSize;
}

void CameraCtrl::CutArrival() {
    if (mIsCutMoveCam && Arrived()) {
        mIsCutMoveCam = false;
        mCutCamEndEvent.Raise();
    }
    // Asked again: a subscriber of the move's end may have started another cut.
    if (mIsCutCloseCam && !closeArrived_ && Arrived()) {
        // Reported once; input stays off until the renewal.
        closeArrived_ = true;
        Invoke("mRenewEventListener", kRenewDelaySeconds);
        mCutCloseEndEvent.Raise();
    }
}

void CameraCtrl::mRenewEventListener() {
    mIsCutCloseCam = false;
    closeArrived_ = false;
}

}  // namespace rook
