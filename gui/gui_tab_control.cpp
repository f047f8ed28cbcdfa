// The tab control: sheets, tabs, the active sheet, timed sheets and the
// level's command-string orders.

#include "gui/gui_tab_control.h"

#include <new>
#include <vector>

#include "core/chanel_data.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_control_blocks.h"
#include "gui/gui_messages.h"

namespace QX20 {

namespace {

// Help text for the editor's Help entry below; it describes the sheets, the tabs and the
// command-string orders that OnLevelCommand handles.
constexpr const char16_t* kTabControlHelp =
    u"Контейнерный контрол с вкладками. Для работы загружаем вкладки и кнопки для их переключения. "
    u"У вкладок ставим в TRUE свойство GUICtrlFlags->Group. Реагирует на CmdString ChanelData: "
    u"Command String - имя активной вкладки, Command String2 : {blink} - мигание , {set_active_tab} - "
    u"установка активной вкладки, {default} либо ничего не указываем - переключение на временную вкладку";

// True only for a non-null name with at least one character, so null and empty both mean "no
// sheet".
bool HasName(const char16_t* name) { return name && *name; }

// A tab: a button child without the Group flag.
CGUIButton3* AsTab(CGUIControl3* child)
{
    // The class id and the Group flag rule out sheets and other controls before the dynamic cast;
    // a child that reports the button id but is no CGUIButton3 still gives null.
    if (!child || child->GetCLSID() != GUICLSID_Button || (child->GetGUICtrlFlags() & kGUICtrl_Group))
        return nullptr;
    return dynamic_cast<CGUIButton3*>(child);
}

// Every child in order, each held for the call: showing a sheet may change the list.
template <class Fn>
void EachChild(const CGUIContainer3& container, Fn fn)
{
    // The children are collected, each wrapped in a CRefPtr, before any callback runs, so the walk
    // does not depend on the live child list while sheets are shown or hidden.
    std::vector<CRefPtr<CGUIControl3>> children;
    children.reserve(static_cast<size_t>(container.GetChildCount()));
    for (int i = 0; i < container.GetChildCount(); ++i)
        children.push_back(CRefPtr<CGUIControl3>::Adopt(container.GetChild(i)));
    for (CRefPtr<CGUIControl3>& child : children)
        if (child)
            fn(child.Get());
}

} // namespace

// Editor entries for the active sheet name, the disable flag, the timed-show length and the help
// text, chained after the container's own entries.
constinit const CEditParamDesc CGUITabControl3::s_arrEditParams[] = {
    EditParamGroup(u"TabControl properties"),
    EditParam<&CGUITabControl3::m_strActiveSheetName>(u"m_strActiveSheetName", u"ActiveSheet Name"),
    EditParam<&CGUITabControl3::m_blDisableActiveBtn>(u"m_blDisableActiveBtn", u"Disable Active Button"),
    EditParam<&CGUITabControl3::m_fShowTabSheetTime>(u"m_fShowTabSheetTime", u"Show TabSheet Time"),
    EditParamHelp(u"str_help", u"Help", kTabControlHelp),
    QX_EDIT_GROUP_END(u"TabControl properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUITabControl3, &CGUIContainer3::s_EditParams);

CGUITabControl3::CGUITabControl3()
{
    m_nCLSID = GUICLSID_TabControl;
    m_strID.Assign(u"tabctrl_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
}

CGUITabControl3::~CGUITabControl3() { CGUITabControl3::Clear(); }

bool CGUITabControl3::Serialize(CGRecord& r)
{
    // Reading the children shows nothing; the active sheet is shown once.
    if (r.IsReading())
        SetNotifyChildrenChanged(false);
    const bool container = CGUIContainer3::Serialize(r);
    if (r.IsReading())
        SetNotifyChildrenChanged(true);
    // The notify flag is turned back on before the failure check, so a failed read still leaves
    // change notices enabled.
    if (!container)
        return false;
    int32_t version = 0;
    // Version 1 records hold the name only, version 2 adds the disable flag and version 3 adds the
    // show time; a field missing from an older record keeps its current value.
    if (!r.Version(version, kRecordVersion))
        return false;
    r.String(m_strActiveSheetName);
    if (version >= 2)
        r.Bool8(m_blDisableActiveBtn);
    if (version >= 3)
        r.Float(m_fShowTabSheetTime);
    // Sheets are shown only after a read that succeeded; writing changes no visibility.
    if (r.IsReading() && r.Ok())
        ShowActiveSheet();
    return r.Ok();
}

// By hand: the recorded sheet time stays the copy's own.
bool CGUITabControl3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIContainer3::CopyFrom(other))
        return false;
    // When the source is not a tab control, only the container's part is copied and the result is
    // still true.
    if (const auto* tabs = dynamic_cast<const CGUITabControl3*>(other)) {
        m_strActiveSheetName = tabs->m_strActiveSheetName;
        m_blDisableActiveBtn = tabs->m_blDisableActiveBtn;
    }
    return true;
}

// ---------------------------------------------------------------- the state block

CGUIControlDataBlock* CGUITabControl3::CreateDataBlock()
{
    return CreateFilledDataBlock<CGUITabControlDataBlock>(*this);
}

bool CGUITabControl3::FillDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIContainer3::FillDataBlock(block))
        return false;
    // Only a block of the tab-control type carries the name; any other block gets the container's
    // part alone.
    if (block->GetType() == nGUIDB_TabControl)
        static_cast<CGUITabControlDataBlock*>(block)->m_strActiveSheetName = m_strActiveSheetName;
    return true;
}

bool CGUITabControl3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIContainer3::ApplyDataBlock(block))
        return false;
    if (block->GetType() == nGUIDB_TabControl) {
        // The name is taken into a local copy, so SetActiveSheet is given text that no longer
        // depends on the block.
        const CGString name = static_cast<CGUITabControlDataBlock*>(block)->m_strActiveSheetName;
        SetActiveSheet(name.c_str());
    }
    return true;
}

// ---------------------------------------------------------------- sheets

void CGUITabControl3::ShowSheet(const char16_t* name)
{
    const bool named = HasName(name);
    EachChild(*this, [&](CGUIControl3* child) {
        if (named) {
            if (CGUIButton3* tab = AsTab(child)) {
                const CGString& cmd = tab->m_strUserCmdID;
                // A tab whose command id is empty or different goes back to Normal. The matching
                // tab is Disabled only when m_blDisableActiveBtn is set; otherwise its state is
                // left as it was.
                if (!cmd.HasText() || !cmd.Equals(name))
                    tab->SetCtrlStateFlags(kGUIState_Normal);
                else if (m_blDisableActiveBtn)
                    tab->SetCtrlStateFlags(kGUIState_Disabled);
            }
        }
        if (child->GetGUICtrlFlags() & kGUICtrl_Group) {
            // For example, the name "opts" shows the Group child with id "opts" and hides every
            // other Group child; an empty name hides them all. Children that are neither sheets
            // nor tabs are left alone.
            const bool shown = named && child->GetID().HasText() && child->GetID().Equals(name);
            child->SendMessage(nullptr, c_nGUIMsg3_Command, shown ? 5 : 6, nullptr, 0);  // "Show" / "Hide"
        }
    });
}

void CGUITabControl3::SetActiveSheet(const char16_t* name)
{
    // An empty active name stays empty: such a control shows sheets only for a time.
    if (HasName(name) && m_strActiveSheetName.HasText() && !m_strActiveSheetName.Equals(name))
        m_strActiveSheetName.Assign(name);
    // Any timed show ends here. Once the mode is no longer ForTime, Update ignores the timer.
    m_nShowMode = nShow_Active;
    m_fShowTimer = -1.0f;
    // With an empty active name, the given sheet is shown but not kept, so the next
    // ShowActiveSheet hides every sheet again.
    const CGString shown = name;
    ShowSheet(shown.c_str());
}

void CGUITabControl3::ShowSheetFor(const char16_t* name, float seconds)
{
    // For example, with active "main", an order to show "map" for 2 s shows "map", and Update
    // falls back to "main" once the 2 s have run out.
    if (!HasName(name) || !m_strActiveSheetName.HasText() || m_strActiveSheetName.Equals(name))
        return;
    // A negative time, such as the default -1 of m_fShowTabSheetTime, makes the next Update switch
    // straight back.
    m_fShowTimer = seconds;
    m_nShowMode = nShow_ForTime;
    const CGString shown = name;
    ShowSheet(shown.c_str());
}

void CGUITabControl3::Update(float dt)
{
    // Holds this control for the whole call, so it outlives the children's updates and the switch
    // back.
    CRefPtr<CGUITabControl3> self = CRefPtr<CGUITabControl3>::Share(this);
    CGUIContainer3::Update(dt);
    if (m_nShowMode != nShow_ForTime)
        return;
    m_fShowTimer -= dt;
    // With a timer of 2.0 and a dt of 0.5 each frame, the fourth update reaches 0.0 and restores
    // the active sheet. SetActiveSheet then leaves ForTime mode, so this fires once.
    if (m_fShowTimer <= 0.0f) {
        // Passed as a copy because SetActiveSheet may write m_strActiveSheetName while still
        // reading its argument.
        const CGString active = m_strActiveSheetName;
        SetActiveSheet(active.c_str());
    }
}

// ---------------------------------------------------------------- orders

bool CGUITabControl3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID,
                                      const char16_t* userCmd, int32_t flags)
{
    // A message aimed at another control is refused here and is not passed on to the children.
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command && sysCmdID == 3) {  // "SetTabPanelSheet"
        // userCmd is the sheet name. The message counts as handled even when ShowSheetFor ignores
        // that name.
        SetActiveSheet(userCmd);
        return true;
    }
    if (msgID == c_nGUIMsg3_Command && sysCmdID == 8) {  // "ShowTabPanelSheet"
        ShowSheetFor(userCmd, kShowSheetSeconds);
        return true;
    }
    return CGUIContainer3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

bool CGUITabControl3::OnLevelCommand(CGChanelData* chanel)
{
    if (!chanel || chanel->GetKind() != nCDK_CmdString)
        return false;
    CRefPtr<CGUITabControl3> self = CRefPtr<CGUITabControl3>::Share(this);
    const auto* order = static_cast<const CGCmdStringChanelData*>(chanel);
    const CGString sheet = order->m_strCmd;
    const CGString& kind = order->m_strCmd2;
    // An empty second string or "default" gives a timed show for m_fShowTabSheetTime.
    if (!kind.HasText() || kind.Compare(u"default") == 0) {
        ShowSheetFor(sheet.c_str(), m_fShowTabSheetTime);
    } else if (kind.Compare(u"set_active_tab") == 0) {
        SetActiveSheet(sheet.c_str());
    } else if (kind.Compare(u"blink") == 0) {
        EachChild(*this, [&](CGUIControl3* child) {
            CGUIButton3* tab = AsTab(child);
            // An empty sheet name (a text never given) compares equal to every tab.
            if (tab && tab->m_strUserCmdID.HasText() && order->m_strCmd.Compare(tab->m_strUserCmdID.c_str()) == 0)
                tab->SetBlinkMode(true, kTabBlinkSpeed);
        });
    }
    // True for every command-string order, including kinds that match none of the three.
    return true;
}

} // namespace QX20
