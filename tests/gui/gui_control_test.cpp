// The control base: flag words, fades and zooms with the modal counter,
// paths, the hit logic, transforms, copying, the class table and the editor
// properties.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui_support.h"

namespace guitest {
namespace {

class GUIControl : public ::testing::Test {
protected:
    // It is built before and destroyed after each test body, so whatever it lends lasts for the
    // whole test.
    ClassLoan m_loan;
};

TEST_F(GUIControl, ModifyOperationsSetThenClearInTheirOwnArgumentOrder)
{
    ControlTree box(new CGUIContainer3());
    box->SetID(u"box");
    auto* child = new CPanel();
    child->SetID(u"kid");
    ASSERT_TRUE(box->AddChild(child));
    // The container keeps its own reference, so child stays usable after the local one is dropped.
    child->Release();
    // Own flags take (clear, set): a bit in both ends cleared.
    EXPECT_EQ(child->ModifyGUICtrlFlags(0x1, 0x1 | 0x40), 0x40 | 0x2 | 0x4);
    // The child and path forms take (set, clear).
    EXPECT_EQ(box->ModifyChildGUICtrlFlags(u"kid", 0x1, 0x40), 0x7);
    // The state flags start at 0, so setting 0x8 returns just 0x8. The path call below clears it
    // again, and the direct read confirms this.
    EXPECT_EQ(box->ModifyChildCtrlStateFlags(u"kid", 0x8, 0), 0x8);
    // A path starts with the id of the control it is called on and goes down through
    // backslash-separated child ids.
    EXPECT_EQ(box->ModifyCtrlStateFlagsByPath(u"box\\kid", 0, 0x8), 0);
    EXPECT_EQ(child->GetCtrlStateFlags(), 0);
    // Two calls up, the gui flags went from 0x46 to 0x7 (0x1 set, 0x40 cleared). Setting 0x10 here
    // gives 0x17, which shows the path form reached the same child.
    EXPECT_EQ(box->ModifyGUICtrlFlagsByPath(u"box\\kid", 0x10, 0), 0x17);
    EXPECT_EQ(box->ModifyChildMsgEventFlags(u"kid", 1, 0), 1);
    // An unknown child id returns 0, just as a control without children does.
    EXPECT_EQ(box->ModifyChildGUICtrlFlags(u"nobody", 1, 0), 0);
    EXPECT_TRUE(box->ShowChild(u"kid", false));
    EXPECT_FALSE(box->IsChildVisible(u"kid"));
    EXPECT_FALSE(box->ShowChild(u"nobody", true));
    // A control without children answers false or 0.
    EXPECT_FALSE(child->ShowChild(u"kid", true));
    EXPECT_EQ(child->ModifyChildGUICtrlFlags(u"kid", 1, 0), 0);
    // The text is set through the container by child id and read back the same way.
    EXPECT_TRUE(box->SetChildText(u"kid", u"hello"));
    EXPECT_EQ(std::u16string(box->GetChildText(u"kid")), u"hello");
}

// start is the member that begins the effect at a given rate. doneKind is the single value the
// handler records when the effect ends, and the three After fields are the end state.
struct FadeCase {
    const char* what;
    void (CGUIControl3::*start)(float);
    int32_t doneKind;
    bool visibleAfter;
    float fadeAfter;
    float zoomAfter;
};

// A command names its control, or no control: an id of another is left
// alone, and a control without an id takes every command.
TEST_F(GUIControl, ACommandIsTakenForItsOwnIdOrForNone)
{
    // Each case gives the control's own id, the id the command names, and whether the command is
    // taken.
    const struct {
        const char16_t *own, *named;
        bool taken;
    } cases[] = {
        {u"p", nullptr, true}, {u"p", u"", true}, {u"p", u"p", true}, {u"p", u"q", false}, {u"", u"q", true},
    };
    for (const auto& c : cases) {
        ControlTree made(new CPanel());
        made->SetID(c.own);
        made->ModifyGUICtrlFlags(0, kGUICtrl_Visible);
        // Command 6 hides a control that takes it. That is why the visible bit below follows the
        // answer.
        EXPECT_EQ(made->OnSystemMessage(c.named, c_nGUIMsg3_Command, 6, nullptr, 0), c.taken)
            << (c.named ? "named" : "null");
        EXPECT_EQ((made->GetGUICtrlFlags() & kGUICtrl_Visible) == 0, c.taken);
    }
}

TEST_F(GUIControl, FadesAndZoomsRestoreTheFlagsOfTheirStart)
{
    const FadeCase cases[] = {
        {"fade in", &CGUIControl3::FadeIn, 0, true, 1.0f, 1.0f},
        {"fade out", &CGUIControl3::FadeOut, 1, false, 0.0f, 1.0f},
        {"zoom in", &CGUIControl3::ZoomIn, 2, true, 1.0f, 1.0f},
        // The control stays visible at zoom 0.
        {"zoom out", &CGUIControl3::ZoomOut, 3, true, 1.0f, 0.0f},
    };
    for (const FadeCase& c : cases) {
        ControlTree wnd(new CGUIWnd3());
        CRecordingHandler handler;
        ASSERT_TRUE(handler.Attach(wnd.Get()));
        // A dialog that listens for the mouse but takes no updates.
        wnd->ModifyGUICtrlFlags(kGUICtrl_WantTU, 0);
        const int32_t before = wnd->GetGUICtrlFlags();
        (wnd.Get()->*c.start)(2.0f);
        EXPECT_TRUE(wnd->GetGUICtrlFlags() & kGUICtrl_WantTU) << c.what;
        for (int i = 0; i < 3; ++i)
            wnd->Update(0.125f);
        EXPECT_TRUE(handler.m_fades.empty()) << c.what;
        wnd->Update(0.125f);
        ASSERT_EQ(handler.m_fades, std::vector<int32_t>{c.doneKind}) << c.what;
        EXPECT_EQ(wnd->GetFadeKind(), nGUIFade_None) << c.what;
        // On completion the flags saved at the start come back, which drops the update flag again.
        // Only a fade out also clears Visible.
        EXPECT_EQ(wnd->GetGUICtrlFlags(), c.visibleAfter ? before : before & ~kGUICtrl_Visible) << c.what;
        EXPECT_FLOAT_EQ(wnd->GetFadeValue(), c.fadeAfter) << c.what;
        EXPECT_FLOAT_EQ(wnd->GetZoomValue(), c.zoomAfter) << c.what;
        handler.Detach();
    }
}

TEST_F(GUIControl, ANewFadeKeepsTheFlagsSavedByTheFirst)
{
    ControlTree c(new CPanel());
    c->ModifyGUICtrlFlags(kGUICtrl_WantTU, 0);
    const int32_t start = c->GetGUICtrlFlags();
    c->FadeIn(1.0f);
    // After the zoom out replaces the fade, eleven updates of 0.1 s finish it at rate 1.0. The
    // flags then return to those saved before the fade in, with Visible still set.
    c->ZoomOut(1.0f);  // replaces the fade; the flags of the fade's start stay saved
    EXPECT_EQ(c->GetSavedFlags(), start);
    for (int i = 0; i < 11; ++i)
        c->Update(0.1f);
    EXPECT_EQ(c->GetGUICtrlFlags(), start);
}

TEST_F(GUIControl, TwoClosingZoomOutsLowerTheModalCounterOnce)
{
    ControlTree wnd(new CGUIWnd3());
    CRecordingHandler handler;
    ASSERT_TRUE(handler.Attach(wnd.Get()));
    // Starting the counter at 1 makes one decrement visible: a second one would take it to -1.
    handler.m_nModalLoop = 1;
    handler.ZoomOut(true);
    wnd->Update(0.1f);
    // Restarting the zoom before it ends still yields a single completion, so the counter is
    // lowered once.
    handler.ZoomOut(true);  // restarts the zoom
    for (int i = 0; i < 10; ++i)
        wnd->Update(0.1f);
    EXPECT_EQ(handler.m_fades, std::vector<int32_t>{3});
    EXPECT_EQ(handler.m_nModalLoop, 0);
    // A fade out without the close flag hides the window and leaves the counter.
    handler.m_nModalLoop = 1;
    handler.FadeOut(false);
    for (int i = 0; i < 10; ++i)
        wnd->Update(0.1f);
    EXPECT_EQ(handler.m_nModalLoop, 1);
    EXPECT_FALSE(wnd->GetGUICtrlFlags() & kGUICtrl_Visible);
    handler.Detach();
}

struct PathCase {
    const char16_t* path;
    const char16_t* childID;
    const char16_t* found;  // the found control's id, null for none
};

// The cases show these rules. The first segment must match the window's own id exactly, case
// included. A trailing backslash is allowed. A childID is looked up under the control the path
// reaches. An empty path with a childID matches the root.
TEST_F(GUIControl, PathsNameControlsFromTheWindowDown)
{
    ControlTree wnd(new CGUIWnd3());
    wnd->SetID(u"wnd_x");
    auto* tabs = new CGUIContainer3();
    tabs->SetID(u"tabs");
    auto* page = new CGUIContainer3();
    page->SetID(u"page");
    auto* lock = new CPanel();
    lock->SetID(u"lock");
    page->AddChild(lock);
    tabs->AddChild(page);
    wnd->AddChild(tabs);
    // The parents hold their own references, so lock is still usable below when its path is built.
    for (CGUIControl3* c : {static_cast<CGUIControl3*>(tabs), static_cast<CGUIControl3*>(page),
                            static_cast<CGUIControl3*>(lock)})
        c->Release();

    const PathCase cases[] = {
        {u"wnd_x\\tabs\\page\\lock", nullptr, u"lock"},
        {u"wnd_x\\", nullptr, u"wnd_x"},
        {u"wnd_x", nullptr, u"wnd_x"},
        {u"wnd_x\\tabs\\page", u"lock", u"lock"},
        {u"wnd_x\\tabs\\page\\lock", u"anything", nullptr},  // a leaf has no children
        {u"other\\tabs", nullptr, nullptr},                    // another first id: no look inside
        {u"tabs\\page", nullptr, nullptr},
        {u"WND_X", nullptr, nullptr},                           // case counts
        {u"", u"wnd_x", u"wnd_x"},
        {u"", nullptr, nullptr},
        {u"wnd_x\\tabs\\nothing", nullptr, nullptr},
    };
    for (const PathCase& c : cases) {
        // The result is adopted, so the test takes over the reference that FindByPath hands back.
        CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(c.path, c.childID));
        if (!c.found) {
            EXPECT_FALSE(found) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetID().Compare(c.found), 0);
    }
    CGString path;
    // GetPath writes each id from the root down, each followed by a backslash, the last one
    // included. FindByPath accepts that form, as the "wnd_x\\" case shows.
    lock->GetPath(path);
    EXPECT_EQ(std::u16string(path.c_str()), u"wnd_x\\tabs\\page\\lock\\");
}

struct HitCase {
    const char* what;
    int32_t guiFlags;
    int32_t stateFlags;
    float x;
    int answer;
    bool posts;
};

// The answers are bit words: 1 is a hit, 2 is consumed, 3 is both and 0 is a miss. A catcher that
// is disabled, or that lacks WantUI, swallows the press (2) without a hit and posts nothing. Only
// an enabled hit with LBtnDownPostsCmd posts a command carrying the control's id.
TEST_F(GUIControl, HitLogicAnswersHitConsumedAndPostsTheConvertedCommand)
{
    const int32_t want = kGUICtrl_Visible | kGUICtrl_WantUI;
    const HitCase cases[] = {
        {"plain hit", want, 0, 50, 1, false},
        {"catching hit", want | kGUICtrl_CatchUI, 0, 50, 3, false},
        {"miss", want | kGUICtrl_CatchUI, 0, 150, 0, false},
        {"disabled catcher swallows, never posts", want | kGUICtrl_CatchUI | kGUICtrl_LBtnDownPostsCmd,
         kGUIState_Disabled, 50, 2, false},
        {"no WantUI catcher swallows", kGUICtrl_Visible | kGUICtrl_CatchUI, 0, 50, 2, false},
        {"converted press", want | kGUICtrl_LBtnDownPostsCmd, 0, 50, 1, true},
    };
    for (const HitCase& c : cases) {
        ControlTree wnd(new CGUIWnd3());
        CRecordingHandler handler;
        ASSERT_TRUE(handler.Attach(wnd.Get()));
        auto* p = new CPanel();
        p->SetID(u"p");
        wnd->AddChild(p);
        p->Release();
        // The flags replace the control's defaults entirely, so each case states every bit it
        // relies on.
        p->m_nGUICtrlFlags = c.guiFlags;
        p->m_nCtrlStateFlags = c.stateFlags;
        // At y = 50, x = 50 lies inside the panel and x = 150 outside it.
        EXPECT_EQ(p->OnLButtonDown(c.x, 50, 0), c.answer) << c.what;
        ASSERT_EQ(handler.m_messages.size(), c.posts ? 1u : 0u) << c.what;
        if (c.posts) {
            EXPECT_EQ(handler.m_messages[0].m_nMsgID, c_nGUIMsg3_Command);
            EXPECT_EQ(handler.m_messages[0].m_strCtrlID.Compare(u"p"), 0);
        }
        handler.Detach();
    }
}

TEST_F(GUIControl, ATransformWithoutInverseIsNeverHit)
{
    // A zero x or y scale leaves the transform without an inverse, so no point can be mapped back
    // into the container.
    for (CGVector3 scale : {CGVector3{0, 1, 1}, CGVector3{1, 0, 1}}) {
        ControlTree box(new CGUIContainer3());
        auto* p = new CPanel();
        box->AddChild(p);
        p->Release();
        box->m_vScale = scale;
        EXPECT_FALSE(box->HitTest(0, 0, nullptr, true));
        EXPECT_EQ(box->OnLButtonDown(0, 0, 0), 0);
        CRefPtr<CGUIControl3> none = CRefPtr<CGUIControl3>::Adopt(box->ChildAtPoint(0, 0));
        EXPECT_FALSE(none);
    }
    // Zoomed to 0 by a finished zoom out.
    ControlTree c(new CPanel());
    // At rate 100, a single one-second update finishes the zoom out at 0. That scale has no
    // inverse either.
    c->ZoomOut(100.0f);
    c->Update(1.0f);
    EXPECT_FLOAT_EQ(c->GetZoomValue(), 0.0f);
    EXPECT_FALSE(c->HitTest(0, 0, nullptr, true));
}

TEST_F(GUIControl, TransformsFoldTheZoomIntoXAndYAndAlphaMultipliesUp)
{
    ControlTree box(new CGUIContainer3());
    auto* p = new CPanel();
    box->AddChild(p);
    p->Release();
    box->m_vPos = {100, 50, 0};
    box->m_vScale = {2, 2, 1};
    box->m_fAlpha = 0.5f;
    p->m_vPos = {10, 0, 0};
    p->m_fAlpha = 0.5f;
    CGMatrix world;
    p->GetWorldTransform(world);
    CGVector3 origin{0, 0, 0};
    origin.TransformCoord(world);
    // The child's origin lands at 100 + 2 × 10 = 120 on x and 50 on y, because the container's
    // scale of 2 applies to the child's offset.
    EXPECT_FLOAT_EQ(origin.x, 120.0f);
    EXPECT_FLOAT_EQ(origin.y, 50.0f);
    // Alpha multiplies down the tree: 0.5 × 0.5 = 0.25.
    EXPECT_FLOAT_EQ(p->GetWorldAlpha(), 0.25f);
    float x = 120, y = 60;
    // The inverse of the same transform: (120 − 100) / 2 = 10 and (60 − 50) / 2 = 5.
    ASSERT_TRUE(box->ToLocalPoint(x, y));
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, 5.0f);
}

TEST_F(GUIControl, CopiesTakeTheCommonStateAndContainersCloneTheirChildren)
{
    ControlTree box(new CGUIContainer3());
    box->SetID(u"box");
    auto* p = new CPanel();
    p->SetID(u"p");
    p->m_vPos = {5, 6, 7};
    box->AddChild(p);
    p->Release();
    box->SetHandlerMask(4);
    // A clone takes the source id plus "_clone" and the handler mask. A container also clones each
    // child, with the child's parent set to the clone and its position copied.
    ControlTree clone(box->CloneControl());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetID().Compare(u"box_clone"), 0);
    EXPECT_EQ(clone->GetHandlerMask(), 4);
    ASSERT_EQ(clone->GetChildCount(), 1);
    CRefPtr<CGUIControl3> copied = CRefPtr<CGUIControl3>::Adopt(clone->GetChild(0));
    EXPECT_EQ(copied->GetID().Compare(u"p_clone"), 0);
    EXPECT_EQ(copied->PeekParent(), clone.Get());
    EXPECT_EQ(copied->m_vPos, (CGVector3{5, 6, 7}));

    // A window clones into a plain container with no children.
    ControlTree wnd(new CGUIWnd3());
    wnd->SetID(u"w");
    auto* q = new CPanel();
    wnd->AddChild(q);
    q->Release();
    ControlTree wndClone(wnd->CloneControl());
    ASSERT_TRUE(wndClone);
    // A window does not clone as a window: the copy is a plain container and gets none of the
    // children.
    EXPECT_EQ(wndClone->GetCLSID(), GUICLSID_Container);
    EXPECT_EQ(wndClone->GetChildCount(), 0);
}

TEST_F(GUIControl, TheClassTableBuildsRegisteredIdsAndNamesAll)
{
    // Id 0 has a name but builds nothing, and ids outside 0..30 have neither a class nor a name.
    EXPECT_EQ(CreateByClassId(0), nullptr);
    EXPECT_EQ(CreateByClassId(31), nullptr);
    EXPECT_EQ(CreateByClassId(-1), nullptr);
    EXPECT_EQ(std::u16string(ClassNameById(0)), u"CGUIControl3");
    EXPECT_EQ(std::u16string(ClassNameById(16)), u"CGUIBalonMsg3");
    EXPECT_EQ(std::u16string(ClassNameById(30)), u"CGUIMultiStrList3");
    EXPECT_EQ(ClassNameById(31), nullptr);
    for (int32_t id : {GUICLSID_Container, GUICLSID_Wnd}) {
        ControlTree c(CreateByClassId(id));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetCLSID(), id);
        // A freshly built control holds one reference, which ControlTree takes over.
        EXPECT_EQ(c->GetRefCount(), 1);
    }
    ControlTree wnd(CreateByClassId(GUICLSID_Wnd));
    // GetClassID gives a different number from the CLSID that GetCLSID returns. A window also gets
    // the default id "wnd_".
    EXPECT_EQ(wnd->GetClassID(), 0x701);
    EXPECT_EQ(wnd->GetID().Compare(u"wnd_"), 0);
    // Without the HUD's balloon class no balloon can be made.
    const PFNCreateGUIControl balloonClass = RegisterGUIControlClass(GUICLSID_BalonMsg, nullptr);
    CEditParamValue on;
    on.SetBool(true);
    EXPECT_TRUE(wnd->SetParamValue(u"m_blSysToolTipEnable", on));
    EXPECT_EQ(wnd->PeekToolTipBalloon(), nullptr);
    RegisterGUIControlClass(GUICLSID_BalonMsg, balloonClass);
}

TEST_F(GUIControl, EditorTablesListTheCommonWindowAndContainerProperties)
{
    ControlTree wnd(new CGUIWnd3());
    // Each class's group follows its base's: the common group with its nested SysToolTip group,
    // then the container's group, then the window's. Every group is closed by its "__" entry.
    const char16_t* expected[] = {
        u"Common properties", u"m_nCLSID", u"m_strID", u"m_nCtrlStateFlags", u"m_nGUICtrlFlags",
        u"m_nMsgEventFlags", u"m_vPos", u"m_vScale", u"m_fAngleZ", u"m_fAlpha", u"m_pMsgQueue",
        u"m_strMouseCurID", u"SysToolTip", u"m_blSysToolTipEnable", u"m_fSysToolTipDelay",
        u"m_vSysToolTipPlacement", u"m_pSysToolTipBalon", u"__SysToolTip", u"__Common properties",
        u"Container properties", u"m_rcContainerRect", u"__Container properties", u"Wnd properties",
        u"m_nGUIWndFlags", u"m_pSndPalette_ENABLE", u"m_pSndPalette", u"__Wnd properties"};
    ASSERT_EQ(wnd->GetParamCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < wnd->GetParamCount(); ++i)
        EXPECT_EQ(std::u16string(wnd->GetParamName(i)), std::u16string(expected[i])) << i;

    CEditParamValue v;
    ASSERT_TRUE(wnd->GetParamValue(u"m_nCLSID", v));
    // The class field reads as the class name, not as the number.
    EXPECT_EQ(std::u16string(v.m_strValue.c_str()), u"CGUIWnd3");
    CEditParamValue on;
    on.SetBool(true);
    // Setting the queue and sound-palette fields to true creates the objects behind them.
    EXPECT_TRUE(wnd->SetParamValue(u"m_pMsgQueue", on));
    EXPECT_TRUE(wnd->HasMsgQueue());
    EXPECT_TRUE(wnd->SetParamValue(u"m_pSndPalette_ENABLE", on));
    EXPECT_NE(dynamic_cast<CGUIWnd3*>(wnd.Get())->PeekSoundPalette(), nullptr);
    CEditParamValue angle;
    angle.SetFloat(90.0f);
    EXPECT_TRUE(wnd->SetParamValue(u"m_fAngleZ", angle));
    // The angle is given in degrees and stored in radians: 90 becomes π/2.
    EXPECT_NEAR(wnd->m_fAngleZ, 1.5707964f, 1e-5f);
    // The class name and the container rect are read only; a wrong type changes nothing.
    EXPECT_FALSE(wnd->SetParamValue(u"m_nCLSID", v));
    CEditParamValue rect;
    rect.SetRect(CGRect{1, 2, 3, 4, 0});
    EXPECT_FALSE(wnd->SetParamValue(u"m_rcContainerRect", rect));
    // m_pMsgQueue takes a bool, so a float is refused.
    EXPECT_FALSE(wnd->SetParamValue(u"m_pMsgQueue", angle));
    EXPECT_EQ(wnd->GetFlagCount(u"m_nGUIWndFlags"), 6);
    EXPECT_EQ(wnd->GetFlagCount(u"m_nGUICtrlFlags"), 7);
}

} // namespace
} // namespace guitest
