#pragma once
// The number (type 13): an integer limited to a range, drawn as one line of
// text, that counter events change; it sets its solved bits while its value
// equals its true value and clears them otherwise.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"

namespace QX20 {

class CGImgFontR;

class CGNumberLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kClassVersion = 2;

    CGNumberLevelObject();
    ~CGNumberLevelObject() override;

    int GetClassID() const override { return 1109; }
    QX_DECLARE_EDIT_PARAMS();
    CEditParams* QueryInterface(int id) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    // Counter events: Add or Set, and the solved bits judged again.
    void OnEvent(CGEvent* event) override;
    CGVector3 GetWorldPos() const override { return m_vPos + CGLevelObject::GetWorldPos(); }
    void Clear() override;
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    // The position member as it is (a holder places its child through it).
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetRawPosition() const override { return m_vPos; }
    CGLevelObject* Clone() const override;
    void Relocalise() override { RebuildText(); }
    bool Draw(CQXRenderer* renderer) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* z) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Serialize(CGRecord& r) override;

    // With a frame: the font again, then the current value applied again.
    virtual void RebuildText();
    // Limited to the range (the maximum wins over a minimum above it); the
    // solved bits are judged once per change request.
    void SetValue(int32_t value);
    int32_t GetValue() const { return m_nValue; }

    CGImgFontR* PeekFont() const { return m_pFont; }

    bool m_blFlagsApplied = false;
    CGVector3 m_vPos;
    float m_fAlpha = 1.0f;
    CGString m_strFontName;
    CGString m_strName = u"number_";
    CGString m_strText;
    CGRect m_rcText;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 3;
    int32_t m_nValue = 0;
    int32_t m_nTrueValue = -1;
    int32_t m_nMinValue = 0;
    int32_t m_nMaxValue = 9;

private:
    CGImgFontR* m_pFont = nullptr;  // counted
};

} // namespace QX20
