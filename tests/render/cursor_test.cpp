// Named mouse cursors: the table from key/value pairs with a picture, an
// animated window cursor, animations found beside their files and a missing
// file; which form shows with custom cursors off and on; the sizes reported;
// the animated cursor in the frame and the device events; screenshots.

#include "renderer_fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "platform/cursor.h"
#include "platform/cursor_file.h"
#include "platform/image_decode.h"
#include "platform/image_encode.h"
#include "render/cursor.h"

namespace rendertest {
namespace {

using namespace qxplat;

// An animation that records what the renderer asks of it.
class FakeAnimation : public CRefCounter, public IQXRCursorAnimation {
public:
    explicit FakeAnimation(std::u16string path) : m_path(std::move(path)) {}
    CRefCounter* GetCounted() override { return this; }
    void AdvanceCursor(float dt) override { advanced += dt; }
    bool Draw(CQXRenderer* renderer) override {
        ++draws;
        const CGMatrix& world = renderer->GetWorldMatrix();
        drawnAt = CGVector2{world.m[3][0], world.m[3][1]};
        return true;
    }
    void OnCreateResources(CQXRenderer*, EDXResourceType type) override {
        events.push_back(std::string("create ") + TypeName(type));
    }
    void OnReleaseResources(CQXRenderer*, EDXResourceType type) override {
        events.push_back(std::string("release ") + TypeName(type));
    }
    bool GetBoundingRect(CGRect& out) override {
        out.Set(-4, -6, 36, 24);
        return true;
    }
    void SetDrawFiltered(bool on) override { filtered = on; }

    std::u16string m_path;
    float advanced = 0.0f;
    int draws = 0;
    CGVector2 drawnAt;
    bool filtered = false;
    std::vector<std::string> events;
};

// Loads "<name>.sat" / "<name>.fa" when such a file exists, as the program's
// loader does; remembers every path it was asked for.
std::vector<std::u16string>& LoaderCalls() {
    static std::vector<std::u16string> calls;
    return calls;
}

IQXRCursorAnimation* FakeLoader(CQXRenderer*, const char16_t* path) {
    LoaderCalls().push_back(path);
    CGFile f;
    if (!f.Open(path))
        return nullptr;
    return new FakeAnimation(path);
}

CursorImage Picture(int w, int h, uint32_t argb) {
    CursorImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h, argb);
    return image;
}

class CursorTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        LoaderCalls().clear();
        SetCursorAnimationLoader(FakeLoader);
        ASSERT_TRUE(QX20::SetCurrentFolder(Utf8ToUtf16(m_dir.Path()).c_str(), true));
    }
    void TearDown() override {
        SetCursorAnimationLoader(nullptr);
        RendererTest::TearDown();
    }

    void WriteFile(const char16_t* name, const std::vector<uint8_t>& bytes) {
        CGFile f;
        ASSERT_TRUE(f.Create(name));
        ASSERT_TRUE(f.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }

    // arrow: a 16 x 24 PNG; busy: a two-frame ".ani" of 32 x 32 with an
    // animation "busy.ani.sat" beside it; spin: only "spin.sat"; fan: only
    // "fan.fa"; gone: nothing at all.
    void WriteCursorFiles() {
        std::vector<uint8_t> png;
        const std::vector<uint32_t> px(16 * 24, 0xFF00FF00u);
        ASSERT_TRUE(EncodePng(px.data(), 16, 24, true, &png));
        WriteFile(u"arrow.png", png);
        CursorAnimation anim;
        anim.frames = {Picture(32, 32, 0xFFFF0000u), Picture(32, 32, 0xFF0000FFu)};
        anim.stepFrames = {0, 1};
        anim.stepMilliseconds = {100, 100};
        std::vector<uint8_t> ani;
        ASSERT_TRUE(WriteAniFile(anim, &ani));
        WriteFile(u"busy.ani", ani);
        WriteFile(u"busy.ani.sat", {1});
        WriteFile(u"spin.sat", {1});
        WriteFile(u"fan.fa", {1});
    }

    static void FillTable(CStrLocTable& t) {
        t.SetValue(u"arrow", u"arrow.png");
        t.SetValue(u"busy", u"busy.ani");
        t.SetValue(u"spin", u"spin");
        t.SetValue(u"fan", u"fan");
        t.SetValue(u"gone", u"gone.cur");
    }

    static FakeAnimation* AnimationOf(const CQXRCursorEntry* e) {
        return e ? static_cast<FakeAnimation*>(e->GetAnimation()) : nullptr;
    }

    std::pair<float, float> Size() const {
        float w = -1, h = -1;
        m_r->GetCursorSize(&w, &h);
        return {w, h};
    }
};

TEST_F(CursorTest, TableHoldsEveryFormFoundAndLeavesOutWhatIsMissing) {
    WriteCursorFiles();
    ASSERT_NE(Start(1920, 1080), nullptr);
    CStrLocTable table;
    FillTable(table);
    m_r->BuildCursorTable(&table);

    EXPECT_EQ(m_r->GetCursorCount(), 4);
    EXPECT_EQ(m_r->FindCursor(u"gone"), nullptr);
    EXPECT_EQ(m_r->FindCursor(u"Arrow"), nullptr) << "names compare exactly";

    const CQXRCursorEntry* arrow = m_r->FindCursor(u"arrow");
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->GetMouseCursor(), nullptr);
    EXPECT_EQ(arrow->GetMouseCursor()->GetWidth(), 16);
    EXPECT_EQ(arrow->GetMouseCursor()->GetHeight(), 24);
    EXPECT_EQ(arrow->GetHandle(), nullptr);
    EXPECT_EQ(arrow->GetAnimation(), nullptr);

    const CQXRCursorEntry* busy = m_r->FindCursor(u"busy");
    ASSERT_NE(busy, nullptr);
    EXPECT_NE(busy->GetHandle(), nullptr);
    EXPECT_EQ(GetCursorFrameCount(busy->GetHandle()), 2);
    ASSERT_NE(AnimationOf(busy), nullptr);
    EXPECT_EQ(AnimationOf(busy)->m_path, u"busy.ani.sat");
    EXPECT_TRUE(AnimationOf(busy)->filtered);

    const CQXRCursorEntry* spin = m_r->FindCursor(u"spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetHandle(), nullptr);
    ASSERT_NE(AnimationOf(spin), nullptr);
    EXPECT_EQ(AnimationOf(spin)->m_path, u"spin.sat");
    ASSERT_NE(AnimationOf(m_r->FindCursor(u"fan")), nullptr);
    EXPECT_EQ(AnimationOf(m_r->FindCursor(u"fan"))->m_path, u"fan.fa") << "the second extension is tried";

    // A PNG is never looked for as an animation; the others try ".sat" first.
    for (const std::u16string& call : LoaderCalls())
        EXPECT_EQ(call.find(u"arrow"), std::u16string::npos);
    EXPECT_EQ(std::count(LoaderCalls().begin(), LoaderCalls().end(), u"gone.cur.fa"), 1);

    // Emptying the table lets every animation go.
    FakeAnimation* held = AnimationOf(spin);
    held->AddRef();
    m_r->BuildCursorTable(nullptr);
    EXPECT_EQ(m_r->GetCursorCount(), 0);
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

TEST_F(CursorTest, FormShownAndSizeFollowTheCustomCursorSetting) {
    WriteCursorFiles();
    ASSERT_NE(Start(1920, 1080), nullptr);
    CStrLocTable table;
    FillTable(table);
    m_r->BuildCursorTable(&table);
    EXPECT_EQ(Size(), std::make_pair(0.0f, 0.0f)) << "no current cursor";

    struct Case {
        const char16_t* name;
        bool custom;
        bool windowCursor;   // the entry's window cursor is the one set
        bool deviceCursor;   // the picture shows through the device
        std::pair<float, float> size;
    };
    const Case cases[] = {
        {u"busy", false, true, false, {32, 32}},
        {u"busy", true, false, false, {40, 30}},  // the animation's bounds
        {u"arrow", false, false, true, {16, 24}},
        {u"arrow", true, false, true, {16, 24}},
        {u"spin", true, false, false, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Utf16ToUtf8(c.name) << " custom " << c.custom);
        m_r->SetMouseCursor(c.name);
        m_r->SetCustomCursorMode(c.custom);
        const CQXRCursorEntry* entry = m_r->FindCursor(c.name);
        EXPECT_EQ(m_r->GetCurrentCursor(), entry);
        EXPECT_EQ(GetCursor() != nullptr && GetCursor() == entry->GetHandle(), c.windowCursor);
        EXPECT_EQ(IsDeviceCursorShowing(), c.deviceCursor);
        EXPECT_EQ(Size(), c.size);
    }

    // An unknown name keeps the cursor; null hides every form.
    m_r->SetCustomCursorMode(false);
    m_r->SetMouseCursor(u"busy");
    m_r->SetMouseCursor(u"nothing");
    EXPECT_EQ(m_r->GetCurrentCursor(), m_r->FindCursor(u"busy"));
    EXPECT_NE(GetCursor(), nullptr);
    m_r->SetMouseCursor(u"arrow");
    m_r->SetMouseCursorByString(CGString());
    EXPECT_EQ(m_r->GetCurrentCursor(), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(IsDeviceCursorShowing());
    EXPECT_EQ(Size(), std::make_pair(0.0f, 0.0f));
}

TEST_F(CursorTest, AnimatedCursorIsAdvancedDrawnAtTheMouseAndFollowsDeviceEvents) {
    WriteCursorFiles();
    ASSERT_NE(Start(1920, 1080), nullptr);
    CStrLocTable table;
    FillTable(table);
    m_r->BuildCursorTable(&table);
    FakeAnimation* busy = AnimationOf(m_r->FindCursor(u"busy"));
    FakeAnimation* spin = AnimationOf(m_r->FindCursor(u"spin"));
    ASSERT_TRUE(busy && spin);

    m_r->SetMouseCursor(u"busy");
    m_r->Update(0.25f);
    m_r->Present(false);
    EXPECT_EQ(busy->advanced, 0.0f) << "custom cursors off: the window cursor shows";
    EXPECT_EQ(busy->draws, 0);

    m_r->SetCustomCursorMode(true);
    m_r->Update(0.25f);
    m_r->OnMouseMove(300, 200);
    m_r->Present(false);
    EXPECT_EQ(busy->advanced, 0.25f);
    EXPECT_EQ(spin->advanced, 0.0f) << "only the current cursor moves";
    ASSERT_EQ(busy->draws, 1);
    float x = 0, y = 0;
    m_r->GetMousePos(&x, &y);
    EXPECT_EQ(busy->drawnAt.x, x);
    EXPECT_EQ(busy->drawnAt.y, y);

    m_r->OnMouseLeave();
    m_r->Present(false);
    EXPECT_EQ(busy->draws, 1) << "not drawn while the mouse is away";

    // A reset releases and re-creates the default-pool resources of every cursor animation.
    ASSERT_EQ(m_r->ResetDevice(), S_OK);
    for (FakeAnimation* a : {busy, spin})
        EXPECT_EQ(a->events, (std::vector<std::string>{"release Pure", "create Pure"}));
}

// Hovering something that shows an animated cursor: the cursor is drawn at the
// mouse after the frame, and the next frame still draws where it did before
// (the cursor's placement does not stay in the renderer's world transform).
TEST_F(CursorTest, TheFrameAfterTheAnimatedCursorDrawsWhereTheOneBeforeDid) {
    WriteCursorFiles();
    ASSERT_NE(Start(1920, 1080), nullptr);
    CStrLocTable table;
    FillTable(table);
    m_r->BuildCursorTable(&table);
    m_r->SetCustomCursorMode(true);
    FakeAnimation* busy = AnimationOf(m_r->FindCursor(u"busy"));
    ASSERT_NE(busy, nullptr);
    constexpr uint32_t kBack = 0xFF000000u, kPanel = 0xFF30C060u;
    const auto frame = [&] {
        m_r->Clear(1.0f);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        m_r->ApplyTransforms();
        m_r->DrawTexturedRect(nullptr, CGRect{0, 0, 512, 384, 0}, kPanel, CGRect{0, 0, 1, 1, 0});
        m_r->EndScene();
    };
    // Points inside the panel and outside it, in the back buffer (the virtual
    // screen is the 1024 x 768 client here).
    const struct {
        int x, y;
        uint32_t argb;
    } probes[] = {{4, 4, kPanel}, {500, 370, kPanel}, {520, 390, kBack}, {1000, 740, kBack}};

    // The mouse over the lower right part of the client, where the window layer puts it.
    POINT mouse{600, 400};
    ClientToScreen(m_hwnd, &mouse);
    SetCursorPos(mouse.x, mouse.y);
    m_r->OnMouseMove(600, 400);
    frame();
    m_r->Present(false);
    for (const auto& p : probes)
        EXPECT_EQ(BackPixel(p.x, p.y), p.argb) << "before the hover, at " << p.x << "," << p.y;

    m_r->SetMouseCursor(u"busy");  // the hover
    frame();
    m_r->Present(false);
    ASSERT_EQ(busy->draws, 1);
    frame();  // the frame after it
    for (const auto& p : probes)
        EXPECT_EQ(BackPixel(p.x, p.y), p.argb) << "after the hover, at " << p.x << "," << p.y;
    m_r->Present(false);
    EXPECT_EQ(busy->draws, 2);
    float x = 0, y = 0;
    m_r->GetMousePos(&x, &y);
    EXPECT_EQ(busy->drawnAt.x, x) << "the cursor itself is still drawn at the mouse";
    EXPECT_EQ(busy->drawnAt.y, y);
}

TEST_F(CursorTest, CursorTableFileIsReadFromTheDataFolder) {
    WriteCursorFiles();
    ASSERT_NE(Start(1920, 1080), nullptr);
    EXPECT_TRUE(m_r->LoadCursorTable());
    EXPECT_EQ(m_r->GetCursorCount(), 0) << "no table file: no cursors";
    CStrLocTable table;
    FillTable(table);
    {
        CGFile f;
        ASSERT_TRUE(f.Create(u"MCT.loc"));
        ASSERT_TRUE(table.Write(f));
    }
    EXPECT_TRUE(m_r->LoadCursorTable());
    EXPECT_EQ(m_r->GetCursorCount(), 4);
    EXPECT_TRUE(std::find(Trace().begin(), Trace().end(), "host SetDataFolder") != Trace().end());
}

// The back buffer as ARGB words, alpha dropped.
std::vector<uint32_t> BackBuffer(CQXRenderer* r, int* w, int* h) {
    GfxSurface* back = nullptr;
    std::vector<uint32_t> px;
    if (FAILED(r->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return px;
    D3DSURFACE_DESC d;
    back->GetDesc(&d);
    D3DLOCKED_RECT lr;
    back->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    for (UINT y = 0; y < d.Height; ++y)
        for (UINT x = 0; x < d.Width; ++x)
            px.push_back(static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] & 0x00FFFFFFu);
    back->UnlockRect();
    back->Release();
    *w = static_cast<int>(d.Width);
    *h = static_cast<int>(d.Height);
    return px;
}

TEST_F(CursorTest, ScreenshotIsTheBackBufferAndFailsWhenNotWritten) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    m_r->FillScreen(0xFF203040u);
    m_r->DrawRect(CGRect{100, 100, 300, 200, 0}, 0xFFFFC000u);
    m_r->EndScene();

    const std::string path = m_dir.Path() + "/shot.bmp";
    ASSERT_TRUE(m_r->SaveScreenshot(Utf8ToUtf16(path).c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), &image));
    int w = 0, h = 0;
    const std::vector<uint32_t> back = BackBuffer(m_r, &w, &h);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (uint32_t& p : image.pixels)
        p &= 0x00FFFFFFu;
    EXPECT_EQ(image.pixels, back);
    EXPECT_NE(std::count(back.begin(), back.end(), 0xFFC000u), 0) << "the drawing is in the picture";

    // Without a path only the copy is made; a path that cannot be written fails.
    const std::string none = m_dir.Path() + "/none.bmp";
    EXPECT_TRUE(m_r->SaveScreenshot(nullptr));
    EXPECT_FALSE(std::ifstream(none).good());
    EXPECT_FALSE(m_r->SaveScreenshot(Utf8ToUtf16(m_dir.Path() + "/no/such/folder/shot.bmp").c_str()));

    // One pixel read back is the back buffer's at that point, at every corner
    // and inside the drawing; points outside the buffer are refused.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, h - 1}, {w - 1, 0}, {0, h - 1}, {150, 150}, {99, 99}}) {
        uint32_t rgb = 0;
        ASSERT_TRUE(m_r->ReadBackBufferPixel(x, y, &rgb)) << x << "," << y;
        EXPECT_EQ(rgb, back[static_cast<size_t>(y) * w + x]) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {w, 0}, {0, h}})
        EXPECT_FALSE(m_r->ReadBackBufferPixel(x, y, nullptr)) << x << "," << y;
    m_r->CleanUp();
    EXPECT_FALSE(m_r->SaveScreenshot(nullptr)) << "no device";
    EXPECT_FALSE(m_r->ReadBackBufferPixel(0, 0, nullptr)) << "no device";
}

} // namespace
} // namespace rendertest
