#pragma once
// What the number and the edit string share: a name, one line of text in a
// font, drawn on the position in the alpha-scaled colour, and hit and bounded
// by its measured box around the position; shown and enabled from the start,
// with the solved bits among those it may set.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"

namespace QX20 {

class CGImgFontR;

class CGTextLineObject : public CGLevelObject {
public:
    ~CGTextLineObject() override;

    CEditParams* QueryInterface(int id) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }

    CGVector3 GetWorldPos() const override { return m_vPos + CGLevelObject::GetWorldPos(); }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    // The position member as it is (a holder places its child through it).
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetRawPosition() const override { return m_vPos; }
    void Relocalise() override { RebuildText(); }
    bool Draw(CQXRenderer* renderer) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* z) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;

    // With a frame: the font again, then the current value applied again.
    virtual void RebuildText() = 0;

    CGImgFontR* PeekFont() const { return m_pFont; }

    CGString m_strName;
    CGVector3 m_vPos;
    float m_fAlpha = 1.0f;
    CGString m_strFontName;
    CGRect m_rcText;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 3;

protected:
    CGTextLineObject(int32_t clsid, const char16_t* name);

    // The text drawn.
    virtual const CGString& ShownText() const = 0;
    // Position, alpha, font (name and reference), box, colour and flags, and
    // the name with "_clone" after it.
    void CopyTextLineTo(CGTextLineObject* copy) const;
    // The level object's record, the class version, the position (a 12-byte
    // block), alpha, font name and name: what both records begin with.
    bool SerializeTextLineHead(CGRecord& r, int32_t classVersion, int32_t& version);
    // The record's end: a record read whole has its text built again.
    bool EndTextLineRecord(CGRecord& r);
    // The font let go of; colour and flags back to their defaults.
    void ClearTextLine();

    CGImgFontR* m_pFont = nullptr;  // counted
};

} // namespace QX20
