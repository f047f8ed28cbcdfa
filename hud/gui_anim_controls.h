#pragma once
// Controls that show animated effect content inside a window: a sprite
// animation, a rectangle of placed particle systems, and an effect tree whose
// "Complete" events fire the control's completion messages. Each runs its
// content on the control's update and answers the start, stop and restart
// commands sent to it.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/ptr_array.h"
#include "effects/effect.h"
#include "effects/particle_system_list.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGSpriteAnimation;
class CParticleSystem;
class CGUIMessageArray;

// m_nGUIMsgEventsMask of the animation control.
inline constexpr uint32_t kGUIAnimEvent_EndOfCycle = 0x1;

class CGUIAnim3 : public CGUIControlClone<CGUIAnim3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 2;

    CGUIAnim3();
    ~CGUIAnim3() override;

    int GetClassID() const override { return 0x706; }
    // The animation let go, then the control's own Clear.
    void Clear() override;
    // The common record, then the version, the animation behind a presence
    // word (on the record's renderer), colour, looping, filtering and, since
    // version 2, the message mask. A read animation is rewound with its
    // looping flag matching the control's.
    bool Serialize(CGRecord& r) override;
    // The base part, then, from another animation control, a clone of its
    // animation and its properties.
    bool CopyFrom(const CGUIControl3* other) override;
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    // While shown: the animation's step, then the end-of-cycle message when
    // the mask asks for it; the control's own update in every case.
    void Update(float dt) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    // Fills the animation's transformed bounds when there is one; answers false always.
    bool GetRect(CGRect& out) const override;

    // Takes the animation (a new reference), its looping flag set from the control's.
    void SetAnim(CGSpriteAnimation* anim);
    // With a new reference, or null.
    CGSpriteAnimation* GetAnim() const;
    // Without a new reference.
    CGSpriteAnimation* PeekAnim() const { return m_pAnim; }
    void RestartAnim();
    void PauseAnim();
    void ResumeAnim();

    uint32_t m_dwColor = 0xFFFFFFFF;
    bool m_blPlayLooping = true;
    bool m_blDrawFiltered = true;
    uint32_t m_nGUIMsgEventsMask = 0;

    QX_DECLARE_EDIT_PARAMS();

private:
    void ApplyLooping();

    CGSpriteAnimation* m_pAnim = nullptr;  // counted
};

// One template of the particle rectangle: a system placed at a fraction of
// the rectangle's width and height.
class CGUIPS3 : public CEditParams {
public:
    static constexpr int32_t kRecordVersion = 2;

    CGUIPS3() = default;
    ~CGUIPS3() override;

    int GetClassID() const override { return 0x707; }
    CGUIPS3* Clone() const override;

    // The version, the system behind a presence word, the position and,
    // since version 2, the immortal flag.
    bool Serialize(CGRecord& r);
    void OnCreateResources(EDXResourceType kind);
    void OnReleaseResources(EDXResourceType kind);

    CGVector3 m_vPos;
    bool m_blImmortal = false;
    CParticleSystem* m_pPS = nullptr;  // counted; the template

    QX_DECLARE_EDIT_PARAMS();
};

class CGUIPSRect3 : public CGUIControlClone<CGUIPSRect3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 2;
    // Entries a record may announce: each takes far more than a byte.
    static constexpr int32_t kMaxEntries = 4096;

    CGUIPSRect3();
    ~CGUIPSRect3() override;

    int GetClassID() const override { return 0x708; }
    // The placed systems and the templates let go, then the control's own Clear.
    void Clear() override;
    // The common record, then the version, the area, the entries and, since
    // version 2, the init flag; a read with the flag set builds the systems.
    bool Serialize(CGRecord& r) override;
    // The base part, then the area, the init flag and the other's entries
    // shared; the placed systems are not rebuilt.
    bool CopyFrom(const CGUIControl3* other) override;
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    // The placed systems from the area's top-left corner.
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;

    // Places a clone of each entry's template at its fraction of the area,
    // then resets them all.
    void InitSystems();
    // Every placed system back to its start, none rebuilt.
    void ResetSystems() { m_arrInstances.ResetAll(); }
    // Appends the entry (a new reference); false for null.
    bool AddEntry(CGUIPS3* entry);
    int GetEntryCount() const { return static_cast<int>(m_arrPS.GetCount()); }
    CGUIPS3* GetEntry(int i) const { return i >= 0 ? m_arrPS.ObjectAt<CGUIPS3>(static_cast<uint32_t>(i)) : nullptr; }

    CGPSInstanceArray m_arrInstances;
    CGRect m_rcArea;
    bool m_blNeedInit = true;

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct GUIPSRectAccess;
    void ReleaseEntries();

    CGPtrArray m_arrPS{8};  // counted CGUIPS3
};

class CGUIEffect3 : public CGUIControlClone<CGUIEffect3, CGUIControl3>, public IGEffectExternalHandler {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGUIEffect3();
    ~CGUIEffect3() override;

    int GetClassID() const override { return 0x71e; }
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    bool CreateParamObject(const char16_t* name, int kind) override;
    // The effect and the messages let go, then the control's own Clear.
    void Clear() override;
    // The common record, then the version, the effect behind a presence word
    // and the completion messages (always written).
    bool Serialize(CGRecord& r) override;
    // The base part, then a clone of the other's effect (not linked: a copy
    // hears no completion) and copies of its messages.
    bool CopyFrom(const CGUIControl3* other) override;
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;

    void OnDetach() override {}
    // "Complete" fires the completion messages and is marked processed.
    void OnEffectEvent(CGEffect* sender, CGEffectEvent* event) override;

    // Lets the old effect go (withdrawn as its handler) and becomes the new one's handler.
    void SetEffect(CGEffect* effect);
    // Without a new reference.
    CGEffect* PeekEffect() const { return m_pEffect; }
    CGUIMessageArray* PeekCompleteMessages() const { return m_pOnCompleteCmdMsgArray; }

    QX_DECLARE_EDIT_PARAMS();

private:
    void DropEffect();
    bool EffectRect(CGRect& out) const;

    CGEffect* m_pEffect = nullptr;                          // counted
    CGUIMessageArray* m_pOnCompleteCmdMsgArray = nullptr;  // counted
};

} // namespace QX20
