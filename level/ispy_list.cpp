// The I-spy letter's list: an I-spy event draws groups of the full set into
// the letter's set and shows one text line per group in a container of the
// root frame.

#include <cstring>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_vm.h"

namespace QX20 {

namespace {

bool HasText(const char16_t* s) { return s && *s; }

// Length of the text before the last '_', or -1 when there is none.
int StemLength(const char16_t* name)
{
    int last = -1;
    for (int i = 0; name && name[i]; ++i) {
        if (name[i] == u'_')
            last = i;
    }
    return last;
}

// The templates frame's first direct child of the type and exactly the name.
CGLevelObject* FindTemplate(IGLVCAPI* templates, int32_t typeId, const char16_t* name)
{
    if (!templates || !HasText(name))
        return nullptr;
    for (int i = 0; i < templates->GetChildCount(); ++i) {
        CGLevelObject* child = templates->GetChild(i);
        if (child && child->GetTypeID() == typeId && SameLetterName(child->GetName(), name))
            return child;
        if (child)
            child->Release();
    }
    return nullptr;
}

// Sets an integer property through the object's own table, so the class runs
// what follows a change (a text line rebuilds its text).
void SetIntParam(CGLevelObject* object, const char16_t* name, int32_t value)
{
    CEditParamValue v;
    v.SetInt(value);
    object->SetParamValue(name, v);
}

} // namespace

bool CGISpyLetter::OnISpyEvent(CGLogicVM* engine, CGEvent* event)
{
    auto* ispy = dynamic_cast<CGISpyEvent*>(event);
    if (!ispy || ispy->GetEventID() != EGLEID_ISpyEvent)
        return false;
    int32_t pickCount = ispy->m_nSubSetElementsCount;
    // The hidden-object test mode shows every group.
    if (engine && engine->GetLevelVariable(kSysVarHOTestMode))
        pickCount = static_cast<int32_t>(m_FullSet.GetCount());
    CGLogicPredicate::MaterializeISpyList(engine, this, pickCount, ispy->m_strISpyContainerID.c_str(),
                                          ispy->m_strTemplateStringName.c_str(), ispy->m_strNumberObjectID.c_str());
    return true;
}

bool CGISpyLetter::Materialize(IGLVCAPI* rootFrame, IGLVCAPI* templatesFrame, int32_t pickCount,
                               const char16_t* containerID, const char16_t* templateName,
                               const char16_t* numberObjectID)
{
    // The old list: the container's entries named like members of the current set.
    if (rootFrame && HasText(containerID)) {
        CRefPtr<CGLevelObject> old = CRefPtr<CGLevelObject>::Adopt(rootFrame->FindChild(containerID));
        if (old && old->GetTypeID() == LOTID_Container) {
            for (int i = old->GetChildCount() - 1; i >= 0; --i) {
                CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(old->GetChild(i));
                if (child && m_Set.Contains(child->GetName()))
                    old->RemoveChildAt(i);
            }
        }
    }
    m_Set.Clear();
    if (!rootFrame || !HasText(containerID) || !HasText(templateName))
        return false;

    CRefPtr<CGLevelObject> container = CRefPtr<CGLevelObject>::Adopt(rootFrame->FindChild(containerID));
    if (!container) {
        container = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Container));
        if (!container)
            return false;
        // Named after the id, so the next event finds it instead of making another.
        container->SetName(containerID);
        // The hidden-object list lays out such containers; a Default inventory
        // would take a container of category 0 as an item.
        container->SetInventoryCategory(InvCat_TextItems);
        if (!rootFrame->AddChild(container.Get()))
            return false;
    }
    if (container->GetTypeID() != LOTID_Container)
        return false;
    CRefPtr<CGLevelObject> lineTemplate =
        CRefPtr<CGLevelObject>::Adopt(FindTemplate(templatesFrame, LOTID_TextString, templateName));
    if (!lineTemplate)
        return false;

    // Groups by stem (the text before the last '_'), in the full set's order;
    // names without '_' belong to none.
    const uint32_t names = m_FullSet.GetCount();
    CGValueArray8<int32_t> groupOf;  // per full-set position: group number or -1
    CGValueArray8<int32_t> groupFirst;  // per group: the position of its first name
    CGValueArray8<int32_t> groupSize;
    for (uint32_t i = 0; i < names; ++i) {
        const char16_t* name = m_FullSet.GetAt(i);
        const int stem = StemLength(name);
        int32_t group = -1;
        for (uint32_t g = 0; stem >= 0 && g < groupFirst.GetCount(); ++g) {
            const char16_t* first = m_FullSet.GetAt(static_cast<uint32_t>(*groupFirst.GetAt(g)));
            if (StemLength(first) == stem && std::memcmp(first, name, sizeof(char16_t) * static_cast<size_t>(stem)) == 0) {
                group = static_cast<int32_t>(g);
                break;
            }
        }
        if (stem >= 0 && group < 0) {
            group = static_cast<int32_t>(groupFirst.GetCount());
            if (!groupFirst.Add(static_cast<int32_t>(i)) || !groupSize.Add(0))
                return false;
        }
        if (!groupOf.Add(group))
            return false;
        if (group >= 0)
            ++*groupSize.GetAt(static_cast<uint32_t>(group));
    }

    // Picks without repeats: j = rand() % candidates left.
    const int32_t groups = static_cast<int32_t>(groupFirst.GetCount());
    const int32_t picks = pickCount < 0 ? 0 : (pickCount < groups ? pickCount : groups);
    CGValueArray8<int32_t> candidates;
    for (int32_t g = 0; g < groups; ++g) {
        if (!candidates.Add(g))
            return false;
    }
    int32_t total = 0;
    for (int32_t k = 0; k < picks; ++k) {
        const uint32_t j = static_cast<uint32_t>(Random()) % candidates.GetCount();
        const int32_t group = *candidates.GetAt(j);
        candidates.RemoveAt(j);
        for (uint32_t i = 0; i < names; ++i) {
            if (*groupOf.GetAt(i) == group)
                m_Set.Insert(m_FullSet.GetAt(i));
        }
        const char16_t* first = m_FullSet.GetAt(static_cast<uint32_t>(*groupFirst.GetAt(static_cast<uint32_t>(group))));
        const int32_t size = *groupSize.GetAt(static_cast<uint32_t>(group));
        CGString lineName;
        lineName.AssignN(StemLength(first), first);
        lineName.Append(u"_i");
        if (CGLevelObject* line = lineTemplate->Clone()) {
            container->AddChild(line);
            line->SetName(lineName.c_str());
            SetIntParam(line, u"m_nCounter", size);
            line->Release();
        }
        total += size;
    }

    if (HasText(numberObjectID)) {
        CRefPtr<CGLevelObject> number = CRefPtr<CGLevelObject>::Adopt(rootFrame->FindChild(numberObjectID));
        if (number && number->GetTypeID() == LOTID_Number)
            SetIntParam(number.Get(), u"m_nTrueValue", total);
    }
    return true;
}

// The engine's entry to the list: its root and templates frames.
bool CGLogicPredicate::MaterializeISpyList(CGLogicVM* vm, CGISpyLetter* letter, int32_t pickCount,
                                           const char16_t* containerId, const char16_t* templateName,
                                           const char16_t* numberObjectId)
{
    if (!letter)
        return false;
    return letter->Materialize(vm ? vm->PeekRootFrame() : nullptr, vm ? vm->PeekTemplatesFrame() : nullptr,
                               pickCount, containerId, templateName, numberObjectId);
}

} // namespace QX20
