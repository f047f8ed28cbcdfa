#pragma once
// The top-level window: the root of every window file, with the window flags
// the manager stacks, dims and centres by, an optional sound palette its
// messages start and stop, and the link to the manager through which every
// control below reaches fonts, texts and the mouse cursor.

#include <cstdint>

#include "gui/gui_container.h"

namespace QX20 {

class CGSoundPalette;

// m_nGUIWndFlags
inline constexpr int32_t kGUIWnd_ModalMode = 0x1;
inline constexpr int32_t kGUIWnd_Topmost = 0x2;
inline constexpr int32_t kGUIWnd_ShadeOther = 0x4;
inline constexpr int32_t kGUIWnd_ViewOnly = 0x8;
inline constexpr int32_t kGUIWnd_SystemTopmost = 0x10;
inline constexpr int32_t kGUIWnd_ScreenCentered = static_cast<int32_t>(0x80000000u);

class CGUIWnd3 : public CGUIContainer3 {
public:
    static constexpr int32_t kRecordVersion = 2;

    CGUIWnd3();
    ~CGUIWnd3() override;

    int GetClassID() const override { return 0x701; }

    void Clear() override;
    // The container's record, then int32 version 2, the window flags and the
    // palette behind a presence word.
    bool Serialize(CGRecord& r) override;
    CGUIManager3* GetManager() const override;
    CGImgFontR* GetFont(const char16_t* name) const override;
    const char16_t* GetLocString(const char16_t* id) const override;
    // The sound messages play on the palette; the rest as every control.
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Counted; null drops it.
    void SetManager(CGUIManager3* manager);
    CGUIManager3* PeekManager() const { return m_pManager; }
    CGSoundPalette* PeekSoundPalette() const { return m_pSndPalette; }
    // Makes an empty palette when there is none (on), or clears and drops it.
    void EnableSoundPalette(bool on);
    // The order the manager's stack keeps windows of equal rank in.
    uint64_t GetStackSerial() const { return m_nStackSerial; }

    int32_t m_nGUIWndFlags = 0;

    QX_DECLARE_EDIT_PARAMS();

private:
    CGSoundPalette* m_pSndPalette = nullptr;  // counted
    CGUIManager3* m_pManager = nullptr;       // counted
    uint64_t m_nStackSerial;

    friend struct GUIWndAccess;
};

} // namespace QX20
