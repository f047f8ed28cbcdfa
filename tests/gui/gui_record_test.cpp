// The window-file records: the common control record, the container and the
// window, written against bytes set down by hand, read back, and refused
// whole when damaged.

#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "gui_support.h"
#include "support/damaged_input.h"

namespace guitest {
namespace {

// Each test gets its own ClassLoan. It registers the GUI and HUD classes and lends the plain and
// panel class ids, then gives the previous creators back when the test ends.
class GUIRecord : public ::testing::Test {
protected:
    ClassLoan m_loan;
};

TEST_F(GUIRecord, CommonRecordIsWrittenFieldByFieldAtVersion4)
{
    CRefPtr<CPlainControl> c = CRefPtr<CPlainControl>::Adopt(new CPlainControl());
    c->SetID(u"ab");
    c->m_strMouseCurID.Assign(u"hand");
    c->m_nCtrlStateFlags = 0x8;
    c->m_nGUICtrlFlags = 0x45;
    c->m_nMsgEventFlags = 1;
    c->m_vPos = {1, 2, 3};
    c->m_vScale = {4, 5, 6};
    c->m_fAngleZ = 0.5f;
    c->m_fAlpha = 0.25f;
    c->CreateMsgQueue();
    c->m_blSysToolTipEnable = true;
    c->m_fSysToolTipDelay = 2.0f;
    c->m_vSysToolTipPlacement = {7, 8};
    // The layout matches CommonRecord except in the fields set above. The queue word is I32(1)
    // because CreateMsgQueue ran. The tooltip byte is 1, the second tooltip float carries the
    // delay 2, and the two after it carry the placement 7, 8 in place of 0 and 32.
    const std::string expected = I32(kPlainClassID) + I32(4) + Str(u"ab") + Str(u"hand") + I32(0x8) + I32(0x45) +
                                 I32(1) + Vec(1, 2, 3) + Vec(4, 5, 6) + F32(0.5f) + F32(0.25f) + I32(0) + F32(1) +
                                 F32(1) + F32(1) + I32(0) + I32(1) + F32(1) + F32(1) + F32(1) + Byte(1) +
                                 F32(0.75f) + F32(2) + F32(7) + F32(8) + Byte(0) + I32(0);
    EXPECT_EQ(Written(*c), expected);

    // Starting at -1 means a read that never reports its leftover bytes cannot pass the check that
    // left is 0.
    int64_t left = -1;
    ControlTree back = ReadControl(expected, &left);
    ASSERT_TRUE(back);
    // Zero left over shows the reader consumed exactly the bytes the writer produced.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back->GetID().Compare(u"ab"), 0);
    EXPECT_TRUE(back->HasMsgQueue());
    // A queue needs updates to drain: reading it sets WantTU.
    EXPECT_EQ(back->GetGUICtrlFlags(), 0x45 | kGUICtrl_WantTU);
    EXPECT_EQ(back->m_vScale, (CGVector3{4, 5, 6}));
    EXPECT_FLOAT_EQ(back->m_fSysToolTipDelay, 2.0f);
}

TEST_F(GUIRecord, ContainerAndWindowRecordsFollowTheCommonOne)
{
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_a.wnd");
    wnd->m_nGUIWndFlags = kGUIWnd_ModalMode | kGUIWnd_ScreenCentered;
    CRefPtr<CGUIContainer3> box = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    box->SetID(u"box");
    CRefPtr<CPlainControl> leaf = CRefPtr<CPlainControl>::Adopt(new CPlainControl());
    leaf->SetID(u"leaf");
    ASSERT_TRUE(box->AddChild(leaf.Get()));
    ASSERT_TRUE(wnd->AddChild(box.Get()));
    wnd->EnableSoundPalette(true);

    // The leaf is written with only kGUICtrl_Visible, while the box and the window are written
    // with 7.
    const std::string leafBytes = CommonRecord(u"leaf", kGUICtrl_Visible, {}, kPlainClassID);
    // After the container's common record come its version word (1) and its child count (1), then
    // each child's whole record in turn.
    const std::string boxBytes = CommonRecord(u"box", 7, {}, GUICLSID_Container) + I32(1) + I32(1) + leafBytes;
    // The window part is version 2, then the flags word for ModalMode and ScreenCentered, then
    // I32(1) where WindowFile writes I32(0) because a palette follows.
    const std::string expected = CommonRecord(u"wnd_a.wnd", 7, {}, GUICLSID_Wnd) + I32(1) + I32(1) + boxBytes +
                                 I32(2) + I32(static_cast<int32_t>(0x80000001u)) + I32(1) +
                                 I32(1) + I32(0);  // the empty palette: version, count
    EXPECT_EQ(Written(*wnd), expected);

    ControlTree back = ReadControl(expected);
    ASSERT_TRUE(back);
    auto* backWnd = dynamic_cast<CGUIWnd3*>(back.Get());
    ASSERT_NE(backWnd, nullptr);
    EXPECT_NE(backWnd->PeekSoundPalette(), nullptr);
    // The path runs from the root's id through each child id, separated by backslashes. The result
    // is adopted, so the reference it returns is released with found.
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(back->FindByPath(u"wnd_a.wnd\\box\\leaf", nullptr));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->PeekParent()->GetID().Compare(u"box"), 0);
    // Our files round-trip byte for byte.
    EXPECT_EQ(Written(*back.Get()), expected);
    // Children link back to their parents, so the tree is cleared before wnd's reference goes, as
    // ControlTree does for trees it reads.
    wnd->Clear();
}

// The record sets fade kind 2, fade value 0.3 and saved flags 5, then ends right after the saved
// flags word.
TEST_F(GUIRecord, OlderVersionsKeepTheDefaultsOfLaterFields)
{
    // Version 1: no queue word, no zoom, no tooltip.
    const std::string v1 = I32(kPlainClassID) + I32(1) + Str(u"old") + Str(u"") + I32(0) + I32(1) + I32(0) +
                           Vec(0, 0, 0) + Vec(1, 1, 1) + F32(0) + F32(1) + I32(2) + F32(0.3f) + F32(1) + F32(1) +
                           I32(5);
    int64_t left = -1;
    ControlTree c = ReadControl(v1, &left);
    ASSERT_TRUE(c);
    EXPECT_EQ(left, 0);
    EXPECT_FLOAT_EQ(c->GetZoomValue(), 1.0f);
    EXPECT_EQ(c->PeekToolTipBalloon(), nullptr);
    // Saved mid-fade: no fade runs after reading, the saved flags are kept.
    EXPECT_EQ(c->GetFadeKind(), nGUIFade_None);
    EXPECT_FLOAT_EQ(c->GetFadeValue(), 1.0f);
    EXPECT_EQ(c->GetSavedFlags(), 5);

    // A window record of version 1 has no palette word.
    const std::string wnd1 = CommonRecord(u"w", 7, {}, GUICLSID_Wnd) + I32(1) + I32(0) + I32(1) + I32(3);
    // left is reused here, and this read sets it again.
    ControlTree w = ReadControl(wnd1, &left);
    ASSERT_TRUE(w);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(dynamic_cast<CGUIWnd3*>(w.Get())->m_nGUIWndFlags, 3);
}

// what labels a failing case in the test output; bytes is fed to ReadControl, which must return an
// empty tree for it.
struct RefusedCase {
    const char* what;
    std::string bytes;
};

TEST_F(GUIRecord, NewerVersionsAndUnknownClassesFailWhole)
{
    std::string common5 = CommonRecord(u"x", 1, {}, kPlainClassID);
    // Bytes 4 to 7 are the version word right after the class id. Version 4 reads, and 5 must be
    // refused.
    common5.replace(4, 4, I32(5));
    std::string wnd3 = WindowFile(u"w", 0, {});
    // WindowFile ends with the window version, flags and palette words, 12 bytes in all, so size
    // minus 12 is the window version, which goes from 2 to 3.
    wnd3.replace(wnd3.size() - 12, 4, I32(3));
    // The unknown-child case swaps the class id for 99. The balloon case drops the final word and
    // puts I32(1) plus a balloon record in its place. The last case cuts two bytes out of the
    // final word.
    const RefusedCase cases[] = {
        {"common record version 5", common5},
        {"window record version 3", wnd3},
        {"unknown child class", WindowFile(u"w", 0, {I32(99) + CommonRecord(u"x", 1, {}, kPlainClassID).substr(4)})},
        {"unregistered class id", WindowFile(u"w", 0, {CommonRecord(u"x", 1, {}, GUICLSID_Button)})},
        {"class id 0", WindowFile(u"w", 0, {CommonRecord(u"x", 1, {}, 0)})},
        {"a balloon before its class is registered",
         CommonRecord(u"x", 1, {}, kPlainClassID).substr(0, CommonRecord(u"x", 1, {}, kPlainClassID).size() - 4) +
             I32(1) + CommonRecord(u"balon_", 1, {}, GUICLSID_BalonMsg)},
        {"a file that ends inside the window part", WindowFile(u"w", 0, {}).substr(0, WindowFile(u"w", 0, {}).size() - 2)},
    };
    // No creator is registered for the balloon class while the cases run, and the returned
    // previous creator is put back after the loop.
    const PFNCreateGUIControl balloonClass = RegisterGUIControlClass(GUICLSID_BalonMsg, nullptr);
    for (const RefusedCase& c : cases)
        EXPECT_FALSE(ReadControl(c.bytes)) << c.what;
    RegisterGUIControlClass(GUICLSID_BalonMsg, balloonClass);
}

TEST_F(GUIRecord, TooltipBalloonRoundTripsOnceItsClassIsRegistered)
{
    // CTestBalloon now creates the balloon class, and the fixture's ClassLoan restores the
    // previous creator when the test ends.
    m_loan.LendBalloon();
    CRefPtr<CPlainControl> c = CRefPtr<CPlainControl>::Adopt(new CPlainControl());
    c->SetID(u"tip");
    CEditParamValue on;
    on.SetBool(true);
    // Turning the tooltip on through the parameter creates a balloon child whose parent is c.
    ASSERT_TRUE(c->SetParamValue(u"m_blSysToolTipEnable", on));
    ASSERT_NE(c->PeekToolTipBalloon(), nullptr);
    EXPECT_EQ(c->PeekToolTipBalloon()->PeekParent(), c.Get());
    const std::string bytes = Written(*c);
    ControlTree back = ReadControl(bytes);
    ASSERT_TRUE(back);
    ASSERT_NE(back->PeekToolTipBalloon(), nullptr);
    EXPECT_EQ(back->PeekToolTipBalloon()->GetCLSID(), GUICLSID_BalonMsg);
    EXPECT_EQ(Written(*back.Get()), bytes);
    CEditParamValue off;
    off.SetBool(false);
    // Turning the parameter off removes the balloon again.
    ASSERT_TRUE(back->SetParamValue(u"m_blSysToolTipEnable", off));
    EXPECT_EQ(back->PeekToolTipBalloon(), nullptr);
    c->Clear();
}

TEST_F(GUIRecord, NestingDeeperThan32ContainersIsRefusedWithALogLine)
{
    // The vector is static so that the captureless lambda can reach it.
    static std::vector<std::u16string> lines;
    lines.clear();
    SetLogLineObserver([](const char16_t*, const char16_t* line) { lines.push_back(line); });
    // nested(depth) wraps one leaf in depth containers, each written as version 1 with one child.
    auto nested = [](int depth) {
        std::string s = CommonRecord(u"leaf", 1, {}, kPlainClassID);
        for (int i = 0; i < depth; ++i)
            s = CommonRecord(u"c", 7, {}, GUICLSID_Container) + I32(1) + I32(1) + s;
        return s;
    };
    // The leaf is the 32nd level below the outermost container read.
    EXPECT_TRUE(ReadControl(nested(31)));
    EXPECT_TRUE(lines.empty());
    // With 32 containers the read fails as a whole and writes exactly one log line that mentions
    // 32.
    EXPECT_FALSE(ReadControl(nested(32)));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u"32"), std::u16string::npos);
    // The observer is removed so that later tests do not push into lines.
    SetLogLineObserver(nullptr);
}

TEST_F(GUIRecord, DamagedCopiesOfAWindowFileFailCleanly)
{
    // The window holds a panel and a container that holds a second panel, which gives a two-level
    // tree to damage.
    const std::string valid =
        WindowFile(u"w.wnd", 3,
                   {PanelRecord(u"p1", {0, 0, 10, 10, 0}, 0xFF00FF00u),
                    CommonRecord(u"box", 7, {}, GUICLSID_Container) + I32(1) + I32(1) +
                        PanelRecord(u"p2", {5, 5, 20, 20, 0}, 0xFF0000FFu)});
    ASSERT_TRUE(ReadControl(valid));
    qxtest::DamageLimits limits;
    limits.flips = 32;
    // Nothing is checked for each copy: every damaged copy must either read to a tree or to
    // nothing, without failing in any other way.
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        ControlTree c = ReadControl(v.bytes);
        if (c)
            c->Clear();  // accepted copies are ordinary trees, freed as the manager frees them
    }
}

} // namespace
} // namespace guitest
