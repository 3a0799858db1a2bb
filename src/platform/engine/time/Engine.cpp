#include "platform/engine/time/Engine.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/engine/device/Application.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/camera/CameraDrivers.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/Input.h"
#include "platform/engine/scene/DestroyQueue.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/InvokeScheduler.h"
#include "platform/engine/time/IoActivity.h"
#include "platform/engine/scene/LayerMask.h"
#include "platform/engine/scene/Lifecycle.h"
#include "platform/engine/time/MessageQueue.h"
#include "platform/engine/time/RoutineScheduler.h"
#include "platform/engine/scene/SceneManager.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/web/WebRequestService.h"
#include "platform/gesture/GestureService.h"
#include "platform/gesture/TouchSource.h"
#include "platform/webview/Browser.h"

namespace rook::engine {
namespace {

constexpr double kEpsilon = 1e-9;

bool& InFrame() {
    static bool inFrame = false;
    return inFrame;
}

// The frame loop's idle time goes to outside I/O: web transfers move on as their sockets are
// ready instead of once a frame (a download is not capped at a socket buffer per frame), and
// the wait ends as soon as a transfer or another I/O source has news.
bool IdleWait(double seconds) {
    const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
    bool news = false;
    if (WebRequestService::activeCount() > 0) {
        news = WebRequestService::Wait(ms, IoActivity::fd());
    } else if (IoActivity::fd() >= 0) {
        pollfd p{IoActivity::fd(), POLLIN, 0};
        news = ::poll(&p, 1, ms) > 0;
    } else if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    IoActivity::Drain();
    return news;
}

bool IoInFlight() { return WebRequestService::activeCount() > 0 || IoActivity::pending() > 0; }

[[maybe_unused]] const bool kIdleInstalled = (Clock::SetIdle(&IdleWait), Clock::SetInFlight(&IoInFlight), true);

void DeliverMessages() {
    for (const PostedMessage& m : MessageQueue::Drain()) {
        auto target = GameObject::Find(m.objectName);
        if (!target) {
            Console::Warning("SendMessage: object " + m.objectName + " not found; message " + m.method + " dropped");
            continue;
        }
        target->SendMessage(m.method, m.arg);
    }
}

}  // namespace

void Engine::Frame() {
    if (InFrame()) throw std::logic_error("Engine::Frame called while a frame is running");
    struct Mark {
        Mark() { InFrame() = true; }
        ~Mark() { InFrame() = false; }
    } mark;

    const double step = Time::clock().Tick(Application::targetFrameRate());
    Time::BeginFrame(step);
    // Audio first: the stream catches up with this frame's clock reading, so what the frame
    // starts is heard from its own time on.
    AudioMixer::Instance().Advance(step);
    Input::BeginFrame();
    gesture::BeginTouchFrame();
    DeliverMessages();
    // The web view's answers and page events, handed over by its pipe reader.
    webview::Browser::Pump();
    InvokeScheduler::RunDue();
    Lifecycle::RunStarts();
    gesture::RunGestureFrame();
    while (Time::NextFixedStep()) Lifecycle::Broadcast(Lifecycle::Step::FixedUpdate);
    Lifecycle::Broadcast(Lifecycle::Step::Update);
    RoutineScheduler::RunPass(Wait::Phase::Frame);
    Lifecycle::Broadcast(Lifecycle::Step::LateUpdate);
    CameraDrivers::RunAll();
    RoutineScheduler::RunPass(Wait::Phase::EndOfFrame);
    DestroyQueue::RunDue();
    Lifecycle::Compact();
    Input::EndFrame();
}

RunResult Engine::Run(const RunOptions& options) {
    double gameStart = Time::timeAsDouble();
    double realStart = Time::realtimeSinceStartupAsDouble();
    int frames = 0;
    for (;;) {
        if (Application::isQuitRequested()) return {StopReason::Quit, frames};
        if (options.frames && frames >= *options.frames) return {StopReason::Frames, frames};
        if (options.gameSeconds && Time::timeAsDouble() - gameStart + kEpsilon >= *options.gameSeconds) {
            return {StopReason::GameTime, frames};
        }
        if (options.realSeconds &&
            Time::realtimeSinceStartupAsDouble() - realStart + kEpsilon >= *options.realSeconds) {
            return {StopReason::RealTime, frames};
        }
        if (options.until && options.until()) return {StopReason::Predicate, frames};
        Frame();
        ++frames;
    }
}

void Engine::Shutdown() {
    if (InFrame()) throw std::logic_error("Engine::Shutdown called while a frame is running");
    Application::SetPlaying(false);
    // OnDestroy may create objects; they go too, within reason.
    for (int round = 0; round < 16 && !SceneManager::roots().empty(); ++round) {
        for (const auto& root : SceneManager::GetAllRootGameObjects()) GameObject::DestroyImmediate(root);
    }
    SceneManager::Reset();
    // The browser belongs to the world too: its pages went with their objects.
    webview::Browser::Shutdown();
    LayerMask::ResetNames();
    // Loaded bundles and what they handed out belong to the world too.
    AssetBundle::UnloadAllAssetBundles(true);
    RoutineScheduler::Clear();
    InvokeScheduler::Clear();
    DestroyQueue::Clear();
    CameraDrivers::Clear();
    AudioMixer::Instance().Reset();
    MessageQueue::Clear();
    Lifecycle::Clear();
    Time::Reset();
    Application::Reset();
    Input::Reset();
    gesture::ResetTouches();
}

void Engine::PostMessage(std::string objectName, std::string method, std::string arg) {
    MessageQueue::Push({std::move(objectName), std::move(method), std::move(arg)});
}

void Engine::SetClockMode(ClockMode mode) {
    if (Time::frameCount() == 0) {
        Time::clock() = Clock(mode);
    } else {
        Time::clock().SetMode(mode);
    }
}

ClockMode Engine::clockMode() { return Time::clock().mode(); }

bool Engine::inFrame() { return InFrame(); }

}  // namespace rook::engine
