#pragma once
// One loaded level: its two frame trees (the root tree under the inventory
// frame, and the templates), the active frame, the rule engine and the
// level-wide logic variables, and the links to the device services. Frames
// hold a counted reference back to their level; CleanUp breaks those cycles
// and must run before the host lets go (the destructor runs it too).

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "level/level_frame.h"

namespace QX20 {

class CGBasicLogicVariable;
class CGLogicVM;
class IUserHandler;

// The level-wide variables every level has after loading.
inline constexpr const char16_t* kSysVarAdvancedMode = u"SysVar_AdvancedMode";
inline constexpr const char16_t* kSysVarDoUnblockStep = u"SysVar_DoUnblockStep";
inline constexpr const char16_t* kSysVarHOTestMode = u"SysVar_HOTestMode";

class CGLevel : public CRefCounter {
public:
    CGLevel();
    ~CGLevel() override;
    CGLevel(const CGLevel&) = delete;
    CGLevel& operator=(const CGLevel&) = delete;

    // ---- frames (getters answer counted references)
    CGLevelFrame* GetRootFrame() const;
    CGLevelFrame* GetActiveFrame() const;
    CGLevelFrame* GetTemplatesFrame() const;
    CGLevelFrame* PeekRootFrame() const { return m_pRootFrame; }
    CGLevelFrame* PeekActiveFrame() const { return m_pActiveFrame; }
    CGLevelFrame* PeekTemplatesFrame() const { return m_pTemplatesFrame; }
    // Keeps the tree (counted) and gives it and its child frames this level.
    void SetRootFrame(CGLevelFrame* frame);
    void SetTemplatesFrame(CGLevelFrame* frame);
    // Keeps the frame (counted) and tells the rule engine, which sends the
    // frames' close and activation events.
    void SetActiveFrame(CGLevelFrame* frame);
    // False without a root frame, a path or a frame at the path.
    bool SetActiveFrameByPath(const char16_t* path);

    // ---- rule engine
    // The system variables, then a rule engine (reset when there is one)
    // bound to both trees; false, and no engine made, without a root frame.
    bool InitLogic();
    CGLogicVM* GetLogicVM() const;
    CGLogicVM* PeekLogicVM() const { return m_pLogicVM; }
    // False without a rule engine; the handler is not owned.
    bool SetUserHandler(IUserHandler* handler);
    // Removes the text hint of that id; the level keeps no text hints yet.
    bool DelTextHint(const char16_t* id);

    // ---- level-wide variables (an unnamed variable answers every name)
    CGBasicLogicVariable* FindVariable(const char16_t* name) const;
    CGBasicLogicVariable* FindTrueVariable(const char16_t* name) const;
    CGBasicLogicVariable* FindFalseVariable(const char16_t* name) const;
    // Makes a plain variable when missing. With the constant switch the value
    // is written even to a Constant variable, which stays (or becomes) Constant.
    bool SetLevelVariable(const char16_t* name, bool value, bool constant);
    bool GetLevelVariable(const char16_t* name) const;
    // "SysVar_AdvancedMode" (constant), "SysVar_DoUnblockStep" and
    // "SysVar_HOTestMode", all FALSE.
    void CreateSysVars();
    int GetVariableCount() const { return static_cast<int>(m_arrVariables.GetCount()); }
    CGBasicLogicVariable* PeekVariable(int index) const;
    bool AddVariable(CGBasicLogicVariable* variable);

    // ---- services (null, 0 or the input while missing)
    void SetRenderer(CQXRenderer* renderer);
    void SetSoundManager(CGSndManager* soundManager);
    CQXRenderer* GetRenderer() const;
    CGSndManager* GetSoundManager() const;
    CQXRenderer* PeekRenderer() const { return m_pRenderer; }
    // The text of an id; the id itself while there is no string table.
    const char16_t* GetLocString(const char16_t* id) const { return id; }
    CGFont* GetFont(const char16_t*) const { return nullptr; }
    void GetMousePos(float* x, float* y) const;
    // The cursor by name; an empty name hides it. Remembered for the host.
    void SetMouseCursor(const char16_t* name);
    void SetMouseCursorName(const char16_t* name);
    const CGString& GetMouseCursorName() const { return m_strMouseCursor; }

    // Runs the rule engine's reset, cleans both trees up and releases the
    // variables and services, calling the routine (when given) between steps.
    void CleanUp(PFNLevelCleanUp callback);

    int32_t m_nUpdateStamp = 0;
    bool m_blEnabled = true;
    bool m_blRootDrawHosted = false;
    CGString m_strName;
    CGRect m_rcScreen;

private:
    CGBasicLogicVariable* FindVariableWhere(const char16_t* name, int value) const;

    CGLogicVM* m_pLogicVM = nullptr;            // counted
    CGLevelFrame* m_pRootFrame = nullptr;       // counted
    CGLevelFrame* m_pActiveFrame = nullptr;     // counted
    CGLevelFrame* m_pTemplatesFrame = nullptr;  // counted
    CQXRenderer* m_pRenderer = nullptr;         // counted
    CGSndManager* m_pSoundManager = nullptr;    // counted
    CGRefArray<CGLevelFrame> m_arrClosingFrames;
    CGRefArray<CGBasicLogicVariable> m_arrVariables;
    CGString m_strMouseCursor;
};

} // namespace QX20
