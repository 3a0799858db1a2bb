#include "platform/sound/SonaraComponents.h"

#include <cstdint>

#include "platform/engine/device/Console.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/sound/SoundEngine.h"

namespace rook::sound {
namespace {

std::uint64_t IdOf(const engine::Component& c) {
    // Instance ids are never 0; a negative one still gives a distinct id.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(c.gameObject()->GetInstanceID()));
}

}  // namespace

ROOK_REGISTER_COMPONENT(SonaraInitializer);
ROOK_REGISTER_COMPONENT(SonaraEmitter);
ROOK_REGISTER_COMPONENT(SonaraListener);

void SonaraInitializer::Awake() {
    if (!settings) engine::Console::Warning("Sonara: no initialisation settings; the sound engine starts with the defaults");
    started_ = SoundEngine::Init(settings ? *settings : SonaraInitSettings()) == SonaraResult::Success;
}

void SonaraInitializer::OnDestroy() {
    if (started_) SoundEngine::Term();
    started_ = false;
}

EmitterId SonaraEmitter::id() const { return registered_ ? registered_ : IdOf(*this); }

void SonaraEmitter::Awake() {
    registered_ = IdOf(*this);
    SoundEngine::RegisterEmitter(registered_, gameObject()->name());
}

void SonaraEmitter::OnDestroy() {
    if (registered_) SoundEngine::UnregisterEmitter(registered_);
}

ListenerId SonaraListener::id() const { return registered_ ? registered_ : listenerId ? listenerId : IdOf(*this); }

SonaraResult SonaraListener::StartListeningToEmitter(const SonaraEmitter& emitter) {
    return SoundEngine::SetListening(emitter.id(), id(), true);
}

SonaraResult SonaraListener::StopListeningToEmitter(const SonaraEmitter& emitter) {
    return SoundEngine::SetListening(emitter.id(), id(), false);
}

void SonaraListener::Awake() {
    registered_ = id();
    SoundEngine::RegisterListener(registered_, isDefaultListener);
}

void SonaraListener::OnDestroy() {
    if (registered_) SoundEngine::UnregisterListener(registered_);
}

}  // namespace rook::sound
