// A loaded level while it runs: the tick, drawing, device and sound events,
// mouse input handed to the rule engine, the engine's settings, skips and
// hints, texts through the hosting GUI, targets and text hints.

#include <string_view>

#include "core/str_loc_table.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_gui_host.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Button command ids handed to ExecSysCommand by the skip, help and back actions.
constexpr const char16_t* kSysCmdBtnSkip = u"SysCmd_BtnSkip";
constexpr const char16_t* kSysCmdBtnHelp = u"SysCmd_BtnHelp";
constexpr const char16_t* kSysCmdBtnBack = u"SysCmd_BtnBack";

} // namespace

// ---------------------------------------------------------------- tick and drawing

void CGLevel::OnTimeUpdate(float dt)
{
    // One stamp per tick, passed to every variable, frame and the VM below. The order is
    // variables, active frame, its parent when drawn with it, root, VM, then closing frames.
    ++m_nUpdateStamp;
    for (uint32_t i = 0; i < m_arrVariables.GetCount(); ++i) {
        CGBasicLogicVariable* variable = m_arrVariables.ObjectAt(i);
        // Only variables that ask for time updates get one.
        if (variable->WantsTimeUpdate()) {
            variable->OnTimeUpdate(m_nUpdateStamp, dt);
        }
    }
    // The frames may switch or go under a rule's events: hold them meanwhile.
    if (CGLevelFrame* active = GetActiveFrame()) {
        // The last argument is false only for the templates frame.
        active->OnTimeUpdate(m_nUpdateStamp, dt, false, active != m_pTemplatesFrame);
        if (active->m_blDrawWithParent) {
            // The parent frame comes back with a reference, which is released right after its
            // update.
            if (CGLevelFrame* parent = active->GetParentFrame()) {
                parent->OnTimeUpdate(m_nUpdateStamp, dt, false, parent != m_pTemplatesFrame);
                parent->Release();
            }
        }
        active->Release();
    }
    if (CGLevelFrame* root = GetRootFrame()) {
        root->OnTimeUpdate(m_nUpdateStamp, dt, false, true);
        root->Release();
    }
    // The VM runs only while the level is enabled. The extra reference keeps it alive through the
    // call.
    if (m_pLogicVM != nullptr && m_blEnabled) {
        CGLogicVM* vm = m_pLogicVM;
        vm->AddRef();
        vm->OnTimeUpdate(m_nUpdateStamp, dt);
        vm->Release();
    }
    // Walks backwards and re-checks the count, since a frame's update may shrink the list. A
    // finished frame is found again by pointer because positions may have shifted.
    for (int i = static_cast<int>(m_arrClosingFrames.GetCount()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(m_arrClosingFrames.GetCount())) {
            continue;
        }
        CGLevelFrame* frame = m_arrClosingFrames.GetObject(static_cast<uint32_t>(i));
        frame->OnTimeUpdate(m_nUpdateStamp, dt, false, true);
        // A closing frame leaves the list once its fade state is back to none.
        if (frame->m_nFadeState == kFrameFadeNone) {
            const int index = IndexOfClosingFrame(frame);
            if (index >= 0) {
                m_arrClosingFrames.RemoveObjectAt(static_cast<uint32_t>(index));
            }
        }
        // Balances the reference GetObject returned.
        frame->Release();
    }
}

// -1 when the frame is not in the list.
int CGLevel::IndexOfClosingFrame(const CGLevelFrame* frame) const
{
    for (uint32_t i = 0; i < m_arrClosingFrames.GetCount(); ++i) {
        if (m_arrClosingFrames.ObjectAt(i) == frame) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CGLevel::AddClosingFrame(CGLevelFrame* frame)
{
    // A null frame is refused. Otherwise the array's answer is returned.
    return frame != nullptr && m_arrClosingFrames.AddObject(frame);
}

void CGLevel::Draw(CQXRenderer* renderer)
{
    if (m_pActiveFrame != nullptr) {
        m_pActiveFrame->Draw(renderer);
    }
    // A closing frame lies over the new one while it fades out.
    for (uint32_t i = 0; i < m_arrClosingFrames.GetCount(); ++i) {
        // Closing frames are drawn after the active one, in list order.
        m_arrClosingFrames.ObjectAt(i)->Draw(renderer);
    }
}

void CGLevel::DrawOverlay(CQXRenderer* renderer)
{
    // The root frame is drawn here only when the hosting GUI is not drawing it.
    if (m_pRootFrame != nullptr && !m_blRootDrawHosted) {
        m_pRootFrame->Draw(renderer);
    }
    if (m_pLogicVM != nullptr) {
        m_pLogicVM->DrawOverlay(renderer);
    }
}

// ---------------------------------------------------------------- device and sound events

void CGLevel::OnFreeResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pRootFrame != nullptr) {
        m_pRootFrame->OnFreeResources(renderer, kind);
    }
    if (m_pTemplatesFrame != nullptr) {
        m_pTemplatesFrame->OnFreeResources(renderer, kind);
    }
}

void CGLevel::OnRecreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pRootFrame != nullptr) {
        m_pRootFrame->OnRecreateResources(renderer, kind);
    }
    if (m_pTemplatesFrame != nullptr) {
        m_pTemplatesFrame->OnRecreateResources(renderer, kind);
    }
    // An on-demand active frame reloads at once.
    if (m_pActiveFrame != nullptr) {
        // After the root and templates frames recreate their resources, the active frame reloads
        // its own.
        m_pActiveFrame->LoadResources();
    }
}

void CGLevel::PauseSounds()
{
    if (m_pRootFrame != nullptr) {
        m_pRootFrame->PauseSounds(true);
    }
}

void CGLevel::ResumeSounds()
{
    if (m_pRootFrame != nullptr) {
        m_pRootFrame->ResumeSounds(true);
    }
}

void CGLevel::ResetObjects()
{
    if (m_pRootFrame != nullptr) {
        m_pRootFrame->ResetObjects();
    }
}

void CGLevel::UpdateTargetTexts()
{
    if (m_pRootFrame != nullptr) {
        m_pRootFrame->RefreshObjects();
    }
    for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
        CGTargetString* target = m_arrTargets.ObjectAt(i);
        // Each target's text is resolved again from its id, and with no string found anywhere it
        // falls back to the id itself.
        target->m_strText.Assign(GetLocString(target->m_strTextID.c_str()));
    }
}

// ---------------------------------------------------------------- mouse

bool CGLevel::AcceptsInput() const { return m_pLogicVM != nullptr && m_blEnabled; }

// Every mouse method answers false without calling the VM when there is no VM or the level is
// disabled.
bool CGLevel::UpdateMouseCursor(float x, float y, uint32_t keys)
{
    return AcceptsInput() && m_pLogicVM->UpdateMouseCursor(x, y, keys);
}

bool CGLevel::OnMouseMove(float x, float y, uint32_t keys)
{
    return AcceptsInput() && m_pLogicVM->OnMouseMove(x, y, keys);
}

bool CGLevel::OnMouseLBtnDown(float x, float y, uint32_t keys)
{
    return AcceptsInput() && m_pLogicVM->OnMouseLBtnDown(x, y, keys);
}

bool CGLevel::OnMouseLBtnUp(float x, float y, uint32_t keys)
{
    return AcceptsInput() && m_pLogicVM->OnMouseLBtnUp(x, y, keys);
}

bool CGLevel::OnMouseRBtnDown(float x, float y, uint32_t keys)
{
    return AcceptsInput() && m_pLogicVM->OnMouseRBtnDown(x, y, keys);
}

bool CGLevel::OnMouseRBtnUp(float x, float y, uint32_t keys)
{
    return AcceptsInput() && m_pLogicVM->OnMouseRBtnUp(x, y, keys);
}

bool CGLevel::OnMouseHover(float x, float y, uint32_t keys)
{
    return AcceptsInput() && m_pLogicVM->OnMouseHover(x, y, keys);
}

void CGLevel::SetRootInputHosted(bool on)
{
    if (m_pLogicVM != nullptr) {
        m_pLogicVM->SetRootInputHosted(on);
    }
}

// ---------------------------------------------------------------- engine settings, hints, skips

void CGLevel::SetAdvancedMode(bool on)
{
    if (m_pLogicVM == nullptr) {
        return;
    }
    m_pLogicVM->SetAdvancedMode(on);
    CGLevelFrame* root = m_pLogicVM->PeekRootFrame();
    // The level variable is written on the level reached through the VM's root frame, which need
    // not be this object.
    if (CGLevel* level = root != nullptr ? root->PeekLevel() : nullptr) {
        level->SetLevelVariable(kSysVarAdvancedMode, on, true);
    }
}

void CGLevel::SetAutoHintDelay(float seconds)
{
    if (m_pLogicVM != nullptr) {
        m_pLogicVM->SetAutoHintDelay(seconds);
    }
}

void CGLevel::SetAutoHintInterval(float seconds)
{
    if (m_pLogicVM != nullptr) {
        m_pLogicVM->SetAutoHintInterval(seconds);
    }
}

bool CGLevel::DoHint() { return AcceptsInput() && m_pLogicVM->DoHint(); }

bool CGLevel::RunButtonCommand(const char16_t* id)
{
    // Button commands also need the VM's UI logic to be enabled.
    if (!AcceptsInput() || !m_pLogicVM->m_blUILogicEnabled) {
        return false;
    }
    return ExecSysCommand(id);
}

bool CGLevel::DoSkip() { return RunButtonCommand(kSysCmdBtnSkip); }

bool CGLevel::DoHelp() { return RunButtonCommand(kSysCmdBtnHelp); }

bool CGLevel::DoBack() { return RunButtonCommand(kSysCmdBtnBack); }

bool CGLevel::IsLogicIdle() const
{
    // With no VM the level counts as idle. Otherwise it is idle only with no cursor object and no
    // system handlers.
    if (m_pLogicVM == nullptr) {
        return true;
    }
    return !m_pLogicVM->HasCursorObject() && m_pLogicVM->GetSysHandlerCount() == 0;
}

bool CGLevel::DetachCursorObject() { return m_pLogicVM != nullptr && m_pLogicVM->DetachCursorObject(); }

bool CGLevel::OnChanelData(CGChanelData* chanel, int32_t argument)
{
    return m_pLogicVM != nullptr && m_pLogicVM->ExecChanelData(chanel, argument);
}

bool CGLevel::SendChanelDataToGUI(CGChanelData* chanel, int32_t)
{
    return m_pGUIManager != nullptr && m_pGUIManager->OnLevelCommand(chanel);
}

bool CGLevel::SetRootFrameVariable(const char16_t* name, bool value)
{
    if (name == nullptr || m_pRootFrame == nullptr) {
        return false;
    }
    // FindVariable returns a reference, released once the value is set.
    CGBasicLogicVariable* variable = m_pRootFrame->FindVariable(name);
    if (variable == nullptr) {
        return false;
    }
    variable->SetValue(value);
    variable->Release();
    return true;
}

// ---------------------------------------------------------------- texts and fonts

void CGLevel::SetGUIManager(IGLevelGUIHost* host)
{
    // The VM is told whether a GUI now hosts the level, so passing null clears that.
    AssignRef(m_pGUIManager, host);
    if (m_pLogicVM != nullptr) {
        m_pLogicVM->SetHostedByGUI(host != nullptr);
    }
}

void CGLevel::SetStringTable(CStrLocTable* table)
{
    // The level owns the table. The previous one is deleted, and null simply frees it.
    delete m_pStringTable;
    m_pStringTable = table;
}

const char16_t* CGLevel::FindLocString(const char16_t* id) const
{
    if (id == nullptr) {
        return nullptr;
    }
    if (m_pStringTable != nullptr) {
        if (const char16_t* text = m_pStringTable->GetValue(id)) {
            return text;
        }
    }
    // Unlike GetLocString, an id found nowhere answers null here, not the id.
    return m_pGUIManager != nullptr ? m_pGUIManager->FindLocString(id) : nullptr;
}

const char16_t* CGLevel::GetLocString(const char16_t* id) const
{
    if (m_pStringTable != nullptr && id != nullptr) {
        if (const char16_t* text = m_pStringTable->GetValue(id)) {
            return text;
        }
    }
    // Without a host the id itself is the answer, so callers always get text to show.
    return m_pGUIManager != nullptr ? m_pGUIManager->GetLocString(id) : id;
}

int32_t CGLevel::GetLocInt(const char16_t* key) const
{
    if (m_pStringTable != nullptr && key != nullptr) {
        int value = 0;
        if (m_pStringTable->QueryInt(key, &value)) {
            return value;
        }
    }
    // 0 when neither the table nor the host knows the key.
    return m_pGUIManager != nullptr ? m_pGUIManager->GetLocInt(key) : 0;
}

CGImgFontR* CGLevel::GetFont(const char16_t* name) const
{
    return m_pGUIManager != nullptr ? m_pGUIManager->GetFont(name) : nullptr;
}

// ---------------------------------------------------------------- targets

int CGLevel::GetTargetCount() const { return static_cast<int>(m_arrTargets.GetCount()); }

CGTargetString* CGLevel::GetTarget(int index) const
{
    // A negative index answers null before reaching the array.
    if (index < 0) {
        return nullptr;
    }
    return m_arrTargets.GetObject(static_cast<uint32_t>(index));
}

bool CGLevel::AddTarget(CGTargetString* target, bool bump)
{
    if (target == nullptr) {
        return false;
    }
    // A new target is marked as added, starts with counter 0 and goes to the front. With bump,
    // every existing target's counter rises first.
    target->SetType(CGTargetString::kTypeAdded);
    target->m_nTargetCounter = 0;
    if (bump) {
        for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
            ++m_arrTargets.ObjectAt(i)->m_nTargetCounter;
        }
    }
    return m_arrTargets.InsertObject(0, target);
}

bool CGLevel::RemoveTargetAt(int index)
{
    const auto count = static_cast<int>(m_arrTargets.GetCount());
    // When the front target's counter is above zero, every counter rises, and this happens before
    // the index is checked, so even a refused removal bumps them.
    if (count > 0 && m_arrTargets.ObjectAt(0)->m_nTargetCounter > 0) {
        for (int i = 0; i < count; ++i) {
            ++m_arrTargets.ObjectAt(static_cast<uint32_t>(i))->m_nTargetCounter;
        }
    }
    if (index < 0 || index >= count) {
        return false;
    }
    return m_arrTargets.RemoveObjectAt(static_cast<uint32_t>(index));
}

bool CGLevel::RemoveTarget(CGTargetString* target)
{
    const int index = IndexOfTarget(target);
    return index >= 0 && RemoveTargetAt(index);
}

int CGLevel::IndexOfTarget(const CGTargetString* target) const
{
    for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
        if (m_arrTargets.ObjectAt(i) == target) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CGTargetString* CGLevel::FindTarget(const char16_t* textId) const
{
    if (textId == nullptr) {
        return nullptr;
    }
    for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
        CGTargetString* target = m_arrTargets.ObjectAt(i);
        // Exact match: unlike names elsewhere, an empty id matches nothing.
        if (target->m_strTextID.HasText() && std::u16string_view(target->m_strTextID.c_str()) == textId) {
            // The match comes back with an added reference that the caller must release.
            target->AddRef();
            return target;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- text hints

void CGLevel::SetDefaultTextHint(const char16_t* id) { m_strDefaultTextHint.Assign(GetLocString(id)); }

const char16_t* CGLevel::GetCurTextHint() const
{
    const CTxtHelpArray::CEntry* entry = m_pTextHints != nullptr ? m_pTextHints->GetCurrent() : nullptr;
    // Answers the current entry's text, or the default hint when there is no hint array or no
    // current entry.
    return entry != nullptr ? entry->m_strText.c_str() : m_strDefaultTextHint.c_str();
}

bool CGLevel::DelTextHint(const char16_t* id) { return m_pTextHints != nullptr && m_pTextHints->Remove(id); }

} // namespace QX20
