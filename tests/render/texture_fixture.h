#pragma once
// A renderer whose data folder is a temporary folder made current (and home),
// with the extension fallback table set up, and helpers that write pictures
// and effect files into it.

#include <filesystem>
#include <string>
#include <vector>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/scramble.h"
#include "platform/image_encode.h"
#include "renderer_fixture.h"
#include "support/core_records.h"

namespace rendertest {

class TextureTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        std::filesystem::create_directories(m_dir / "data");
        ASSERT_TRUE(SetCurrentFolder(Data("").c_str(), true));
        InitScrambleVersion();
        ASSERT_TRUE(LoadScrambleKey());
        ASSERT_TRUE(LoadScrambleMarker());
        ASSERT_TRUE(InitExtFallbackTable());
    }
    void TearDown() override {
        RendererTest::TearDown();
        qxtest::RestoreFileLayer(m_saved);
    }

    // A path below the data folder, as the engine takes it.
    std::u16string Data(const std::string& name) const { return qxtest::Wide(m_dir / ("data/" + name)); }

    void PutBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = m_dir / ("data/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(qxtest::WriteFileBytes(path, bytes.data(), bytes.size()));
    }
    // A PNG with alpha of these words (width x height, top row first).
    void PutPng(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) const {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(qxplat::EncodePng(pixels.data(), width, height, true, &bytes));
        PutBytes(name, bytes);
    }
    // A PNG of one colour.
    void PutPlainPng(const std::string& name, int width, int height, uint32_t argb) const {
        PutPng(name, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb), width, height);
    }
    void PutText(const std::string& name, const std::string& text) const {
        PutBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // The texel of a level as ARGB.
    static uint32_t Texel(qxplat::GfxTexture* texture, UINT x, UINT y, UINT level = 0) {
        return texture->Level(level).ReadArgb(x, y);
    }

    // Counts the log lines that start with the text.
    static int LinesStartingWith(const std::string& start) {
        int n = 0;
        for (const std::string& line : Trace())
            n += line.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
};

} // namespace rendertest
