/*
 * Runs one scene of a movie: a camera viewport, a list of layers, parameter controllers and sorted
 * time markers, all kept by the chunk. BindControllers resolves each controller's stored target
 * names through FindControllable and then sets the duration. Update then advances the clock frame
 * by frame until that duration, while SetTime seeks by resetting controlled parameters to their
 * earliest controller's start and applying every controller at the new time. The marker calls seek
 * between markers, and a small table gives the editor its marker array. Serialize writes the
 * viewport, layers, controllers and markers in that order and reads them back in the same order.
 */
#include "movie/movie_chunk.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie.h"
#include "movie/movie_controller.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// The least a layer record (kind, version, ID count) and a controller record
// (kind, version, ID count, delay, action, binding version and count, kind
// version) take, for the counts' checks against what is left.
constexpr uint32_t kMinLayerRecordBytes = 12;
constexpr uint32_t kMinControllerRecordBytes = 32;

// The reader's progress, when it runs for a movie with a callback; -1 fails the record.
bool ReportProgress(CGRecord& r, const CGMovie* movie)
{
    const CGRecordContext& c = r.Context();
    if (!r.IsReading() || !movie || !c.pfnProgress)
        return r.Ok();
    // The callback gets the record's read progress and the context's user data. Only -1 stops
    // reading; any other answer lets it go on.
    if (c.pfnProgress(r.ReadProgress(), c.pUserData) == -1)
        return r.Fail();
    return r.Ok();
}

// Splits "head\tail" at the first backslash after the first character; false when there is none.
bool SplitPath(const std::u16string& path, std::u16string& head, std::u16string& tail)
{
    // The search starts at index 1, so a leading backslash is never a split point. For example,
    // "A\B\C" gives head "A" and tail "B\C", and an empty path gives false.
    const size_t at = path.find(u'\\', 1);
    if (path.empty() || at == std::u16string::npos)
        return false;
    head = path.substr(0, at);
    tail = path.substr(at + 1);
    return true;
}

// A null control, or a control that reports no name, never matches. Otherwise the whole name must
// be equal.
bool NameIs(const CGControlable* c, const std::u16string& name)
{
    const char16_t* own = c ? c->GetControlName() : nullptr;
    return own && name == own;
}

// Below a container: a child by the container's name, a backslash and the
// path, or further down through a child container named by the path's head.
CGMovieLayer* FindInContainer(const CGMovieLayer& container, const std::u16string& path)
{
    // A child's name holds its container's full name as a prefix. In a container named "Group",
    // the path "Pic" looks for a child named "Group\Pic". The path "Sub\Pic" looks in a child
    // container named "Group\Sub" for "Group\Sub\Pic".
    const std::u16string base = std::u16string(container.GetControlName()) + u"\\";
    std::u16string head, tail;
    const bool deeper = SplitPath(path, head, tail);
    for (int i = 0; i < container.GetChildCount(); ++i) {
        // GetChild hands out a reference, so it is adopted here and released at the end of each
        // turn of the loop.
        const CRefPtr<CGMovieLayer> child = CRefPtr<CGMovieLayer>::Adopt(container.GetChild(i));
        if (!child)
            continue;
        if (!deeper) {
            if (NameIs(child.Get(), base + path))
                return CRefPtr<CGMovieLayer>(child).Detach();
            continue;
        }
        if (child->IsContainer() && NameIs(child.Get(), base + head))
            if (CGMovieLayer* found = FindInContainer(*child, tail))
                return found;
    }
    return nullptr;
}

} // namespace

// The sign of the scaled difference orders the markers; for example, a gap of 2 s scales to 20000.
// Saturation keeps a very large gap from overflowing the int.
int CompareTimeMarkers(float a, float b) { return SaturatedInt((a - b) * 10000.0f); }

// ---------------------------------------------------------------- viewport

constinit const CEditParamDesc CGMovieViewport::s_arrEditParams[] = {
    EditParamGroup(u"Movie Viewport properties"),
    EditParam<&CGMovieViewport::m_strID>(u"m_strID", u"ObjectID"),
    EditParam<&CGMovieViewport::m_vCenterPoint>(u"m_vCenterPoint", u"Center Point").Controllable(),
    EditParam<&CGMovieViewport::m_fAspectRatio>(u"m_fAspectRatio", u"Aspect Ratio").Controllable(),
    EditParam<&CGMovieViewport::m_fWidth>(u"m_fWidth", u"Width").Controllable(),
    EditParamAngle<&CGMovieViewport::m_fAngleZ>(u"m_fAngleZ", u"Rotation Angle Z").Controllable(),
    EditParam<&CGMovieViewport::m_rcVisibleFrame>(u"m_rcVisibleFrame", u"HELPER: Visible Frame"),
    QX_EDIT_GROUP_END(u"Movie Viewport properties"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieViewport, nullptr);

// Both the edit-params ID and the controllable ID return this object with an added reference,
// which the caller must release. Any other ID gives null.
CEditParams* CGMovieViewport::QueryInterface(int id)
{
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

bool CGMovieViewport::Serialize(CGRecord& r)
{
    // The version starts at kVersion, so writing always stores version 2.
    int32_t version = kVersion;
    if (!r.Version(version, kVersion) || !r.String(m_strID) || !Vector3As12ByteBlock(r, m_vCenterPoint) ||
        !r.Float(m_fAspectRatio) || !r.Float(m_fWidth) || !r.Float(m_fAngleZ))
        return false;
    if (version >= 2)
        return r.Float(m_rcVisibleFrame.left) && r.Float(m_rcVisibleFrame.top) && r.Float(m_rcVisibleFrame.right) &&
               r.Float(m_rcVisibleFrame.bottom) && r.Float(m_rcVisibleFrame.z);
    // For example, width 800 and aspect 1 rebuild the default frame of ±400.
    m_rcVisibleFrame = GetVisibleRect();
    return true;
}

CGRect CGMovieViewport::GetVisibleRect() const
{
    // For example, width 800 and aspect 2 give hw 400 and hh 200, so the rectangle is {-400, -200,
    // 400, 200, 0}.
    const float hw = m_fWidth / 2.0f, hh = m_fWidth / (2.0f * m_fAspectRatio);
    return {-hw, -hh, hw, hh, 0.0f};
}

CGMatrix CGMovieViewport::GetMatrix() const
{
    CGMatrix m;
    m.SetRotationZ(m_fAngleZ);
    // The centre goes in the fourth row as the translation, after the rotation set above.
    m.m[3][0] = m_vCenterPoint.x;
    m.m[3][1] = m_vCenterPoint.y;
    m.m[3][2] = m_vCenterPoint.z;
    return m;
}

void CGMovieViewport::CopyCamera(const CGMovieViewport& from)
{
    m_vCenterPoint = from.m_vCenterPoint;
    m_fAspectRatio = from.m_fAspectRatio;
    m_fWidth = from.m_fWidth;
    m_fAngleZ = from.m_fAngleZ;
}

// ---------------------------------------------------------------- chunk editor table

struct MovieChunkParams {
    static CGMovieChunk* Chunk(CEditParams* self) { return static_cast<CGMovieChunk*>(self); }
    static const CGMovieChunk* Chunk(const CEditParams* self) { return static_cast<const CGMovieChunk*>(self); }

    static int Size(const CEditParams* self) { return static_cast<int>(Chunk(self)->m_arrTimeMarkers.size()); }
    static bool Get(const CEditParams* self, int i, CEditParamValue& out)
    {
        // Reads straight from the vector by index.
        out.SetFloat(Chunk(self)->m_arrTimeMarkers[static_cast<size_t>(i)]);
        return true;
    }
    // Not re-sorted: the editor's change notice sorts.
    static bool Set(CEditParams* self, int i, const CEditParamValue& in)
    {
        // Writes the new value in place.
        Chunk(self)->m_arrTimeMarkers[static_cast<size_t>(i)] = in.m_fValue;
        return true;
    }
    // An equal marker's index; a new 0.0 goes in at its sorted place, a given value is never added.
    static int Add(CEditParams* self, const CEditParamValue* value)
    {
        std::vector<float>& markers = Chunk(self)->m_arrTimeMarkers;
        const float v = value ? value->m_fValue : 0.0f;
        size_t at = 0;
        // With markers {1, 2, 3} and no value, v is 0. The loop stops at 0 and no marker is equal,
        // so 0.0 goes in at the front and 0 is returned. With the value 2.0 the answer is 1. With
        // 2.5 it is -1 and nothing is added.
        while (at < markers.size() && CompareTimeMarkers(markers[at], v) < 0)
            ++at;
        if (at < markers.size() && CompareTimeMarkers(markers[at], v) == 0)
            return static_cast<int>(at);
        if (value)
            return -1;
        markers.insert(markers.begin() + static_cast<std::ptrdiff_t>(at), v);
        return static_cast<int>(at);
    }
    static bool Remove(CEditParams* self, int i)
    {
        std::vector<float>& markers = Chunk(self)->m_arrTimeMarkers;
        // Erasing shifts every later marker down by one.
        markers.erase(markers.begin() + i);
        return true;
    }
    static bool Clear(CEditParams* self)
    {
        Chunk(self)->m_arrTimeMarkers.clear();
        return true;
    }
    static bool Swap(CEditParams* self, int i, int j)
    {
        // A swap can leave the markers out of order until OnParamsChanged sorts them.
        std::swap(Chunk(self)->m_arrTimeMarkers[static_cast<size_t>(i)],
                  Chunk(self)->m_arrTimeMarkers[static_cast<size_t>(j)]);
        return true;
    }
};

namespace {

// Marker elements are floats. The editor cannot insert at a given index and gets no kind list.
constexpr CEditArrayAccess kTimeMarkerAccess = {
    .nElementType = nEPT_Float,
    .pfnSize = &MovieChunkParams::Size,
    .pfnGet = &MovieChunkParams::Get,
    .pfnSet = &MovieChunkParams::Set,
    .pfnAdd = &MovieChunkParams::Add,
    .pfnInsert = nullptr,
    .pfnRemove = &MovieChunkParams::Remove,
    .pfnClear = &MovieChunkParams::Clear,
    .pfnSwap = &MovieChunkParams::Swap,
    .pKinds = nullptr,
    .pfnAddOfKind = nullptr,
};

} // namespace

constinit const CEditParamDesc CGMovieChunk::s_arrEditParams[] = {
    EditParamGroup(u"Movie chunk"),
    EditParamArray(u"m_arrTimeMarkers", u"Time markers", &kTimeMarkerAccess),
    EditParamObjectLink<&CGMovieChunk::m_pMovieViewport>(u"m_pMovieViewport", u"Viewport").Controllable(),
    QX_EDIT_GROUP_END(u"Movie chunk"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieChunk, nullptr);

// ---------------------------------------------------------------- chunk

CGMovieChunk::CGMovieChunk() { MakeInto(m_pMovieViewport); }

// Clear releases the controllers, the layers and the viewport.
CGMovieChunk::~CGMovieChunk() { Clear(); }

// Answers in the same way as the viewport: itself with a reference for the two IDs, null for any
// other.
CEditParams* CGMovieChunk::QueryInterface(int id)
{
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

ControlParamCallback CGMovieChunk::GetControllableParamCallback(const char16_t* name)
{
    // Only the viewport link has a callback. Every other name gives null, and so does a null name.
    return name && CGString(u"m_pMovieViewport").Equals(name) ? &CGMovieChunk::CopyViewportParams : nullptr;
}

void CGMovieChunk::CopyViewportParams(CEditParams* self, const void* value)
{
    // The value's camera fields are copied into the chunk's own viewport; no other viewport takes
    // its place. If self is not a chunk, the value is null or the chunk has no viewport, nothing
    // changes.
    auto* chunk = dynamic_cast<CGMovieChunk*>(self);
    const auto* from = static_cast<const CGMovieViewport*>(value);
    if (chunk && from && chunk->m_pMovieViewport)
        chunk->m_pMovieViewport->CopyCamera(*from);
}

bool CGMovieChunk::AddChild(CGMovieLayer* layer)
{
    if (!layer)
        return false;
    layer->SetChunk(this);
    return m_Layers.Append(layer);
}

bool CGMovieChunk::RemoveChildAt(int index)
{
    // A negative index or an empty slot gives false and leaves the list as it was. The layer loses
    // its chunk link before it leaves the list.
    CGMovieLayer* layer = index >= 0 ? m_Layers.PeekAt(static_cast<uint32_t>(index)) : nullptr;
    if (!layer)
        return false;
    layer->SetChunk(nullptr);
    return m_Layers.RemoveAt(index);
}

bool CGMovieChunk::RemoveChild(CGMovieLayer* layer)
{
    // A layer that is not in the list has index -1, which gives false.
    const int index = m_Layers.IndexOf(layer);
    return index >= 0 && RemoveChildAt(index);
}

void CGMovieChunk::SetViewport(CGMovieViewport* viewport)
{
    // The outgoing viewport's bindings are cleared before the reference is swapped. Passing the
    // current viewport again clears its bindings too.
    if (m_pMovieViewport)
        m_pMovieViewport->ClearBindings();
    AssignRef(m_pMovieViewport, viewport);
}

CGMovieParamController* CGMovieChunk::PeekController(int i) const
{
    // A negative index gives null without touching the array.
    return i < 0 ? nullptr : m_arrControllers.ObjectAt(static_cast<uint32_t>(i));
}

bool CGMovieChunk::AddController(CGMovieParamController* controller)
{
    return controller && m_arrControllers.AddObject(controller);
}

void CGMovieChunk::Clear()
{
    // The hold keeps the chunk alive while controllers and layers are released. When the count is
    // already 0, as in the destructor, no reference is taken.
    const CRefPtr<CGMovieChunk> hold = CRefPtr<CGMovieChunk>::Share(GetRefCount() > 0 ? this : nullptr);
    m_arrSeekTable.clear();
    m_arrTimeMarkers.clear();
    // Controllers first: their bindings hold the layers and the viewport.
    // A kind's Clear may keep its bindings (the computed-value and key kinds
    // do), and controllers that feed each other hold each other: every
    // binding and link goes here.
    for (uint32_t i = 0; i < m_arrControllers.GetCount(); ++i)
        if (CGMovieParamController* c = m_arrControllers.ObjectAt(i)) {
            c->Clear();
            c->ClearBindings();
        }
    m_arrControllers.ReleaseAll();
    m_Layers.ClearAndRelease();
    // Clears the viewport's bindings and releases it.
    SetViewport(nullptr);
    // Links of controllers that drove the chunk itself.
    ClearBindings();
    m_pMovie = nullptr;
    m_fDuration = 0.0f;
    m_nSkipFrames = 0;
    m_fTime = 0.0f;
}

void CGMovieChunk::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->OnCreateResources(renderer, kind);
    // The next four Update calls only count down before the clock moves again.
    m_nSkipFrames = kSkipFrames;
}

void CGMovieChunk::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->OnReleaseResources(renderer, kind);
}

bool CGMovieChunk::CreateDeviceResources(CQXRenderer* renderer)
{
    // A null renderer gives false and leaves the skip counter as it was.
    if (!renderer)
        return false;
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->CreateDeviceResources(renderer);
    m_nSkipFrames = kSkipFrames;
    return true;
}

CGMovieSeekRecord* CGMovieChunk::FindSeekRecord(const CGControlable* target, const CGString& name)
{
    for (CGMovieSeekRecord& record : m_arrSeekTable)
        if (record.target.Get() == target && record.strParamName.Equals(name.c_str()))
            return &record;
    return nullptr;
}

void CGMovieChunk::SetTime(float t)
{
    m_fTime = t;
    // The table lasts across seeks and keeps its targets. Only each delay is reset, so that in
    // this seek the first controller that meets a record can claim it.
    for (CGMovieSeekRecord& record : m_arrSeekTable)
        record.fDelay = kMovieNoDepth;
    // Every controlled property first takes the start value of the
    // controller that acts on it earliest; then each controller writes its
    // value at t, later ones over earlier ones.
    for (uint32_t i = 0; i < m_arrControllers.GetCount(); ++i) {
        const CRefPtr<CGMovieParamController> c = CRefPtr<CGMovieParamController>::Share(m_arrControllers.ObjectAt(i));
        if (!c)
            continue;
        const float delay = c->GetStartDelay();
        for (int b = 0; b < c->GetBindingCount(); ++b) {
            const CGControlBinding* binding = c->GetBindingRecord(b);
            if (!binding || !binding->PeekTarget())
                continue;
            if (CGMovieSeekRecord* record = FindSeekRecord(binding->PeekTarget(), binding->m_strParamName)) {
                // Say controller A has delay 2 and controller B delay 1, both bound to the same
                // property, with A first. A makes the record and applies its start. B's 1 is below
                // 2, so B applies its start over A's. ApplyControllers runs once for each binding
                // a controller claims.
                if (delay < record->fDelay) {
                    record->fDelay = delay;
                    c->ApplyControllers();
                }
                continue;
            }
            CGMovieSeekRecord record;
            record.target = CRefPtr<CGControlable>::Share(binding->PeekTarget());
            record.strParamName = binding->m_strParamName;
            record.fDelay = delay;
            c->ApplyControllers();
            m_arrSeekTable.push_back(std::move(record));
        }
        // The controller's value at t is written after its own bindings are handled. A later
        // controller that claims a record can still apply its start over it.
        c->SetTime(t);
    }
    // Applies the sought state with a zero step. While the skip counter is above 0, this call only
    // uses up one skipped frame.
    Update(0.0f);
}

int CGMovieChunk::FindMarkerIndex() const
{
    int lo = 0, hi = static_cast<int>(m_arrTimeMarkers.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // For example, with markers {1, 2, 3}, a time of 2.00003 returns 1 as equal, and a time of
        // 2.5 ends with lo 2.
        const int c = CompareTimeMarkers(m_fTime, m_arrTimeMarkers[static_cast<size_t>(mid)]);
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

bool CGMovieChunk::NextTimeMarker()
{
    const int n = static_cast<int>(m_arrTimeMarkers.size());
    if (n == 0)
        return false;
    const int index = FindMarkerIndex();
    // A time at or before the first marker gives index 0, and a time after the last gives n. Both
    // give false.
    if (index == 0 || index >= n)
        return false;
    const float m = m_arrTimeMarkers[static_cast<size_t>(index)];
    // With markers {1, 2, 3}, a time of 1.5 seeks to 2. A time of 2.00005 is equal to marker 1 but
    // later, so it seeks to 3. A time of exactly 2.0 targets 2 and gives false.
    const float target = (m_fTime > m && index + 1 < n) ? m_arrTimeMarkers[static_cast<size_t>(index) + 1] : m;
    if (!(m_fTime < target))
        return false;
    SetTime(target);
    return true;
}

bool CGMovieChunk::PrevTimeMarker()
{
    // The search answers the first marker at the time (within 0.0001) or
    // after it, so every marker before that index is more than 0.0001
    // earlier: the last of them is the one to go back to.
    const int index = FindMarkerIndex();
    if (index == 0)
        return false;
    // For example, with markers {1, 2, 3}, a time of 2.5 has index 2 and seeks to 2. A time of 0.5
    // has index 0 and gives false.
    SetTime(m_arrTimeMarkers[static_cast<size_t>(index) - 1]);
    return true;
}

void CGMovieChunk::SortTimeMarkers()
{
    // Markers that compare equal keep their relative order.
    std::stable_sort(m_arrTimeMarkers.begin(), m_arrTimeMarkers.end(),
                     [](float a, float b) { return CompareTimeMarkers(a, b) < 0; });
}

bool CGMovieChunk::Serialize(CGRecord& r)
{
    // The layers store their authored start state, not the playing one.
    if (r.IsWriting())
        SetTime(0.0f);
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;

    // A flag of 1 says a viewport record follows. When reading, a flag of 0 leaves the current
    // viewport as it is.
    int32_t present = m_pMovieViewport ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (r.IsWriting() && m_pMovieViewport && !m_pMovieViewport->Serialize(r))
        return r.Fail();
    if (r.IsReading() && present != 0) {
        // If allocation fails, the record fails.
        const CRefPtr<CGMovieViewport> viewport = CRefPtr<CGMovieViewport>::Adopt(new (std::nothrow) CGMovieViewport);
        if (!viewport || !viewport->Serialize(r))
            return r.Fail();
        // The chunk takes its own reference, and the local one is released at the end of the
        // block.
        SetViewport(viewport.Get());
    }
    if (!ReportProgress(r, m_pMovie))
        return false;

    int32_t layers = static_cast<int32_t>(m_Layers.GetCount());
    // On writing, the count is the current number of layers. On reading, Count checks it against
    // the bytes left, at least 12 per layer.
    if (!r.Count(layers, kMinLayerRecordBytes))
        return false;
    for (int32_t i = 0; i < layers; ++i) {
        if (r.IsWriting()) {
            CGMovieLayer* layer = m_Layers.PeekAt(static_cast<uint32_t>(i));
            if (!layer || !layer->Serialize(r))
                return r.Fail();
            continue;
        }
        // An unknown kind or a damaged record fails the chunk: records carry
        // no length, and reading on out of step would play garbage.
        const CRefPtr<CGMovieLayer> layer = CRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(r, this));
        if (!layer)
            return r.Fail();
        // A layer the chunk refuses has its own contents cleared before the adopted reference
        // drops it.
        if (!AddChild(layer.Get())) {
            layer->Clear();
            return r.Fail();
        }
        if (!ReportProgress(r, m_pMovie))
            return false;
    }

    int32_t controllers = static_cast<int32_t>(m_arrControllers.GetCount());
    // Each controller record takes at least 32 bytes.
    if (!r.Count(controllers, kMinControllerRecordBytes))
        return false;
    for (int32_t i = 0; i < controllers; ++i) {
        if (r.IsWriting()) {
            CGMovieParamController* c = m_arrControllers.ObjectAt(static_cast<uint32_t>(i));
            if (!c || !c->Serialize(r))
                return r.Fail();
            continue;
        }
        const CRefPtr<CGMovieParamController> c = CRefPtr<CGMovieParamController>::Adopt(ReadMovieController(r));
        if (!c || !AddController(c.Get()))
            return r.Fail();
        if (!ReportProgress(r, m_pMovie))
            return false;
    }

    if (version >= 2) {
        int32_t markers = static_cast<int32_t>(m_arrTimeMarkers.size());
        // Each marker is one 4-byte float.
        if (!r.Count(markers, sizeof(float)))
            return false;
        if (r.IsReading() && markers > 0) {
            // Reading into a separate vector means a short read leaves the current markers
            // unchanged. A count of 0, or a version 1 record, also keeps the markers already
            // there.
            std::vector<float> read(static_cast<size_t>(markers));
            for (float& m : read)
                if (!r.Float(m))
                    return false;
            m_arrTimeMarkers = std::move(read);
        } else if (r.IsWriting()) {
            // r.Float takes a reference in both directions, so the loop variable is not const.
            for (float& m : m_arrTimeMarkers)
                if (!r.Float(m))
                    return false;
        }
    }
    if (!ReportProgress(r, m_pMovie))
        return false;
    if (r.IsReading())
        m_nSkipFrames = kSkipFrames;
    return r.Ok();
}

bool CGMovieChunk::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The push and pop bracket the layers, so no transform they set reaches later drawing. Layers
    // draw in list order.
    renderer->PushTransform();
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->Draw(renderer);
    renderer->PopTransform();
    return true;
}

bool CGMovieChunk::DrawInRect(CQXRenderer* renderer, const CGRect& rect)
{
    if (!renderer)
        return false;
    // Each layer draws into the same rectangle, between the same push and pop.
    renderer->PushTransform();
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->DrawInRect(renderer, rect);
    renderer->PopTransform();
    return true;
}

int32_t CGMovieChunk::Update(float dt)
{
    // While frames are being skipped, the call returns 1 and leaves the time unchanged.
    if (m_nSkipFrames >= 1) {
        --m_nSkipFrames;
        return 1;
    }
    // For example, with duration 5, a time of 5 returns 0. A duration of 0, which a chunk without
    // controllers has, stops at once.
    if (!(m_fDuration > m_fTime))
        return 0;
    // Keeps the chunk alive through the layer and controller updates.
    const CRefPtr<CGMovieChunk> hold = CRefPtr<CGMovieChunk>::Share(this);
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->Update(dt);
    // A new stamp for each frame's controller pass.
    ++m_nUpdateStampCounter;
    for (uint32_t i = 0; i < m_arrControllers.GetCount(); ++i)
        if (CGMovieParamController* c = m_arrControllers.ObjectAt(i))
            c->UpdateControllers(m_nUpdateStampCounter, dt);
    // The clock moves after the pass, so the last step can take the time past the duration.
    m_fTime += dt;
    return 1;
}

float CGMovieChunk::UpdateDuration()
{
    float duration = 0.0f;
    for (uint32_t i = 0; i < m_arrControllers.GetCount(); ++i)
        if (const CGMovieParamController* c = m_arrControllers.ObjectAt(i))
            duration = std::max(duration, c->GetStartDelay() + c->GetActionTime());
    m_fDuration = duration;
    return duration;
}

bool CGMovieChunk::BindControllers()
{
    for (uint32_t i = 0; i < m_arrControllers.GetCount(); ++i) {
        const CRefPtr<CGMovieParamController> c = CRefPtr<CGMovieParamController>::Share(m_arrControllers.ObjectAt(i));
        if (!c)
            continue;
        // Each stored record in turn, resolved or not: its names find the
        // target again, and a resolved binding goes on at the end.
        for (int n = c->GetBindingCount(); n > 0; --n) {
            const CGControlBinding* first = c->GetBindingRecord(0);
            if (!first)
                break;
            // The names are copied first, because the record goes away when it is removed.
            const CGString control = first->m_strControlName;
            const CGString param = first->m_strParamName;
            c->RemoveBindingAt(0);
            // FindControllable gives a reference, which is adopted so it is released at the end of
            // each turn.
            const CRefPtr<CGControlable> target = CRefPtr<CGControlable>::Adopt(FindControllable(control.c_str()));
            if (target)
                c->Bind(target.Get(), param.c_str());
        }
    }
    UpdateDuration();
    return true;
}

CGControlable* CGMovieChunk::FindControllable(const char16_t* name) const
{
    if (!name)
        return nullptr;
    const std::u16string wanted(name);
    CGControlable* found = nullptr;
    // The chunk answers to "GMovieChunk", checked before the layers, the controllers and the
    // viewport, in that order; the first match wins.
    if (NameIs(this, wanted))
        found = const_cast<CGMovieChunk*>(this);
    for (uint32_t i = 0; !found && i < m_Layers.GetCount(); ++i)
        if (NameIs(m_Layers.PeekAt(i), wanted))
            found = m_Layers.PeekAt(i);
    for (uint32_t i = 0; !found && i < m_arrControllers.GetCount(); ++i)
        if (NameIs(m_arrControllers.ObjectAt(i), wanted))
            found = m_arrControllers.ObjectAt(i);
    if (!found && NameIs(m_pMovieViewport, wanted))
        found = m_pMovieViewport;
    if (found) {
        // The caller gets a counted reference.
        found->AddRef();
        return found;
    }
    // For "Group\Sub\Pic", a top-level container named "Group" is searched for a child container
    // "Group\Sub", and that one for the layer "Group\Sub\Pic".
    std::u16string head, tail;
    if (!SplitPath(wanted, head, tail))
        return nullptr;
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i) {
        CGMovieLayer* layer = m_Layers.PeekAt(i);
        if (layer && layer->IsContainer() && NameIs(layer, head))
            if (CGMovieLayer* below = FindInContainer(*layer, tail))
                return below;
    }
    return nullptr;
}

void CGMovieChunk::SetAlpha(float alpha)
{
    // Only the top-level layers get the value; the chunk forwards no further.
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->SetAlpha(alpha);
}

void CGMovieChunk::SetColor(uint32_t argb)
{
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (CGMovieLayer* layer = m_Layers.PeekAt(i))
            layer->SetColor(argb);
}

CGMovieLayer* CGMovieChunk::FindLayer(const char16_t* name) const
{
    if (!name)
        return nullptr;
    // Only top-level layers are searched. The result carries no added reference.
    for (uint32_t i = 0; i < m_Layers.GetCount(); ++i)
        if (NameIs(m_Layers.PeekAt(i), name))
            return m_Layers.PeekAt(i);
    return nullptr;
}

const char16_t* CGMovieChunk::GetMovieString(const char16_t* id) const
{
    // Without a movie the ID comes back as it is, so the layers show it as raw text.
    return m_pMovie ? m_pMovie->GetString(id) : id;
}

CGImgFontR* CGMovieChunk::GetMovieFont(const char16_t* name) const
{
    return m_pMovie ? m_pMovie->GetFont(name) : nullptr;
}

CQXRenderer* CGMovieChunk::GetMovieRenderer() const { return m_pMovie ? m_pMovie->GetRenderer() : nullptr; }

CGSndManager* CGMovieChunk::GetMovieSoundManager() const
{
    return m_pMovie ? m_pMovie->GetSoundManager() : nullptr;
}

} // namespace QX20
