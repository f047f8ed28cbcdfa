// The level file (also the saved game): the two frame trees, targets, start
// frame, default text hint, system commands and text hints, with progress
// reported to the caller between sections.

#include <new>

#include "core/file.h"
#include "core/log.h"
#include "core/record.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_vm.h"
#include "level/sys_command.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// The version written with every file. On reading, the version in the file decides which sections
// follow: 2 adds the templates frame, 3 the targets, 4 the default text hint, 5 the system
// commands and 6 the text hints. No upper bound is checked.
constexpr int32_t kLevelFileVersion = 6;
// Steps of the sections around the frames, of a total that the frames raise.
constexpr int kSectionSteps = 5;
// While writing, ReportFileProgress is called six times. The first adds nothing and the other five
// add kSectionSteps each, giving 5 × 5 = 25.
constexpr int kFixedSteps = 25;
// Each frame's Write adds this many steps. For example, a root with two child frames plus an empty
// templates frame gives 4 × (3 + 1) + 25 = 41 total steps.
constexpr int kStepsPerFrame = 4;
// The smallest records: version, type, value, empty text id; version, empty
// id, flags, no events.
constexpr uint32_t kMinTargetBytes = 16;
constexpr uint32_t kMinCommandBytes = 16;

// A missing tree counts as zero frames, so it adds no steps.
int CountFrames(const CGLevelFrame* frame) { return frame != nullptr ? frame->CountFramesRecursive() : 0; }

} // namespace

// ---------------------------------------------------------------- creating

CGLevel* CGLevel::CreateFromFile(const char16_t* name, CQXRenderer* renderer, CGSndManager* soundManager,
                                 IGLevelGUIHost* guiHost)
{
    CGFile file;
    // Fails early on a null or rejected name, or when the file cannot be opened even with the
    // fallback. The file closes when `file` goes out of scope.
    if (name == nullptr || !CheckDataFileName(name) || !file.OpenWithFallback(name, qxplat::GENERIC_READ)) {
        return nullptr;
    }
    return CreateFromOpenFile(&file, renderer, soundManager, guiHost);
}

CGLevel* CGLevel::CreateFromOpenFile(CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager,
                                     IGLevelGUIHost* guiHost)
{
    auto* level = new (std::nothrow) CGLevel();
    if (level == nullptr) {
        return nullptr;
    }
    if (!level->Load(guiHost, file, renderer, soundManager, nullptr, nullptr)) {
        // A partly read level still holds cycles between its frames.
        level->CleanUp(nullptr);
        // Release drops the creation reference only after CleanUp has broken the frame links.
        level->Release();
        return nullptr;
    }
    return level;
}

bool CGLevel::Load(IGLevelGUIHost* guiHost, CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager,
                   PFNLevelProgress progress, void* userData)
{
    // A renderer and an open file are required. The GUI host is set before any section is read.
    if (renderer == nullptr || file == nullptr || !file->IsOpen()) {
        return false;
    }
    SetGUIManager(guiHost);
    return ReadLevelDataFromFile(file, renderer, soundManager, progress, userData);
}

// ---------------------------------------------------------------- reading

bool CGLevel::ReadLevelDataFromFile(CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager,
                                    PFNLevelProgress progress, void* userData)
{
    WriteLogLine(nullptr, u"CGLevel::ReadLevelDataFromFile() started \n");
    LogIndent();
    const bool ok = ReadSections(file, renderer, soundManager, progress, userData);
    LogUnindent();
    if (ok) {
        WriteLogLine(nullptr, u"CGLevel::ReadLevelDataFromFile() ended OK\n");
    }
    return ok;
}

// What one read or write of the file needs beside the record.
struct CGLevel::FileContext {
    CQXRenderer* renderer = nullptr;
    CGSndManager* soundManager = nullptr;
    PFNLevelProgress progress = nullptr;
    void* userData = nullptr;
    int steps = 0;
    int totalSteps = 0;
    bool first = true;
};

bool CGLevel::ReadSections(CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager,
                           PFNLevelProgress progress, void* userData)
{
    if (file == nullptr || !file->IsOpen()) {
        return false;
    }
    SetRenderer(renderer);
    SetSoundManager(soundManager);
    if (renderer != nullptr) {
        renderer->SetDataFolder();
    }
    // The context lives on this stack frame. m_pFileContext points at it only for the duration of
    // ReadRecord, so Serialize and its helpers must run only inside ReadRecord or WriteRecord.
    FileContext context{renderer, soundManager, progress, userData};
    m_pFileContext = &context;
    const bool ok = ReadRecord(*this, *file);
    m_pFileContext = nullptr;
    if (!ok) {
        return false;
    }
    InitLogic();
    // The start frame path comes from the file. When it is missing or names no frame, the root
    // becomes active. The path is then cleared, since it only carries the value out of Serialize.
    if (!m_strStartFramePath.HasText() || !SetActiveFrameByPath(m_strStartFramePath.c_str())) {
        SetActiveFrame(m_pRootFrame);
    }
    m_strStartFramePath.Clear();
    // SortByZ(false) puts the greatest real Z first in both trees.
    SortFrameObjects();
    return true;
}

// Without a callback, or once the record has failed, nothing is reported and the record's state is
// returned. Reading reports the file's own read fraction. Writing reports steps done over
// totalSteps. A callback result of -1 aborts by failing the record.
bool CGLevel::ReportFileProgress(CGRecord& r)
{
    FileContext& c = *m_pFileContext;
    if (c.progress == nullptr || !r.Ok()) {
        c.first = false;
        return r.Ok();
    }
    float fraction = 0.0f;
    if (r.IsReading()) {
        fraction = r.GetFile() != nullptr ? r.GetFile()->GetReadProgress() : 0.0f;
    } else {
        // Writing: the first report comes before anything is written.
        if (!c.first) {
            // Example with totalSteps 41: the first report gives 0/41. If writing the root frame
            // then adds 12 steps, the next report adds 5 and gives 17/41.
            c.steps += kSectionSteps;
        }
        fraction = static_cast<float>(c.steps) / static_cast<float>(c.totalSteps);
    }
    c.first = false;
    return c.progress(fraction, c.userData) != -1 || r.Fail();
}

bool CGLevel::SerializeFrame(CGRecord& r, CGLevelFrame*& slot, void (CGLevel::*set)(CGLevelFrame*))
{
    // Writing stores 1 or 0 for the slot's presence. Reading takes the flag from the file, and 0
    // leaves the slot as it is.
    int32_t present = slot != nullptr ? 1 : 0;
    if (!r.Int32(present) || present == 0) {
        return r.Ok();
    }
    FileContext& c = *m_pFileContext;
    CGFile* file = r.GetFile();
    if (file == nullptr) {
        return r.Fail();
    }
    if (r.IsWriting()) {
        return slot->Write(file, c.progress, c.userData, c.totalSteps, &c.steps) || r.Fail();
    }
    auto* frame = new (std::nothrow) CGLevelFrame();
    if (frame == nullptr) {
        return r.Fail();
    }
    (this->*set)(frame);
    frame->Release();
    return slot->Read(file, c.renderer, c.soundManager, this, c.progress, c.userData) || r.Fail();
}

template <class T>
bool CGLevel::SerializeList(CGRecord& r, CGRefArray<T>& list, uint32_t minItemBytes)
{
    // On reading, `count` is replaced by the file's value. The smallest item size goes with it to
    // r.Count.
    int32_t count = static_cast<int32_t>(list.GetCount());
    if (!r.Count(count, minItemBytes)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (r.IsWriting()) {
            if (!list.ObjectAt(static_cast<uint32_t>(i))->Serialize(r)) {
                return r.Fail();
            }
            continue;
        }
        auto* item = new (std::nothrow) T();
        if (item == nullptr) {
            return r.Fail();
        }
        // Only an item that read fully is finished by OnItemRead and added. A failing item is
        // dropped and fails the whole record, but items read before it stay in the list.
        const bool read = item->Serialize(r);
        if (read) {
            OnItemRead(item);
            list.AddObject(item);
        }
        item->Release();
        if (!read) {
            return r.Fail();
        }
    }
    return true;
}

// A read target gets its display text by looking up its text id through the level's localisation.
void CGLevel::OnItemRead(CGTargetString* target) { target->m_strText.Assign(GetLocString(target->m_strTextID.c_str())); }

bool CGLevel::Serialize(CGRecord& r)
{
    // A file cut short fails as a whole: the sections carry no lengths, so
    // nothing after a short field can be trusted.
    int32_t version = kLevelFileVersion;
    // On reading, `version` becomes the file's value, and the section tests below use it.
    if (!r.Int32(version) || !ReportFileProgress(r)) {
        return false;
    }
    const auto uversion = static_cast<uint32_t>(version);
    if (!SerializeFrame(r, m_pRootFrame, &CGLevel::SetRootFrame) || !ReportFileProgress(r)) {
        return false;
    }
    if (uversion >= 2 &&
        (!SerializeFrame(r, m_pTemplatesFrame, &CGLevel::SetTemplatesFrame) || !ReportFileProgress(r))) {
        return false;
    }
    if (uversion >= 3 && (!SerializeList(r, m_arrTargets, kMinTargetBytes) || !ReportFileProgress(r))) {
        return false;
    }
    // Files older than version 2 carry no templates frame, so an empty one with the standard name
    // is made and the level always has one after reading.
    if (r.IsReading() && m_pTemplatesFrame == nullptr) {
        auto* templates = new (std::nothrow) CGLevelFrame();
        if (templates == nullptr) {
            return r.Fail();
        }
        templates->SetName(kTemplatesFrameName);
        SetTemplatesFrame(templates);
        templates->Release();
    }
    // Writing saves the active frame's path through m_strStartFramePath and clears it afterwards.
    // Reading leaves the path there for ReadSections. These Int32 and String results are not
    // checked here; a failure shows in the r.Ok() test before the system commands, or in the final
    // r.Ok().
    int32_t present = m_pActiveFrame != nullptr ? 1 : 0;
    if (r.IsWriting() && m_pActiveFrame != nullptr) {
        m_pActiveFrame->GetPath(m_strStartFramePath);
    }
    r.Int32(present);
    if (present != 0) {
        r.String(m_strStartFramePath);
    }
    if (r.IsWriting()) {
        m_strStartFramePath.Clear();
    }
    if (uversion >= 4) {
        r.String(m_strDefaultTextHint);
    }
    if (uversion >= 5 && (!r.Ok() || !SerializeList(r, m_arrSysCommands, kMinCommandBytes) || !ReportFileProgress(r))) {
        return false;
    }
    if (uversion >= 6) {
        // The text-hint list is created on demand when the file says one is present. An allocation
        // failure fails the record.
        present = m_pTextHints != nullptr ? 1 : 0;
        if (!r.Int32(present)) {
            return false;
        }
        if (present != 0) {
            if (m_pTextHints == nullptr) {
                m_pTextHints = new (std::nothrow) CTxtHelpArray();
            }
            if (m_pTextHints == nullptr || !m_pTextHints->Serialize(r)) {
                return r.Fail();
            }
        }
        if (!ReportFileProgress(r)) {
            return false;
        }
    }
    return r.Ok();
}

void CGLevel::SortFrameObjects()
{
    if (m_pRootFrame != nullptr) {
        m_pRootFrame->SortByZ(false);
    }
    if (m_pTemplatesFrame != nullptr) {
        m_pTemplatesFrame->SortByZ(false);
    }
}

// ---------------------------------------------------------------- writing

bool CGLevel::PrepareWrite(int* stepCount)
{
    // Without a logic VM, the method returns false and leaves `stepCount` untouched. Otherwise the
    // VM is prepared for saving and the frame steps are counted.
    if (m_pLogicVM == nullptr) {
        return false;
    }
    m_pLogicVM->PrepareSave();
    if (stepCount != nullptr) {
        *stepCount = kStepsPerFrame * (CountFrames(m_pRootFrame) + CountFrames(m_pTemplatesFrame));
    }
    return true;
}

bool CGLevel::WriteLevelDataToFile(CGFile* file, PFNLevelProgress progress, void* userData)
{
    if (file == nullptr || !file->IsOpen()) {
        return false;
    }
    // The result is ignored.
    PrepareWrite(nullptr);
    // The frames add their steps whether or not there was an engine to
    // prepare, so the total counts them always and the fraction stays in 0..1.
    FileContext context{nullptr, nullptr, progress, userData};
    // Example: a root with two child frames and no templates frame gives 4 × 3 + 25 = 37 total
    // steps.
    context.totalSteps = kStepsPerFrame * (CountFrames(m_pRootFrame) + CountFrames(m_pTemplatesFrame)) + kFixedSteps;
    m_pFileContext = &context;
    const bool ok = WriteRecord(*this, *file);
    m_pFileContext = nullptr;
    return ok;
}

} // namespace QX20
