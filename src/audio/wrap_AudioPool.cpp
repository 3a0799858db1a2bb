// AudioPool for scripts: the pool of audio sources, as the manager keeps its extra effect
// sources, and as scripts may make their own: AudioPool(generator, destroy, maxPool).

#include <functional>
#include <memory>

#include "audio/AudioPool.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/audio/AudioSource.h"

ROOK_SCRIPT_FACE(AudioPool) {
    using rook::engine::AudioSource;
    using Pool = rook::AudioPool<AudioSource>;
    rook::lua::ClassBuilder<Pool>(env, "AudioPool")
        .Constructor([](std::function<std::shared_ptr<AudioSource>()> objectGenerator,
                        std::function<void(std::shared_ptr<AudioSource>)> objectDestroy, int maxPool) {
            return std::make_shared<Pool>(std::move(objectGenerator), std::move(objectDestroy), maxPool);
        })
        .Method("GetObject", &Pool::GetObject)
        .Method("PutObject", &Pool::PutObject);
}
