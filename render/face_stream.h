#pragma once
// Triangle lists drawn through the renderer's shared dynamic vertex buffer in
// chunks that fit it, each chunk bracketed by a material's draw protocol. The
// drawable geometry and the particle systems both draw this way; what differs
// is only how they write their faces.

#include <cstdint>

#include "render/exp_geometry.h"

namespace QX20 {

class CQXRenderer;
class CQXRMaterial;

// Writes the faces of one draw, chunk by chunk.
class IQXRFaceSource {
public:
    // At most how many faces are still to come; the next lock asks for this many.
    virtual uint32_t GetFacesLeft() const = 0;
    // Writes at most maxFaces whole faces to out and answers how many it wrote;
    // moves past everything it looked at, written or skipped.
    virtual uint32_t FillFaces(CGExpFace* out, uint32_t maxFaces) = 0;

protected:
    ~IQXRFaceSource() = default;
};

// Faces in an array, in order.
class CQXRFaceArraySource final : public IQXRFaceSource {
public:
    CQXRFaceArraySource(const CGExpFace* faces, uint32_t count) : m_pFaces(faces), m_nLeft(faces ? count : 0) {}
    uint32_t GetFacesLeft() const override { return m_nLeft; }
    uint32_t FillFaces(CGExpFace* out, uint32_t maxFaces) override;

private:
    const CGExpFace* m_pFaces;
    uint32_t m_nLeft;
};

// The material's protocol around one triangle-list draw from vertex 0 of the
// bound stream: Begin, per pass BeginPass / draw / EndPass, End (also when
// there is nothing to draw: the passes then draw nothing). Without a material
// the triangles are drawn once, plainly.
void DrawTrianglesWithMaterial(CQXRenderer* renderer, CQXRMaterial* material, uint32_t triangles);

// Draws the chunk just written to the bound buffer: `faces` triangles from vertex 0.
using QXRChunkDrawFn = void (*)(void* context, uint32_t faces);

// Binds the shared buffer (with a reference held for the call) and, while the
// source has faces: locks the buffer for them (a request larger than the
// buffer locks all of it; a failed lock ends the draw), lets the source fill
// as many whole faces as the lock holds, unlocks and hands the chunk to draw.
// False without renderer or shared buffer.
bool DrawFacesChunked(CQXRenderer* renderer, IQXRFaceSource& source, QXRChunkDrawFn draw, void* context);
// The same with every chunk drawn through the material (plainly without one).
bool DrawFacesChunked(CQXRenderer* renderer, CQXRMaterial* material, IQXRFaceSource& source);

} // namespace QX20
