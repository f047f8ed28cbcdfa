#pragma once
// The tab control: a container whose Group-flagged children are sheets and
// whose other button children are the sheets' tabs (a tab names its sheet by
// its user command id). It keeps an active sheet, can show another one for a
// time and fall back, and takes command-string orders from the level.

#include <cstdint>

#include "core/string.h"
#include "gui/gui_container.h"

namespace QX20 {

class CGUITabControl3 : public CGUIControlClone<CGUITabControl3, CGUIContainer3> {
public:
    static constexpr int32_t kRecordVersion = 3;
    // What "ShowTabPanelSheet" shows a sheet for, and the blink speed of a "blink" order.
    static constexpr float kShowSheetSeconds = 2.0f;
    static constexpr float kTabBlinkSpeed = 0.75f;

    enum EShowMode : int32_t { nShow_None = 0, nShow_Active = 1, nShow_ForTime = 2 };

    CGUITabControl3();
    ~CGUITabControl3() override;

    int GetClassID() const override { return 0x70E; }

    // The container's record, then version 3, the active sheet's name, the
    // disable flag and the show time; the active sheet is shown once the
    // children are in.
    bool Serialize(CGRecord& r) override;
    // A type-7 block: the container's block with the active sheet's name;
    // applying it makes that sheet active.
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void Update(float dt) override;
    // Kind 3 only, by its second string: empty or "default", "set_active_tab", "blink".
    bool OnLevelCommand(CGChanelData* chanel) override;
    bool CopyFrom(const CGUIControl3* other) override;
    void OnChildrenChanged() override { ShowActiveSheet(); }

    // Shows the named sheet, hides the others and sets the tabs' looks; an
    // empty name hides every sheet and leaves the tabs alone.
    void ShowSheet(const char16_t* name);
    void ShowActiveSheet() { ShowSheet(m_strActiveSheetName.c_str()); }
    void SetActiveSheet(const char16_t* name);
    // Only for a name other than a non-empty active sheet's.
    void ShowSheetFor(const char16_t* name, float seconds);

    int32_t GetShowMode() const { return m_nShowMode; }
    float GetShowTimer() const { return m_fShowTimer; }

    CGString m_strActiveSheetName;
    bool m_blDisableActiveBtn = true;
    float m_fShowTabSheetTime = -1.0f;

    QX_DECLARE_EDIT_PARAMS();

private:
    int32_t m_nShowMode = nShow_None;
    float m_fShowTimer = 0.0f;
};

} // namespace QX20
