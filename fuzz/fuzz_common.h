#pragma once
// What every harness shares: each input starts from the same state, so that a
// saved input reproduces, and its bytes reach the reader through the real
// CGFile path (a file in a private data folder).

#include <cstddef>
#include <cstdint>

namespace QX20 {
class CGFile;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace qxfuzz {

// The private data folder (made once, emptied for every input) is the current
// and home folder with no search folders; scrambling and the extension
// fallback table are set up, the generator is seeded, the log indent is 0.
void BeginInput();
// The data folder's path, as the engine takes it (made on the first input).
const char16_t* DataFolder();
// The bytes as a file of that name in the data folder.
bool PutFile(const char16_t* name, const uint8_t* data, size_t size);
// The bytes as "input.bin", opened through the file layer (scramble detected).
bool OpenInput(QX20::CGFile& file, const uint8_t* data, size_t size);

// Takes bytes off the front of an input: a selector, then the rest.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t TakeByte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    // Splits off the first n bytes (fewer when the input is shorter).
    Input TakeFront(size_t n)
    {
        if (n > size)
            n = size;
        Input front{data, n};
        data += n;
        size -= n;
        return front;
    }
};

} // namespace qxfuzz
