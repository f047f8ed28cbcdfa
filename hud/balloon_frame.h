#pragma once
// What the balloon message and the balloon container hold alike: the tile
// sheet loaded by name through the manager's renderer, the editor's tables
// of tile sizes and tail placements, and the frame drawn around a body.

#include <cstdint>

#include "core/edit_params.h"
#include "core/string.h"
#include "objects/balloon_tiles.h"

namespace QX20 {

class CGUIControl3;
class CQXRenderer;
class CQXRTexture;

extern const CEditEnumTable kBalloonTileSizeTable;
extern const CEditEnumTable kBalloonAppendixTable;
extern const CEditFileFilter kBalloonTextureFilter;

// The frame texture and the size of its first level (the divisors of the
// texture coordinates; 1 x 1 until a texture loads).
class CGBalloonTileSheet {
public:
    CGBalloonTileSheet() = default;
    ~CGBalloonTileSheet() { Release(); }
    CGBalloonTileSheet(const CGBalloonTileSheet&) = delete;
    CGBalloonTileSheet& operator=(const CGBalloonTileSheet&) = delete;

    // Releases the old texture, then loads the named one from the data
    // folder through the renderer's cache; a failed load keeps the size.
    bool Load(CQXRenderer* renderer, const CGString& name);
    // Loads through the renderer of the control's manager; nothing without one.
    bool LoadFor(const CGUIControl3& control, const CGString& name);
    void Release();
    // The other's texture (counted) and size.
    void ShareFrom(const CGBalloonTileSheet& other);

    CQXRTexture* Peek() const { return m_pTexture; }
    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;

private:
    CQXRTexture* m_pTexture = nullptr;  // counted
};

// Applies the transforms, switches depth testing off and draws the frame's
// tiles around the body in one batch.
void DrawBalloonFrame(CQXRenderer* renderer, const CGRect& body, const CGBalloonFrameStyle& style,
                      const CGBalloonTileSheet& sheet);

} // namespace QX20
