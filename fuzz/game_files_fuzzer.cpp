// The game's own files: the language list, the strategy guide and the story
// book read through their loaders and paged through from the end of the
// fuzzed document, and player profiles listed, loaded, saved back and reset
// in a per-user folder of their own.
//
// The first byte picks the reader: 0 languages, 1 guide, 2 story book,
// 3 profile; the second is a reading position.

#include <memory>

#include "core/book_progress.h"
#include "core/guide_position.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "game/documents/lang_list.h"
#include "game/documents/story_book.h"
#include "game/documents/strategy_guide.h"
#include "game/profile_list.h"
#include "game/user_profile.h"

using namespace QX20;

namespace {

// The byte splits into a section and a page: at % 8 - 1 gives -1 to 6, and at / 8 gives 0 to 31.
// For example, at = 19 gives (2, 2).
void Guide(uint8_t at)
{
    auto guide = CRefPtr<CGStrategyGuideXML>::Adopt(new CGStrategyGuideXML);
    if (!guide->Load())
        return;
    guide->SetPosition(CGSGPosition(at % 8 - 1, at / 8));
    // Both walks are capped at 64 steps each way, and each page visited reads its texts and image
    // sources.
    for (int i = 0; i < 64 && guide->HasNext(); ++i) {
        guide->NextPage();
        guide->GetPageNumber();
        for (int t = 0; t < guide->GetTextCount(); ++t)
            guide->GetText(t);
        for (int k = 0; k < guide->GetImageCount(); ++k)
            guide->GetImageAttribute(k, u"src");
    }
    for (int i = 0; i < 64 && guide->HasPrev(); ++i)
        guide->PrevPage();
}

// The byte fills the progress: bit 0 selects by-list, the chapters are at / 16 and at % 16, the
// entry count is at % 7 and the page is at / 32. For example, at = 53 gives by-list, chapters 3
// and 5, 4 entries and page 1.
void Book(uint8_t at)
{
    auto book = CRefPtr<CGBook>::Adopt(new CGBook);
    if (!book->Load())
        return;
    CGBookProgress progress;
    progress.m_blByList = (at & 1) != 0;
    progress.AddChapter(at / 16);
    progress.AddChapter(at % 16);
    progress.m_nEntryCount = at % 7;
    progress.m_nCurPage = at / 32;
    book->SetProgress(progress);
    for (int i = 0; i < 64 && book->HasNext(); ++i) {
        book->NextPage();
        book->GetPageAttribute(u"template");
        for (int t = 0; t < book->GetTextCount(); ++t) {
            book->GetTextCtrlID(t);
            book->GetText(t);
        }
    }
    for (int i = 0; i < 64 && book->HasPrev(); ++i)
        book->PrevPage();
}

void Profile(uint8_t at)
{
    // The profile folder is pointed at the data folder so the scan finds fuzz.udt. It is cleared
    // again at the end.
    SetUserProfileFolder(qxfuzz::DataFolder());
    if (ScanUserProfiles() > 0) {
        bool damaged = false;
        std::unique_ptr<CUserProfile> profile(LoadUserProfile(g_arrUserProfiles.PtrAt(0)->m_strName.c_str(), &damaged));
        if (profile) {
            // The loaded profile is saved under a second name, and bits 0 to 2 of the byte then
            // choose which resets run.
            profile->Save(u"again.udt");
            if (at & 1)
                profile->ResetMainCampaign();
            if (at & 2)
                profile->ResetBonusCampaign();
            if (at & 4)
                profile->DeletePendingFiles();
            profile->FreeLists();
        }
        // The list is checked for entries again before a name is taken for deletion.
        if (at & 8)
            DeleteUserProfile(g_arrUserProfiles.GetCount() > 0 ? g_arrUserProfiles.PtrAt(0)->m_strName.c_str() : u"");
    }
    FreeUserProfileList();
    SetUserProfileFolder(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    // pick indexes kNames, so each reader finds its input under the file name it loads. Both bytes
    // read 0 when the input is too short.
    const uint8_t pick = in.TakeByte() % 4;
    const uint8_t at = in.TakeByte();
    static const char16_t* const kNames[] = {u"languages.xml", u"guide.xml", u"story.xml", u"fuzz.udt"};
    if (!qxfuzz::PutFile(kNames[pick], in.data, in.size))
        return 0;
    switch (pick) {
    case 0: {
        auto langs = CRefPtr<CLangXmlParser>::Adopt(new CLangXmlParser);
        if (langs->Load())
            CRefPtr<CLang>::Adopt(langs->GetDefault());
        break;
    }
    case 1:
        Guide(at);
        break;
    case 2:
        Book(at);
        break;
    default:
        Profile(at);
        break;
    }
    return 0;
}
