#pragma once
// The counter (type 32): a count, optionally with a total after a separator,
// shown next to an anchor object (its only child) at one of nine places
// around it; it can hide itself at zero. Flights count collected items on it.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/object_interfaces.h"
#include "objects/held_child_holder.h"

namespace QX20 {

class CGImgFontR;

class CGCounterLevelObject : public CGHeldChildHolder, public IGCounterValue {
public:
    static constexpr int32_t kClassVersion = 5;

    enum CounterPosType : int32_t {
        kPosNone = 0,
        kPosLeftTop = 1,
        kPosCenterTop = 2,
        kPosRightTop = 3,
        kPosLeftCenter = 4,
        kPosCenter = 5,
        kPosRightCenter = 6,
        kPosLeftBottom = 7,
        kPosCenterBottom = 8,
        kPosRightBottom = 9,
    };

    CGCounterLevelObject();
    ~CGCounterLevelObject() override;

    int GetClassID() const override { return 1105; }
    QX_DECLARE_EDIT_PARAMS();
    CEditParams* QueryInterface(int id) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void OnEvent(CGEvent* event) override;
    CGVector3 GetWorldPos() const override { return m_vPos + CGLevelObject::GetWorldPos(); }
    void GetWorldTransform(CGMatrix& out) const override;
    void Clear() override;
    // Stores the position so that GetPosition answers it back.
    void SetPosition(float x, float y, float z) override;
    // The anchor's position plus the counter's, or the counter's alone.
    CGVector3 GetPosition() const override;
    CGLevelObject* Clone() const override;
    bool Draw(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* z) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;

    virtual void RebuildText();
    // The value (no limits), the text composed and placed, hidden at zero when asked.
    void SetValue(int32_t value) override;
    int32_t GetValue() const override { return m_nValue; }
    // Whether drawing shows the text: a count above 1 or the total, at a place.
    bool ShowsText() const { return (m_nValue > 1 || m_blShowTotal) && m_nCounterPosType != kPosNone; }

    CGLevelObject* PeekAnchor() const { return m_pAnchor; }
    CGImgFontR* PeekFont() const { return m_pFont; }

    CGString m_strName = u"counter_";
    CGVector3 m_vPos;
    CGString m_strFontName;
    CGString m_strPrefix;
    CGString m_strSuffix;
    CGString m_strSeparator = u"/";
    CGVector3 m_vCounterPos;
    float m_fAlpha = 1.0f;
    int32_t m_nCounterPosType = kPosRightBottom;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 3;
    int32_t m_nValue = 0;
    int32_t m_nTotal = 0;
    bool m_blShowTotal = false;
    bool m_blTotalForwardCounter = false;
    CGString m_strText;
    CGRect m_rcText;
    CGVector3 m_vTextOffset;
    bool m_blInvisibleWhenZero = true;

protected:
    CGLevelObject*& HeldChildSlot() override { return m_pAnchor; }
    // The anchor's box is known to the placement again.
    void OnHeldChildChanged() override { RebuildText(); }

private:
    CGLevelObject* m_pAnchor = nullptr;  // counted
    CGImgFontR* m_pFont = nullptr;       // counted
};

} // namespace QX20
