/*
 * Gives the base effect node's shared behaviour: kind names and default IDs, counted links to
 * devices and parent, the base record in both directions, handler lookup and guarded handler runs,
 * the variable finders, full-ID building, and the matrix, alpha and path walks up the parent
 * chain. Parent links are counted, and GetParent, GetRoot and the finders answer new references
 * that callers adopt or release. The root holds the external handler and the fallback
 * external-variable callback, so those lookups go through GetRoot. All handler runs share
 * file-scope counters that bound their nesting depth and the total runs within one outermost run.
 */
#include "effects/effect.h"

#include <new>

#include "core/log.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/effect_dyn_param_proc.h"
#include "effects/effect_event_handler.h"
#include "effects/effect_predicate.h"
#include "effects/effect_record.h"
#include "effects/particle_system.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

// One kind's display name, and the ID prefix a new node of that kind starts with (none for the
// base).
struct KindEntry {
    const char16_t* pszName;
    const char16_t* pszDefaultID;
};

// By kind id + 1.
constexpr KindEntry kKinds[] = {
    {u"Effect", nullptr},
    {u"Effect Container", u"c_"},
    {u"Effect PS", u"ps_"},
    {u"Effect SpriteAnim", u"anim_"},
    {u"Effect Static", u"static_"},
};

// The table is shifted by one: kind -1 maps to entry 0 and kind 1 to &kKinds[2] ("Effect PS");
// anything outside -1..3 gives null.
const KindEntry* FindKind(int kind)
{
    return (kind >= CGEffect::kKindBase && kind <= CGEffect::kKindStatic) ? &kKinds[kind + 1] : nullptr;
}

} // namespace

const char16_t* GetEffectKindName(int kind)
{
    const KindEntry* k = FindKind(kind);
    return k ? k->pszName : nullptr;
}

// Hands the walker's reference to the caller and replaces the walker with the parent's new
// reference, so the caller releases each node of the walk once.
CGEffect* NextEffectUp(CGEffect*& walker)
{
    CGEffect* held = walker;
    walker = held ? held->GetParent() : nullptr;
    return held;
}

// ---------------------------------------------------------------- life

CGEffect::CGEffect(int32_t kindId) : m_nKindID(kindId)
{
    // A kind with a prefix starts with that ID (a container gets "c_"); the full ID stays empty
    // until UpdateFullID runs.
    m_mtrxHost.SetIdentity();
    if (const KindEntry* k = FindKind(kindId); k && k->pszDefaultID)
        m_strID.Assign(k->pszDefaultID);
}

CGEffect::~CGEffect()
{
    // The qualified call names the base Clear, the only one a destructor can reach.
    CGEffect::Clear();
}

void CGEffect::Clear()
{
    // The pointer is cleared before OnDetach, so a host that calls back into the tree finds no
    // handler installed.
    if (IGEffectExternalHandler* host = m_pExternalHandler) {
        m_pExternalHandler = nullptr;
        host->OnDetach();
    }
    m_arrVariables.ReleaseAll();
    DeleteEffectPredicates(m_arrPredicates);
    m_arrHandlers.ReleaseAll();
    m_arrDynProcs.ReleaseAll();
    m_strID.Clear();
    m_strNamespaceID.Clear();
    m_strFullID.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    AssignRef<CGSndManager>(m_pSndManager, nullptr);
    // Dropping the counted parent link breaks the cycle of references between a node and its
    // container.
    AssignRef<CGEffect>(m_pParent, nullptr);
}

void CGEffect::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    AssignRef(m_pRenderer, renderer);
    AssignRef(m_pSndManager, soundManager);
}

// ---------------------------------------------------------------- record

bool CGEffect::Serialize(CGRecord& r)
{
    if (r.IsReading()) {
        // Reading keeps the record's devices on the node, so the kinds can build what they read on
        // them.
        SetDevices(r.Renderer(), r.SoundManager());
    } else {
        // The reader refuses a tree deeper than kMaxEffectTreeDepth levels
        // (ReadEffect counts each node as one): a node below that level is
        // not written, and the write fails, so that every tree written reads
        // back. Code can build such a tree; clone requests do not.
        CGRecordDepth level(r, ERecordNesting::Effects, kTooDeepToWriteLog);
        if (level.TooDeep())
            return false;
    }
    // The kind id is only written here; the reader takes it first to choose which kind to create.
    KindWordOnWrite(r, m_nKindID);
    // A vector is one field: its three floats move in one call.
    int32_t version = kRecordVersion;
    // On write the version is kRecordVersion (2); on read it holds the record's value for the
    // proc-list check below. The first field that fails stops the whole record with false, leaving
    // whatever was read before it in place.
    if (!(r.Int32(version) && r.String(m_strID) && r.String(m_strNamespaceID) && r.Int32(m_nFlags) &&
          r.Bytes(&m_vPos, sizeof(m_vPos)) && r.Bytes(&m_vScale, sizeof(m_vScale)) && r.Float(m_fAngleZ) &&
          r.Float(m_fForcedAlpha) && r.Float(m_fFadeInSpeed) && r.Float(m_fFadeOutSpeed) && r.Int32(m_nFadeState) &&
          r.Int32(m_nExecType)))
        return false;
    // Each list is read or written as counted kind records, with the smallest record size of that
    // list; records that are read are appended to the existing contents.
    if (!(CountedKindRecords(r, m_arrVariables, kMinEffectVariableBytes, &ReadEffectLogicVariable) &&
          CountedKindRecords(r, m_arrPredicates, kMinEffectPredicateBytes, &ReadEffectPredicate) &&
          CountedKindRecords(r, m_arrHandlers, kMinEffectHandlerBytes, &ReadEffectEventHandler)))
        return false;
    // Version 1 records have no proc list.
    return version < 2 || CountedKindRecords(r, m_arrDynProcs, kMinEffectProcBytes, &ReadDynParamProc);
}

// ---------------------------------------------------------------- flags and host

void CGEffect::Play()
{
    m_nFlags &= ~kFlagPaused;
}

void CGEffect::Pause()
{
    m_nFlags |= kFlagPaused;
}

bool CGEffect::SetExternalHandler(IGEffectExternalHandler* handler)
{
    // The handler is stored on the root whichever node is asked; GetRoot's new reference is
    // adopted and released here.
    auto root = CRefPtr<CGEffect>::Adopt(GetRoot());
    root->m_pExternalHandler = handler;
    return true;
}

void CGEffect::SetExtVarCallback(PFNEffectExtVarCallback callback, void* user)
{
    m_pfnExtVarCallback = callback;
    m_pExtVarUser = user;
}

void CGEffect::GetNearestExtVarCallback(PFNEffectExtVarCallback& callback, void*& user)
{
    // The node's own callback wins; otherwise the root's pair is copied, even if it is null, and
    // ancestors between this node and the root are not consulted.
    if (m_pfnExtVarCallback) {
        callback = m_pfnExtVarCallback;
        user = m_pExtVarUser;
        return;
    }
    auto root = CRefPtr<CGEffect>::Adopt(GetRoot());
    callback = root->m_pfnExtVarCallback;
    user = root->m_pExtVarUser;
}

// ---------------------------------------------------------------- handlers and variables

CGEffectEventHandler* CGEffect::FindHandler(const char16_t* name)
{
    if (!name)
        return nullptr;
    // Handlers are searched in list order, and the first with a matching ID wins; the AddRef makes
    // the result the caller's reference.
    for (uint32_t i = 0; i < m_arrHandlers.GetCount(); ++i) {
        auto* h = m_arrHandlers.ObjectAt<CGEffectEventHandler>(i);
        if (h && h->HasID(name)) {
            h->AddRef();
            return h;
        }
    }
    return nullptr;
}

bool CGEffect::HasHandler(const char16_t* name)
{
    // Adopting releases the found handler at once, so only its existence is answered.
    return CRefPtr<CGEffectEventHandler>::Adopt(FindHandler(name)).Get() != nullptr;
}

CGEffectEventHandler* CGEffect::GetOrCreateHandler(const char16_t* name)
{
    // An existing handler is answered as it is, so no duplicate is added.
    if (CGEffectEventHandler* h = FindHandler(name))
        return h;
    auto* h = new (std::nothrow) CGEffectEventHandler;
    if (!h)
        return nullptr;
    h->SetID(name);
    // The new handler starts with a count of 1; if AddObject fails, that count is released and
    // null is answered.
    if (!m_arrHandlers.AddObject(h)) {
        h->Release();
        return nullptr;
    }
    return h;
}

namespace {

// Handler runs in progress on this thread (effects run on the main thread only),
// and the runs started within the outermost one.
int g_nHandlerNesting = 0;
int g_nRunsInDispatch = 0;
bool g_blNestingLogged = false;

} // namespace

bool CGEffect::ExecHandler(const char16_t* name, const CGEffectEventContext* context)
{
    auto handler = CRefPtr<CGEffectEventHandler>::Adopt(FindHandler(name));
    if (!handler)
        return false;
    // Depth bounds the stack; the count bounds the work of handlers that
    // branch as they run each other again (each level starting several more).
    if (g_nHandlerNesting >= kMaxHandlerNesting || g_nRunsInDispatch >= kMaxHandlerRunsPerDispatch) {
        // Once per outermost run: a handler that runs itself again hits this every time.
        if (!g_blNestingLogged) {
            // The flag is reset only when the outermost run returns, so the line is logged at most
            // once per outermost run.
            g_blNestingLogged = true;
            WriteLogLine(nullptr, u"Effect handler \"%s\" of \"%s\" skipped: handlers nested too deep", name,
                         m_strFullID.c_str());
        }
        return false;
    }
    // The count rises before each run, nested ones included: with a limit of 4096, runs 1 to 4096
    // go ahead and the 4097th started before the outermost run returns is skipped.
    ++g_nRunsInDispatch;
    // A handler run by the host outside an update bounds the pre-warms of
    // the clones and resets it sets off as an update does.
    CPrewarmScope prewarm;
    PFNEffectExtVarCallback callback = nullptr;
    void* user = nullptr;
    // The callback is the nearest one for this node, the node that owns the handler.
    GetNearestExtVarCallback(callback, user);
    // The handler may change the tree; this node stays alive until it returns.
    auto self = CRefPtr<CGEffect>::Share(this);
    ++g_nHandlerNesting;
    const bool result = handler->Execute(this, context, callback, user);
    // When the outermost run returns, both counters are back at their start, so the next dispatch
    // gets a fresh budget and may log again.
    if (--g_nHandlerNesting == 0) {
        g_blNestingLogged = false;
        g_nRunsInDispatch = 0;
    }
    return result;
}

CGBasicEffectLogicVariable* CGEffect::FindVariable(const char16_t* name) const
{
    return FindEffectVariableInList(&m_arrVariables, name);
}

CGBasicEffectLogicVariable* CGEffect::FindTrueVariable(const char16_t* name) const
{
    return FindTrueEffectVariableInList(&m_arrVariables, name);
}

CGBasicEffectLogicVariable* CGEffect::FindFalseVariable(const char16_t* name) const
{
    return FindFalseEffectVariableInList(&m_arrVariables, name);
}

bool CGEffect::SetVariableTrue(const char16_t* name)
{
    // The found variable is adopted and released on return, and the nearest external-variable
    // callback goes along with the new value.
    auto v = CRefPtr<CGBasicEffectLogicVariable>::Adopt(FindVariable(name));
    if (!v)
        return false;
    PFNEffectExtVarCallback callback = nullptr;
    void* user = nullptr;
    GetNearestExtVarCallback(callback, user);
    v->SetValue(true, callback, user);
    return true;
}

// ---------------------------------------------------------------- IDs, tree, transform

CGEffect* CGEffect::FindByPath(const char16_t* path)
{
    (void)path;
    return nullptr;
}

bool CGEffect::SetPositionFrom(int32_t source, const CGVector3& pos, const CGEffectEventContext* context)
{
    // Either source replaces the whole position, z included.
    switch (source) {
    case 1:
        if (!context)
            return false;
        m_vPos = context->m_vPos;
        return true;
    case 2:
        m_vPos = pos;
        return true;
    default:
        return false;
    }
}

const char16_t* CGEffect::GetID() const
{
    return m_strID.GetBuffer();
}

void CGEffect::SetID(const char16_t* id)
{
    // Only this node's full ID is rebuilt; descendants keep full IDs built from the old names
    // until their own UpdateFullID runs.
    m_strID.Assign(id);
    UpdateFullID();
}

const char16_t* CGEffect::GetNamespaceID() const
{
    return m_strNamespaceID.GetBuffer();
}

void CGEffect::SetNamespaceID(const char16_t* ns)
{
    m_strNamespaceID.Assign(ns);
    UpdateFullID();
}

const char16_t* CGEffect::GetFullID() const
{
    return m_strFullID.GetBuffer();
}

void CGEffect::UpdateFullID()
{
    // Example: node "c_click" with no namespace, under a parent with namespace "CLICK", under a
    // root with namespace "R": this gives "c_click", then "CLICK.c_click", then "R.CLICK.c_click".
    // Ancestors without a namespace add nothing, and their IDs never appear.
    m_strFullID.Clear();
    m_strFullID.Reserve(128);
    if (m_strNamespaceID.HasText()) {
        m_strFullID.Append(m_strNamespaceID.c_str());
        m_strFullID.Append(u".");
    }
    m_strFullID.Append(m_strID.c_str());
    CGEffect* walker = GetParent();
    while (walker) {
        // Each ancestor arrives with the reference GetParent gave it and is released once its
        // namespace has been read.
        CGEffect* ancestor = NextEffectUp(walker);
        if (ancestor->m_strNamespaceID.HasText()) {
            m_strFullID.Prepend(u".");
            m_strFullID.Prepend(ancestor->m_strNamespaceID.c_str());
        }
        ancestor->Release();
    }
}

CGEffect* CGEffect::GetRoot()
{
    // The walk trades its reference on each node for the parent's new reference, so exactly one
    // reference, on the root, is left for the caller.
    CGEffect* root = this;
    root->AddRef();
    while (CGEffect* up = root->GetParent()) {
        root->Release();
        root = up;
    }
    return root;
}

void CGEffect::GetLocalMatrix(CGMatrix& out) const
{
    out = BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ);
}

CGRect CGEffect::ToBoundsSpace(const CGRect& rc, bool world)
{
    CGMatrix m;
    if (world)
        GetWorldMatrix(m);
    else
        GetLocalMatrix(m);
    CGRect out = rc;
    out.Transform(m);
    return out;
}

void CGEffect::GetWorldMatrix(CGMatrix& out)
{
    // This recurses up to the root, each level multiplying in its parent's world matrix;
    // m_mtrxHost plays no part here.
    GetLocalMatrix(out);
    if (auto parent = CRefPtr<CGEffect>::Adopt(GetParent())) {
        CGMatrix parentWorld;
        parent->GetWorldMatrix(parentWorld);
        out.MultiplyBy(parentWorld);
    }
}

float CGEffect::GetAlpha()
{
    // Example: fade 0.5 and forced 0.8 under a parent whose alpha is 0.5 gives 0.5 x 0.8 x 0.5 =
    // 0.2.
    float alpha = m_fFadeAlpha * m_fForcedAlpha;
    if (auto parent = CRefPtr<CGEffect>::Adopt(GetParent()))
        alpha *= parent->GetAlpha();
    return alpha;
}

bool CGEffect::GetPath(CGString& out)
{
    // The path is built root first and always answers true: a root "c_" with a child "ps_" gives
    // "c_\ps_\".
    out.Clear();
    out.Reserve(256);
    if (auto parent = CRefPtr<CGEffect>::Adopt(GetParent())) {
        CGString parentPath;
        parent->GetPath(parentPath);
        out.Append(parentPath.c_str());
    }
    out.Append(m_strID.c_str());
    out.Append(u"\\");
    return true;
}

CGEffect* CGEffect::SetParent(CGEffect* parent)
{
    AssignRef(m_pParent, parent);
    // The stored pointer is answered without a new reference for the caller.
    return m_pParent;
}

CGEffect* CGEffect::GetParent()
{
    // Each call adds a reference that the caller must release or adopt.
    if (m_pParent)
        m_pParent->AddRef();
    return m_pParent;
}

void CGEffect::CopyFrom(const CGEffect* source)
{
    if (!source)
        return;
    // Example: a source with ID "ps_" and namespace "R" gives a copy named "ps__clone" in
    // namespace "R_clone".
    m_strID = source->m_strID;
    m_strID.Append(u"_clone");
    m_strNamespaceID = source->m_strNamespaceID;
    m_strNamespaceID.Append(u"_clone");
    m_nExecType = source->m_nExecType;
    m_vPos = source->m_vPos;
    m_vScale = source->m_vScale;
    m_fAngleZ = source->m_fAngleZ;
    m_fForcedAlpha = source->m_fForcedAlpha;
    m_fFadeAlpha = source->m_fFadeAlpha;
    m_fFadeInSpeed = source->m_fFadeInSpeed;
    m_fFadeOutSpeed = source->m_fFadeOutSpeed;
    m_nFadeState = source->m_nFadeState;
    // Template is dropped so the copy takes part; going through SetFlags lets the bounds counting
    // see the change.
    SetFlags(source->m_nFlags & ~kFlagTemplate);
    // Devices are shared and counted, not duplicated.
    SetDevices(source->m_pRenderer, source->m_pSndManager);
    CloneEffectVariables(source->m_arrVariables, m_arrVariables);
    CloneEffectPredicates(source->m_arrPredicates, m_arrPredicates);
    // The handler and proc clones are appended after whatever this node's lists already hold.
    AppendClones<CGEffectEventHandler>(source->m_arrHandlers, m_arrHandlers);
    AppendClones<CGEffectDynParamProc>(source->m_arrDynProcs, m_arrDynProcs);
    // The full ID is built from the copied names and this node's own parent, which the copy leaves
    // as it was.
    UpdateFullID();
}

} // namespace QX20
