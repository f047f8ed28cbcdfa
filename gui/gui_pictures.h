#pragma once
// Three controls that show something without a state of their own: a static
// picture of one serialised geometry, a plain rectangle (outline or filled),
// and a picture loaded at run time from an image file, which is also
// clickable like a push button without looks and fires a message list.

#include <cstdint>

#include "core/gui_message_array.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CQXRTexture;

class CGUIStatic3 : public CGUIControlClone<CGUIStatic3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;
    static constexpr uint32_t kWireFrameColor = 0xFFAAFF80u;

    CGUIStatic3();
    ~CGUIStatic3() override;

    int GetClassID() const override { return 0x702; }
    void Clear() override;
    // The common record, then int32 version 1 and the geometry behind a
    // presence word, built on the record's renderer.
    bool Serialize(CGRecord& r) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    // False without a renderer or a geometry.
    bool Draw(CQXRenderer* renderer) override;
    // The geometry's own hit test under the local transform; never without one.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    // The same geometry, shared.
    bool CopyFrom(const CGUIControl3* other) override;

    // Counted; null drops it.
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeometry; }

    // Editor aid, neither stored nor copied.
    bool m_blDrawWireFrame = false;

    QX_DECLARE_EDIT_PARAMS();

private:
    CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted
};

class CGUIRect3 : public CGUIControlClone<CGUIRect3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 2;

    CGUIRect3();
    ~CGUIRect3() override { CGUIRect3::Clear(); }

    int GetClassID() const override { return 0x705; }
    // The common record, then int32 version 2, the colour, the area (left,
    // top, right, bottom, z), the fill flag and (version 2) the draw flag.
    bool Serialize(CGRecord& r) override;
    bool Draw(CQXRenderer* renderer) override;
    // The bounding box of the transformed area, edges included; no depth.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    uint32_t m_dwColor = 0xFFFFFFFFu;
    CGRect m_rcArea;
    bool m_blDrawEnable = true;
    bool m_blFillRect = false;

    QX_DECLARE_EDIT_PARAMS();

private:
    // The rectangle's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);
};

class CGUIFileImage3 : public CGUIControlClone<CGUIFileImage3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 2;

    CGUIFileImage3();
    ~CGUIFileImage3() override;

    int GetClassID() const override { return 0x71F; }
    // Releases the message list and the texture and puts the image rect back
    // at -32, -32, 32, 32.
    void Clear() override;
    // The common record, then int32 version 2, the image rect, the file name
    // and (version 2) the message list behind a presence word; the image is
    // loaded after a read.
    bool Serialize(CGRecord& r) override;
    // "Command <On>" and "Command <Off>" fire the list.
    bool OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t flags) override;
    // Managed resources: the texture goes and is loaded again from its name.
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    // The push button's click logic without its looks.
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    void OnDeactivate() override;
    // In local space, so a rotated image is hit within its own rectangle.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    // The axis-aligned bounds of the transformed image rect.
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    virtual bool FireOnCmd(uint32_t keys);
    // Stores the name, loads the image; whether one is loaded.
    virtual bool SetImageFile(const char16_t* fileName);
    virtual bool HasImage() const { return m_pTexture != nullptr; }

    const CGString& GetImageFile() const { return m_strTexFilename; }
    CGUIMessageArray* PeekOnCmdMessages() const { return m_pOnCmdMsgArray; }
    bool IsPressed() const { return m_blPressed; }

    CGRect m_rcImgRect;

    QX_DECLARE_EDIT_PARAMS();

private:
    // Through the manager's renderer, or the one given; without either nothing.
    bool LoadImage(CQXRenderer* renderer = nullptr);
    void ReleaseImage();
    // The state becomes exactly Normal, unless input is off or the control disabled.
    void BackToNormal();

    CQXRTexture* m_pTexture = nullptr;           // counted
    CGUIMessageArray* m_pOnCmdMsgArray = nullptr;  // counted
    CGString m_strTexFilename;
    float m_fTexScaleU = 1.0f;
    float m_fTexScaleV = 1.0f;
    bool m_blPressed = false;

    friend struct GUIFileImageAccess;
};

} // namespace QX20
