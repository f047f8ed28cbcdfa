// The audio decoders (first byte: WAV, Vorbis, MP3) over a file read through
// the file layer: decoded in blocks, with a seek back; then the same bytes as
// the mixer plays them, a sample and a looping stream.

#include <memory>
#include <vector>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "fuzz/fuzz_common.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_decoder.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    CGFile file;
    CGMemBuffer bytes;
    if (!qxfuzz::OpenInput(file, in.data, in.size) || !file.ReadAll(bytes))
        return 0;
    const auto* begin = static_cast<const uint8_t*>(bytes.GetData());
    std::unique_ptr<qxplat::AudioDecoder> decoder;
    switch (pick % 3) {
    case 0:
        decoder = qxplat::OpenWavDecoder(begin, bytes.GetSize());
        break;
    case 1:
        decoder = qxplat::OpenVorbisDecoder(begin, bytes.GetSize());
        break;
    default:
        decoder = qxplat::OpenMp3Decoder(begin, bytes.GetSize());
        break;
    }
    if (!decoder)
        return 0;
    // At most a few seconds of stereo, so a long stream cannot stall the run.
    std::vector<float> block(4096 * qxplat::AudioDecoder::kMaxChannels);
    for (int i = 0; i < 64 && decoder->Read(block.data(), 4096) > 0; ++i) {
    }
    if (decoder->Seek(pick / 3))
        decoder->Read(block.data(), 4096);
    decoder.reset();
    // Then as the sound manager plays a sound: a sample, and a looping stream
    // the mixer decodes a few blocks of (seeking back to the start at its end).
    static const bool mixer = qxplat::AudioInitNoDevice(44100);
    if (!mixer)
        return 0;
    const uint64_t length = bytes.GetSize();
    const qxplat::AudioHandle sample = qxplat::AudioSampleLoad(true, begin, 0, static_cast<uint32_t>(length), 2, 0);
    if (sample) {
        qxplat::AudioChannelPlay(qxplat::AudioSampleGetChannel(sample, false), false);
        qxplat::AudioRender(block.data(), 1024);
        qxplat::AudioSampleFree(sample);
    }
    const qxplat::AudioHandle stream = qxplat::AudioStreamCreateFile(true, begin, 0, length, 0);
    if (stream) {
        qxplat::AudioChannelFlags(stream, qxplat::kAudioChannelLoop, qxplat::kAudioChannelLoop);
        qxplat::AudioChannelPlay(stream, false);
        for (int i = 0; i < 8; ++i)
            qxplat::AudioRender(block.data(), 2048);
        qxplat::AudioStreamFree(stream);
    }
    return 0;
}
