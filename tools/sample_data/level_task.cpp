/*
 * Writes a level's task text into both language tables and then hangs a task rule on the scene. It
 * also places caption objects that are visible but carry no enable or click flag. Each caption
 * takes its text id as its name. The text-table writes come before AddTaskRule, so a failed write
 * leaves the scene untouched.
 */
#include "level_task.h"

#include "core/ref_counter.h"
#include "core/string.h"
#include "level/level_frame.h"
#include "objects/text_string.h"
#include "puzzle_showcase.h"
#include "sample_data.h"

namespace sampledata {

using namespace QX20;

bool AddLevelTask(CGLevelFrame* scene, const char16_t* level, const char16_t* english, const char16_t* french)
{
    // The text id is the level name plus "_task", so "sample_level" gives "sample_level_task". If
    // the English write fails, the French one is never tried.
    CGString textId(level);
    textId.Append(u"_task");
    if (!AddToTable(u"English\\strings.loc", {{textId.c_str(), english}}) ||
        !AddToTable(u"French\\strings.loc", {{textId.c_str(), french}}))
        return false;

    AddTaskRule(scene, textId.c_str());
    return true;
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
    // kFlagVisible goes into m_nAvailableFlags as well as m_nFlags, and only visibility is set, so
    // the caption is drawn but never clicked.
    caption->m_nAvailableFlags |= kFlagVisible;
    scene->AddChild(caption.Get());
}

} // namespace sampledata
