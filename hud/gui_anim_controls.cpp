/*
 * Three controls that play a sprite animation, a set of particle systems placed in a rectangle,
 * and an effect. Each writes its own record after the base control's, answers command messages
 * sent to its id or to no id, passes device resource events to what it holds, and draws inside a
 * control draw scope at the world alpha. The particle rectangle keeps templates (CGUIPS3 entries)
 * apart from the running instances that InitSystems clones from them. The effect control links
 * itself as the effect's external handler and fires its completion message list when the effect
 * reports completion.
 */
#include "hud/gui_anim_controls.h"

#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/effect_event.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "objects/mini_game_records.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// System commands the three controls answer.
constexpr int32_t kSysReset = 12;
constexpr int32_t kSysAnimStop = 24;
constexpr int32_t kSysAnimPlay = 25;
// Only the animation takes Reverse, and does nothing with it; the rectangle and the effect pass it
// on to the base control.
constexpr int32_t kSysAnimReverse = 26;
constexpr int32_t kSysAnimResetAndPlay = 27;

// A null or empty id reaches every control; a different id means the message is not for this one,
// which then returns false without the base handler.
bool AddressedElsewhere(const CGString& own, const char16_t* ctrlID)
{
    return ctrlID && *ctrlID && !own.Equals(ctrlID);
}

// The rect comes by value, so transforming it leaves the caller's copy alone; points on the edges
// count as inside.
bool InsideLocal(const CGUIControl3& control, CGRect rc, float x, float y, float* depth)
{
    CGMatrix local;
    control.GetLocalTransform(local);
    rc.Transform(local);
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
        return false;
    if (depth)
        *depth = control.GetZ();
    return true;
}

constexpr const char16_t* kAnimEventNames[] = {u"End Of Cycle"};
constexpr int32_t kAnimEventValues[] = {static_cast<int32_t>(kGUIAnimEvent_EndOfCycle)};
constexpr CEditEnumTable kAnimEventTable = {kAnimEventNames, kAnimEventValues, 1};

constexpr int32_t kEffectKindIDs[] = {CGEffect::kKindContainer, CGEffect::kKindParticle, CGEffect::kKindAnim,
                                      CGEffect::kKindStatic};
constexpr const char16_t* kEffectKindNames[] = {u"Effect Container", u"Effect PS", u"Effect SpriteAnim",
                                                u"Effect Static"};
constexpr CEditKindTable kEffectKinds{kEffectKindIDs, kEffectKindNames, 4, nullptr};

} // namespace

// ================================================================ animation

constinit const CEditParamDesc CGUIAnim3::s_arrEditParams[] = {
    EditParamGroup(u"Anim properties"),
    EditParamObject<&CGUIAnim3::m_pAnim>(u"m_pAnim", u"Animation", CGSpriteAnimation::kClassID),
    EditParamColorWord<&CGUIAnim3::m_dwColor>(u"m_dwColor", u"Color"),
    EditParam<&CGUIAnim3::m_blPlayLooping>(u"m_blPlayLooping", u"Play looping"),
    EditParam<&CGUIAnim3::m_blDrawFiltered>(u"m_blDrawFiltered", u"Draw Filtered"),
    EditParamFlags<&CGUIAnim3::m_nGUIMsgEventsMask>(u"m_nGUIMsgEventsMask", u"GUIMsg Events Mask", &kAnimEventTable),
    QX_EDIT_GROUP_END(u"Anim properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIAnim3, &CGUIControl3::s_EditParams);

CGUIAnim3::CGUIAnim3()
{
    m_nCLSID = GUICLSID_Anim;
    m_strID.Assign(u"anim_");
    // Turns kGUICtrl_WantTU on and kGUICtrl_WantUI off, keeping the other base flags.
    m_nGUICtrlFlags = (m_nGUICtrlFlags | kGUICtrl_WantTU) & ~kGUICtrl_WantUI;
}

// Qualified, so the destructor runs this class's Clear explicitly.
CGUIAnim3::~CGUIAnim3() { CGUIAnim3::Clear(); }

void CGUIAnim3::Clear()
{
    ReleaseAndNull(m_pAnim);
    CGUIControl3::Clear();
}

void CGUIAnim3::ApplyLooping()
{
    if (!m_pAnim)
        return;
    const int32_t flags = m_pAnim->GetFlags();
    // Only the looping bit changes; the animation's other flags stay.
    m_pAnim->SetFlags(m_blPlayLooping ? (flags | SpriteAnim_PlayLooping) : (flags & ~SpriteAnim_PlayLooping));
}

void CGUIAnim3::SetAnim(CGSpriteAnimation* anim)
{
    // The new animation then follows m_blPlayLooping rather than its own flag.
    AssignRef(m_pAnim, anim);
    ApplyLooping();
}

// The caller gets an added reference and must release it; null when there is no animation.
CGSpriteAnimation* CGUIAnim3::GetAnim() const
{
    if (m_pAnim)
        m_pAnim->AddRef();
    return m_pAnim;
}

bool CGUIAnim3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    // Writing always stores version 2; a version 1 record has no events mask, so the current mask
    // stays.
    if (!r.Version(version, kRecordVersion) || !SerializePresentAnimation(r, m_pAnim))
        return false;
    r.UInt32(m_dwColor);
    r.Bool8(m_blPlayLooping);
    r.Bool8(m_blDrawFiltered);
    if (version >= 2)
        r.UInt32(m_nGUIMsgEventsMask);
    // Stops before the post-read work when any field failed.
    if (!r.Ok())
        return false;
    if (r.IsReading() && m_pAnim) {
        // A window file is read without making device resources as it goes:
        // the frames' buffers are built now, or the animation never draws.
        if (r.Renderer() && !r.LoadNow())
            m_pAnim->CreateDeviceResources(r.Renderer());
        // The read animation carries its own flags, so the control's looping choice is applied
        // again before it restarts from the start.
        ApplyLooping();
        m_pAnim->Restart();
    }
    return true;
}

// By hand: the animation is cloned by its own copy.
bool CGUIAnim3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    // A null source or one of another class gets only the base copy, still counted as success.
    if (!other || other->GetCLSID() != GUICLSID_Anim)
        return true;
    const auto* source = static_cast<const CGUIAnim3*>(other);
    // Without this, releasing m_pAnim before cloning would free the source's own animation.
    if (source == this)
        return true;
    ReleaseAndNull(m_pAnim);
    // The clone is independent of the source; with no source animation the copy ends with none.
    if (source->m_pAnim)
        m_pAnim = source->m_pAnim->Clone();
    m_dwColor = source->m_dwColor;
    m_blPlayLooping = source->m_blPlayLooping;
    m_blDrawFiltered = source->m_blDrawFiltered;
    m_nGUIMsgEventsMask = source->m_nGUIMsgEventsMask;
    return true;
}

void CGUIAnim3::RestartAnim()
{
    if (m_pAnim)
        m_pAnim->Restart();
}

void CGUIAnim3::PauseAnim()
{
    if (m_pAnim)
        m_pAnim->SetFlags(m_pAnim->GetFlags() | SpriteAnim_Paused);
}

void CGUIAnim3::ResumeAnim()
{
    if (m_pAnim)
        m_pAnim->SetFlags(m_pAnim->GetFlags() & ~SpriteAnim_Paused);
}

bool CGUIAnim3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                int32_t flags)
{
    if (msgID == c_nGUIMsg3_Command) {
        if (AddressedElsewhere(m_strID, ctrlID))
            return false;
        switch (sysCmdID) {
        case kSysReset: RestartAnim(); return true;
        case kSysAnimStop: PauseAnim(); return true;
        case kSysAnimPlay: ResumeAnim(); return true;
        // Restart then unpause, so a paused animation plays again from its start.
        case kSysAnimResetAndPlay:
            RestartAnim();
            ResumeAnim();
            return true;
        case kSysAnimReverse: return true;  // taken: the control plays one way only
        default: break;
        }
    }
    return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

void CGUIAnim3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // With an animation only it gets the event; the base handler runs only when there is none.
    if (m_pAnim)
        m_pAnim->OnCreateResources(renderer, kind);
    else
        CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIAnim3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Base first, then the animation.
    CGUIControl3::OnReleaseResources(renderer, kind);
    if (m_pAnim)
        m_pAnim->OnReleaseResources(renderer, kind);
}

bool CGUIAnim3::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pAnim)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // The alpha is set again on every draw from the control's world alpha.
    m_pAnim->SetAlpha(GetWorldAlpha());
    const bool drawn = m_pAnim->Draw(renderer);
    return drawn;
}

void CGUIAnim3::Update(float dt)
{
    if (m_pAnim && IsVisible()) {
        // The held reference keeps the animation alive through its Update even if m_pAnim is
        // dropped meanwhile.
        const CRefPtr<CGSpriteAnimation> anim = CRefPtr<CGSpriteAnimation>::Share(m_pAnim);
        anim->Update(dt, nullptr, nullptr);
        // Posted under the control's own id, and only when the mask asks for the end-of-cycle
        // event.
        if ((anim->GetFlags() & SpriteAnim_Ended) && (m_nGUIMsgEventsMask & kGUIAnimEvent_EndOfCycle))
            PostMessage(m_strID.c_str(), c_nGUIMsg3_Anim3DEndCycle, 0, nullptr, 0);
    }
    // The base update runs even when hidden or without an animation.
    CGUIControl3::Update(dt);
}

bool CGUIAnim3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    if ((visibleOnly && !IsVisible()) || !m_pAnim)
        return false;
    CGMatrix local;
    GetLocalTransform(local);
    CGRect rc;
    // The animation's bounds in the control's local transform; edges count as inside.
    if (!m_pAnim->GetBoundingRectTransformed(rc, local))
        return false;
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
        return false;
    if (depth)
        *depth = GetZ();
    return true;
}

bool CGUIAnim3::GetRect(CGRect& out) const
{
    if (m_pAnim) {
        CGMatrix local;
        GetLocalTransform(local);
        m_pAnim->GetBoundingRectTransformed(out, local);
    }
    return false;
}

// ================================================================ particle entry

constinit const CEditParamDesc CGUIPS3::s_arrEditParams[] = {
    EditParam<&CGUIPS3::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGUIPS3::m_blImmortal>(u"m_blImmortal", u"Immortal"),
    EditParamObject<&CGUIPS3::m_pPS>(u"m_pPS", u"Particle System", 1),
};
QX_DEFINE_EDIT_PARAMS(CGUIPS3, nullptr);

CGUIPS3::~CGUIPS3() { ReleaseAndNull(m_pPS); }

CGUIPS3* CGUIPS3::Clone() const
{
    // Null when allocation fails.
    auto* copy = new (std::nothrow) CGUIPS3();
    if (!copy)
        return nullptr;
    copy->m_vPos = m_vPos;
    copy->m_blImmortal = m_blImmortal;
    // The system is cloned, so the copy's system is independent of this one.
    if (m_pPS)
        copy->m_pPS = m_pPS->Clone();
    return copy;
}

bool CGUIPS3::Serialize(CGRecord& r)
{
    // An entry's record has no base record: version, the present system, the position, and the
    // immortal flag from version 2.
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion) || !SerializePresentParticleSystem(r, m_pPS))
        return false;
    r.Float(m_vPos.x);
    r.Float(m_vPos.y);
    r.Float(m_vPos.z);
    if (version >= 2)
        r.Bool8(m_blImmortal);
    return r.Ok();
}

void CGUIPS3::OnCreateResources(EDXResourceType kind)
{
    if (m_pPS)
        m_pPS->OnCreateResources(kind);
}

void CGUIPS3::OnReleaseResources(EDXResourceType kind)
{
    if (m_pPS)
        m_pPS->OnReleaseResources(kind);
}

// ================================================================ particle rectangle

// The editor's array of templates: each change but a swap rebuilds the placed systems.
struct GUIPSRectAccess {
    static CGUIPSRect3* Self(CEditParams* p) { return static_cast<CGUIPSRect3*>(p); }
    static int Count(const CEditParams* p) { return static_cast<const CGUIPSRect3*>(p)->GetEntryCount(); }
    static bool Get(const CEditParams* p, int i, CEditParamValue& out)
    {
        out.SetObject(static_cast<const CGUIPSRect3*>(p)->GetEntry(i));
        return true;
    }
    // Only an empty add is taken: a supplied value is refused with -1. The new index is the count
    // less one, so a third entry gets 2.
    static int Add(CEditParams* p, const CEditParamValue* value)
    {
        if (value)
            return -1;
        // The local pointer releases its reference on return, leaving the array's own to keep the
        // entry alive.
        auto entry = CRefPtr<CGUIPS3>::Adopt(new (std::nothrow) CGUIPS3());
        if (!entry || !Self(p)->AddEntry(entry.Get()))
            return -1;
        Self(p)->InitSystems();
        return Count(p) - 1;
    }
    static bool Remove(CEditParams* p, int i)
    {
        // Negative indexes are refused before they reach the array.
        if (i < 0 || !Self(p)->m_arrPS.RemoveObjectAt(static_cast<uint32_t>(i)))
            return false;
        Self(p)->InitSystems();
        return true;
    }
    static bool Clear(CEditParams* p)
    {
        Self(p)->ReleaseEntries();
        Self(p)->InitSystems();
        return true;
    }
    static bool Swap(CEditParams* p, int i, int j)
    {
        return i >= 0 && j >= 0 && Self(p)->m_arrPS.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

namespace {

constexpr CEditArrayAccess kPSArrayAccess = {
    nEPT_Object,          &GUIPSRectAccess::Count, &GUIPSRectAccess::Get,  nullptr, &GUIPSRectAccess::Add, nullptr,
    &GUIPSRectAccess::Remove, &GUIPSRectAccess::Clear, &GUIPSRectAccess::Swap, nullptr, nullptr,
};

} // namespace

constinit const CEditParamDesc CGUIPSRect3::s_arrEditParams[] = {
    EditParamGroup(u"PSRect properties"),
    EditParam<&CGUIPSRect3::m_rcArea>(u"m_rcArea", u"PS Area"),
    EditParamArray(u"m_arrPS", u"PS Array", &kPSArrayAccess),
    EditParam<&CGUIPSRect3::m_blNeedInit>(u"m_blNeedInit", u"Init on read"),
    EditParamButton<&CGUIPSRect3::InitSystems>(u"m_cmdInit", u"Init"),
    EditParamButton<&CGUIPSRect3::ResetSystems>(u"m_cmdReset", u"Reset"),
    QX_EDIT_GROUP_END(u"PSRect properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIPSRect3, &CGUIControl3::s_EditParams);

CGUIPSRect3::CGUIPSRect3()
{
    m_nCLSID = GUICLSID_PSRect;
    m_strID.Assign(u"psrect_");
    m_nGUICtrlFlags = (m_nGUICtrlFlags | kGUICtrl_WantTU) & ~kGUICtrl_WantUI;
}

CGUIPSRect3::~CGUIPSRect3()
{
    // Instances go before the templates they were cloned from.
    m_arrInstances.Clear();
    ReleaseEntries();
}

// ReleaseObjects drops the entries' references, Free the array's storage.
void CGUIPSRect3::ReleaseEntries()
{
    m_arrPS.ReleaseObjects();
    m_arrPS.Free();
}

void CGUIPSRect3::Clear()
{
    m_arrInstances.Clear();
    ReleaseEntries();
    CGUIControl3::Clear();
}

bool CGUIPSRect3::AddEntry(CGUIPS3* entry) { return entry && m_arrPS.AddObject(entry); }

void CGUIPSRect3::InitSystems()
{
    m_arrInstances.Clear();
    const float width = m_rcArea.right - m_rcArea.left;
    const float height = m_rcArea.bottom - m_rcArea.top;
    for (int i = 0; i < GetEntryCount(); ++i) {
        const CGUIPS3* entry = GetEntry(i);
        // Entries without a system, and failed clones, are skipped without a placeholder.
        if (!entry || !entry->m_pPS)
            continue;
        auto clone = CRefPtr<CParticleSystem>::Adopt(entry->m_pPS->Clone());
        if (!clone)
            continue;
        // The entry's x and y are fractions of the area: (0.25, 0.5) in a 200 x 100 area gives
        // (50, 50, 0), relative to the area's top-left corner that Draw translates to; the entry's
        // z is not used.
        const CGVector3 at{width * entry->m_vPos.x, height * entry->m_vPos.y, 0.0f};
        m_arrInstances.Add(clone.Get(), at, nullptr, entry->m_blImmortal);
    }
    // Reset once, after every instance is placed.
    m_arrInstances.ResetAll();
}

bool CGUIPSRect3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    RectAsFiveFloats(r, m_rcArea);
    int32_t count = GetEntryCount();
    if (!r.Int32(count))
        return false;
    // A negative count, one over kMaxEntries, or more entries than 8 bytes each of what is left
    // fails the record; for example 100 entries need at least 800 bytes.
    if (r.IsReading() && (count < 0 || count > kMaxEntries || static_cast<int64_t>(count) * 8 > r.BytesLeft()))
        return r.Fail();
    if (r.IsWriting()) {
        for (int i = 0; i < count; ++i)
            if (!GetEntry(i)->Serialize(r))
                return false;
    } else {
        // Read entries are appended after any already held.
        for (int i = 0; i < count; ++i) {
            auto entry = CRefPtr<CGUIPS3>::Adopt(new (std::nothrow) CGUIPS3());
            if (!entry || !entry->Serialize(r))
                return r.Fail();
            AddEntry(entry.Get());
        }
    }
    if (version >= 2)
        r.Bool8(m_blNeedInit);
    if (!r.Ok())
        return false;
    // Without m_blNeedInit the instances stay as they were until the Init button or a reset
    // command builds them.
    if (r.IsReading() && m_blNeedInit)
        InitSystems();
    return true;
}

// By hand: the particle systems are shared, not read again.
bool CGUIPSRect3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    if (!other || other->GetCLSID() != GUICLSID_PSRect || other == this)
        return true;
    const auto* source = static_cast<const CGUIPSRect3*>(other);
    m_rcArea = source->m_rcArea;
    m_blNeedInit = source->m_blNeedInit;
    // The source's templates are appended after any held, sharing their objects; the copy's
    // instances are not rebuilt here.
    m_arrPS.AppendObjects(source->m_arrPS);
    return true;
}

bool CGUIPSRect3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                  int32_t flags)
{
    if (msgID == c_nGUIMsg3_Command) {
        if (AddressedElsewhere(m_strID, ctrlID))
            return false;
        // A reset rebuilds every instance from the templates.
        if (sysCmdID == kSysReset) {
            InitSystems();
            return true;
        }
    }
    return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

void CGUIPSRect3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Templates first, then instances, then the base; releasing runs the other way, base first.
    for (int i = 0; i < GetEntryCount(); ++i)
        if (CGUIPS3* entry = GetEntry(i))
            entry->OnCreateResources(kind);
    m_arrInstances.OnCreateResources(kind);
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIPSRect3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    for (int i = 0; i < GetEntryCount(); ++i)
        if (CGUIPS3* entry = GetEntry(i))
            entry->OnReleaseResources(kind);
    m_arrInstances.OnReleaseResources(kind);
}

bool CGUIPSRect3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    CGMatrix corner;
    // Instance positions from InitSystems are relative to this corner; the push and pop restore
    // the world transform afterwards.
    corner.SetTranslation(m_rcArea.left, m_rcArea.top, m_rcArea.z);
    renderer->PushTransform();
    renderer->MultWorldTransform(corner);
    m_arrInstances.Draw(renderer, GetWorldAlpha());
    renderer->PopTransform();
    return true;
}

void CGUIPSRect3::Update(float dt)
{
    // Instances update even when the control is hidden, unlike the animation and the effect.
    m_arrInstances.Update(dt);
    CGUIControl3::Update(dt);
}

bool CGUIPSRect3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    if (visibleOnly && !IsVisible())
        return false;
    return InsideLocal(*this, m_rcArea, x, y, depth);
}

bool CGUIPSRect3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    out = m_rcArea;
    out.Transform(local);
    return true;
}

// ================================================================ effect

constinit const CEditParamDesc CGUIEffect3::s_arrEditParams[] = {
    EditParamGroup(u"GUIEffect"),
    EditParamObject<&CGUIEffect3::m_pEffect>(u"m_pEffect", u"Effect", CGEffect::kClassIDBase, &kEffectKinds),
    EditParamObject<&CGUIEffect3::m_pOnCompleteCmdMsgArray>(u"m_pOnCompleteCmdMsgArray", u"OnCompleteCmdMsgArray",
                                                             0x718),
    QX_EDIT_GROUP_END(u"GUIEffect"),
};
QX_DEFINE_EDIT_PARAMS(CGUIEffect3, &CGUIControl3::s_EditParams);

CGUIEffect3::CGUIEffect3()
{
    m_nCLSID = GUICLSID_Effect;
    m_strID.Assign(u"effect_");
    m_nGUICtrlFlags = (m_nGUICtrlFlags | kGUICtrl_WantTU) & ~kGUICtrl_WantUI;
    // May be null if allocation fails; Serialize and CopyFrom make one again when it is missing.
    m_pOnCompleteCmdMsgArray = new (std::nothrow) CGUIMessageArray();
}

CGUIEffect3::~CGUIEffect3() { CGUIEffect3::Clear(); }

bool CGUIEffect3::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // Goes through SetEffect so the handler link follows; a non-effect object casts to null, which
    // drops the current effect.
    if (CGString(name).Equals(u"m_pEffect") && value.m_nType == nEPT_Object) {
        SetEffect(dynamic_cast<CGEffect*>(value.PeekObject()));
        return true;
    }
    return CGUIControl3::SetParamValue(name, value);
}

bool CGUIEffect3::CreateParamObject(const char16_t* name, int kind)
{
    if (!CGString(name).Equals(u"m_pEffect"))
        return CGUIControl3::CreateParamObject(name, kind);
    // The old effect is dropped even when creation fails, so a failed kind leaves the control
    // without one.
    auto made = CRefPtr<CGEffect>::Adopt(CreateEffect(kind));
    DropEffect();
    if (!made)
        return false;
    SetEffect(made.Get());
    return true;
}

void CGUIEffect3::DropEffect()
{
    if (!m_pEffect)
        return;
    // Another holder may keep the effect alive: it must not call back into a control that is gone.
    if (m_pEffect->GetExternalHandler() == this)
        m_pEffect->SetExternalHandler(nullptr);
    // Cleared before the reference is released, whoever else still holds the effect.
    m_pEffect->Clear();
    ReleaseAndNull(m_pEffect);
}

void CGUIEffect3::SetEffect(CGEffect* effect)
{
    if (effect == m_pEffect)
        return;
    // Keeps the new effect alive in case dropping the old one releases the last other reference to
    // it.
    const CRefPtr<CGEffect> keep = CRefPtr<CGEffect>::Share(effect);
    DropEffect();
    AssignRef(m_pEffect, effect);
    // The link routes this effect's events to OnEffectEvent.
    if (m_pEffect)
        m_pEffect->SetExternalHandler(this);
}

void CGUIEffect3::Clear()
{
    DropEffect();
    if (m_pOnCompleteCmdMsgArray)
        m_pOnCompleteCmdMsgArray->Clear();
    ReleaseAndNull(m_pOnCompleteCmdMsgArray);
    CGUIControl3::Clear();
}

bool CGUIEffect3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    // On reading, a record without an effect leaves any current one in place.
    bool present = m_pEffect != nullptr;
    if (!r.Bool32(present))
        return false;
    if (present) {
        if (r.IsWriting()) {
            if (!m_pEffect->Serialize(r))
                return r.Fail();
        } else {
            // ReadEffect builds the effect from the record; SetEffect links it.
            auto effect = CRefPtr<CGEffect>::Adopt(ReadEffect(r));
            if (!effect)
                return r.Fail();
            SetEffect(effect.Get());
        }
    }
    if (!m_pOnCompleteCmdMsgArray)
        m_pOnCompleteCmdMsgArray = new (std::nothrow) CGUIMessageArray();
    if (!m_pOnCompleteCmdMsgArray)
        return r.Fail();
    return m_pOnCompleteCmdMsgArray->Serialize(r) && r.Ok();
}

// By hand: the effect is cloned by its own copy, without its link.
bool CGUIEffect3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    if (!other || other->GetCLSID() != GUICLSID_Effect || other == this)
        return true;
    const auto* source = static_cast<const CGUIEffect3*>(other);
    // Dropped even when the source has no effect, so the copy then ends with none.
    DropEffect();
    if (source->m_pEffect)
        m_pEffect = source->m_pEffect->Clone();  // deliberately not linked: copies report nothing
    if (!m_pOnCompleteCmdMsgArray)
        m_pOnCompleteCmdMsgArray = new (std::nothrow) CGUIMessageArray();
    if (m_pOnCompleteCmdMsgArray)
        m_pOnCompleteCmdMsgArray->CopyFrom(source->m_pOnCompleteCmdMsgArray);
    return true;
}

void CGUIEffect3::OnEffectEvent(CGEffect*, CGEffectEvent* event)
{
    // Only a command event carrying the completion command fires the list; other events are left
    // unprocessed.
    if (!event || event->GetEventID() != CGEffectEvent::kKindCmd)
        return;
    auto* command = dynamic_cast<CGCmdEffectEvent*>(event);
    if (!command || command->m_nCmdID != CGCmdEffectEvent::kCmdComplete)
        return;
    // The shared reference keeps the list alive while it fires, even if a fired message clears the
    // control.
    if (CRefPtr<CGUIMessageArray> list = CRefPtr<CGUIMessageArray>::Share(m_pOnCompleteCmdMsgArray))
        list->Fire(this);
    event->SetProcessed(true);
}

bool CGUIEffect3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                  int32_t flags)
{
    // Unlike the other two, anything but a command goes straight to the base, before the id check.
    if (msgID != c_nGUIMsg3_Command)
        return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
    if (AddressedElsewhere(m_strID, ctrlID))
        return false;
    switch (sysCmdID) {
    case kSysReset:
        if (m_pEffect)
            m_pEffect->Reset();
        return true;
    case kSysAnimStop:
        if (m_pEffect)
            m_pEffect->SetFlags(m_pEffect->GetFlags() | CGEffect::kFlagPaused);
        return true;
    case kSysAnimPlay:
        if (m_pEffect)
            m_pEffect->SetFlags(m_pEffect->GetFlags() & ~CGEffect::kFlagPaused);
        return true;
    case kSysAnimResetAndPlay:
        if (m_pEffect) {
            m_pEffect->Reset();
            m_pEffect->SetFlags(m_pEffect->GetFlags() & ~CGEffect::kFlagPaused);
        }
        return true;
    // Reverse and every other command go to the base.
    default: return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
    }
}

// Unlike the other two controls, the base handler is not called, and the renderer is not passed
// on.
void CGUIEffect3::OnCreateResources(CQXRenderer*, EDXResourceType kind)
{
    if (m_pEffect)
        m_pEffect->OnCreateResources(kind);
}

void CGUIEffect3::OnReleaseResources(CQXRenderer*, EDXResourceType kind)
{
    if (m_pEffect)
        m_pEffect->OnReleaseResources(kind);
}

bool CGUIEffect3::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pEffect)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // The effect draws at the control's world alpha, set again on every draw.
    m_pEffect->m_fForcedAlpha = GetWorldAlpha();
    const bool drawn = m_pEffect->Draw();
    return drawn;
}

void CGUIEffect3::Update(float dt)
{
    if (m_pEffect && IsVisible()) {
        // The held reference keeps the effect alive through its Update even if m_pEffect is
        // dropped meanwhile.
        const CRefPtr<CGEffect> effect = CRefPtr<CGEffect>::Share(m_pEffect);
        effect->Update(dt);
    }
    CGUIControl3::Update(dt);
}

bool CGUIEffect3::EffectRect(CGRect& out) const
{
    // False without an effect or when its bounds are not available; otherwise the bounds in the
    // local transform.
    if (!m_pEffect || !m_pEffect->GetBoundingRect(out, true))
        return false;
    CGMatrix local;
    GetLocalTransform(local);
    out.Transform(local);
    return true;
}

bool CGUIEffect3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    if (visibleOnly && !IsVisible())
        return false;
    CGRect rc;
    if (!EffectRect(rc) || x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
        return false;
    if (depth)
        *depth = GetZ();
    return true;
}

// The same rect the hit test uses.
bool CGUIEffect3::GetRect(CGRect& out) const { return EffectRect(out); }

} // namespace QX20
