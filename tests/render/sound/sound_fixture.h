#pragma once
// A sound manager over a pulled mixer, with an audio folder, two language
// folders and a log folder in a temporary directory. Log lines are captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/log.h"
#include "platform/audio/audio.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "render/sound/snd_manager.h"
#include "support/core_records.h"
#include "support/temp_dir.h"
#include "tests/platform/audio/audio_fixtures.h"

namespace soundtest {

using namespace QX20;
using audiotest::Bytes;

constexpr uint32_t kRate = 44100;

inline std::u16string U16(const std::string& s) { return qxtest::Wide(s); }

// Constant-level mono WAV: its output level shows volume and playback count.
inline Bytes Level(double level, size_t frames = kRate) {
    return audiotest::MakeWav(kRate, 1, frames, [=](size_t, uint32_t) { return level; });
}

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = qxplat::GetCurrentDirectory();
        for (const char* folder : {"audio", "lang_en", "lang_de", "log"})
            std::filesystem::create_directories(m_dir / folder);
        SetLogFolder(Path("log").c_str());
        s_lines.clear();
        SetLogLineObserver([](const char16_t*, const char16_t* line) {
            std::string text = qxplat::Utf16ToUtf8(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            s_lines.push_back(text);
        });
        InitExtFallbackTable();
        // Start-up without a device: the manager keeps its folder and runs
        // silent; the tests then give it a mixer that they pull themselves.
        m_mgr = new CGSndManager;
        qxplat::AudioSetFailInit(true);
        EXPECT_FALSE(m_mgr->Initialize(Path("audio").c_str(), nullptr));
        qxplat::AudioSetFailInit(false);
        ASSERT_TRUE(qxplat::AudioInitNoDevice(kRate));
    }
    void TearDown() override {
        if (m_mgr) {
            m_mgr->CleanUp();
            m_mgr->Release();
        }
        ShutdownLog();
        qxtest::RestoreFileLayer(m_saved);
    }

    std::u16string Path(const std::string& name) const { return U16(m_dir / name); }
    void Put(const std::string& name, const Bytes& bytes) const {
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / name, bytes.data(), bytes.size()));
    }
    // Mixed output (left channel) for the next `frames` frames.
    static std::vector<float> Render(size_t frames) {
        std::vector<float> out(frames * 2);
        for (size_t at = 0; at < frames; at += 1024) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(1024, frames - at));
            qxplat::AudioRender(out.data() + at * 2, n);
        }
        std::vector<float> left(frames);
        for (size_t i = 0; i < frames; ++i)
            left[i] = out[2 * i];
        return left;
    }
    static float LevelNow() { return Render(1)[0]; }
    static bool Logged(const std::string& line) {
        for (const std::string& l : s_lines)
            if (l == line)
                return true;
        return false;
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    CGSndManager* m_mgr = nullptr;
    static inline std::vector<std::string> s_lines;
};

} // namespace soundtest
