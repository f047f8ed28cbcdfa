#pragma once
// The edit string (type 38): a one-line text field that command-string
// events fill, each appending its command id ("cmd_clean" empties it). While
// the field is not empty and equals the true value the object is solved.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"

namespace QX20 {

class CGImgFontR;

class CGEditStringLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kClassVersion = 2;

    CGEditStringLevelObject();
    ~CGEditStringLevelObject() override;

    int GetClassID() const override { return 1108; }
    QX_DECLARE_EDIT_PARAMS();
    CEditParams* QueryInterface(int id) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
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

    virtual void RebuildText();
    void SetValue(const char16_t* text);
    void AppendValue(const char16_t* text);
    // Cut to the longest length, measured, and the solved bits judged.
    void ApplyValue();

    CGImgFontR* PeekFont() const { return m_pFont; }

    CGVector3 m_vPos;
    float m_fAlpha = 1.0f;
    CGString m_strFontName;
    CGString m_strName = u"edit_string_";
    CGString m_strValue;
    CGRect m_rcText;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 3;
    CGString m_strTrueValue;
    int32_t m_nMaxStrLen = -1;

private:
    CGImgFontR* m_pFont = nullptr;  // counted
};

} // namespace QX20
