#pragma once
// Shared by the gesture tests: an engine world on the virtual clock (30 frames a second) with
// one gesture service on the object "Gestures" whose every notification is written down, and
// a way to play finger events into given frames.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene/GameObject.h"
#include "platform/gesture/GestureService.h"
#include "platform/gesture/TouchSource.h"
#include "testing/EngineTest.h"

namespace rook::gesture {

// One finger event, applied in frame `frame` of a Play (counted from 1).
struct FingerEvent {
    int frame;
    int finger;
    TouchPhase phase;
    float x, y;
};

// Runs frames 1..last: each event is injected just before its frame, then two more frames pass
// so that what ends in the last one is seen.
inline void PlayFingerEvents(const std::vector<FingerEvent>& events) {
    int last = 0;
    for (const auto& e : events) last = std::max(last, e.frame);
    for (int frame = 1; frame <= last + 2; ++frame) {
        for (const auto& e : events) {
            if (e.frame == frame) TouchSource::Inject(e.finger, e.phase, {e.x, e.y});
        }
        engine::Engine::Frame();
    }
}

class GestureTest : public engine::EngineTest {
protected:
    static constexpr float kFrame = 1.0f / 30;

    void SetUp() override {
        EngineTest::SetUp();
        object_ = engine::GameObject::Create("Gestures");
        service = object_->AddComponent<GestureService>();
        for (int k = 0; k < kGestureTypeCount; ++k) {
            service->On(static_cast<GestureType>(k)).Add([this](const Gesture& g) { records.push_back(g); });
        }
    }

    void Play(std::initializer_list<FingerEvent> events) { PlayFingerEvents(std::vector<FingerEvent>(events)); }

    // The kinds recorded, by name, with the every-frame "held" kinds left out unless asked for.
    std::vector<std::string> Kinds(bool withHeld = false) const {
        std::vector<std::string> out;
        for (const Gesture& g : records) {
            if (!withHeld && (g.type == GestureType::TouchDown || g.type == GestureType::LongTap)) continue;
            out.emplace_back(GestureTypeName(g.type));
        }
        return out;
    }

    std::vector<Gesture> Of(GestureType type) const {
        std::vector<Gesture> out;
        for (const Gesture& g : records) {
            if (g.type == type) out.push_back(g);
        }
        return out;
    }

    std::shared_ptr<engine::GameObject> object_;
    std::shared_ptr<GestureService> service;
    std::vector<Gesture> records;
};

inline std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

}  // namespace rook::gesture
