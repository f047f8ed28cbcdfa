// The level control: record, loading with the run-ahead, the tick, the draw
// and the mouse handed to the hosted level.

#include "hud/gui_level.h"

#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_manager.h"
#include "level/level.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

// A run-ahead longer than this (164 s) is data gone wrong: the level would be
// ticked for minutes before its first frame.
constexpr int kMaxForcedSteps = 1 << 12;

} // namespace

// One level shared by a level control and its copies: the last of them to let
// go cleans it up. Its frames link back to it, so a level let go without its
// clean-up would never be freed, and one cleaned up under another control
// would leave it an empty level.
class CGUIHostedLevel : public CRefCounter {
public:
    explicit CGUIHostedLevel(CGLevel* level) : m_pLevel(level) { m_pLevel->AddRef(); }
    ~CGUIHostedLevel() override
    {
        m_pLevel->CleanUp(nullptr);
        m_pLevel->Release();
    }
    CGUIHostedLevel(const CGUIHostedLevel&) = delete;
    CGUIHostedLevel& operator=(const CGUIHostedLevel&) = delete;

    CGLevel* const m_pLevel;  // counted
};

int CountForcedLevelSteps(float forcedTime)
{
    int steps = 0;
    // At least one step for any positive time; the loop also ends where the
    // float sum stops growing, and at the bound.
    for (float t = 0.0f; t < forcedTime && steps < kMaxForcedSteps; ++steps) {
        const float next = t + CGUILevel3::kForcedStep;
        if (!(next > t))
            break;
        t = next;
    }
    return steps;
}

// ---------------------------------------------------------------- reflection

struct GUILevelAccess {
    static bool GetFile(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetFileName(static_cast<const CGUILevel3*>(self)->m_strFileName.c_str(), nullptr, 0);
        return true;
    }
    static bool SetFile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        if (in.m_nType != nEPT_FileName)
            return false;
        static_cast<CGUILevel3*>(self)->m_strFileName.Assign(in.m_strValue.c_str());
        return true;
    }
    static bool GetTrue(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(true);
        return true;
    }
    static bool Reload(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        static_cast<CGUILevel3*>(self)->LoadLevel();
        return true;
    }
};

constinit const CEditParamDesc CGUILevel3::s_arrEditParams[] = {
    EditParamGroup(u"Level properties"),
    EditParam<&CGUILevel3::m_blNeedMouseInput>(u"m_blNeedMouseInput", u"Need mouse input"),
    EditParamCustom(u"m_strFileName", nEPT_FileName, u"Level file", &GUILevelAccess::GetFile,
                    &GUILevelAccess::SetFile),
    EditParam<&CGUILevel3::m_rcArea>(u"m_rcArea", u"Level rect"),
    EditParam<&CGUILevel3::m_fForcedTime>(u"m_fForcedTime", u"Forced time"),
    EditParamCustom(u"m_btnReloadLevel", nEPT_Button, u"Reload Level", &GUILevelAccess::GetTrue,
                    &GUILevelAccess::Reload),
    QX_EDIT_GROUP_END(u"Level properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUILevel3, &CGUIControl3::s_EditParams);

// ---------------------------------------------------------------- lifetime

CGUILevel3::CGUILevel3()
{
    m_nCLSID = GUICLSID_Level;
    m_strID.Assign(u"level_");
    // Ticked with the window; the mouse only once a window file asks for it.
    m_nGUICtrlFlags |= kGUICtrl_WantTU;
}

CGUILevel3::~CGUILevel3() { CGUILevel3::Clear(); }

void CGUILevel3::Clear()
{
    ReleaseAndNull(m_pShared);
    CGUIControl3::Clear();
}

bool CGUILevel3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r) || !SerializeOwn(r))
        return false;
    // A level that does not load leaves the control empty, not the window unread.
    if (r.IsReading())
        LoadLevel();
    return r.Ok();
}

bool CGUILevel3::SerializeOwn(CGRecord& r)
{
    if (!AnyVersionWord(r, kRecordVersion))
        return false;
    r.Float(m_fForcedTime);
    r.Bool8(m_blNeedMouseInput);
    RectAsFiveFloats(r, m_rcArea);
    return r.String(m_strFileName);
}

bool CGUILevel3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    if (other && other->GetCLSID() == GUICLSID_Level) {
        const auto* source = static_cast<const CGUILevel3*>(other);
        CopyRecordPart(*this, *source, &CGUILevel3::SerializeOwn);
        // The very same level, shared, not loaded again.
        AssignRef(m_pShared, source->m_pShared);
    }
    return true;
}

// ---------------------------------------------------------------- the level

bool CGUILevel3::LoadLevel()
{
    const CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    const CRefPtr<CGSndManager> sound =
        manager ? CRefPtr<CGSndManager>::Adopt(manager->GetSoundManager()) : CRefPtr<CGSndManager>();
    const CRefPtr<CQXRenderer> renderer =
        CRefPtr<CQXRenderer>::Share(manager ? manager->PeekRenderer() : nullptr);
    if (!m_strFileName.HasText())
        return false;
    CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Adopt(
        CGLevel::CreateFromFile(m_strFileName.c_str(), renderer.Get(), sound.Get(), manager.Get()));
    if (!level)
        return false;
    level->m_strName.Assign(m_strFileName.c_str());
    m_nForcedSteps = CountForcedLevelSteps(m_fForcedTime);
    for (int i = 0; i < m_nForcedSteps; ++i)
        level->OnTimeUpdate(kForcedStep);
    SetLevel(level.Get());
    return true;
}

CGLevel* CGUILevel3::PeekLevel() const { return m_pShared ? m_pShared->m_pLevel : nullptr; }

CGLevel* CGUILevel3::GetLevel() const
{
    CGLevel* level = PeekLevel();
    if (level)
        level->AddRef();
    return level;
}

void CGUILevel3::SetLevel(CGLevel* level)
{
    if (level == PeekLevel())
        return;
    CGUIHostedLevel* shared = level ? new (std::nothrow) CGUIHostedLevel(level) : nullptr;
    if (level && !shared)
        return;
    ReleaseAndNull(m_pShared);
    m_pShared = shared;
}

// ---------------------------------------------------------------- frame work

void CGUILevel3::Update(float dt)
{
    if (PeekLevel())
        CRefPtr<CGLevel>::Share(PeekLevel())->OnTimeUpdate(dt);
    CGUIControl3::Update(dt);
}

bool CGUILevel3::Draw(CQXRenderer* renderer)
{
    if (!renderer || !PeekLevel())
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    CRefPtr<CGLevel>::Share(PeekLevel())->Draw(renderer);
    return true;
}

void CGUILevel3::Relocalise()
{
    if (PeekLevel())
        PeekLevel()->UpdateTargetTexts();
    CGUIControl3::Relocalise();
}

void CGUILevel3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (PeekLevel())
        PeekLevel()->OnRecreateResources(renderer, kind);
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUILevel3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    if (PeekLevel())
        PeekLevel()->OnFreeResources(renderer, kind);
}

// ---------------------------------------------------------------- mouse

int CGUILevel3::PassMouse(float x, float y, uint32_t keys, bool (CGLevel::*op)(float, float, uint32_t))
{
    // Every event takes the press test, as the menus' backgrounds expect.
    int result = CGUIControl3::OnLButtonDown(x, y, keys);
    if ((result & kGUIMouse_Hit) && m_blNeedMouseInput) {
        if (PeekLevel())
            (CRefPtr<CGLevel>::Share(PeekLevel()).Get()->*op)(x, y, keys);
        result |= kGUIMouse_Consumed;
    }
    return result;
}

int CGUILevel3::OnLButtonDown(float x, float y, uint32_t keys) { return PassMouse(x, y, keys, &CGLevel::OnMouseLBtnDown); }

int CGUILevel3::OnLButtonUp(float x, float y, uint32_t keys) { return PassMouse(x, y, keys, &CGLevel::OnMouseLBtnUp); }

int CGUILevel3::OnRButtonDown(float x, float y, uint32_t keys) { return PassMouse(x, y, keys, &CGLevel::OnMouseRBtnDown); }

int CGUILevel3::OnRButtonUp(float x, float y, uint32_t keys) { return PassMouse(x, y, keys, &CGLevel::OnMouseRBtnUp); }

int CGUILevel3::OnMouseMove(float x, float y, uint32_t keys) { return PassMouse(x, y, keys, &CGLevel::OnMouseMove); }

// ---------------------------------------------------------------- geometry

bool CGUILevel3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    if ((visibleOnly && !IsVisible()) || !PeekLevel())
        return false;
    if (!LocalRectHolds(m_rcArea, x, y))
        return false;
    if (depth)
        *depth = GetZ();
    return true;
}

bool CGUILevel3::GetRect(CGRect& out) const
{
    LocalRectBounds(m_rcArea, out);
    return true;
}

} // namespace QX20
