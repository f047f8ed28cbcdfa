#pragma once
// The framed text message (type 7) and the machinery it shares with the
// balloon (type 29): a localised text wrapped beside an optional icon (any
// level object, held as the only child), a box sized to that content and
// centred on the position, and a countdown from becoming visible to setting
// the solved bits, during which the message consumes clicks.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"
#include "render/text_layout.h"

namespace QX20 {

class CGImgFontR;

// The part both message classes share. Each class gives its own defaults,
// record, drawing and hit test.
class CGTextMessageBase : public CGLevelObject {
public:
    static constexpr float kMinTextWidth = 100.0f;

    ~CGTextMessageBase() override;

    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // A command string becomes the text id.
    void OnEvent(CGEvent* event) override;
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return m_pIcon ? 1 : 0; }
    CGLevelObject* GetChild(int index) const override;
    // The icon: replaces the one held; null is refused.
    bool AddChild(CGLevelObject* object) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGLevelObject* object) override;
    int IndexOfChild(const CGLevelObject* object) const override;
    CGVector3 GetWorldPos() const override;
    bool IsUIActive() const override { return m_fDelayTimer >= 0.0f; }
    // A dropped object makes the level search a click rule for it.
    int OnDropObject(CGLevelObject*, float, float, uint32_t) override { return EGLevObjOnDropRet_FindClickPredicate; }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    // The icon shares the message's frame, whenever the message gets one.
    bool SetLevelFrame(IGLVCAPI* frame) override;
    // The icon first, so its box is known to the layout.
    void Relocalise() override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Read(CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager, bool loadNow) override;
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
    void DropIcon();

    // The devices of the Read in progress, for the icon's record.
    CQXRenderer* m_pReadRenderer = nullptr;
    CGSndManager* m_pReadSound = nullptr;
    bool m_blReadLoadNow = false;
    CGTextLayout m_Layout;
};

class CGTxtMsgLevelObject : public CGTextMessageBase {
public:
    static constexpr int32_t kClassVersion = 3;

    CGTxtMsgLevelObject();

    int GetClassID() const override { return 1049; }
    void Clear() override { ClearShared(); }
    CGLevelObject* Clone() const override;
    bool Draw(CQXRenderer* renderer) override;
    float GetRealZ() const override { return m_vPos.z + m_rcFrame.z; }
    bool HitTest(float x, float y, float* z) override;
    bool Serialize(CGRecord& r) override;
};

} // namespace QX20
