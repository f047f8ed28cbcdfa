// The level's frames, rule engine, level-wide variables, services and clean-up.

#include "level/level.h"

#include <new>

#include "core/log.h"
#include "level/level_frame.h"
#include "level/level_gui_host.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "level/sys_command.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "render/renderer.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

// Adds a reference to a non-null pointer and returns it, so the Get* getters below hand out
// counted references that the caller must Release; null passes through as null.
template <class T>
T* Shared(T* p)
{
    if (p)
        p->AddRef();
    return p;
}

} // namespace

CGLevel::CGLevel()
{
    m_rcScreen.SetCentered(CGVector2{512.0f, 384.0f}, 512.0f, 384.0f, 0.0f);
    // With nothrow the hint array may be null when allocation fails, so PeekTextHints can answer
    // null.
    m_pTextHints = new (std::nothrow) CTxtHelpArray();
}

CGLevel::~CGLevel()
{
    // CleanUp releases neither the closing frames nor the targets, so the destructor releases
    // those two arrays itself afterwards.
    CleanUp(nullptr);
    m_arrClosingFrames.ReleaseAll();
    m_arrTargets.ReleaseAll();
}

// ---------------------------------------------------------------- frames

CGLevelFrame* CGLevel::GetRootFrame() const { return Shared(m_pRootFrame); }
CGLevelFrame* CGLevel::GetActiveFrame() const { return Shared(m_pActiveFrame); }
CGLevelFrame* CGLevel::GetTemplatesFrame() const { return Shared(m_pTemplatesFrame); }
CGLogicVM* CGLevel::GetLogicVM() const { return Shared(m_pLogicVM); }
CQXRenderer* CGLevel::GetRenderer() const { return Shared(m_pRenderer); }
CGSndManager* CGLevel::GetSoundManager() const { return Shared(m_pSoundManager); }

void CGLevel::SetRootFrame(CGLevelFrame* frame)
{
    // SetLevel gives the frame a counted reference back to this level; that cycle is only broken
    // by CleanUp.
    AssignRef(m_pRootFrame, frame);
    if (frame)
        frame->SetLevel(this);
}

void CGLevel::SetTemplatesFrame(CGLevelFrame* frame)
{
    AssignRef(m_pTemplatesFrame, frame);
    if (frame)
        frame->SetLevel(this);
}

void CGLevel::SetActiveFrame(CGLevelFrame* frame)
{
    // An on-demand frame loads its resources before it shows.
    if (frame)
        frame->OnActivate();
    AssignRef(m_pActiveFrame, frame);
    if (m_pLogicVM)
        m_pLogicVM->SetActiveFrame(frame);
}

bool CGLevel::SetActiveFrameByPath(const char16_t* path)
{
    if (!m_pRootFrame || !path)
        return false;
    // Adopt takes over the reference that FindFrame returns, and SetActiveFrame adds its own, so
    // this one is released on return.
    CRefPtr<CGLevelFrame> frame = CRefPtr<CGLevelFrame>::Adopt(m_pRootFrame->FindFrame(path));
    if (!frame)
        return false;
    SetActiveFrame(frame.Get());
    return true;
}

// ---------------------------------------------------------------- rule engine

bool CGLevel::InitLogic()
{
    // Runs before the root check, so the system variables exist (and are reset to FALSE) even when
    // this returns false.
    CreateSysVars();
    if (!m_pRootFrame)
        return false;
    if (m_pLogicVM) {
        // An existing engine is reset and rebound rather than replaced, so holders of references
        // to it keep a live engine.
        m_pLogicVM->Reset();
    } else {
        m_pLogicVM = new (std::nothrow) CGLogicVM();
        if (!m_pLogicVM)
            return false;
    }
    return m_pLogicVM->Bind(m_pRootFrame, m_pTemplatesFrame);
}

bool CGLevel::SetUserHandler(IUserHandler* handler)
{
    if (!m_pLogicVM)
        return false;
    m_pLogicVM->SetUserHandler(handler);
    return true;
}


// ---------------------------------------------------------------- variables

CGBasicLogicVariable* CGLevel::FindVariableWhere(const char16_t* name, int value) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_arrVariables.GetCount(); ++i) {
        CGBasicLogicVariable* v = m_arrVariables.ObjectAt(i);
        if (!NameAnswers(v->GetName(), name))
            continue;
        // A value of -1 accepts any variable with the name; 0 or 1 accepts only one holding false
        // or true. For example, FindTrueVariable("x") skips an "x" holding false and keeps
        // scanning for a later "x" holding true. The match is returned counted.
        if (value >= 0 && v->GetValue() != (value != 0))
            continue;
        v->AddRef();
        return v;
    }
    return nullptr;
}

CGBasicLogicVariable* CGLevel::FindVariable(const char16_t* name) const { return FindVariableWhere(name, -1); }
CGBasicLogicVariable* CGLevel::FindTrueVariable(const char16_t* name) const { return FindVariableWhere(name, 1); }
CGBasicLogicVariable* CGLevel::FindFalseVariable(const char16_t* name) const { return FindVariableWhere(name, 0); }

CGBasicLogicVariable* CGLevel::PeekVariable(int index) const
{
    // Only a negative index is caught here; the variable returned is not counted.
    return index >= 0 ? m_arrVariables.ObjectAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGLevel::AddVariable(CGBasicLogicVariable* variable) { return variable && m_arrVariables.AddObject(variable); }

bool CGLevel::SetLevelVariable(const char16_t* name, bool value, bool constant)
{
    if (!name)
        return false;
    // FindVariable answers a counted reference, and Adopt takes it over so it is released on
    // return.
    CRefPtr<CGBasicLogicVariable> v = CRefPtr<CGBasicLogicVariable>::Adopt(FindVariable(name));
    if (!v) {
        v = CRefPtr<CGBasicLogicVariable>::Adopt(new (std::nothrow) CGLogicVariable());
        if (!v)
            return false;
        v->SetName(name);
        if (!m_arrVariables.AddObject(v.Get()))
            return false;
    }
    // The Constant flag is cleared around SetValue so the write goes through, then set again,
    // leaving the variable Constant whatever it was before.
    if (constant) {
        v->SetFlags(v->GetFlags() & ~CGBasicLogicVariable::kFlagConstant);
        v->SetValue(value);
        v->SetFlags(v->GetFlags() | CGBasicLogicVariable::kFlagConstant);
    } else {
        v->SetValue(value);
    }
    return true;
}

bool CGLevel::GetLevelVariable(const char16_t* name) const
{
    CRefPtr<CGBasicLogicVariable> v = CRefPtr<CGBasicLogicVariable>::Adopt(FindVariable(name));
    // A missing variable reads as false.
    return v && v->GetValue();
}

void CGLevel::CreateSysVars()
{
    // Each call writes FALSE again to existing variables, so every InitLogic turns the
    // hidden-object test mode off.
    SetLevelVariable(kSysVarAdvancedMode, false, true);
    SetLevelVariable(kSysVarDoUnblockStep, false, false);
    SetLevelVariable(kSysVarHOTestMode, false, false);
}

// ---------------------------------------------------------------- services

void CGLevel::SetRenderer(CQXRenderer* renderer) { AssignRef(m_pRenderer, renderer); }

void CGLevel::SetSoundManager(CGSndManager* soundManager) { AssignRef(m_pSoundManager, soundManager); }

void CGLevel::GetMousePos(float* x, float* y) const
{
    // The outputs are zeroed first, so callers read (0, 0) when there is no renderer.
    if (x)
        *x = 0.0f;
    if (y)
        *y = 0.0f;
    if (m_pRenderer)
        m_pRenderer->GetMousePos(x, y);
}

void CGLevel::SetMouseCursor(const char16_t* name)
{
    // Null is stored as an empty name, which hides the cursor.
    m_strMouseCursor.Assign(name ? name : u"");
    if (m_pRenderer)
        m_pRenderer->SetMouseCursorByString(m_strMouseCursor);
}

void CGLevel::SetMouseCursorName(const char16_t* name)
{
    m_strMouseCursor.Assign(name ? name : u"");
    if (m_pRenderer)
        m_pRenderer->SetMouseCursorByString(m_strMouseCursor);
}

// ---------------------------------------------------------------- clean-up

void CGLevel::CleanUp(PFNLevelCleanUp callback)
{
    WriteLogLine(nullptr, u"CGLevel::CleanUp(%s) started \n", m_strName.c_str());
    LogIndent();
    // The engine is reset and released before the frames and services it works with are let go.
    if (m_pLogicVM) {
        m_pLogicVM->Reset();
        ReleaseAndNull(m_pLogicVM);
    }
    ReleaseAndNull(m_pActiveFrame);
    for (CGLevelFrame** tree : {&m_pRootFrame, &m_pTemplatesFrame}) {
        if (*tree) {
            (*tree)->CleanUp(callback);
            ReleaseAndNull(*tree);
        }
    }
    m_arrVariables.ReleaseAll();
    m_arrSysCommands.ReleaseAll();
    ReleaseAndNull(m_pTextHints);
    ReleaseAndNull(m_pRenderer);
    ReleaseAndNull(m_pSoundManager);
    ReleaseAndNull(m_pGUIManager);
    // Frees the owned string table.
    SetStringTable(nullptr);
    m_strName.Free();
    LogUnindent();
    WriteLogLine(nullptr, u"CGLevel::CleanUp() ended \n");
}

} // namespace QX20
