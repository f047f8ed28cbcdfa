/*
 * Builds each showcase level and writes it to the data folder. WritePuzzleShowcase makes a root
 * frame "Inventory" holding the scene "Puzzles", plus an empty "Templates" frame, and hands a
 * PuzzleShowcase on that scene to the caller's fill function, which adds puzzles, scenery and
 * labels. Afterwards every scene child that carries all the solved bits gets its "_solved"
 * variable added to one completion rule, and the task rule and the string tables are written. The
 * level is then saved, reloaded and saved again. AddSolvedEvents finds a rule by name, so it only
 * works after AddPuzzle has been called for that puzzle.
 */
#include "puzzle_showcase.h"

#include <vector>

#include "core/chanel_data.h"
#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "objects/scene_objects.h"
#include "objects/text_string.h"
#include "platform/image_encode.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "render/renderer.h"
#include "sample_data.h"

namespace sampledata {

using namespace QX20;

namespace {

constexpr const char16_t* kSceneName = u"Puzzles";
// The scene's path as the level names it: a completed level ends only in a
// scene that "Achievements.loc" lists, where a queued achievement may show.
constexpr const char16_t* kScenePath = u"Inventory\\Puzzles\\";
// Set in the file, cleared by the rule it starts: the task is said once.
constexpr const char16_t* kTaskDue = u"task_due";
// The id both rows of the string table and the completion rule's bar text use, so the text shown
// is whatever the tables hold under it.
constexpr const char16_t* kSolvedText = u"showcase_solved";

// The name is set only when the created letter is a CGSimpleLetter; otherwise the letter comes
// back unnamed and matches no variable.
CGLetter* NamedLetter(const char16_t* name)
{
    CGLetter* letter = CreateLetter(EGLetterKind_Simple);
    if (auto* simple = dynamic_cast<CGSimpleLetter*>(letter))
        simple->SetName(name);
    return letter;
}

// For example, "construction" gives "construction_solved". AddPuzzle's variable and the completion
// rule's letters both come from here, so they always match.
CGString SolvedName(const char16_t* puzzle)
{
    CGString name(puzzle);
    name.Append(u"_solved");
    return name;
}

// Longer than any play: the bar's timer stops growing long before it gets
// there, so a text sent with it stays until another replaces it.
constexpr const char16_t* kBarShowTime = u"showtime=1000000";

// The text of that id in the in-game frame's message bar, sent by its path.
// The task and the completion are what a player looks back at: they stay.
void AddBarText(CGLogicPredicate* rule, const char16_t* text)
{
    // If the event or its channel data cannot be made, the rule silently goes without a bar text,
    // and the rest of the level is still written.
    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_ChanelDataEvent));
    auto* send = dynamic_cast<CGChanelDataEvent*>(event.Get());
    if (!send)
        return;
    send->m_pChanelData = CreateChanelData(nCDK_CmdString);
    if (!send->m_pChanelData)
        return;
    send->m_pChanelData->m_nHdl = nCDH_ToObject;
    send->m_pChanelData->m_nMethod = nCDM_Send;
    send->m_pChanelData->m_strAddrPath.Assign(u"wnd_border.wnd");
    send->m_pChanelData->m_strAddrObj.Assign(u"blackbar_");
    // This cast depends on CreateChanelData(nCDK_CmdString) returning the command-string kind.
    auto* command = static_cast<CGCmdStringChanelData*>(send->m_pChanelData);
    command->m_strCmd.Assign(text);
    command->m_strCmd2.Assign(kBarShowTime);
    rule->m_arrPredicateEvents.Add(send);
}


// The rule that completes the level once every puzzle's variable holds, and
// says so in the message bar.
void AddCompletion(CGLevelFrame* scene, const std::vector<CGString>& variables)
{
    // One left letter per solved variable, so the rule needs every puzzle's variable at once.
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(u"all_solved");
    for (const CGString& v : variables)
        rule->AddLeft(NamedLetter(v.c_str()));
    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdEvent));
    // The level-complete command is queued before the bar text. If the cast fails, the rule still
    // carries the bar text alone.
    if (auto* cmd = dynamic_cast<CGCmdEvent*>(event.Get())) {
        cmd->m_nCmdID = EGCEC_LevelComplete;
        cmd->m_nFrameAddr = EGEFA_ToSystem;
        cmd->m_nEventHandler = EGEHT_ToSystem;
        rule->m_arrPredicateEvents.Add(cmd);
    }
    AddBarText(rule, kSolvedText);
    scene->AddPredicate(rule);
}

bool SaveShowcase(CGLevel* level, const CGString& file)
{
    CGFile out;
    // The && stops after a failed Create, so no record is written to an unopened file.
    return out.Create(file.c_str()) && WriteRecord(*level, out, &CGLevel::WriteLevelDataToFile);
}

} // namespace

void AddTaskRule(CGLevelFrame* scene, const char16_t* textId)
{
    // The variable is stored as true in the file, so the rule can fire as soon as the scene's
    // logic runs.
    auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    v->SetName(kTaskDue);
    v->SetValue(true);
    scene->AddVariable(v.Get());
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(u"say_task");
    rule->AddLeft(NamedLetter(kTaskDue));
    AddBarText(rule, textId);
    scene->AddPredicate(rule);
}

void PuzzleShowcase::AddPuzzle(CGLevelObject* puzzle, const char16_t* name)
{
    // A null puzzle is ignored: it gets no name, no variable and no rule.
    if (!puzzle)
        return;
    puzzle->SetName(name);
    puzzle->m_nFlags |= kFlagEnable;
    // The solved bits are what WritePuzzleShowcase later tests to pick the puzzles the completion
    // rule waits for.
    puzzle->m_nAvailableFlags = (puzzle->m_nAvailableFlags | kSolvedStateBits | kFlagEnable) & ~kFlagVisible;
    m_pScene->AddChild(puzzle);
    // The caller's reference is released here, as the header's "taken over" promises.
    puzzle->Release();

    const CGString solved = SolvedName(name);
    auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    v->SetName(solved.c_str());
    m_pScene->AddVariable(v.Get());
    auto* rule = new CGLogicPredicate();
    CGString ruleName(name);
    ruleName.Append(u"_reports");
    rule->m_strPredicateName.Assign(ruleName.c_str());
    // This rule reads the puzzle's own letter and sets its solved variable. AddSolvedEvents looks
    // it up by its "<name>_reports" name.
    rule->AddLeft(NamedLetter(name));
    rule->AddRight(NamedLetter(solved.c_str()));
    m_pScene->AddPredicate(rule);
}

void PuzzleShowcase::AddScenery(CGLevelObject* object, const char16_t* name)
{
    if (!object)
        return;
    object->SetName(name);
    m_pScene->AddChild(object);
    object->Release();
}

void PuzzleShowcase::AddLabel(const char16_t* id, const ShowcaseTask& text, float x, float y, float width,
                              uint32_t argb)
{
    auto* line = new CGTextStringLevelObject();
    line->SetPosition(x, y, 1.0f);
    line->m_strFontName.Assign(u"default");
    line->m_fTextWidth = width;
    line->m_dwFontColor = argb;
    line->m_dwFontTextParams = 0x1;  // centred
    // Shown, not enabled: a click goes through it to what lies under it.
    line->m_nFlags = kFlagVisible;
    // The label's id doubles as its object name, so both point at the same strings row.
    AddScenery(line, id);
    m_labels.push_back({id, text});
}

void PuzzleShowcase::AddVariable(const char16_t* name)
{
    auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    v->SetName(name);
    m_pScene->AddVariable(v.Get());
}

void PuzzleShowcase::AddSolvedEvents(const char16_t* puzzle, std::initializer_list<CGLevelEvent*> events)
{
    // The puzzle's own rule sends them: a rule uses up what it reads, so a
    // second rule on the same puzzle or variable would race the first.
    CGString ruleName(puzzle);
    ruleName.Append(u"_reports");
    CGLogicPredicate* rule = nullptr;
    // The search stops at the first rule whose name matches, so with duplicate puzzle names only
    // the first one gets the events.
    for (int i = 0; i < m_pScene->GetPredicateCount() && !rule; ++i)
        if (CGLogicPredicate* r = m_pScene->GetPredicate(i); r && ruleName.Equals(r->GetName()))
            rule = r;
    // Each event is adopted even when no rule was found, so events for an unknown puzzle are
    // released rather than left behind.
    for (CGLevelEvent* e : events) {
        auto held = CRefPtr<CGLevelEvent>::Adopt(e);
        if (held && rule)
            rule->m_arrPredicateEvents.Add(held.Get());
    }
}

bool WritePuzzleShowcase(const char16_t* level, const ShowcaseTask& task,
                         const std::function<void(PuzzleShowcase&)>& fill)
{
    // Every kind is registered before any object is made, and before the reload step reads the
    // file back.
    RegisterEventKinds();
    RegisterSceneObjects();
    RegisterTilePuzzles();
    RegisterPlacementPuzzles();
    RegisterLogicPuzzles();
    RegisterMemoryPuzzles();
    // For example, level "showcase_pointer_tools" gives "Common\data\showcase_pointer_tools.dat".
    CGString file(u"Common\\data\\");
    file.Append(level);
    file.Append(u".dat");

    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto built = CRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetName(u"Inventory");
    auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    scene->SetName(kSceneName);
    root->AddFrame(scene.Get());
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(u"Templates");

    PuzzleShowcase showcase(holder.Get(), scene.Get());
    fill(showcase);
    std::vector<CGString> variables;
    for (int i = 0; i < scene->GetChildCount(); ++i) {
        auto child = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(i));
        // AddScenery sets no solved bits, so scenery and labels stay out of the completion rule
        // unless an object brings all those bits itself.
        if (child && (child->m_nAvailableFlags & kSolvedStateBits) == kSolvedStateBits)
            variables.push_back(SolvedName(child->GetName()));
    }
    AddCompletion(scene.Get(), variables);
    CGString taskId(level);
    taskId.Append(u"_task");
    AddTaskRule(scene.Get(), taskId.c_str());
    // The && chain stops at the first failed table write and skips the rest.
    const bool texts =
        AddToTable(u"English\\strings.loc",
                   {{taskId.c_str(), task.english}, {kSolvedText, u"Solved! Every puzzle here is done."}}) &&
        AddToTable(u"French\\strings.loc",
                   {{taskId.c_str(), task.french}, {kSolvedText, u"R\u00e9solu ! Toutes les \u00e9nigmes sont faites."}}) &&
        AddToTable(u"Common\\data\\Achievements.loc", {{kScenePath, u"1"}});
    bool labels = true;
    // Once one write fails, labels stays false and no later label is written.
    for (const PuzzleShowcase::Label& label : showcase.Labels())
        labels = labels && AddToTable(u"English\\strings.loc", {{label.id, label.text.english}}) &&
                 AddToTable(u"French\\strings.loc", {{label.id, label.text.french}});

    built->SetRootFrame(root.Get());
    built->SetTemplatesFrame(templates.Get());
    built->InitLogic();
    built->SetActiveFrame(scene.Get());
    // The level is saved only when every table write succeeded, but CleanUp runs either way.
    bool ok = texts && labels && SaveShowcase(built.Get(), file);
    built->CleanUp(nullptr);
    if (ok) {
        // The file is read back and saved again. If the load or the second save fails, ok turns
        // false, though the first file stays on disk.
        CGLevel* loaded = CGLevel::CreateFromFile(file.c_str(), holder.Get(), nullptr, nullptr);
        ok = loaded != nullptr && SaveShowcase(loaded, file);
        if (loaded) {
            loaded->CleanUp(nullptr);
            loaded->Release();
        }
    }
    return ok;
}

bool WritePicture(const char16_t* name, int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    // Pixels are stored row by row: in a 64-pixel-wide picture, (3, 2) lands at index 2 * 64 + 3 =
    // 131.
    std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<size_t>(y * width + x)] = colour(x, y);
    std::vector<uint8_t> png;
    CGString path(u"Common\\data\\");
    path.Append(name);
    CGFile file;
    // The PNG is encoded before the file is created, so a failed encode leaves no file behind.
    return qxplat::EncodePng(px.data(), width, height, true, &png) && file.Create(path.c_str()) &&
           file.WriteBytes(png.data(), static_cast<uint32_t>(png.size()));
}

} // namespace sampledata
