#pragma once
// The framed text message (type 7) and the machinery it shares with the
// balloon (type 29): a localised text wrapped beside an optional icon (any
// level object, held as the only child), a box sized to that content and
// centred on the position, and a countdown from becoming visible to setting
// the solved bits, during which the message consumes clicks.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "objects/held_child_holder.h"
#include "objects/text_object_common.h"
#include "render/text_layout.h"

namespace QX20 {

class CGImgFontR;

// The part both message classes share. Each class gives its own defaults,
// record, drawing and hit test.
class CGTextMessageBase : public CGHeldChildHolder {
public:
    static constexpr float kMinTextWidth = 100.0f;

    ~CGTextMessageBase() override;

    CEditParams* QueryInterface(int id) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // A command string becomes the text id.
    void OnEvent(CGEvent* event) override;
    CGVector3 GetWorldPos() const override;
    bool IsUIActive() const override { return m_fDelayTimer >= 0.0f; }
    // A dropped object makes the level search a click rule for it.
    int OnDropObject(CGLevelObject*, float, float, uint32_t) override { return EGLevObjOnDropRet_FindClickPredicate; }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) override;

    // With a frame: the font again, then the text of the id laid out.
    virtual void Relayout();
    // Replaces the lines with the wrapped text and sizes the box and the text
    // area around it and the icon.
    void LayoutText(const char16_t* text);

    CGLevelObject* PeekIcon() const { return m_pIcon; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    const CGTextLayout& GetLayout() const { return m_Layout; }

    CGString m_strName;
    CGVector3 m_vPos;
    float m_fAlpha = 1.0f;
    float m_fDelayComplete = 0.0f;
    float m_fDelayTimer = -1.0f;
    CGString m_strFontName;
    CGString m_strLocID;
    float m_fTextWidth = kMinTextWidth;
    CGRect m_rcFrame;
    CGRect m_rcTextArea;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0;
    uint32_t m_dwBackColor = 0xFFFFFFFFu;
    uint32_t m_dwBorderColor = 0xFFFFFFFFu;
    float m_fBorderMarginH = 0.0f;
    float m_fBorderMarginV = 0.0f;
    float m_fIconMargin = 0.0f;
    bool m_blFullScreenRect = true;

protected:
    CGTextMessageBase() = default;

    CGLevelObject*& HeldChildSlot() override { return m_pIcon; }
    void OnHeldChildChanged() override { Relayout(); }

    // Whether the end of the countdown sets the solved bits.
    virtual bool CompletesOnCountdown() const { return true; }
    // Items 2 to 12 of both records: name, position, alpha, font, text id,
    // width, colours, margins, full-screen byte, the icon.
    bool SerializeShared(CGRecord& r);
    // Copies the shared fields, boxes, layout and font, and a clone of the icon.
    void CopySharedTo(CGTextMessageBase* copy) const;
    // Releases font and icon, resets the shared fields; then the base Clear.
    void ClearShared();
    // The icon when shown (visible or fading, not flying).
    void DrawIcon(CQXRenderer* renderer);
    void DrawText(CQXRenderer* renderer);

    CGImgFontR* m_pFont = nullptr;     // counted
    CGLevelObject* m_pIcon = nullptr;  // counted

private:
    CGTextLayout m_Layout;
};

// The property entries both message classes list first, in this order.
namespace text_message_params {

void Relayout(CEditParams* self);
// Sets the delay and restarts the countdown from it.
bool SetDelayComplete(CEditParams* self, const CEditParamDesc& desc, const CEditParamValue& in);
// Stored, then the message laid out again.
template <auto M>
constexpr EditParamSetFn kSetRelayout = &SetTextParamThen<&editparam_detail::SetMember<M>, &Relayout>;

} // namespace text_message_params

#define QX_TEXT_MESSAGE_PARAMS()                                                                                     \
    ::QX20::EditParam<&::QX20::CGTextMessageBase::m_vPos>(u"m_vPos", u"Position").Controllable(),                  \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable(),             \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_fDelayComplete>(u"m_fDelayComplete", u"Delay Complete")    \
            .WithSet(&::QX20::text_message_params::SetDelayComplete),                                             \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_strFontName>(u"m_strFontName", u"Font name")               \
            .WithSet(::QX20::text_message_params::kSetRelayout<&::QX20::CGTextMessageBase::m_strFontName>),       \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_strLocID>(u"m_strLocID", u"Loc string")                    \
            .WithSet(::QX20::text_message_params::kSetRelayout<&::QX20::CGTextMessageBase::m_strLocID>),          \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_fTextWidth>(u"m_fTextWidth", u"Text width")                \
            .WithSet(::QX20::text_message_params::kSetRelayout<&::QX20::CGTextMessageBase::m_fTextWidth>),        \
        ::QX20::EditParamColorWord<&::QX20::CGTextMessageBase::m_dwFontColor>(u"m_dwFontColor", u"Font color"),    \
        ::QX20::EditParamFlags<&::QX20::CGTextMessageBase::m_dwFontTextParams>(u"m_dwFontTextParams",              \
                                                                               u"Text anchors",                    \
                                                                               &::QX20::kTextFlagsTable)           \
            .WithSet(&::QX20::SetTextParamThen<                                                                   \
                     &::QX20::editparam_detail::SetIntMember<&::QX20::CGTextMessageBase::m_dwFontTextParams>,      \
                     &::QX20::text_message_params::Relayout>),                                                    \
        ::QX20::EditParamColorWord<&::QX20::CGTextMessageBase::m_dwBackColor>(u"m_dwBackColor", u"Back color"),    \
        ::QX20::EditParamColorWord<&::QX20::CGTextMessageBase::m_dwBorderColor>(u"m_dwBorderColor",                \
                                                                                u"Border color"),                 \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_fBorderMarginH>(u"m_fBorderMarginH", u"Horisontal margin") \
            .WithSet(::QX20::text_message_params::kSetRelayout<&::QX20::CGTextMessageBase::m_fBorderMarginH>),    \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_fBorderMarginV>(u"m_fBorderMarginV", u"Verical margin")    \
            .WithSet(::QX20::text_message_params::kSetRelayout<&::QX20::CGTextMessageBase::m_fBorderMarginV>),    \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_fIconMargin>(u"m_fIconMargin", u"Icon margin")             \
            .WithSet(::QX20::text_message_params::kSetRelayout<&::QX20::CGTextMessageBase::m_fIconMargin>),       \
        ::QX20::EditParam<&::QX20::CGTextMessageBase::m_blFullScreenRect>(u"m_blFullScreenRect",                   \
                                                                          u"Fullscreen rect")                     \
            .WithSet(::QX20::text_message_params::kSetRelayout<&::QX20::CGTextMessageBase::m_blFullScreenRect>)

class CGTxtMsgLevelObject : public CGTextMessageBase {
public:
    static constexpr int32_t kClassVersion = 3;

    CGTxtMsgLevelObject();

    int GetClassID() const override { return 1049; }
    QX_DECLARE_EDIT_PARAMS();
    void Clear() override { ClearShared(); }
    CGLevelObject* Clone() const override;
    bool Draw(CQXRenderer* renderer) override;
    float GetRealZ() const override { return m_vPos.z + m_rcFrame.z; }
    bool HitTest(float x, float y, float* z) override;
    bool Serialize(CGRecord& r) override;
};

} // namespace QX20
