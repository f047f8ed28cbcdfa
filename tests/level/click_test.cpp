// Click, drag and the cursor: click rules, pair rules, taking and dropping
// the held object, default and object dialogs, click sounds, the walk over
// the objects under the mouse, hover and the cursor choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_loc_table.h"
#include "routing_support.h"

using namespace QX20;
using namespace routetest;

namespace {

constexpr uint32_t kShownEnabled = kFlagVisible | kFlagEnable;

// A scene with a lamp (click rule), a door (pair rule with the key) and a
// wall; a key and a coin in the inventory; dialogs through a stand-in.
class Clicks : public RoutingLevel {
protected:
    void SetUp() override
    {
        RoutingLevel::SetUp();
        AddBalloon(m_templates.Get(), u"blmsg_default");
        auto* table = new CStrLocTable();
        table->SetValue(u"def_dlg_drag_count", u"1");
        table->SetValue(u"def_dlg_drag_0", u"Not here");
        table->SetValue(u"box_d", u"Locked");
        table->SetValue(u"box_e", u"Open");
        m_level->SetStringTable(table);

        m_lamp = Place(m_scene.Get(), u"lamp", kShownEnabled | kFlagClick, 0, 100, 1.0f);
        m_door = Place(m_scene.Get(), u"door", kShownEnabled | kFlagDragPair, 100, 200, 1.0f);
        m_wall = Place(m_scene.Get(), u"wall", kShownEnabled, 200, 300, 1.0f);
        m_key = Place(m_root.Get(), u"key", kShownEnabled | kFlagDragAndDrop, 600, 700, 0.0f);
        m_coin = Place(m_root.Get(), u"coin", kShownEnabled, 700, 800, 0.0f);
        AddRule(m_scene.Get(), u"light", {Simple(u"lamp")}, {Simple(u"lit")});
        AddRule(m_scene.Get(), u"open", {Simple(u"door"), Simple(u"key")}, {Simple(u"opened"), Simple(u"key")});
        Activate(m_scene.Get());
    }
    CRefPtr<JournalObject> Place(CGLevelFrame* frame, const char16_t* name, uint32_t flags, float left, float right,
                                 float z)
    {
        auto o = Add(frame, name, flags, z);
        o->m_rcHit = {left, 0.0f, right, 100.0f, 0.0f};
        return o;
    }
    uint32_t Press(float x, float y = 50.0f)
    {
        m_client.m_Clicks.clear();
        m_level->OnMouseLBtnDown(x, y, 0);
        EXPECT_EQ(m_client.m_Clicks.size(), 1u);
        return m_client.m_Clicks.empty() ? 0xFFFFFFFFu : m_client.m_Clicks.back().bits;
    }
    bool Lit() { return CRefPtr<CGBasicLogicVariable>::Adopt(m_scene->FindTrueVariable(u"lit")) ? true : false; }

    CRefPtr<JournalObject> m_lamp, m_door, m_wall, m_key, m_coin;
};

} // namespace

TEST_F(Clicks, AClickRunsTheClickRuleAndCountsAsActivity)
{
    m_vm->m_fAutoHintTimer = 5.0f;
    EXPECT_EQ(Press(50.0f), kPressClickRule);
    EXPECT_TRUE(Lit());
    EXPECT_EQ(m_client.m_Rules, (Names{u"light"}));
    EXPECT_EQ(m_vm->PeekHoverObject(), m_lamp.Get());
    EXPECT_EQ(m_vm->m_fAutoHintTimer, 0.0f);
    EXPECT_EQ(m_vm->m_vLastClickPos.x, 50.0f);
}

TEST_F(Clicks, APairRuleEndsTheDragUnlessTheObjectIsMultiAction)
{
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        TearDown();
        SetUp();
        m_client.m_Rules.clear();
        if (multi)
            m_key->m_nFlags |= kFlagMultiAction;
        EXPECT_EQ(Press(650.0f), kPressTakenToCursor);
        EXPECT_EQ(m_vm->PeekCursorObject(), m_key.Get());
        EXPECT_EQ(m_root->IndexOfChild(m_key.Get()), -1);

        EXPECT_EQ(Press(150.0f), kPressDragRule);
        EXPECT_EQ(m_client.m_Rules, (Names{u"open"}));
        EXPECT_TRUE(CRefPtr<CGBasicLogicVariable>::Adopt(m_scene->FindTrueVariable(u"opened")));
        EXPECT_EQ(m_vm->HasCursorObject(), multi);
        EXPECT_EQ(m_root->IndexOfChild(m_key.Get()) >= 0, !multi);
    }
}

TEST_F(Clicks, ADropWithoutAPairShowsTheDragDialogInTheSceneOnly)
{
    Press(650.0f);
    // Empty space: nothing under the mouse, the key stays held.
    EXPECT_EQ(Press(900.0f, 500.0f), 0u);
    EXPECT_TRUE(m_vm->HasCursorObject());
    // An inventory object without a pair: no dialog, still held.
    EXPECT_EQ(Press(750.0f), 0u);
    EXPECT_TRUE(m_vm->HasCursorObject());
    EXPECT_TRUE(m_balloons.ids.empty());
    // A scene object without a pair: the dialog, and the key goes back.
    EXPECT_EQ(Press(250.0f), kPressDialog);
    EXPECT_FALSE(m_vm->HasCursorObject());
    EXPECT_EQ(m_balloons.ids, (Names{u"def_dlg_drag_0"}));
    EXPECT_GE(m_root->IndexOfChild(m_key.Get()), 0);
}

TEST_F(Clicks, ObjectDialogsShowOnlyWhenNothingElseHappened)
{
    auto box = Place(m_scene.Get(), u"box", kFlagVisible | kFlagOnClickShowModalDialog, 400, 500, 1.0f);
    EXPECT_EQ(Press(450.0f), kPressDialog);
    EXPECT_EQ(m_balloons.ids, (Names{u"box_d"}));
    box->m_nFlags |= kFlagEnable;
    EXPECT_EQ(Press(450.0f), kPressDialog);
    EXPECT_EQ(m_balloons.ids, (Names{u"box_d", u"box_e"}));
    // A click rule of its own takes the press instead.
    box->m_nFlags |= kFlagClick;
    AddRule(m_scene.Get(), u"boxed", {Simple(u"box")}, {Simple(u"seen")});
    EXPECT_EQ(Press(450.0f), kPressClickRule);
    EXPECT_EQ(m_balloons.ids.size(), 2u);
}

TEST_F(Clicks, TheWalkStopsAtCatchUIAndAtAnythingThatHappened)
{
    auto cover = Place(m_scene.Get(), u"cover", kShownEnabled | kFlagCatchUI, 0, 100, 0.5f);
    EXPECT_EQ(Press(50.0f), 0u);
    EXPECT_FALSE(Lit());

    // A click sound alone stops the walk but is no activity for the hints.
    cover->m_nFlags &= ~kFlagCatchUI;
    cover->m_strEnableSound.Assign(u"ding");
    auto ding = Add(m_root.Get(), u"ding", kFlagEnable);
    ding->m_rcHit = {-10, -10, -5, -5, 0};
    m_vm->m_fAutoHintTimer = 5.0f;
    EXPECT_EQ(Press(50.0f), kPressSoundEnabled);
    EXPECT_FALSE(Lit());
    EXPECT_EQ(ding->m_Kinds, std::vector<int>{EGLEID_SoundEvent});
    EXPECT_EQ(m_vm->m_fAutoHintTimer, 5.0f);
    cover->m_nFlags &= ~kFlagEnable;
    cover->m_strDisableSound.Assign(u"ding");
    EXPECT_EQ(Press(50.0f), kPressSoundDisabled);

    // Nothing happening on an enabled object without CatchUI: the lamp behind gets the press.
    cover->m_strDisableSound.Clear();
    EXPECT_EQ(Press(50.0f), kPressClickRule);
    EXPECT_TRUE(Lit());
}

TEST_F(Clicks, GlintGoesOffOnClickOrOnDragAsTheObjectAsks)
{
    m_lamp->m_nFlags |= kFlagGlint | kFlagGlintOffOnClick;
    m_door->m_nFlags |= kFlagGlint | kFlagGlintOffOnDrag;
    m_wall->m_nFlags |= kFlagGlint | kFlagGlintOffOnDrag | kFlagClick;
    Press(50.0f);
    EXPECT_FALSE(m_lamp->m_nFlags & kFlagGlint);
    Press(650.0f);
    Press(150.0f);
    EXPECT_FALSE(m_door->m_nFlags & kFlagGlint);
    AddRule(m_scene.Get(), u"touch", {Simple(u"wall")}, {});
    Press(250.0f);
    EXPECT_TRUE(m_wall->m_nFlags & kFlagGlint);
}

TEST_F(Clicks, WithTheUILogicOffPressesAreOnlyReported)
{
    m_vm->m_blUILogicEnabled = false;
    EXPECT_EQ(Press(50.0f), 0u);
    EXPECT_FALSE(Lit());
    EXPECT_EQ(Press(650.0f), 0u);
    EXPECT_FALSE(m_vm->HasCursorObject());
}

TEST_F(Clicks, ARightClickCancelsTheDrag)
{
    m_wall->m_nFlags |= kFlagWantUI;
    Press(650.0f);
    ASSERT_TRUE(m_vm->HasCursorObject());
    m_level->OnMouseRBtnDown(250.0f, 50.0f, 0);
    EXPECT_FALSE(m_vm->HasCursorObject());
    EXPECT_GE(m_root->IndexOfChild(m_key.Get()), 0);
    EXPECT_EQ(m_vm->m_vLastClickPos.x, 250.0f);
}

TEST_F(Clicks, ADropTargetDecidesWhatTheDropMeans)
{
    m_wall->m_nFlags |= kFlagWantDropObjects;
    m_wall->m_nDropAnswer = EGLevObjOnDropRet_DropCursorObjectToInventory;
    Press(650.0f);
    // Receiving a drop is not what ends the walk: the scene still answers
    // with its drag dialog.
    EXPECT_EQ(Press(250.0f), kPressDropTarget | kPressDialog);
    EXPECT_EQ(m_wall->m_Dropped, (Names{u"key"}));
    EXPECT_FALSE(m_vm->HasCursorObject());
    EXPECT_EQ(m_balloons.ids, (Names{u"def_dlg_drag_0"}));

    m_door->m_nFlags |= kFlagWantDropObjects;
    m_door->m_nFlags &= ~kFlagDragPair;
    m_door->m_nDropAnswer = EGLevObjOnDropRet_FindDragPredicate;
    Press(650.0f);
    EXPECT_EQ(Press(150.0f), kPressDropTarget | kPressDragRule);
    EXPECT_EQ(m_client.m_Rules, (Names{u"open"}));
}

TEST_F(Clicks, TheCursorIsChosenByTheObjectUnderTheMouse)
{
    auto sign = Place(m_scene.Get(), u"sign", kShownEnabled | kFlagChangeMouseCursor | kFlagAdvModeIgnoreChangeMC,
                      400, 500, 0.5f);
    sign->m_strMouseCur.Assign(u"hand");
    EXPECT_TRUE(m_level->UpdateMouseCursor(450.0f, 50.0f, 0));
    EXPECT_EQ(std::u16string(m_level->GetMouseCursorName().c_str()), u"hand");
    EXPECT_FALSE(m_level->UpdateMouseCursor(950.0f, 500.0f, 0));
    EXPECT_EQ(std::u16string(m_level->GetMouseCursorName().c_str()), u"default");
    // Advanced mode leaves the cursor as it is over such an object.
    m_vm->SetAdvancedMode(true);
    EXPECT_TRUE(m_level->UpdateMouseCursor(450.0f, 50.0f, 0));
    EXPECT_EQ(std::u16string(m_level->GetMouseCursorName().c_str()), u"default");
    // While an object is held the cursor says so.
    Press(650.0f);
    m_level->UpdateMouseCursor(450.0f, 50.0f, 0);
    EXPECT_EQ(std::u16string(m_level->GetMouseCursorName().c_str()), u"drag_object");
    // Moves choose too, unless a GUI hosts the level; the held object follows.
    m_level->OnMouseMove(20.0f, 30.0f, 0);
    EXPECT_EQ(m_key->m_vPos.x, 20.0f);
    EXPECT_EQ(m_key->m_vPos.y, 30.0f);
}

TEST_F(Clicks, TheHoveredObjectSurvivesTheRootFramesPass)
{
    m_lamp->m_nFlags |= kFlagWantUI;
    m_level->OnMouseMove(50.0f, 50.0f, 0);
    EXPECT_EQ(m_vm->PeekHoverObject(), m_lamp.Get());
    EXPECT_EQ(m_lamp->m_nLeaves, 0);
    m_level->OnMouseMove(60.0f, 50.0f, 0);
    EXPECT_EQ(m_vm->PeekHoverObject(), m_lamp.Get());
    EXPECT_EQ(m_lamp->m_nLeaves, 0);
    m_level->OnMouseMove(950.0f, 500.0f, 0);
    EXPECT_EQ(m_vm->PeekHoverObject(), nullptr);
    EXPECT_EQ(m_lamp->m_nLeaves, 1);
}

TEST_F(Clicks, AHostedInventoryTakesItsInputThroughTheFrame)
{
    m_level->SetRootInputHosted(true);
    EXPECT_EQ(Press(650.0f), 0u);
    EXPECT_FALSE(m_vm->HasCursorObject());
    EXPECT_TRUE(m_root->OnMouseLBtnDown(650.0f, 50.0f, 0));
    EXPECT_EQ(m_vm->PeekCursorObject(), m_key.Get());
    m_level->m_blEnabled = false;
    EXPECT_FALSE(m_root->OnMouseRBtnDown(650.0f, 50.0f, 0));
}

TEST_F(Clicks, APairRuleFoundForADropIsWrittenToTheDragDiagnostics)
{
    LogCapture log;
    m_vm->SetLogging(true);
    Press(650.0f);
    Press(150.0f);
    EXPECT_EQ(log.Lines(kDragLogicLog),
              (Names{u"\n\n\r\n", u"txt_help_0=Root\\Scene\\{open}\r\n", u"\tobject [door]\r\n",
                     u"\tobject [key]\r\n"}));
    EXPECT_EQ(log.Lines(kTextHelpLog), (Names{u"Root\\Scene\\{open}=txt_help_0\r\n"}));
    EXPECT_EQ(m_vm->m_nTextHelpCounter, 1);
}
