#include "level_task.h"

#include "core/chanel_data.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "objects/text_string.h"
#include "sample_data.h"

namespace sampledata {

using namespace QX20;

namespace {

// Set in the file, cleared by the rule it starts: the task is said once.
constexpr const char16_t* kTaskDue = u"task_due";

} // namespace

bool AddLevelTask(CGLevelFrame* scene, const char16_t* level, const char16_t* english, const char16_t* french)
{
    CGString textId(level);
    textId.Append(u"_task");
    if (!AddToTable(u"English\\strings.loc", {{textId.c_str(), english}}) ||
        !AddToTable(u"French\\strings.loc", {{textId.c_str(), french}}))
        return false;

    auto due = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    due->SetName(kTaskDue);
    due->SetValue(true);
    scene->AddVariable(due.Get());
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(u"say_task");
    auto* letter = new CGSimpleLetter();
    letter->SetName(kTaskDue);
    rule->AddLeft(letter);
    // The text goes to the frame's message bar by its path.
    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_ChanelDataEvent));
    auto* send = dynamic_cast<CGChanelDataEvent*>(event.Get());
    if (send && (send->m_pChanelData = CreateChanelData(nCDK_CmdString)) != nullptr) {
        send->m_pChanelData->m_nHdl = nCDH_ToObject;
        send->m_pChanelData->m_nMethod = nCDM_Send;
        send->m_pChanelData->m_strAddrPath.Assign(u"wnd_border.wnd");
        send->m_pChanelData->m_strAddrObj.Assign(u"blackbar_");
        static_cast<CGCmdStringChanelData*>(send->m_pChanelData)->m_strCmd.Assign(textId.c_str());
        rule->m_arrPredicateEvents.Add(send);
    }
    scene->AddPredicate(rule);
    return send != nullptr && send->m_pChanelData != nullptr;
}

void AddCaption(CGLevelFrame* scene, const char16_t* textId, float x, float y, uint32_t argb, float width)
{
    auto caption = CRefPtr<CGTextStringLevelObject>::Adopt(new CGTextStringLevelObject());
    caption->SetName(textId);
    caption->SetPosition(x, y, 1.0f);
    caption->m_strFontName.Assign(u"default");
    caption->m_fTextWidth = width;
    caption->m_dwFontColor = argb;
    caption->m_dwFontTextParams = 0x1;  // centred
    caption->m_nFlags = kFlagVisible;
    caption->m_nAvailableFlags |= kFlagVisible;
    scene->AddChild(caption.Get());
}

} // namespace sampledata
