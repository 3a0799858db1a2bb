#pragma once
// The middleware's three components: the initialisation component that starts the engine
// when its object is activated, the emitter that events are posted on, and the listener that
// hears emitters. Fields are set before the object is activated; the components register with
// the engine when they wake and unregister when they are destroyed.

#include <memory>

#include "platform/engine/scene/Component.h"
#include "platform/sound/SonaraInitSettings.h"
#include "platform/sound/SonaraTypes.h"

namespace rook::sound {

class SonaraInitializer : public engine::Component {
    ROOK_COMPONENT(SonaraInitializer)
public:
    // Null: the engine starts with the default settings (and says so).
    std::shared_ptr<const SonaraInitSettings> settings;

protected:
    void Awake() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    bool started_ = false;  // this one started the engine, so its end ends the engine
};

class SonaraEmitter : public engine::Component {
    ROOK_COMPONENT(SonaraEmitter)
public:
    // Whether the emitter takes part in environment effects (reverb zones); the headless
    // engine has none, so the flag is only kept.
    bool isEnvironmentAware = true;

    // The engine's id of this emitter: its object's instance id.
    EmitterId id() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    EmitterId registered_ = 0;
};

class SonaraListener : public engine::Component {
    ROOK_COMPONENT(SonaraListener)
public:
    bool isDefaultListener = true;
    ListenerId listenerId = 0;  // 0: the object's instance id

    ListenerId id() const;
    SonaraResult StartListeningToEmitter(const SonaraEmitter& emitter);
    SonaraResult StopListeningToEmitter(const SonaraEmitter& emitter);

protected:
    void Awake() override;
    void OnDestroy() override;
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }

private:
    ListenerId registered_ = 0;
};

}  // namespace rook::sound
