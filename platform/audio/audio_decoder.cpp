/*
 * Routes in-memory sound data to a decoder by its leading bytes. Anything that is not RIFF/WAVE or
 * Ogg falls to MP3, whose decoder must then refuse non-audio data.
 */
#include "platform/audio/audio_decoder.h"

#include <cstring>

namespace qxplat {

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const uint8_t* data, size_t size) {
    if (!data || size == 0)
        return nullptr;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return OpenWavDecoder(data, size);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return OpenVorbisDecoder(data, size);
    return OpenMp3Decoder(data, size);
}

} // namespace qxplat
