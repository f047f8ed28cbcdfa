/*
 * Reads, writes, plays and draws sprite animations. An animation holds geometries kept sorted by
 * id, plus frames whose layers point at those geometries and carry their own position, scale,
 * angle, visibility and tint. Serialize reads the geometries before the frames, because each layer
 * is stored as a geometry id and resolved against the geometries already read. Update adds time,
 * and StepFrames walks the frames by their delays, raising markers and running a frame's sound
 * commands through the animation's sound palette once per visit; PopFrameMarker then marks a
 * marker consumed. Draw combines each layer's matrix with its frame's and the renderer's world
 * matrix. LoadSpriteAnimationFile builds an animation from a file and also serves as the cursor
 * animation loader.
 */
#include "effects/sprite_anim.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/file.h"
#include "core/record.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

namespace {

// Smallest stored items, with every version-gated field absent: a geometry
// (kind, base version, empty name, version, matrix, has group), a frame
// (delay, position, scale, angle, layer count) and a layer (position, scale,
// angle, visible, empty id).
constexpr uint32_t kMinGeometryBytes = 4 + 4 + 4 + 4 + 64 + 4;
// These come to 36 bytes for a frame and for a layer and 84 for a geometry, and each is passed to
// r.Count as its item's least size.
constexpr uint32_t kMinFrameBytes = 4 + 12 + 12 + 4 + 4;
constexpr uint32_t kMinLayerBytes = 12 + 12 + 4 + 4 + 4;

// Plain order of UTF-16 code units; an empty id sorts first.
int CompareIDs(const char16_t* a, const char16_t* b)
{
    // Walks both strings until they differ or end: u"ab" against u"abc" differs at the third unit,
    // where the terminator 0 is below 'c', giving -1.
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
    }
}

// Comparator of the sorted geometry array: each slot holds a geometry pointer, and a null on
// either side compares as equal.
int CompareGeometryIDs(const void* keySlot, const void* itemSlot)
{
    const auto* a = *static_cast<const CGExpSimpleGeometryR* const*>(keySlot);
    const auto* b = *static_cast<const CGExpSimpleGeometryR* const*>(itemSlot);
    if (!a || !b)
        return 0;
    return CompareIDs(a->GetID(), b->GetID());
}

bool Vector3(CGRecord& r, CGVector3& v)
{
    r.Float(v.x);
    r.Float(v.y);
    // Answers with the z component's result only.
    return r.Float(v.z);
}

// A stored geometry (kind and record) as its drawable (count 1), or null; an
// unknown kind fails the record, whose rest cannot be found.
CGExpSimpleGeometryR* ReadGeometry(CGRecord& r, CQXRenderer* renderer, bool build)
{
    int32_t kind = 0;
    if (!r.Int32(kind))
        return nullptr;
    // Adopt takes the reference the factory returns, so this function's hold on the plain geometry
    // ends at return; a kind the factory does not know gives null.
    auto geometry = CRefPtr<CGExpGeometry>::Adopt(CreateExpGeometry(kind));
    if (!geometry) {
        r.Fail();
        return nullptr;
    }
    if (!geometry->Serialize(r))
        return nullptr;
    // build is the caller's load-now choice, passed on to CreateRenderableGeometry.
    return CreateRenderableGeometry(geometry.Get(), renderer, build);
}

template <class T>
T* New()
{
    // nothrow: a refused allocation gives null, which every caller here checks.
    return new (std::nothrow) T;
}

// Gives the slot an empty object when it has none, or clears and lets go the
// one it has; false when memory is refused.
template <class T>
bool EnableOwned(T*& slot, bool enable)
{
    if (!enable) {
        if (slot) {
            // Cleared before the reference is dropped.
            slot->Clear();
            AssignRef(slot, nullptr);
        }
        return true;
    }
    // An existing object is kept as it is, not cleared.
    if (!slot)
        slot = New<T>();
    return slot != nullptr;
}

} // namespace

// ---------------------------------------------------------------- layer

CGSpriteAnimFrameLayer::CGSpriteAnimFrameLayer() = default;

// Drops the layer's hold on its geometry.
CGSpriteAnimFrameLayer::~CGSpriteAnimFrameLayer() { SetGeometry(nullptr); }

void CGSpriteAnimFrameLayer::Clear()
{
    m_vPos = {};
    m_vScale = {1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    m_nVisible = 1;
    m_fAlpha = 1.0f;
    // Opaque white: neutral in the tint product of GetLayerTint.
    m_dwColor = 0xFFFFFFFFu;
    SetGeometry(nullptr);
}

CGSpriteAnimFrameLayer* CGSpriteAnimFrameLayer::Clone() const
{
    auto* copy = New<CGSpriteAnimFrameLayer>();
    if (!copy)
        return nullptr;
    copy->m_vPos = m_vPos;
    copy->m_vScale = m_vScale;
    copy->m_fAngleZ = m_fAngleZ;
    copy->m_nVisible = m_nVisible;
    copy->m_fAlpha = m_fAlpha;
    copy->m_dwColor = m_dwColor;
    // The copy refers to the same geometry object; only the layer's own fields are duplicated.
    copy->SetGeometry(m_pGeometry);
    return copy;
}

// ---------------------------------------------------------------- frame

CGSpriteAnimFrame::CGSpriteAnimFrame() = default;

CGSpriteAnimFrame::~CGSpriteAnimFrame() { Clear(); }

void CGSpriteAnimFrame::Clear()
{
    m_fDelay = 0.0f;
    m_vPos = {};
    m_vScale = {1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    m_blSoundsDone = false;
    EnableSndCmd(false);
    m_arrLayers.ReleaseAll();
}

void CGSpriteAnimFrame::SetMarkerID(const char16_t* id)
{
    m_strMarkerID.Assign(id);
    // A frame has a marker only while its id has text.
    m_blHasMarker = m_strMarkerID.HasText();
}

bool CGSpriteAnimFrame::EnableSndCmd(bool enable)
{
    return EnableOwned(m_arrSndCmd, enable);
}

CGSpriteAnimFrame* CGSpriteAnimFrame::Clone() const
{
    // The copy's first reference is owned here, so each early return below frees the part-made
    // frame; Detach hands it to the caller.
    auto copy = CRefPtr<CGSpriteAnimFrame>::Adopt(New<CGSpriteAnimFrame>());
    if (!copy)
        return nullptr;
    copy->m_fDelay = m_fDelay;
    copy->m_vPos = m_vPos;
    copy->m_vScale = m_vScale;
    copy->m_fAngleZ = m_fAngleZ;
    copy->m_vMarkerPos = m_vMarkerPos;
    copy->m_blMarkerConsumed = m_blMarkerConsumed;
    copy->m_blHasMarker = m_blHasMarker;
    copy->m_strMarkerID = m_strMarkerID;
    copy->m_blSoundsDone = m_blSoundsDone;
    // Sound commands get their own copy, and a failed copy fails the whole clone.
    if (m_arrSndCmd && !(copy->m_arrSndCmd = CGSndCmdArray::CreateCopy(m_arrSndCmd)))
        return nullptr;
    for (int i = 0; i < GetLayerCount(); ++i) {
        // Layers are cloned rather than shared, though the clones still point at the same
        // geometries.
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(GetLayer(i)->Clone());
        if (!layer || !copy->AddLayer(layer.Get()))
            return nullptr;
    }
    return copy.Detach();
}

// ---------------------------------------------------------------- animation

CGSpriteAnimation::CGSpriteAnimation() : m_arrGeometry(CompareGeometryIDs) {}

CGSpriteAnimation::~CGSpriteAnimation() { Clear(); }

void CGSpriteAnimation::Clear()
{
    m_arrFrames.ReleaseAll();
    m_arrGeometry.ReleaseAll();
    EnableSoundPalette(false);
    // Not drawable until a read or a resource creation sets it again.
    m_blDrawable = false;
    m_nCurFrame = 0;
    m_fFrameTime = 0.0f;
    m_fCycleTime = 0.0f;
    m_fAlpha = 1.0f;
    m_dwColor = 0xFFFFFFFFu;
    m_nFlags = kDefaultFlags;
}

bool CGSpriteAnimation::EnableSoundPalette(bool enable)
{
    return EnableOwned(m_pArrSndPalette, enable);
}

CGExpSimpleGeometryR* CGSpriteAnimation::FindGeometry(const char16_t* id) const
{
    // A null id is looked up as the empty id; the linear scan returns the first match.
    const char16_t* wanted = id ? id : u"";
    for (int i = 0; i < GetGeometryCount(); ++i) {
        CGExpSimpleGeometryR* geometry = GetGeometry(i);
        if (geometry && CompareIDs(geometry->GetID(), wanted) == 0)
            return geometry;
    }
    return nullptr;
}

bool CGSpriteAnimation::AddGeometry(CGExpSimpleGeometryR* geometry)
{
    // FindIndex goes through the id comparator, so any geometry whose id is already present is
    // refused, not only the same object.
    if (!geometry || m_arrGeometry.FindIndex(geometry) >= 0)
        return false;
    return m_arrGeometry.InsertObject(geometry);
}

bool CGSpriteAnimation::SerializeLayer(CGRecord& r, CGSpriteAnimFrameLayer& layer, int32_t version)
{
    Vector3(r, layer.m_vPos);
    Vector3(r, layer.m_vScale);
    r.Float(layer.m_fAngleZ);
    r.Int32(layer.m_nVisible);
    if (version >= 4)
        r.Float(layer.m_fAlpha);
    if (version >= 5)
        r.UInt32(layer.m_dwColor);
    CGString id;
    // The geometry is stored by id; a layer without one writes an empty string.
    if (r.IsWriting() && layer.GetGeometry())
        id.Assign(layer.GetGeometry()->GetID());
    // On reading, the id is resolved against the geometries read so far; an id with no match
    // leaves the layer without geometry, and Draw and HitTest then skip it.
    if (r.String(id) && r.IsReading())
        layer.SetGeometry(FindGeometry(id.c_str()));
    return r.Ok();
}

bool CGSpriteAnimation::SerializeFrame(CGRecord& r, CGSpriteAnimFrame& frame, int32_t version)
{
    r.Float(frame.m_fDelay);
    Vector3(r, frame.m_vPos);
    Vector3(r, frame.m_vScale);
    r.Float(frame.m_fAngleZ);
    // Frame fields gated by version: marker id from 2, sound commands from 6, marker offset from
    // 7. In layers, alpha comes from 4 and colour from 5.
    if (version >= 2 && r.String(frame.m_strMarkerID) && r.IsReading())
        frame.m_blHasMarker = frame.m_strMarkerID.HasText();
    if (version >= 6) {
        int32_t hasCommands = frame.m_arrSndCmd ? 1 : 0;
        // A presence word comes first; on reading, the commands are read only when it is non-zero,
        // into a freshly made empty array.
        if (r.Int32(hasCommands) && hasCommands != 0) {
            if (r.IsReading() && !frame.EnableSndCmd(true))
                return r.Fail();
            frame.m_arrSndCmd->Serialize(r);
        }
    }
    if (version >= 7)
        Vector3(r, frame.m_vMarkerPos);

    int32_t count = frame.GetLayerCount();
    // Layers come last: the count is written as held, or read and checked against the least layer
    // size.
    if (!r.Count(count, kMinLayerBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (r.IsWriting()) {
            if (!SerializeLayer(r, *frame.GetLayer(i), version))
                return false;
            continue;
        }
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(New<CGSpriteAnimFrameLayer>());
        if (!layer)
            return r.Fail();
        if (!SerializeLayer(r, *layer, version))
            return false;
        // A layer is added only after all its fields are read, so a cut layer is dropped while
        // earlier layers stay.
        frame.AddLayer(layer.Get());
    }
    return r.Ok();
}

bool CGSpriteAnimation::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (r.IsReading()) {
        // Set before anything is read, so an animation read from a record needs no resource event
        // before it can draw.
        m_blDrawable = true;
        version = 1;  // a record without a readable version reads as the oldest
    }
    r.Int32(version);
    if (r.IsWriting())
        version = kVersion;
    r.String(m_strID);

    // Geometries precede frames because layers look them up by id as they are read.
    int32_t geometries = GetGeometryCount();
    if (!r.Count(geometries, kMinGeometryBytes))
        return false;
    for (int32_t i = 0; i < geometries; ++i) {
        if (r.IsWriting()) {
            if (!GetGeometry(i)->SerializeAsGeometry(r))
                return false;
            continue;
        }
        // The record supplies the renderer and whether geometries are built now.
        auto geometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(ReadGeometry(r, r.Renderer(), r.LoadNow()));
        if (!geometry)
            return r.Fail();
        AddGeometry(geometry.Get());  // a repeated id is dropped
    }

    if (version >= 3)
        r.Int32(m_nFlags);

    int32_t frames = GetFrameCount();
    if (!r.Count(frames, kMinFrameBytes))
        return false;
    for (int32_t i = 0; i < frames; ++i) {
        if (r.IsWriting()) {
            if (!SerializeFrame(r, *GetFrame(i), version))
                return false;
            continue;
        }
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(New<CGSpriteAnimFrame>());
        if (!frame)
            return r.Fail();
        const bool whole = SerializeFrame(r, *frame, version);
        // A frame cut in its layers keeps the layers read before the cut.
        if (whole || frame->GetLayerCount() > 0)
            AddFrame(frame.Get());
        if (!whole)
            return false;
    }

    // The palette comes after the frames, from version 6, behind a presence word; on reading it is
    // given the record's sound manager before its own record is read.
    if (version >= 6) {
        int32_t hasPalette = m_pArrSndPalette ? 1 : 0;
        if (r.Int32(hasPalette) && hasPalette != 0) {
            if (r.IsReading()) {
                if (!EnableSoundPalette(true))
                    return r.Fail();
                m_pArrSndPalette->SetManager(r.SoundManager());
            }
            m_pArrSndPalette->Serialize(r);
        }
    }
    return r.Ok();
}

int32_t CGSpriteAnimation::StepFrames(bool& markerMet, SpriteAnimMarkerCallback callback, void* user)
{
    // Looping wraps past the end; reversed walks from the last frame downward.
    const bool looping = (m_nFlags & SpriteAnim_PlayLooping) != 0;
    const bool reversed = (m_nFlags & SpriteAnim_PlayReversed) != 0;
    int32_t newBits = 0;
    // A looping animation stops once a whole cycle within this update used up
    // no time: delays of 0 or less (or not numbers) would otherwise step forever.
    // A cycle that used some time gives the time left its whole cycles at once:
    // tiny delays would otherwise step frame by frame through millions of them.
    // Past kMaxCyclesPerUpdate cycles (only delays of mixed signs get there)
    // the rest of the time waits for the next update.
    int steps = 0;
    float cycleStart = m_fFrameTime;
    for (;;) {
        const int count = GetFrameCount();
        // A negative index counts as no frame, as Restart leaves it with no frames in reversed
        // play.
        CGSpriteAnimFrame* frame = m_nCurFrame >= 0 ? GetFrame(m_nCurFrame) : nullptr;
        if (!frame)
            break;
        // An unconsumed marker is met on every update that reaches this frame until PopFrameMarker
        // consumes it, so the callback runs again on each such update.
        if (frame->m_blHasMarker && !frame->m_blMarkerConsumed) {
            markerMet = true;
            if (callback) {
                // The callback may change the animation: the frame stays alive
                // and the walk ends when it is no longer the current one.
                const auto held = CRefPtr<CGSpriteAnimFrame>::Share(frame);
                callback(user);
                // Compared against the count taken at the top of this pass.
                if (GetFrame(m_nCurFrame) != frame || GetFrameCount() != count)
                    break;
            }
        }
        // The done flag holds sound commands back on later updates until the frame is passed.
        if (frame->m_arrSndCmd && m_pArrSndPalette && !frame->m_blSoundsDone) {
            frame->m_arrSndCmd->Execute(m_pArrSndPalette);
            frame->m_blSoundsDone = true;
        }
        // The delay is not used up yet: the frame stays current, with the time so far kept in
        // m_fFrameTime.
        if (frame->m_fDelay > m_fFrameTime)
            break;
        // Leaving the frame resets its marker and sound flags, so the next visit raises them
        // again.
        frame->m_blMarkerConsumed = false;
        frame->m_blSoundsDone = false;
        m_fFrameTime -= frame->m_fDelay;

        const int next = reversed ? m_nCurFrame - 1 : m_nCurFrame + 1;
        if (next >= 0 && next < count) {
            m_nCurFrame = next;
            // Moving on inside a looping cycle clears the stored Ended bit; a wrap earlier in this
            // update still sets it through newBits.
            if (looping)
                m_nFlags &= ~SpriteAnim_Ended;
        } else if (looping) {
            // Wraps to the first frame (the last when reversed) and restarts the cycle clock.
            m_nCurFrame = reversed ? count - 1 : 0;
            m_fCycleTime = 0.0f;
            newBits |= SpriteAnim_Ended;
        } else {
            // A one-shot animation stays on its final frame (the first when reversed) and pauses.
            m_nCurFrame = reversed ? 0 : count - 1;
            newBits |= SpriteAnim_Ended | SpriteAnim_Paused;
            break;
        }
        // After every count steps, the time used since cycleStart is one cycle. Below the cycle
        // limit: three frames of 0.01 with 10.005 to spend use 0.03 and leave 9.975, and fmod
        // leaves 0.015, instead of stepping through about 332 more cycles.
        if (++steps % count == 0) {
            const float cycle = cycleStart - m_fFrameTime;
            // !(cycle > 0.0f) also catches a cycle that is not a number.
            if (!(cycle > 0.0f) || steps >= kMaxCyclesPerUpdate * count)
                break;
            if (m_fFrameTime >= cycle)
                m_fFrameTime = std::fmod(m_fFrameTime, cycle);
            cycleStart = m_fFrameTime;
        }
    }
    return newBits;
}

bool CGSpriteAnimation::Update(float dt, SpriteAnimMarkerCallback callback, void* user)
{
    // A paused animation keeps its time; nothing advances and no marker is reported.
    if (m_nFlags & SpriteAnim_Paused)
        return false;
    m_fFrameTime += dt;
    m_fCycleTime += dt;
    bool markerMet = false;
    // The Ended and Paused bits found in the walk are added to the flags; Restart clears both.
    m_nFlags |= StepFrames(markerMet, callback, user);
    return markerMet;
}

const char16_t* CGSpriteAnimation::PopFrameMarker(CGVector3* position)
{
    CGSpriteAnimFrame* frame = m_nCurFrame >= 0 ? GetFrame(m_nCurFrame) : nullptr;
    if (!frame || !frame->m_blHasMarker)
        return nullptr;
    // Consuming stops StepFrames from raising this marker again until the frame is passed; the id
    // is returned even if it was already consumed.
    frame->m_blMarkerConsumed = true;
    if (position)
        *position = frame->m_vPos + frame->m_vMarkerPos;
    return frame->m_strMarkerID.c_str();
}

const char16_t* CGSpriteAnimation::GetFrameMarkerID(int index) const
{
    const CGSpriteAnimFrame* frame = index >= 0 ? GetFrame(index) : nullptr;
    return frame && frame->m_blHasMarker ? frame->m_strMarkerID.c_str() : nullptr;
}

void CGSpriteAnimation::Restart()
{
    m_nFlags &= ~(SpriteAnim_Paused | SpriteAnim_Ended);
    // With no frames in reversed play this gives -1, which every lookup here treats as no frame.
    m_nCurFrame = (m_nFlags & SpriteAnim_PlayReversed) ? GetFrameCount() - 1 : 0;
    // Every frame's marker and sound flags are reset so the run starts fresh.
    for (int i = 0; i < GetFrameCount(); ++i) {
        CGSpriteAnimFrame* frame = GetFrame(i);
        frame->m_blMarkerConsumed = false;
        frame->m_blSoundsDone = false;
    }
    m_fFrameTime = 0.0f;
    m_fCycleTime = 0.0f;
}

CGSpriteAnimation* CGSpriteAnimation::Clone() const
{
    auto copy = CRefPtr<CGSpriteAnimation>::Adopt(New<CGSpriteAnimation>());
    if (!copy)
        return nullptr;
    // The copy shares the same geometry objects, gets cloned frames and carries the playback state
    // over.
    for (int i = 0; i < GetGeometryCount(); ++i)
        copy->AddGeometry(GetGeometry(i));
    for (int i = 0; i < GetFrameCount(); ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(GetFrame(i)->Clone());
        // A failed frame frees the part-made copy through its owning reference.
        if (!frame || !copy->AddFrame(frame.Get()))
            return nullptr;
    }
    copy->m_nFlags = m_nFlags;
    copy->m_nCurFrame = m_nCurFrame;
    copy->m_fFrameTime = m_fFrameTime;
    copy->m_fCycleTime = m_fCycleTime;
    copy->m_dwColor = m_dwColor;
    copy->m_fAlpha = m_fAlpha;
    copy->m_blDrawable = m_blDrawable;
    return copy.Detach();
}

void CGSpriteAnimation::GetLayerTint(const CGSpriteAnimFrameLayer& layer, float& alpha, uint32_t& argb) const
{
    // Both parts multiply: layer alpha 0.5 under animation alpha 0.5 draws at 0.25, and colours
    // multiply per component, so white on one side leaves the other.
    alpha = layer.m_fAlpha * m_fAlpha;
    argb = PackARGB(UnpackARGB(layer.m_dwColor) * UnpackARGB(m_dwColor));
}

void CGSpriteAnimation::PauseSounds()
{
    if (m_pArrSndPalette)
        m_pArrSndPalette->SuspendAll();
}

void CGSpriteAnimation::ResumeSounds()
{
    if (m_pArrSndPalette)
        m_pArrSndPalette->ResumeAll();
}

namespace {

// The union over a frame's layers; m null: each geometry's own bounds.
void UniteFrame(const CGSpriteAnimFrame& frame, const CGMatrix* m, CGRect& sum, bool& any)
{
    // Layers without geometry, or whose geometry gives no bounds, add nothing; any tells whether
    // sum holds a rectangle yet.
    for (int i = 0; i < frame.GetLayerCount(); ++i) {
        const CGExpSimpleGeometryR* g = frame.GetLayer(i)->GetGeometry();
        CGRect r;
        if (g && (m ? g->GetBoundsTransformed(&r, *m) : g->GetBounds(&r)))
            UniteRect(sum, any, r);
    }
}

} // namespace

bool CGSpriteAnimation::Draw(CQXRenderer* renderer)
{
    CGSpriteAnimFrame* frame = m_nCurFrame >= 0 ? GetFrame(m_nCurFrame) : nullptr;
    // Drawable is false before any read or resource creation, and between a resource release and
    // the next creation.
    if (!m_blDrawable || !renderer || !frame)
        return false;
    // The frame's matrix is multiplied by the renderer's world matrix, and each layer's matrix is
    // then multiplied by that product.
    CGMatrix frameWorld = frame->GetMatrix();
    frameWorld.MultiplyBy(renderer->GetWorldMatrix());
    // Paired with PopTransform after the loop, around the per-layer SetWorldTransform calls.
    renderer->PushTransform();
    for (int i = 0; i < frame->GetLayerCount(); ++i) {
        const CGSpriteAnimFrameLayer* layer = frame->GetLayer(i);
        CGExpSimpleGeometryR* geometry = layer->GetGeometry();
        if (!geometry || !layer->IsVisible())
            continue;
        CGMatrix world = layer->GetMatrix();
        world.MultiplyBy(frameWorld);
        float alpha = 1.0f;
        uint32_t argb = 0;
        GetLayerTint(*layer, alpha, argb);
        // Set right before the draw: one geometry may serve several layers.
        geometry->SetAlpha(alpha);
        geometry->SetColor(argb);
        renderer->SetWorldTransform(world);
        geometry->Draw(renderer);
    }
    renderer->PopTransform();
    // True even when no layer was drawn.
    return true;
}

bool CGSpriteAnimation::HitTest(float x, float y, float* depth, const CGMatrix& m) const
{
    const CGSpriteAnimFrame* frame = m_nCurFrame >= 0 ? GetFrame(m_nCurFrame) : nullptr;
    if (!frame)
        return false;
    for (int i = 0; i < frame->GetLayerCount(); ++i) {
        const CGSpriteAnimFrameLayer* layer = frame->GetLayer(i);
        const CGExpSimpleGeometryR* geometry = layer->GetGeometry();
        // Visible layers of the current frame are tested in order with m as given; the first hit
        // answers.
        if (geometry && layer->IsVisible() && geometry->HitTestTransformed(x, y, depth, m))
            return true;
    }
    return false;
}

bool CGSpriteAnimation::GetBoundingRect(CGRect& out)
{
    bool any = false;
    CGRect sum;
    for (int i = 0; i < GetFrameCount(); ++i)
        UniteFrame(*GetFrame(i), nullptr, sum, any);
    // out is left untouched, and false returned, when no frame gave bounds.
    if (any)
        out = sum;
    return any;
}

bool CGSpriteAnimation::GetBoundingRectTransformed(CGRect& out, const CGMatrix& m) const
{
    bool any = false;
    CGRect sum;
    for (int i = 0; i < GetFrameCount(); ++i)
        UniteFrame(*GetFrame(i), &m, sum, any);
    if (any)
        out = sum;
    return any;
}

bool CGSpriteAnimation::GetFrameBoundingRect(int frame, CGRect& out) const
{
    const CGSpriteAnimFrame* f = frame >= 0 ? GetFrame(frame) : nullptr;
    bool any = false;
    CGRect sum;
    if (f)
        UniteFrame(*f, nullptr, sum, any);
    if (any)
        out = sum;
    return any;
}

bool CGSpriteAnimation::GetFrameBoundingRectTransformed(int frame, CGRect& out, const CGMatrix& m) const
{
    const CGSpriteAnimFrame* f = frame >= 0 ? GetFrame(frame) : nullptr;
    bool any = false;
    CGRect sum;
    if (f)
        UniteFrame(*f, &m, sum, any);
    if (any)
        out = sum;
    return any;
}

void CGSpriteAnimation::SetDrawFiltered(bool filtered)
{
    for (int i = GetGeometryCount() - 1; i >= 0; --i)
        GetGeometry(i)->SetDrawFiltered(filtered);
}

void CGSpriteAnimation::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < GetGeometryCount(); ++i)
        GetGeometry(i)->OnCreateResources(renderer, type);
    // Drawable again once every geometry has created its resources.
    m_blDrawable = true;
}

void CGSpriteAnimation::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    // Cleared before the release, so Draw refuses in between.
    m_blDrawable = false;
    for (int i = 0; i < GetGeometryCount(); ++i)
        GetGeometry(i)->OnReleaseResources(renderer, type);
}

void CGSpriteAnimation::CreateDeviceResources(CQXRenderer* renderer)
{
    for (int i = 0; i < GetGeometryCount(); ++i)
        GetGeometry(i)->RecreateBuffers(renderer);
    m_blDrawable = true;
}

CGSpriteAnimation* LoadSpriteAnimationFile(CQXRenderer* renderer, const char16_t* path)
{
    // No renderer, a null path or a refused name give null without touching the file.
    if (!renderer || !path || !CheckDataFileName(path))
        return nullptr;
    CGSpriteAnimation* animation = nullptr;
    // A record that ends early keeps what was read.
    ReadRecordFile(path, {.pRenderer = renderer, .blLoadNow = true}, [&animation](CGRecord& r) {
        animation = New<CGSpriteAnimation>();
        return animation && animation->Serialize(r);
    });
    // Null if the callback never ran or the allocation failed.
    return animation;
}

namespace {

IQXRCursorAnimation* LoadCursorAnimationFile(CQXRenderer* renderer, const char16_t* path)
{
    // The same loader, answered as the cursor animation interface.
    return LoadSpriteAnimationFile(renderer, path);
}

} // namespace

void InstallCursorAnimationLoader()
{
    // Registers the loader above, so cursor animations are read as sprite animation files.
    SetCursorAnimationLoader(LoadCursorAnimationFile);
}

} // namespace QX20
