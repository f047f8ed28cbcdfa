// Top-level windows: the window record with its sound palette, the link to
// the manager, and the sound messages.

#include "gui/gui_wnd.h"

#include <new>

#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_manager.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

namespace {

// Names and bits pair up by index, and the count 6 in the table must match both arrays.
constexpr const char16_t* kWndFlagNames[] = {u"ModalMode", u"Topmost",        u"ShadeOther",
                                             u"ViewOnly",  u"ScreenCentered", u"SystemTopmost"};
constexpr int32_t kWndFlagBits[] = {kGUIWnd_ModalMode, kGUIWnd_Topmost,        kGUIWnd_ShadeOther,
                                    kGUIWnd_ViewOnly,  kGUIWnd_ScreenCentered, kGUIWnd_SystemTopmost};
const CEditEnumTable kWndFlagTable = {kWndFlagNames, kWndFlagBits, 6};

// Opening order: the stack's last word between windows of equal rank.
uint64_t s_nNextStackSerial = 0;

} // namespace

// Hooks for the palette switch: reading reports whether a palette exists, and writing creates or
// drops one.
struct GUIWndAccess {
    static bool GetPaletteOn(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(static_cast<const CGUIWnd3*>(self)->m_pSndPalette != nullptr);
        return true;
    }
    static bool SetPaletteOn(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        static_cast<CGUIWnd3*>(self)->EnableSoundPalette(in.m_blValue);
        return true;
    }
};

constinit const CEditParamDesc CGUIWnd3::s_arrEditParams[] = {
    EditParamGroup(u"Wnd properties"),
    EditParamFlags<&CGUIWnd3::m_nGUIWndFlags>(u"m_nGUIWndFlags", u"Window Flags", &kWndFlagTable),
    EditParamCustom(u"m_pSndPalette_ENABLE", nEPT_Bool, u"Sound Palette ON", &GUIWndAccess::GetPaletteOn,
                    &GUIWndAccess::SetPaletteOn),
    EditParamObject<&CGUIWnd3::m_pSndPalette>(u"m_pSndPalette", u"Sound Palette", CGSoundPalette::kClassID),
    QX_EDIT_GROUP_END(u"Wnd properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIWnd3, &CGUIContainer3::s_EditParams);

// Each window takes the next serial when it is built, so a window opened later has the larger
// serial; the counter is never reset.
CGUIWnd3::CGUIWnd3() : m_nStackSerial(++s_nNextStackSerial)
{
    m_nCLSID = GUICLSID_Wnd;
    m_strID.Assign(u"wnd_");
}

CGUIWnd3::~CGUIWnd3() { CGUIWnd3::Clear(); }

// The palette and the manager reference are dropped and the flags zeroed before the container's
// own Clear.
void CGUIWnd3::Clear()
{
    EnableSoundPalette(false);
    ReleaseAndNull(m_pManager);
    m_nGUIWndFlags = 0;
    CGUIContainer3::Clear();
}

void CGUIWnd3::SetManager(CGUIManager3* manager) { AssignRef(m_pManager, manager); }

void CGUIWnd3::EnableSoundPalette(bool on)
{
    if (on) {
        // With nothrow, a failed allocation leaves the palette null; Serialize checks for this
        // when reading.
        if (!m_pSndPalette)
            m_pSndPalette = new (std::nothrow) CGSoundPalette();
        return;
    }
    // The palette is cleared before its reference is released.
    if (m_pSndPalette)
        m_pSndPalette->Clear();
    ReleaseAndNull(m_pSndPalette);
}

bool CGUIWnd3::Serialize(CGRecord& r)
{
    if (!CGUIContainer3::Serialize(r))
        return false;
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion))
        return false;
    if (!r.Int32(m_nGUIWndFlags))
        return false;
    // Version 1 records end after the flags.
    if (version < 2)
        return r.Ok();
    // When writing, the flag tells whether a palette follows. When reading, a 0 ends the record
    // and leaves any existing palette in place.
    int32_t hasPalette = m_pSndPalette ? 1 : 0;
    if (!r.Int32(hasPalette) || hasPalette == 0)
        return r.Ok();
    if (r.IsReading()) {
        EnableSoundPalette(true);
        if (!m_pSndPalette)
            return r.Fail();
        // The new palette is tied to the record's sound manager before its own fields are read.
        m_pSndPalette->SetManager(r.SoundManager());
    }
    return m_pSndPalette->Serialize(r) && r.Ok();
}

CGUIManager3* CGUIWnd3::GetManager() const
{
    // Returns an added reference that the caller must release, unlike GetFont and GetLocString,
    // which return null when there is no manager.
    if (m_pManager)
        m_pManager->AddRef();
    return m_pManager;
}

CGImgFontR* CGUIWnd3::GetFont(const char16_t* name) const
{
    return m_pManager ? m_pManager->GetFont(name) : nullptr;
}

const char16_t* CGUIWnd3::GetLocString(const char16_t* id) const
{
    return m_pManager ? m_pManager->GetLocString(id) : nullptr;
}

bool CGUIWnd3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                               int32_t flags)
{
    // A null or empty id addresses any window; an id naming another control is refused without
    // reaching the children.
    if (ctrlID && *ctrlID && !m_strID.Equals(ctrlID))
        return false;
    // Sound messages are consumed only when a palette exists; without one they go on to the
    // container.
    if (m_pSndPalette) {
        switch (msgID) {
        case c_nGUIMsg3_PlayMusic:
            m_pSndPalette->PlayMusic(userCmd);
            return true;
        case c_nGUIMsg3_PlayFx:
            m_pSndPalette->PlayFX(userCmd);
            return true;
        case c_nGUIMsg3_StopSound:
            // An empty name is passed to Stop as null.
            m_pSndPalette->Stop(userCmd && *userCmd ? userCmd : nullptr);
            return true;
        default:
            break;
        }
    }
    return CGUIContainer3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

void CGUIWnd3::OnActivate()
{
    CGUIContainer3::OnActivate();
    // Focus is taken after the container activates and dropped before it deactivates.
    SetFocus();
}

void CGUIWnd3::OnDeactivate()
{
    KillFocus();
    CGUIContainer3::OnDeactivate();
}

} // namespace QX20
