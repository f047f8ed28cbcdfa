#pragma once
// The text line (type 8): one localised text, wrapped to a width and drawn
// with a named font, optionally followed by a counter that counter events
// change; at zero or below the line hides itself. Its name is its text id.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"
#include "level/object_interfaces.h"
#include "render/text_layout.h"

namespace QX20 {

class CGImgFontR;

class CGTextStringLevelObject : public CGLevelObject, public IGTextLine {
public:
    static constexpr int32_t kClassVersion = 5;
    // The wrap width never goes below this.
    static constexpr float kMinTextWidth = 100.0f;
    // Bit of m_nUserExecFlags that draws the line in its grey colour.
    static constexpr int32_t kUserExecGrey = 0x2;

    CGTextStringLevelObject();
    ~CGTextStringLevelObject() override;

    int GetClassID() const override { return 1048; }
    QX_DECLARE_EDIT_PARAMS();
    CEditParams* QueryInterface(int id) override;
    bool IsControllableParam(const char16_t* name) const override { return CGControlable::IsControllableParam(name); }
    void* GetControllableParamPtr(const char16_t* name) override { return CGControlable::GetControllableParamPtr(name); }
    const char16_t* GetName() const override { return m_strLocID.c_str(); }
    // Assigns the name (which is the text id) without a rebuild.
    void SetName(const char16_t* name) override { m_strLocID.Assign(name); }
    void OnEvent(CGEvent* event) override;
    CGVector3 GetWorldPos() const override;
    void Clear() override;
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    // The position member as it is (a holder places its child through it).
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetRawPosition() const override { return m_vPos; }
    CGLevelObject* Clone() const override;
    void Relocalise() override { RebuildText(); }
    bool Draw(CQXRenderer* renderer) override;
    float GetRealZ() const override { return m_vPos.z + m_rcText.z; }
    bool HitTest(float x, float y, float* z) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Serialize(CGRecord& r) override;

    // Composes the text (localised text, then the counter) and lays it out;
    // nothing while the line has no frame.
    virtual void RebuildText();
    // "Font_system", then a rebuild.
    void UseSystemFont();
    // The frame's font of m_strFontName (nothing without a frame).
    void UpdateFont();
    // The text the line shows for its id and counter.
    CGString ComposeText() const;

    int32_t GetCounter() const override { return m_nCounter; }
    void SetCounter(int32_t counter) override { m_nCounter = counter; }
    void Rename(const char16_t* name) override;
    void SetUpHOTestLine(const char16_t* name) override;

    CGImgFontR* PeekFont() const { return m_pFont; }
    const CGTextLayout& GetLayout() const { return m_Layout; }

    CGVector3 m_vPos;
    float m_fAlpha = 1.0f;
    CGString m_strFontName;
    CGString m_strLocID = u"txtstr_";
    float m_fTextWidth = kMinTextWidth;
    CGRect m_rcText;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwGreyFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0;
    int32_t m_nCounter = 1;
    bool m_blForceShowNumber = false;
    CGString m_strCounterPrefix;

private:
    void LayoutText(const char16_t* text);

    CGImgFontR* m_pFont = nullptr;  // counted
    CGTextLayout m_Layout;
};

} // namespace QX20
