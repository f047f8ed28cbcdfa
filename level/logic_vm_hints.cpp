// Hints: on demand, auto-hint rounds, highlights and the hidden-object test
// report. A highlight is a clone of a hint template attached to the object
// it points at.

#include <vector>

#include "core/log.h"
#include "core/ptr_array.h"
#include "core/ref_counter.h"
#include "level/cmd_listener.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_vm.h"
#include "level/object_interfaces.h"
#include "level/user_handler.h"

namespace QX20 {

namespace {

// Hint rule readiness masks, tried in this order.
constexpr uint32_t kHintReadyMasks[] = {0xC6, 0x46, 0x86};
// Glints are collected from the active frame's children by this combined mask.
constexpr uint32_t kGlintMask = kFlagGlint | kFlagVisible | kFlagEnable;
// Candidate hint spots are collected by this mask, then filtered by HasHintInside.
constexpr uint32_t kHintSpotMask = kFlagWantUI | kFlagHintInsideLO | kFlagVisible | kFlagEnable;
// Rule flag that keeps a rule out of every search.
constexpr int32_t kRuleNoSearch = 0x8;
// What a rule highlight answers.
constexpr int kHighlighted = 0x1;
// Set only for manual hints: an automatic hint never attaches to a root-frame object, so that case
// never gets a highlight.
constexpr int kHighlightedInInventory = 0x2;
// HintPredicate's answer for a hint spot.
constexpr int kHintSpotShown = 3;

// The balloon template looked up in the templates frame, and the name each shown clone takes.
constexpr const char16_t* kTextHintTemplate = u"blmsg_DefTextHint";
constexpr const char16_t* kTextHintDialog = u"blmsg_DefTextHintDialog";
// The root-frame container that holds the single hidden-object test line.
constexpr const char16_t* kHOTestContainer = u"sysstrcont_TestHO_";

// floor(rand() / 32768 x count).
int RandomIndex(int count) { return static_cast<int>(static_cast<float>(Random()) / 32768.0f * static_cast<float>(count)); }

// A stateless helper built per call around the engine. Every highlight path goes through
// FindTemplate and ShowHighlight.
class Hints {
public:
    explicit Hints(CGLogicVM* vm) : m_vm(vm) {}

    // Counted template object; its hint view in out.
    CGLevelObject* FindTemplate(uint32_t letters, bool automatic, IGHintTemplate** out) const
    {
        // Children are scanned in order, and the first hint object whose template matches the
        // count and mode wins.
        CGLevelFrame* templates = m_vm->PeekTemplatesFrame();
        if (!templates)
            return nullptr;
        for (int i = 0; i < templates->GetChildCount(); ++i) {
            CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(templates->GetChild(i));
            if (!child || child->GetTypeID() != LOTID_Hint)
                continue;
            IGHintTemplate* hint = AsHintTemplate(child.Get());
            if (hint && hint->MatchesHintRequest(letters, automatic)) {
                *out = hint;
                // The caller owns the detached reference. The hint view in out points into that
                // same object, so it is valid only while the reference is held.
                return child.Detach();
            }
        }
        return nullptr;
    }

    // A clone of the template over the object: placed, attached when asked,
    // shown and activated for the object. Whether it was attached.
    bool ShowHighlight(CGLevelObject* templ, CGLevelObject* object, const CGVector3& at, bool attach)
    {
        // The template itself is never attached, only a fresh clone of it.
        CRefPtr<CGLevelObject> clone = CRefPtr<CGLevelObject>::Adopt(templ->Clone());
        if (!clone)
            return false;
        // The clone sends its events through the object's frame.
        clone->SetLevelFrame(object->GetLevelFrame());
        // Placed at the given x and y with z set to 0.
        clone->SetPosition(at.x, at.y, 0.0f);
        // A clone that is not attached is cleared and dropped when its reference is released.
        if (!attach) {
            clone->Clear();
            return false;
        }
        object->AttachObject(clone.Get());
        // The clone is hidden, then shown, so it goes through an off-to-on change whatever state
        // it was cloned in.
        SetLogicFlags(clone.Get(), 0, kFlagVisible);
        SetLogicFlags(clone.Get(), kFlagVisible, 0);
        if (IGHintTemplate* hint = AsHintTemplate(clone.Get()))
            hint->FireActivateEvents(object);
        return true;
    }

    // True when any hint letter of the rule is bound to an object in the given frame.
    static bool HasHintObjectIn(const CGLogicPredicate* rule, const CGLevelFrame* frame)
    {
        for (int i = 0; i < rule->GetLeftCount(); ++i) {
            CGLetter* letter = rule->GetLeft(i);
            CGLevelObject* object = letter->IsHintLetter() ? letter->GetObject() : nullptr;
            if (object && object->GetLevelFrame() == frame)
                return true;
        }
        return false;
    }

    int HighlightRule(CGLogicPredicate* rule, bool automatic)
    {
        CGLevelFrame* active = m_vm->PeekActiveFrame();
        if (!active || !m_vm->PeekTemplatesFrame() || !rule)
            return 0;
        // The template is chosen by the rule's number of hint objects.
        const int n = rule->CountHintObjects();
        m_vm->Log(
              automatic ? u"HighLightHintProduction( AUTO ): find predicate <%s>, HintObjectsCount = %d..."
                        : u"HighLightHintProduction(): find predicate <%s>, HintObjectsCount = %d...",
              rule->GetName(), n);
        // Rules with no hint object on the current screen give nothing.
        if (!HasHintObjectIn(rule, active))
            return 0;
        // Clears the round mark, so automatic HintRule drops this rule until the next
        // StartAutoHintRound marks it again, unless the round counter is itself 0.
        rule->m_nHintRoundMark = 0;
        IGHintTemplate* hint = nullptr;
        CRefPtr<CGLevelObject> templ =
            CRefPtr<CGLevelObject>::Adopt(FindTemplate(static_cast<uint32_t>(n), automatic, &hint));
        if (!templ) {
            m_vm->Log(
                  automatic ? u"HighLightHintProduction( AUTO ): cant find TemplateHintObject for HintObjectsCount = %d..."
                            : u"HighLightHintProduction(): cant find TemplateHintObject for HintObjectsCount = %d...",
                  n);
            return 0;
        }
        // Common events fire once per rule, before any object's own events.
        hint->FireCommonActivateEvents();
        CGLevelFrame* root = m_vm->PeekRootFrame();
        int result = 0;
        for (int i = 0; i < rule->GetLeftCount(); ++i) {
            CGLetter* letter = rule->GetLeft(i);
            CRefPtr<CGLevelObject> object =
                CRefPtr<CGLevelObject>::Share(letter->IsHintLetter() ? letter->GetObject() : nullptr);
            if (!object || !object->GetLevelFrame())
                continue;
            const bool inRoot = root && object->GetLevelFrame() == root;
            // A manual hint always attaches. An automatic one skips objects that already carry an
            // attachment and objects in the root frame.
            const bool attach = !automatic || (!object->GetAttachedObject() && !inRoot);
            const CGVector3 at = object->m_blHintPosEnable ? object->m_vHintPos : CGVector3{};
            if (!ShowHighlight(templ.Get(), object.Get(), at, attach))
                continue;
            result |= kHighlighted;
            // Root-frame objects are the inventory; only manual hints also tell the inventory
            // listeners.
            if (inRoot) {
                result |= kHighlightedInInventory;
                if (!automatic)
                    root->NotifyCmdListeners(EGLC_HighlightItem, object.Get());
            }
        }
        return result;
    }

    bool HighlightGlint(CGLevelObject* object)
    {
        if (!m_vm->PeekActiveFrame() || !m_vm->PeekTemplatesFrame() || !object)
            return false;
        IGHintTemplate* hint = nullptr;
        CRefPtr<CGLevelObject> templ = CRefPtr<CGLevelObject>::Adopt(FindTemplate(1, true, &hint));
        if (!templ) {
            m_vm->Log( u"HighLightGlintObject(): can't find TemplateHintObject for HintObjectsCount = 1...");
            return false;
        }
        // Round 0 takes the object out of NextGlint's picks until the next round marks it again.
        object->m_nGlintRound = 0;
        hint->FireCommonActivateEvents();
        const CGVector3 at = object->m_blHintPosEnable ? object->m_vHintPos : CGVector3{};
        return ShowHighlight(templ.Get(), object, at, true);
    }

    bool HintSpot(bool automatic)
    {
        CGLevelFrame* active = m_vm->PeekActiveFrame();
        if (!active || !m_vm->PeekTemplatesFrame())
            return false;
        CGPtrArray found;
        // The array holds references that must be released, as ReleaseObjects does below.
        active->CollectChildren(found, kHintSpotMask);
        bool shown = false;
        // Candidates are tried from the last collected to the first. The loop stops at the first
        // object with a hint inside, even if no template is found.
        for (int i = static_cast<int>(found.GetCount()) - 1; i >= 0; --i) {
            CGLevelObject* object = found.ObjectAt<CGLevelObject>(static_cast<uint32_t>(i));
            if (!object->HasHintInside())
                continue;
            IGHintTemplate* hint = nullptr;
            CRefPtr<CGLevelObject> templ = CRefPtr<CGLevelObject>::Adopt(FindTemplate(1, automatic, &hint));
            if (!templ) {
                m_vm->Log( u"DoHintInsideObject(): can't find TemplateHintObject for HintObjectsCount = 1...");
                break;
            }
            hint->FireCommonActivateEvents();
            shown = ShowHighlight(templ.Get(), object, object->GetHintInsidePos(), true);
            if (IUserHandler* user = m_vm->GetUserHandler())
                user->OnHintInsideObject(object, automatic);
            break;
        }
        found.ReleaseObjects();
        return shown;
    }

    int HintRule(bool automatic)
    {
        // A hint spot takes priority over every rule and reports kHintSpotShown.
        if (HintSpot(automatic))
            return kHintSpotShown;
        std::vector<CGHintPredicateEntry> list;
        m_vm->FindHintPredicates(list);
        // In automatic mode only rules marked in the current round stay in the list. The rest have
        // their letters reset and are erased back to front so the unvisited indices stay valid.
        if (automatic) {
            for (size_t i = list.size(); i-- > 0;) {
                if (list[i].pPredicate->m_nHintRoundMark != m_vm->m_nHintRound) {
                    list[i].pPredicate->ResetLetters();
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
        if (list.empty())
            return 0;
        // RandomIndex scales Random() into a list index. Example: Random() 16384 with 3 rules
        // gives 1.5, floored to index 1.
        const int pick = RandomIndex(static_cast<int>(list.size()));
        const int result = HighlightRule(list[static_cast<size_t>(pick)].pPredicate, automatic);
        // Readiness left the letters bound, so every listed rule is reset, the chosen one
        // included.
        for (const CGHintPredicateEntry& e : list)
            e.pPredicate->ResetLetters();
        return result;
    }

    // The active frame's glint objects, counted in out.
    int CollectGlints(CGPtrArray& out) const
    {
        CGLevelFrame* active = m_vm->PeekActiveFrame();
        return active ? active->CollectChildren(out, kGlintMask) : 0;
    }

    bool NextGlint()
    {
        CGPtrArray glints;
        CollectGlints(glints);
        std::vector<CGLevelObject*> left;
        for (uint32_t i = 0; i < glints.GetCount(); ++i) {
            CGLevelObject* object = glints.ObjectAt<CGLevelObject>(i);
            // Only glints still carrying the current round are candidates; shown ones were reset
            // to 0.
            if (object->m_nGlintRound == m_vm->m_nHintRound)
                left.push_back(object);
        }
        bool shown = false;
        if (!left.empty())
            shown = HighlightGlint(left[static_cast<size_t>(RandomIndex(static_cast<int>(left.size())))]);
        glints.ReleaseObjects();
        return shown;
    }

private:
    CGLogicVM* m_vm;
};

} // namespace

bool CGLogicVM::IsHintPredicateReady(CGLogicPredicate* rule, CGLevelFrame* frame)
{
    if (!rule || !frame)
        return false;
    const int32_t flags = rule->m_nPredicateFlags;
    // A rule needs both the hint and enable flags set and must not carry kRuleNoSearch.
    if (!(flags & EGPF_Hint) || !(flags & EGPF_Enable) || (flags & kRuleNoSearch))
        return false;
    // Each mask is tried in turn, and every left letter must resolve under the same mask. On
    // success the letters stay bound, so callers must call ResetLetters later. On failure they are
    // reset before the next mask.
    for (uint32_t mask : kHintReadyMasks) {
        bool all = true;
        for (int i = 0; i < rule->GetLeftCount() && all; ++i)
            all = rule->GetLeft(i)->Resolve(frame, mask, true);
        if (all)
            return true;
        rule->ResetLetters();
    }
    return false;
}

int CGLogicVM::FindHintPredicates(std::vector<CGHintPredicateEntry>& out)
{
    out.clear();
    int depth = 0;
    // The walk goes from the active frame up through its parents, visiting at most kMaxDepth + 1
    // frames.
    for (CGLevelFrame* frame = m_pActiveFrame; frame && depth <= CGLevelFrame::kMaxDepth;
         frame = frame->PeekParentFrame(), ++depth) {
        for (int i = 0; i < frame->GetPredicateCount(); ++i) {
            CGLogicPredicate* rule = frame->GetPredicate(i);
            if (IsHintPredicateReady(rule, frame))
                out.push_back({rule, frame});
        }
    }
    // The walk runs back to front, so erasing keeps the unvisited indices valid. Dropped rules
    // have their letters reset.
    for (size_t i = out.size(); i-- > 0;) {
        if (!Hints::HasHintObjectIn(out[i].pPredicate, m_pActiveFrame)) {
            out[i].pPredicate->ResetLetters();
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return static_cast<int>(out.size());
}

bool CGLogicVM::DoHint()
{
    Hints hints(this);
    // A rule or spot highlight settles the request; only when none is shown do the text and user
    // fallbacks run.
    if (hints.HintRule(false) != 0)
        return true;
    CGLevel* level = m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
    const char16_t* text = level ? level->GetCurTextHint() : nullptr;
    // With a current text hint and a balloon template, a dialog is shown at 512, 300 and the call
    // reports false.
    if (text && *text && m_pTemplatesFrame) {
        CRefPtr<CGLevelObject> balloon = CRefPtr<CGLevelObject>::Adopt(m_pTemplatesFrame->FindChild(kTextHintTemplate));
        if (balloon && balloon->GetTypeID() == LOTID_BalonMsg) {
            ShowTextHint(text, 512.0f, 300.0f);
            Log(u"\tDoHint() SHOW TEXT MODAL DIALOG <%s>...", text);
            return false;
        }
    }
    if (!m_pUserHandler)
        return false;
    // Otherwise the user handler gets a SHOW_HINT_MSG command carrying the text, or an empty
    // string, and the result is whether the handler processed it.
    auto* event = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    if (!event)
        return false;
    CRefPtr<CGCmdStringEvent> keep = CRefPtr<CGCmdStringEvent>::Adopt(event);
    event->m_strCmdID.Assign(u"SHOW_HINT_MSG");
    event->m_strSecondCmdID.Assign(text ? text : u"");
    m_pUserHandler->HandleEvent(event);
    Log(u"\tDoHint() CALL USER HANDLER WITH TEXT <%s>...", text ? text : u"");
    return event->IsProcessed();
}

bool CGLogicVM::StartAutoHintRound()
{
    // The round advances even when no frames exist to hint in.
    ++m_nHintRound;
    if (!m_pActiveFrame || !m_pTemplatesFrame)
        return false;
    Hints hints(this);
    CGPtrArray glints;
    hints.CollectGlints(glints);
    bool result = false;
    const bool anyGlint = glints.GetCount() > 0;
    // Every glint is stamped with the new round, which makes it a candidate for NextGlint.
    for (uint32_t i = 0; i < glints.GetCount(); ++i)
        glints.ObjectAt<CGLevelObject>(i)->m_nGlintRound = m_nHintRound;
    if (anyGlint) {
        CGLevelObject* chosen =
            glints.ObjectAt<CGLevelObject>(static_cast<uint32_t>(RandomIndex(static_cast<int>(glints.GetCount()))));
        result = hints.HighlightGlint(chosen);
    }
    glints.ReleaseObjects();

    std::vector<CGHintPredicateEntry> list;
    FindHintPredicates(list);
    // Every ready rule is stamped with this round, which keeps it in automatic HintRule's list.
    for (const CGHintPredicateEntry& e : list)
        e.pPredicate->m_nHintRoundMark = m_nHintRound;
    // A rule is highlighted only when the screen has no glints. The return value reflects the
    // glint highlight alone.
    if (!anyGlint && !list.empty()) {
        const int pick = RandomIndex(static_cast<int>(list.size()));
        hints.HighlightRule(list[static_cast<size_t>(pick)].pPredicate, true);
    }
    for (const CGHintPredicateEntry& e : list)
        e.pPredicate->ResetLetters();
    return result;
}

bool CGLogicVM::NextAutoHint()
{
    if (!m_blAutoHintEnabled)
        return false;
    Hints hints(this);
    // Glints and rules alternate. If the kind whose turn it is shows nothing, the other kind is
    // tried, its result is returned, and the turn does not flip.
    if (m_blGlintTurn) {
        if (!hints.NextGlint())
            return hints.HintRule(true) != 0;
    } else {
        if (hints.HintRule(true) == 0)
            return hints.NextGlint();
    }
    m_blGlintTurn = !m_blGlintTurn;
    return true;
}

void CGLogicVM::HideHintObjects(CGLevelFrame* frame)
{
    if (!frame)
        return;
    // Every hint child is hidden, and every child with an attachment has it detached, whatever its
    // type.
    for (int i = 0; i < frame->GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> object = CRefPtr<CGLevelObject>::Adopt(frame->GetChild(i));
        if (!object)
            continue;
        if (object->GetTypeID() == LOTID_Hint)
            SetLogicFlags(object.Get(), 0, kFlagVisible);
        if (object->GetAttachedObject())
            object->DetachObject();
    }
}

bool CGLogicVM::ShowTextHint(const char16_t* textId, float x, float y)
{
    CGLevel* level = m_pRootFrame ? m_pRootFrame->PeekLevel() : nullptr;
    // textId is a localization key, and the call fails when it has no localized string.
    const char16_t* text = level ? level->GetLocString(textId) : nullptr;
    if (!text || !m_pTemplatesFrame || !m_pActiveFrame)
        return false;
    CRefPtr<CGLevelObject> templ = CRefPtr<CGLevelObject>::Adopt(m_pTemplatesFrame->FindChild(kTextHintTemplate));
    if (!templ || templ->GetTypeID() != LOTID_BalonMsg)
        return false;
    CRefPtr<CGLevelObject> clone = CRefPtr<CGLevelObject>::Adopt(templ->Clone());
    if (!clone)
        return false;
    clone->SetName(kTextHintDialog);
    CGBalloonDialogSetup setup;
    setup.pszTextID = textId;
    setup.pszText = text;
    setup.x = x;
    setup.y = y;
    setup.pszOnCloseVarName = u"";
    if (!SetupBalloonDialog(clone.Get(), setup)) {
        clone->Clear();
        return false;
    }
    // Any open modal dialogs are closed before the new balloon is added to the active frame.
    m_pActiveFrame->CloseModalDialogs();
    m_pActiveFrame->AddChild(clone.Get());
    return false;
}

bool CGLogicVM::ReportHOTestFind(CGLevelObject* object)
{
    // The report runs only for text strings, and only while SysVar_HOTestMode is set.
    if (!object || object->GetTypeID() != LOTID_TextString || !m_pRootFrame ||
        !GetLevelVariable(u"SysVar_HOTestMode"))
        return false;
    // The line reads as the object's name, " = ", then its localized string, or nothing if it has
    // none.
    CGString line(object->GetName());
    line.Append(u" = ");
    const char16_t* loc = m_pRootFrame->GetLocString(object->GetName());
    line.Append(loc ? loc : u"");
    WriteLogLine(u"HO_test.txt", u"HO find object %s", line.c_str());

    CRefPtr<CGLevelObject> box = CRefPtr<CGLevelObject>::Adopt(m_pRootFrame->FindChild(kHOTestContainer));
    // An object of that name that is not a container is ignored, and a new container is inserted
    // ahead of it at index 0.
    if (box && box->GetTypeID() != LOTID_Container)
        box.Reset();
    if (!box) {
        box = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Container));
        if (!box)
            return false;
        box->SetName(kHOTestContainer);
        box->SetInventoryCategory(InvCat_TextItems);
        m_pRootFrame->InsertChild(0, box.Get());
        // The new container is shown and enabled.
        SetLogicFlags(box.Get(), kFlagVisible, 0);
        SetLogicFlags(box.Get(), kFlagEnable, 0);
    }
    CRefPtr<CGLevelObject> first = CRefPtr<CGLevelObject>::Adopt(box->GetChild(0));
    // When the first child is a text line, it is reused and renamed to the new line.
    if (first && first->GetTypeID() == LOTID_TextString)
        return RenameTextLine(first.Get(), line.c_str());
    // Otherwise the container is emptied from the end and given one freshly created line.
    while (box->GetChildCount() > 0)
        box->RemoveChildAt(box->GetChildCount() - 1);
    CRefPtr<CGLevelObject> fresh = CRefPtr<CGLevelObject>::Adopt(CreateHOTestLine(line.c_str()));
    if (!fresh)
        return false;
    box->AddChild(fresh.Get());
    return RenameTextLine(fresh.Get(), line.c_str());
}

} // namespace QX20
