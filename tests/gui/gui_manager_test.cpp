// The GUI manager over window files on disk and a headless software device:
// opening, the stack, activation and closing, the two draw passes with the
// dim quad, texts and fonts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/str_loc_table.h"
#include "gui_support.h"
#include "render/effect_files.h"
#include "render/img.h"
#include "render/img_font.h"
#include "render/img_font_r.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace guitest {
namespace {

// Pulls one 8-bit channel out of an ARGB value: shift 16 gives red, 8 gives green.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// A fixture over the headless renderer in which the temporary directory is the current folder, so
// window files are opened by bare name; the manager is created here but initialised only in
// StartManager, after the device exists.
class GUIManager : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_root = qxtest::Wide(m_dir.Path());
        ASSERT_TRUE(SetCurrentFolder(m_root.c_str(), true));
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
    }
    // Handlers are detached before CleanUp, the manager is dropped before the renderer goes, and
    // the home folder is freed last.
    void TearDown() override
    {
        for (auto& h : m_handlers)
            h->Detach();
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }
    // The device is started at 1920 by 1080, but the manager lays windows out in a 1024 by 768
    // screen rect.
    void StartManager()
    {
        ASSERT_NE(Start(1920, 1080), nullptr);
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, m_root.c_str()));
        m_manager->SetScreenRect(0, 0, 1024, 768);
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / name, bytes.data(), bytes.size()));
    }
    // Returns null when the open fails; the handler still stays in m_handlers so every handler is
    // detached in TearDown.
    CRecordingHandler* Open(int32_t flags, const char16_t* name)
    {
        m_handlers.push_back(std::make_unique<CRecordingHandler>());
        if (!m_manager->OpenWindow(flags, m_handlers.back().get(), name))
            return nullptr;
        return m_handlers.back().get();
    }
    CGUIWnd3* Window(const char16_t* name)
    {
        CRefPtr<CGUIWnd3> w = CRefPtr<CGUIWnd3>::Adopt(m_manager->FindWindow(name));
        return w.Get();  // the stack keeps it
    }
    // One frame: both passes, as the application draws them.
    void DrawFrame()
    {
        // The system-topmost pass is drawn after the main pass inside the same scene, as the
        // application does.
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        EXPECT_TRUE(m_manager->Draw());
        EXPECT_TRUE(m_manager->DrawSystemTopmost());
        ASSERT_EQ(m_r->EndScene(), S_OK);
    }
    std::vector<std::u16string> Stack() const
    {
        std::vector<std::u16string> ids;
        for (int i = 0; i < m_manager->GetWindowCount(); ++i) {
            CRefPtr<CGUIWnd3> w = CRefPtr<CGUIWnd3>::Adopt(m_manager->GetWindow(i));
            ids.push_back(w->GetID().c_str());
        }
        return ids;
    }

    ClassLoan m_loan;
    std::u16string m_root;
    CRefPtr<CGUIManager3> m_manager;
    std::vector<std::unique_ptr<CRecordingHandler>> m_handlers;
};

TEST_F(GUIManager, AnOpenedWindowDrawsTakesMessagesByPathAndReachesItsHandler)
{
    StartManager();
    Put("dlg.wnd", WindowFile(u"dlg.wnd", 0, {PanelRecord(u"p", {100, 100, 200, 200, 0}, 0xFFFF0000u)}));
    CRecordingHandler* h = Open(0, u"dlg.wnd");
    ASSERT_NE(h, nullptr);
    DrawFrame();
    // The panel spans 100 to 200, so (150, 150) is red and (250, 150) lies outside it.
    EXPECT_EQ(BackPixel(150, 150), 0xFFFF0000u);
    EXPECT_NE(BackPixel(250, 150), 0xFFFF0000u);

    // Commands by path reach the control; user commands climb to the handler.
    EXPECT_TRUE(m_manager->SendMessageToControl(u"dlg.wnd\\p", c_nGUIMsg3_Command, 1, u"ok", 0));
    // The user command "ok" climbs from the panel to the window's handler as one message.
    ASSERT_EQ(h->m_messages.size(), 1u);
    EXPECT_EQ(h->m_messages[0].m_strUserCmdID.Compare(u"ok"), 0);
    // Command 6 hides the panel, so the next frame no longer shows red at (150, 150).
    EXPECT_TRUE(m_manager->SendMessageToControl(u"dlg.wnd\\p", c_nGUIMsg3_Command, 6, nullptr, 0));
    DrawFrame();
    EXPECT_NE(BackPixel(150, 150), 0xFFFF0000u);

    // A second open returns the same window; its flags are not applied again.
    CRecordingHandler* again = Open(kGUIWnd_ModalMode, u"dlg.wnd");
    // The second open returns a handler and keeps one window on the stack.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m_manager->GetWindowCount(), 1);
    // The window keeps flags 0 from its first open even though this open asked for ModalMode.
    EXPECT_EQ(Window(u"dlg.wnd")->m_nGUIWndFlags, 0);
    // Neither open made the window active; a window opened with flags 0 does not become active on
    // opening.
    EXPECT_EQ(m_manager->PeekActiveWindow(), nullptr);
}

TEST_F(GUIManager, FilesThatAreNotWindowsLeaveTheStackAsItWas)
{
    StartManager();
    // Static because the observer is a captureless lambda that can only reach storage outside
    // itself.
    static std::vector<std::u16string> lines;
    lines.clear();
    SetLogLineObserver([](const char16_t*, const char16_t* line) { lines.push_back(line); });
    // bad.wnd holds a child of class 23, and box.wnd is a bare container record rather than a
    // window record.
    Put("bad.wnd", WindowFile(u"bad.wnd", 0, {CommonRecord(u"x", 1, {}, 23)}));
    Put("box.wnd", CommonRecord(u"box", 7, {}, GUICLSID_Container) + I32(1) + I32(0));
    // Class 23 stands for a class nothing registered.
    const PFNCreateGUIControl class23 = RegisterGUIControlClass(23, nullptr);
    // With class 23's creator removed, opening fails; the old creator is put back right after.
    EXPECT_EQ(Open(0, u"bad.wnd"), nullptr);
    RegisterGUIControlClass(23, class23);
    // Exactly one log line, naming both the file and the class number.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u"bad.wnd"), std::u16string::npos);
    EXPECT_NE(lines[0].find(u"23"), std::u16string::npos);
    EXPECT_EQ(Open(0, u"box.wnd"), nullptr);
    EXPECT_EQ(Open(0, u"missing.wnd"), nullptr);
    // A path that climbs out of the root folder is refused like a missing file.
    EXPECT_EQ(Open(0, u"..\\outside.wnd"), nullptr);
    EXPECT_EQ(m_manager->GetWindowCount(), 0);
    // A null handler is refused even for a readable file.
    EXPECT_FALSE(m_manager->OpenWindow(0, nullptr, u"box.wnd"));
    SetLogLineObserver(nullptr);
}

TEST_F(GUIManager, TheStackOrdersByRankThenDepthAndActivationRenumbers)
{
    StartManager();
    // The last field of each position is the depth read from the file: sys 5, top 9, far 3, near
    // 1.
    Put("sys.wnd", WindowFile(u"sys.wnd", 0, {}, {0, 0, 5}));
    Put("top.wnd", WindowFile(u"top.wnd", 0, {}, {0, 0, 9}));
    Put("far.wnd", WindowFile(u"far.wnd", 0, {}, {0, 0, 3}));
    Put("near.wnd", WindowFile(u"near.wnd", 0, {}, {0, 0, 1}));
    ASSERT_NE(Open(0, u"far.wnd"), nullptr);
    ASSERT_NE(Open(0, u"near.wnd"), nullptr);
    ASSERT_NE(Open(kGUIWnd_SystemTopmost, u"sys.wnd"), nullptr);
    ASSERT_NE(Open(kGUIWnd_Topmost, u"top.wnd"), nullptr);  // Topmost: activated on opening
    // System-topmost windows come first, then topmost, then normal windows by depth, so near
    // (depth 1) precedes far (depth 3) regardless of opening order.
    EXPECT_EQ(Stack(), (std::vector<std::u16string>{u"sys.wnd", u"top.wnd", u"near.wnd", u"far.wnd"}));
    EXPECT_EQ(m_manager->PeekActiveWindow(), Window(u"top.wnd"));
    EXPECT_FLOAT_EQ(Window(u"top.wnd")->m_vPos.z, -100.0f);
    EXPECT_FLOAT_EQ(Window(u"sys.wnd")->m_vPos.z, -99.0f);
    EXPECT_FLOAT_EQ(Window(u"near.wnd")->m_vPos.z, -79.0f);
    EXPECT_FLOAT_EQ(Window(u"far.wnd")->m_vPos.z, -69.0f);

    // Activating moves a window to the front of its rank only.
    ASSERT_TRUE(m_manager->ActivateWindow(Window(u"far.wnd")));
    // far moves ahead of near but stays behind the system-topmost and topmost windows.
    EXPECT_EQ(Stack(), (std::vector<std::u16string>{u"sys.wnd", u"top.wnd", u"far.wnd", u"near.wnd"}));

    // Closing a window that is not active keeps the active one.
    ASSERT_TRUE(m_manager->CloseWindow(Window(u"near.wnd")));
    EXPECT_EQ(m_manager->PeekActiveWindow(), Window(u"far.wnd"));
    // Closing the active one activates the top of the re-sorted stack.
    ASSERT_TRUE(m_manager->CloseWindow(Window(u"far.wnd")));
    // Closing the active window hands both activation and key focus to sys.wnd, now at the top of
    // the stack.
    EXPECT_EQ(m_manager->PeekActiveWindow(), Window(u"sys.wnd"));
    EXPECT_EQ(m_manager->PeekFocusWindow(), Window(u"sys.wnd"));
    EXPECT_EQ(Stack(), (std::vector<std::u16string>{u"sys.wnd", u"top.wnd"}));
    // A null window is answered false.
    EXPECT_FALSE(m_manager->CloseWindow(nullptr));
}

TEST_F(GUIManager, WindowsWithoutIdsOrWithoutDepthAllStayOnTheStack)
{
    StartManager();
    Put("a.wnd", WindowFile(u"", 0, {}));
    Put("b.wnd", WindowFile(u"", 0, {}));
    // NaN depth must not break the ordering; all three windows stay on the stack.
    Put("nan.wnd", WindowFile(u"nan", 0, {}, {0, 0, std::nanf("")}));
    ASSERT_NE(Open(0, u"a.wnd"), nullptr);
    ASSERT_NE(Open(0, u"b.wnd"), nullptr);
    ASSERT_NE(Open(0, u"nan.wnd"), nullptr);
    EXPECT_EQ(m_manager->GetWindowCount(), 3);
    // The later of two equal windows goes first; both are drawn and freed.
    CRefPtr<CGUIWnd3> first = CRefPtr<CGUIWnd3>::Adopt(m_manager->GetWindow(0));
    CRefPtr<CGUIWnd3> second = CRefPtr<CGUIWnd3>::Adopt(m_manager->GetWindow(1));
    // The comparison is antisymmetric for the two equal windows, with the later-opened one first.
    EXPECT_LT(CGUIManager3::CompareWindows(first.Get(), second.Get()), 0);
    EXPECT_GT(CGUIManager3::CompareWindows(second.Get(), first.Get()), 0);
    DrawFrame();
}

TEST_F(GUIManager, ShadeOtherDimsWhatIsBelowAndViewOnlyDrawsTheActiveAlone)
{
    StartManager();
    // A white full-screen back window and a green dialog at 400 to 600 by 300 to 500.
    Put("back.wnd", WindowFile(u"back.wnd", 0, {PanelRecord(u"bg", {0, 0, 1024, 768, 0}, 0xFFFFFFFFu)}));
    Put("dlg.wnd", WindowFile(u"dlg.wnd", 0, {PanelRecord(u"p", {400, 300, 600, 500, 0}, 0xFF00FF00u)}));
    ASSERT_NE(Open(0, u"back.wnd"), nullptr);
    ASSERT_NE(Open(kGUIWnd_Topmost | kGUIWnd_ShadeOther, u"dlg.wnd"), nullptr);
    DrawFrame();
    // White under black at 0xB0 / 255.
    const int dimmed = 255 - 0xB0;
    // The black dim quad at alpha 0xB0 (176) leaves 255 - 176 = 79 of the white back window's red,
    // within 2.
    EXPECT_NEAR(Channel(BackPixel(10, 10), 16), dimmed, 2);
    EXPECT_EQ(BackPixel(500, 400), 0xFF00FF00u);

    // The quad fades with the dialog.
    Window(u"dlg.wnd")->m_fAlpha = 0.5f;
    DrawFrame();
    // At dialog alpha 0.5 the quad's alpha halves to 88, leaving 255 - 88 = 167.
    const int halfDimmed = 255 - static_cast<int>(0xB0 * 0.5f);
    EXPECT_NEAR(Channel(BackPixel(10, 10), 16), halfDimmed, 2);

    // ViewOnly: the active window alone, still over the dim quad.
    Window(u"dlg.wnd")->m_fAlpha = 1.0f;
    Window(u"dlg.wnd")->m_nGUIWndFlags |= kGUIWnd_ViewOnly;
    DrawFrame();
    // With ViewOnly set the back window is no longer drawn, so the red channel at (10, 10) reads
    // 0.
    EXPECT_EQ(Channel(BackPixel(10, 10), 16), 0);
    EXPECT_EQ(BackPixel(500, 400), 0xFF00FF00u);
    // A hidden ViewOnly window leaves no window drawn.
    Window(u"dlg.wnd")->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    DrawFrame();
    // Hiding the dialog leaves nothing green where it stood.
    EXPECT_EQ(Channel(BackPixel(500, 400), 8), 0);
}

TEST_F(GUIManager, SystemTopmostWindowsDrawInTheSecondPassOnly)
{
    StartManager();
    Put("sys.wnd", WindowFile(u"sys.wnd", 0, {PanelRecord(u"p", {0, 0, 50, 50, 0}, 0xFF0000FFu)}));
    ASSERT_NE(Open(kGUIWnd_SystemTopmost, u"sys.wnd"), nullptr);
    ASSERT_EQ(m_r->Clear(1.0f), S_OK);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    // Only the main pass runs here, so the system-topmost window's blue must not appear until the
    // full frame.
    m_manager->Draw();
    ASSERT_EQ(m_r->EndScene(), S_OK);
    EXPECT_NE(BackPixel(10, 10), 0xFF0000FFu);
    DrawFrame();
    EXPECT_EQ(BackPixel(10, 10), 0xFF0000FFu);
}

TEST_F(GUIManager, ScreenCenteredWindowsAreMovedToTheMiddle)
{
    StartManager();
    Put("c.wnd", WindowFile(u"c.wnd", 0, {PanelRecord(u"p", {0, 0, 101, 51, 0}, 0xFFFFFFFFu)}, {0, 0, 7}));
    ASSERT_NE(Open(kGUIWnd_ScreenCentered, u"c.wnd"), nullptr);
    // The expected spot matches a 101 by 51 extent centred in 1024 by 768: (1024 - 101) / 2 =
    // 461.5 and (768 - 51) / 2 = 358.5, with the fractions dropped and the file's depth 7 replaced
    // by 0.
    EXPECT_EQ(Window(u"c.wnd")->m_vPos, (CGVector3{461, 358, 0}));
    DrawFrame();
    EXPECT_EQ(BackPixel(470, 370), 0xFFFFFFFFu);
    EXPECT_NE(BackPixel(450, 370), 0xFFFFFFFFu);
}

// A one-glyph font file.
void WriteFont(const char16_t* name)
{
    // Builds and saves a font whose only glyph is 'A' at 4 by 4 over an 8 by 8 atlas; a failed
    // ASSERT here returns from this helper but does not stop the calling test.
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup());
    CFontSymbol glyph;
    glyph.m_nWidth = 4;
    glyph.m_nHeight = 4;
    markup->AddGroup('A', 'A', &glyph);
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32());
    ASSERT_TRUE(atlas->Create(8, 8));
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont());
    font->SetMetrics({12, 10, 2, 1});
    font->SetMarkup(markup.Get());
    font->SetAtlas(atlas.Get());
    ASSERT_TRUE(font->SaveToFile(name));
}

TEST_F(GUIManager, ControlsReachTextsAndFontsThroughTheirWindow)
{
    StartManager();
    // The text effect is built from its table entry and written beside the windows, so it can be
    // loaded by bare name.
    const CQXREffectFile* fx = FindEffectFile(kTextRenderFxFile);
    ASSERT_NE(fx, nullptr);
    const std::string effect = BuildEffectFileText(*fx);
    Put("text_render.fxo", effect);
    WriteFont(u"small.tf3");
    {
        // The "default" key names the font file, and "hello" carries the text checked below.
        CStrLocTable table;
        table.SetValue(u"default", u"small.tf3");
        table.SetValue(u"hello", u"Hello");
        CGFile file;
        ASSERT_TRUE(file.Create(u"strings.loc"));
        ASSERT_TRUE(table.Write(file));
    }
    Put("dlg.wnd", WindowFile(u"dlg.wnd", 0, {PanelRecord(u"p", {0, 0, 1, 1, 0}, 0xFFFFFFFFu)}));
    CRecordingHandler* h = Open(0, u"dlg.wnd");
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(m_manager->LoadStringTable(u"strings.loc", false));
    // Loading the table made the open window's handler relocalise once.
    EXPECT_EQ(h->m_nRelocalised, 1);
    CRefPtr<CGUIControl3> p = CRefPtr<CGUIControl3>::Adopt(m_manager->FindControl(u"dlg.wnd\\p", nullptr));
    ASSERT_TRUE(p);
    EXPECT_EQ(std::u16string(p->GetLocString(u"hello")), u"Hello");
    CGImgFontR* font = p->GetFont(u"default");
    ASSERT_NE(font, nullptr);
    // A second lookup returns the same font object, and the manager holds exactly one font.
    EXPECT_EQ(p->GetFont(u"default"), font);
    EXPECT_EQ(m_manager->GetFontCount(), 1);
    // Releasing managed resources drops the font's texture, and creating them again restores it.
    m_manager->OnReleaseResources(m_r, nEDXRT_Managed);
    EXPECT_EQ(font->GetTexture(), nullptr);
    m_manager->OnCreateResources(m_r, nEDXRT_Managed);
    EXPECT_NE(font->GetTexture(), nullptr);
}

// A language switch loads its first table without keep. A table that holds
// no pair is still the new language's: the old texts go and the windows read
// theirs again. Only a file that cannot be read, or an empty one, fails and
// leaves the windows alone (an empty one still empties the table).
TEST_F(GUIManager, ALanguageTableWithoutPairsStillReplacesTheOldOneAndRelocalises)
{
    StartManager();
    Put("dlg.wnd", WindowFile(u"dlg.wnd", 0, {PanelRecord(u"p", {0, 0, 1, 1, 0}, 0xFFFFFFFFu)}));
    CRecordingHandler* h = Open(0, u"dlg.wnd");
    ASSERT_NE(h, nullptr);
    const struct {
        const char* file;  // not written when null
        std::string bytes;
        bool loaded;
        const char16_t* hello;  // what the old language's key reads afterwards
    } cases[] = {
        {"nopairs.loc", qxtest::Utf16Bytes(u"just text\r\n"), true, u"hello"},
        {"empty_values.loc", qxtest::Utf16Bytes(u"hello=\r\n"), true, u"hello"},
        {"empty.loc", "", false, u"hello"},
        {nullptr, "", false, u"Hello"},
    };
    // Each case first loads old.loc so "hello" reads "Hello", then loads the case's file and
    // checks the result, the relocalise count and the text.
    for (const auto& c : cases) {
        const std::string what = c.file ? c.file : "missing file";
        Put("old.loc", qxtest::Utf16Bytes(u"hello=Hello\r\n"));
        ASSERT_TRUE(m_manager->LoadStringTable(u"old.loc", false)) << what;
        if (c.file)
            Put(c.file, c.bytes);
        const int before = h->m_nRelocalised;
        // The null-file case asks for missing.loc, which is never written.
        EXPECT_EQ(m_manager->LoadStringTable(c.file ? qxtest::Wide(c.file).c_str() : u"missing.loc", false), c.loaded) << what;
        EXPECT_EQ(h->m_nRelocalised, before + (c.loaded ? 1 : 0)) << what;
        // Once the old texts are gone, GetLocString hands back the key itself, so a replaced table
        // reads "hello" rather than "Hello".
        EXPECT_EQ(std::u16string(m_manager->GetLocString(u"hello")), c.hello) << what;
    }
}

TEST_F(GUIManager, AHandlerDestroyedWithItsWindowOpenClosesIt)
{
    StartManager();
    Put("dlg.wnd", WindowFile(u"dlg.wnd", 0, {PanelRecord(u"p", {0, 0, 10, 10, 0}, 0xFFFFFFFFu)}));
    {
        // The handler lives only in this block, and destroying it closes the window it holds.
        CRecordingHandler local;
        ASSERT_TRUE(m_manager->OpenWindow(kGUIWnd_ModalMode, &local, u"dlg.wnd"));
        EXPECT_EQ(m_manager->PeekActiveWindow(), Window(u"dlg.wnd"));
    }
    EXPECT_EQ(m_manager->GetWindowCount(), 0);
    EXPECT_EQ(m_manager->PeekActiveWindow(), nullptr);
    // A window handler takes windows only.
    CRecordingHandler h;
    ControlTree box(new CGUIContainer3());
    // A container is not a window, so the handler refuses it, and Close reports false with nothing
    // attached.
    EXPECT_FALSE(h.Attach(box.Get()));
    EXPECT_FALSE(h.Close());
}

} // namespace
} // namespace guitest
