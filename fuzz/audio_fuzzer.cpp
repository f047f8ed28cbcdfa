// The audio decoders (first byte: WAV, Vorbis, MP3) over a file read through
// the file layer: decoded in blocks, with a seek back.

#include <memory>
#include <vector>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "fuzz/fuzz_common.h"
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
    return 0;
}
