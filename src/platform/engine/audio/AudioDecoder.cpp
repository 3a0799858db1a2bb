/*
 * Picks a decoder by extension and turns its result into shared, read-only PCM data. Each failure,
 * whether from the size cap, an unknown extension or a decoder, leaves pcm empty and a reason set,
 * so one block at the end builds the error. The extension match is exact: "WAV" is refused.
 */
#include "platform/engine/audio/AudioDecoder.h"

#include <optional>

#include "platform/engine/audio/VorbisDecoder.h"
#include "platform/engine/audio/WavDecoder.h"

namespace rook::engine {

std::shared_ptr<const PcmData> DecodeAudio(std::string_view bytes, std::string_view extension,
                                           std::string_view name, std::string* error) {
    std::string reason;
    std::optional<PcmData> pcm;
    if (bytes.size() > kMaxAudioBytes) {
        reason = "the file has " + std::to_string(bytes.size()) + " bytes, more than the " +
                 std::to_string(kMaxAudioBytes) + " byte cap";
    } else if (extension == "wav") {
        pcm = DecodeWav(bytes, reason);
    } else if (extension == "ogg") {
        pcm = DecodeVorbis(bytes, reason);
    } else {
        // The extension comes from content: keep it short on the log line.
        reason = "\"." + std::string(extension.substr(0, 16)) + "\" is not an audio format the engine decodes (wav, ogg)";
    }
    if (!pcm) {
        // The name is cut to 200 characters to bound the message, and a caller may pass null for
        // no message.
        if (error) *error = "audio '" + std::string(name.substr(0, 200)) + "': " + reason;
        return nullptr;
    }
    return std::make_shared<const PcmData>(std::move(*pcm));
}

}  // namespace rook::engine
