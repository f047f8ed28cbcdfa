#pragma once
// The speech balloon (type 29): the framed message drawn from a tile texture
// (corners, edges, a fill, a tail pointing at a speaker, optional ornaments),
// which can act as a modal dialog that a click closes. The rule engine clones
// balloon templates for its dialogs and text hints.

#include <cstdint>
#include <vector>

#include "level/object_interfaces.h"
#include "objects/balloon_tiles.h"
#include "objects/text_message.h"

namespace QX20 {

class CQXRTexture;

class CGBalonMsgLevelObject : public CGTextMessageBase, public IGBalloonDialog, public IGModalDialog {
public:
    static constexpr int32_t kClassVersion = 8;
    // A fill run longer than this along one edge draws no tiles at all.
    static constexpr int kMaxTilesPerEdge = kMaxBalloonTilesPerEdge;
    // Depth of a balloon that catches every click.
    static constexpr float kModalDepth = -10000.0f;

    enum AppendixType : int32_t {
        kAppendixNone = 0,
        kAppendixLeftTop = 1,
        kAppendixLeftBottom = 2,
        kAppendixRightTop = 3,
        kAppendixRightBottom = 4,
        kAppendixTopLeft = 5,
        kAppendixTopRight = 6,
        kAppendixBottomLeft = 7,
        kAppendixBottomRight = 8,
    };

    CGBalonMsgLevelObject();
    ~CGBalonMsgLevelObject() override;

    int GetClassID() const override { return 1101; }
    QX_DECLARE_EDIT_PARAMS();
    // A texture name may come as a file name or as a string.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    void Clear() override;
    // Closes a modal balloon once its countdown is over; every click is taken.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override;
    CGLevelObject* Clone() const override;
    // Keeps the renderer (counted); the sound manager is not kept.
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Draw(CQXRenderer* renderer) override;
    // False once a closed modal balloon is neither shown nor fading, or flies.
    bool IsAlive() const override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override;
    bool HitTest(float x, float y, float* z) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    // Reading keeps the record's renderer and loads the tiles at once when the
    // record loads now.
    bool Serialize(CGRecord& r) override;

    // A shown modal balloon hides, and sets its on-close variable (found in
    // its frame or a frame above) TRUE; false otherwise.
    bool CloseModal() override;
    // A clone of a template made into the rule engine's dialog.
    void SetupDialog(const CGBalloonDialogSetup& setup) override;
    bool IsPosByTemplate() const override { return m_blModalDialogPosByTemplate; }
    // Next to a screen point, opening towards the screen centre, the tail on
    // the edge that faces the point. Nothing without a renderer.
    virtual void PlaceAt(float x, float y);
    // WantUI and WantTU made available and set; a modal dialog from now on.
    void MakeModal();
    void SetTextID(const char16_t* id);
    // Lays the text out as given (the text id is kept).
    void SetText(const char16_t* text);
    // Clamped to 0..1, as the editor stores it.
    void SetAppendixPos(float pos);
    void LoadTileTexture();
    void ReleaseTileTexture();

    // The tile quads in drawing order, colours already alpha-scaled by the
    // caller's factor; empty when the tiling cannot end.
    void CollectTileQuads(float alpha, std::vector<CGBalloonQuad>& out) const;

    CQXRTexture* PeekTileTexture() const { return m_pTileTexture; }
    bool IsClosed() const { return m_blClosed; }

    int32_t m_nTileSize = 32;
    int32_t m_nAppendixType = kAppendixNone;
    float m_fAppendixPos = 0.5f;
    CGString m_strTexName;
    float m_fTileTexWidth = 1.0f;
    float m_fTileTexHeight = 1.0f;
    bool m_blEnableAddCorner = false;
    int32_t m_nAddCornerDX = 0;
    int32_t m_nAddCornerDY = 0;
    bool m_blModalDialog = false;
    CGString m_strOnCloseVarName;
    bool m_blGenerateVar = false;
    bool m_blEnableTopCenter = false;
    bool m_blEnableBtmCenter = false;
    int32_t m_nCenterDX = 0;
    int32_t m_nCenterDY = 0;
    bool m_blModalDialogPosByTemplate = false;

protected:
    bool CompletesOnCountdown() const override { return !m_blModalDialog; }

private:
    void DrawTiles(CQXRenderer* renderer, float alpha);

    CQXRenderer* m_pRenderer = nullptr;      // counted
    CQXRTexture* m_pTileTexture = nullptr;   // counted
    bool m_blClosed = false;
    mutable bool m_blUIActiveReported = false;
};

} // namespace QX20
