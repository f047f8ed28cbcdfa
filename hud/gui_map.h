#pragma once
// The zoomable map: a background container and a locations container live in
// a map space of their own and are drawn through a camera (view centre and
// zoom) into a rectangle of the screen, with their own projection and device
// viewport. Input that hits the map reaches the locations in map space. The
// camera can travel a straight or a curved path, and an added zoom can grow
// towards a target, telling the window once early and once on arrival.

#include <cstdint>

#include "core/math.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGUIContainer3;

// Camera paths.
enum EGUIMapPath : int32_t {
    nGUIMapPath_None = 0,
    nGUIMapPath_TwoPoint = 1,
    nGUIMapPath_ThreePoint = 2,
};

class CGUIMap3 : public CGUIControlClone<CGUIMap3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;
    // The path parameter after a path has ended.
    static constexpr float kPathEnded = -10.0f;
    // The fade-in speed of the location shown.
    static constexpr float kLocationFadeSpeed = 0.8f;

    CGUIMap3();
    ~CGUIMap3() override;

    int GetClassID() const override { return 0x715; }
    // Both containers cleared and let go.
    void Clear() override;
    // The common record, then int32 version 1, the two rectangles, the three
    // floats and each container behind a presence word; reading ends with Reset.
    bool Serialize(CGRecord& r) override;
    // The common state only.
    bool CopyFrom(const CGUIControl3* other) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    // Nothing without a renderer or a draw rect and viewport of positive size.
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnLButtonUp(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return 2; }
    CGUIControl3* GetChild(int index) const override;
    int IndexOfChild(const CGUIControl3* child) const override;
    CGUIControl3* FindChild(const char16_t* id) const override;
    CGUIControl3* ChildAtPoint(float x, float y) override;
    void SortByZ(bool ascending) override;
    // Within GetRect, edges included, at the map's depth.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    // Both containers' rectangles united (a missing one as the zero
    // rectangle) under the local transform.
    bool GetRect(CGRect& out) const override;

    // The camera home, every path and the added zoom cleared, every location hidden.
    void Reset();
    // A point of the parent's space in map space; false, the point left
    // alone, without a draw rect and viewport of positive size.
    bool ScreenToMap(float& x, float& y) const;
    // The identity with the view centre as translation.
    void GetOffsetMatrix(CGMatrix& out) const;

    // Starts a camera path from one place and zoom to another (t = 0).
    void StartPath(int32_t kind, const CGVector3& from, float fromZoom, const CGVector3& to, float toZoom);
    // Starts the added zoom towards a target; one message when |added| /
    // |target| reaches the threshold fraction, one on arrival.
    void StartAddedZoom(float target, float speed, float threshold);
    // The view centre nearest the point whose view at that zoom stays on the
    // initial viewport (the map's picture): the viewport's centre on an axis
    // where the view is as wide as the viewport or wider. A path between two
    // such centres stays on the picture too, as does any added zoom.
    CGVector3 ViewCenterInside(const CGVector3& point, float zoom) const;
    // Shows the location of that index (faded in) and hides every other one;
    // -1 hides all.
    void SetCurrentLocation(int32_t index);

    // Without new references.
    CGUIContainer3* PeekBack() const { return m_pContainerBack; }
    CGUIContainer3* PeekLocations() const { return m_pContainerLocations; }
    const CGVector3& GetViewCenter() const { return m_vViewCenter; }
    float GetZoom() const { return m_fZoom; }
    float GetEffectiveZoom() const { return m_fZoom + m_fAddZoom; }
    float GetAddedZoom() const { return m_fAddZoom; }
    bool IsAddedZoomActive() const { return m_blAddZoomActive; }
    int32_t GetPathKind() const { return m_nPathKind; }
    float GetPathParameter() const { return m_fPathT; }
    int32_t GetCurrentLocation() const { return m_nCurLocation; }

    CGRect m_rcInitViewport;
    CGRect m_rcMapDrawRect;
    float m_fLocationZoom = 1.5f;
    float m_fSpeedZoom2 = 0.5f;
    float m_fSpeedZoom3 = 0.35f;

    QX_DECLARE_EDIT_PARAMS();

private:
    // Draw rect and initial viewport both of positive size.
    bool HasView() const;
    bool SerializeContainer(CGRecord& r, CGUIContainer3*& slot);

    friend struct GUIMapAccess;

    CGUIContainer3* m_pContainerBack = nullptr;       // counted; its parent is the map
    CGUIContainer3* m_pContainerLocations = nullptr;  // counted; its parent is the map
    int32_t m_nCurLocation = -1;
    CGVector3 m_vViewCenter;
    float m_fZoom = 1.0f;
    int32_t m_nPathKind = nGUIMapPath_None;
    float m_fPathT = 0.0f;
    float m_fStartZoom = 1.0f;
    float m_fEndZoom = 1.0f;
    CGVector3 m_vPathStart;
    CGVector3 m_vPathEnd;
    bool m_blAddZoomActive = false;
    float m_fAddZoomTarget = 1.0f;
    float m_fAddZoomSpeed = 1.2f;
    float m_fAddZoom = 0.0f;
    float m_fAddZoomThreshold = -1.0f;
};

} // namespace QX20
