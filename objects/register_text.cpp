#include "objects/scene_objects.h"

#include <cstdint>
#include <initializer_list>

#include "level/level_object_factory.h"
#include "level/level_object_hooks.h"
#include "level/text_object_hooks.h"
#include "objects/balloon.h"
#include "objects/counter.h"
#include "objects/edit_string.h"
#include "objects/number.h"
#include "objects/text_message.h"
#include "objects/text_string.h"

namespace QX20 {

namespace {

struct CGObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};

template <class T>
CGLevelObject* Create()
{
    return new T();
}

// The hooks are only called with objects of the right type id.
CGBalonMsgLevelObject* AsBalloon(CGLevelObject* o) { return dynamic_cast<CGBalonMsgLevelObject*>(o); }
CGCounterLevelObject* AsCounter(CGLevelObject* o) { return dynamic_cast<CGCounterLevelObject*>(o); }
CGTextStringLevelObject* AsLine(CGLevelObject* o) { return dynamic_cast<CGTextStringLevelObject*>(o); }

bool CloseBalloon(CGLevelObject* object)
{
    CGBalonMsgLevelObject* balloon = AsBalloon(object);
    return balloon && balloon->CloseModal();
}

bool SetupDialog(CGLevelObject* object, const CGBalloonDialogSetup& setup)
{
    CGBalonMsgLevelObject* balloon = AsBalloon(object);
    if (!balloon)
        return false;
    balloon->SetTextID(setup.pszTextID);
    balloon->SetText(setup.pszText);
    if (!balloon->m_blModalDialogPosByTemplate) {
        if (setup.blPosByAppendix)
            balloon->PlaceAt(setup.x, setup.y);
        else
            balloon->SetPosition(setup.x, setup.y, 0.0f);
    }
    balloon->m_strOnCloseVarName.Assign(setup.pszOnCloseVarName ? setup.pszOnCloseVarName : u"");
    balloon->MakeModal();
    SetLogicFlags(balloon, 0, kFlagVisible);
    SetLogicFlags(balloon, kFlagVisible, 0);
    return true;
}

bool IsPosByTemplate(const CGLevelObject* object)
{
    const auto* balloon = dynamic_cast<const CGBalonMsgLevelObject*>(object);
    return balloon && balloon->m_blModalDialogPosByTemplate;
}

int32_t GetCounterValue(const CGLevelObject* object)
{
    const auto* counter = dynamic_cast<const CGCounterLevelObject*>(object);
    return counter ? counter->GetValue() : 0;
}

bool SetCounterValue(CGLevelObject* object, int32_t value)
{
    CGCounterLevelObject* counter = AsCounter(object);
    if (!counter)
        return false;
    counter->SetValue(value);
    return true;
}

int32_t GetLineCounter(const CGLevelObject* object)
{
    const auto* line = dynamic_cast<const CGTextStringLevelObject*>(object);
    return line ? line->m_nCounter : 0;
}

bool SetLineCounter(CGLevelObject* object, int32_t counter)
{
    CGTextStringLevelObject* line = AsLine(object);
    if (!line)
        return false;
    line->m_nCounter = counter;
    return true;
}

bool RenameLine(CGLevelObject* object, const char16_t* name)
{
    CGTextStringLevelObject* line = AsLine(object);
    if (!line)
        return false;
    line->SetName(name);
    line->RebuildText();
    return true;
}

CGLevelObject* CreateTestLine(const char16_t* name)
{
    auto* line = new CGTextStringLevelObject();
    line->m_fTextWidth = 800.0f;
    line->m_dwFontColor = 0xFFFFFFFFu;
    line->m_dwGreyFontColor = 0xFF404040u;
    line->m_dwFontTextParams = 1091;
    line->UseSystemFont();
    line->SetName(name);
    return line;
}

} // namespace

void RegisterTextObjects()
{
    // One row per class, in type-id order.
    const std::initializer_list<CGObjectRow> rows = {
        {LOTID_TxtMsg, &Create<CGTxtMsgLevelObject>},     {LOTID_TextString, &Create<CGTextStringLevelObject>},
        {LOTID_Number, &Create<CGNumberLevelObject>},     {LOTID_BalonMsg, &Create<CGBalonMsgLevelObject>},
        {LOTID_Counter, &Create<CGCounterLevelObject>},   {LOTID_EditString, &Create<CGEditStringLevelObject>},
    };
    for (const CGObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);

    SetCloseModalDialogHook(&CloseBalloon);
    CGTextObjectHooks hooks;
    hooks.pfnSetupBalloonDialog = &SetupDialog;
    hooks.pfnIsBalloonPosByTemplate = &IsPosByTemplate;
    hooks.pfnGetCounterValue = &GetCounterValue;
    hooks.pfnSetCounterValue = &SetCounterValue;
    hooks.pfnGetTextLineCounter = &GetLineCounter;
    hooks.pfnSetTextLineCounter = &SetLineCounter;
    hooks.pfnRenameTextLine = &RenameLine;
    hooks.pfnCreateHOTestLine = &CreateTestLine;
    SetTextObjectHooks(hooks);
}

} // namespace QX20
