// The readers of the game's three documents: the shared attribute reader, the
// language list, the strategy guide with its paging, and the story book with
// its reading progress; and the sample documents, whole and cut anywhere.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/book_progress.h"
#include "core/file.h"
#include "core/guide_position.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "game/documents/lang_list.h"
#include "game/documents/story_book.h"
#include "game/documents/strategy_guide.h"
#include "game/documents/xml_text.h"
#include "platform/text_convert.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

using Pairs = std::map<std::u16string, std::u16string>;

// Copies every key and value of the table into a std::map, so a whole case can be checked with one
// EXPECT_EQ; the map orders by key, so the check does not depend on the table's own order.
Pairs TableOf(const CStrLocTable& table)
{
    Pairs out;
    for (int i = 0; i < table.GetCount(); ++i)
        out[table.GetKeyAt(i)] = table.GetValueAt(i);
    return out;
}

// Converts to UTF-8 for readable gtest messages. A null pointer becomes the text "(null)", so an
// expected null and a returned null compare equal, and a null never reaches the converter.
std::string Narrow(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string("(null)"); }

// Builds a CGXmlText over exactly the given units. The length is passed, so a zero unit inside the
// text is kept. EXPECT is used rather than ASSERT because ASSERT cannot appear in a function that
// returns a value.
std::unique_ptr<CGXmlText> Doc(const std::u16string& text)
{
    auto doc = std::make_unique<CGXmlText>();
    EXPECT_TRUE(doc->Assign(text.data(), static_cast<int>(text.size())));
    return doc;
}

// UTF-16 little-endian with a byte-order mark.
std::string FileBytes(const std::u16string& text)
{
    // Starts with the bytes FF FE, then writes each unit low byte first, e.g. u'<' (0x003C)
    // becomes 0x3C, 0x00.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Each case gives the text after a tag name, the most units the reader may look at, the pairs
// expected and the units consumed. For the first case, " title=\"A\"" is 10 units and "
// folder=\"b\"" is 11, which makes 21; the closing '>' is also counted, giving 22. In the last
// case, with a maximum of 11, the reader reaches the second '2' of b's value but not its closing
// quote, so b is not stored.
TEST(XmlAttributes, ReadsPairsUpToTheTagsEnd)
{
    struct Case {
        const char* what;
        std::u16string text;
        int max;
        Pairs pairs;
        int consumed;
    };
    const Case cases[] = {
        {"two pairs, then the tag ends", u" title=\"A\" folder=\"b\">rest", 100,
         {{u"title", u"A"}, {u"folder", u"b"}}, 22},
        {"'>' inside a value", u"v=\"a>b\" w=\"c\">x", 100, {{u"v", u"a>b"}, {u"w", u"c"}}, 14},
        {"single quotes delimit nothing", u"title='x'>", 100, {}, 10},
        {"after '=' everything waits for a double quote", u"title='x' folder=\"y\">", 100, {{u"title", u"y"}}, 21},
        {"a name without value is dropped", u"a=\"1\" checked>", 100, {{u"a", u"1"}}, 14},
        {"the '/' of an empty tag is never stored", u"src=\"p.png\"/>tail", 100, {{u"src", u"p.png"}}, 13},
        {"the maximum stops the reader", u"title=\"abcdef\">", 9, {}, 9},
        {"a repeated name keeps the later value", u"a=\"1\" a=\"2\">", 100, {{u"a", u"2"}}, 12},
        {"blanks and stray '=' between pairs", u" \t\r\n= a = \"1\">", 100, {{u"a", u"1"}}, 14},
        {"a zero unit ends the text", std::u16string(u"a=\"1\"\0 b=\"2\">", 13), 100, {{u"a", u"1"}}, 5},
        {"an empty value is stored", u"a=\"\" b=\"2\">", 100, {{u"a", u""}, {u"b", u"2"}}, 11},
        {"a value cut by the maximum is dropped", u"a=\"1\" b=\"22\">", 11, {{u"a", u"1"}}, 11},
    };
    // A fresh table for each case keeps pairs from one case out of the next.
    for (const Case& c : cases) {
        auto table = CRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
        EXPECT_EQ(ParseXmlAttributes(c.text.data(), c.max, table.Get()), c.consumed) << c.what;
        EXPECT_EQ(TableOf(*table), c.pairs) << c.what;
        // Without a table the same characters are examined.
        EXPECT_EQ(ParseXmlAttributes(c.text.data(), c.max, nullptr), c.consumed) << c.what;
    }
    // A null text reads nothing and returns 0.
    EXPECT_EQ(ParseXmlAttributes(nullptr, 10, nullptr), 0);
}

// Names in descending order, each twice, read over a table that holds some
// already: the pairs come out in key order, and of equal names the later one
// in the tag wins, over the table's own pair too.
TEST(XmlAttributes, ManyPairsComeOutSortedWithTheLaterValueOfEachName)
{
    // Each name is written twice, from n04999 down to n00000, first with "first" and then with
    // "second". The reader's table must sort them itself, and the second value must replace the
    // first. snprintf gives e.g. ` n00042="` for i = 42.
    constexpr int kNames = 5000;
    std::u16string text;
    for (const char16_t* value : {u"first", u"second"})
        for (int i = kNames - 1; i >= 0; --i) {
            char name[16];
            std::snprintf(name, sizeof(name), " n%05d=\"", i);
            text += qxplat::Utf8ToUtf16(name) + value + u'"';
        }
    // The last n00007 comes after all 10000 pairs. The "/>" ends the tag, so the whole text is
    // consumed and the returned count equals the text size.
    text += u" n00007=\"last\"/>";
    auto table = CRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    // n00003 is set before reading and must be overwritten. "zz" is not in the tag, must survive,
    // and sorts after every "n" key, which keeps indexes 0 to 4999 for the n names.
    ASSERT_TRUE(table->SetValue(u"n00003", u"before"));
    ASSERT_TRUE(table->SetValue(u"zz", u"kept"));
    EXPECT_EQ(ParseXmlAttributes(text.data(), static_cast<int>(text.size()), table.Get()),
              static_cast<int>(text.size()));
    // 5000 distinct n names plus "zz" gives 5001; both the duplicates and the preset n00003
    // collapse into existing keys.
    ASSERT_EQ(table->GetCount(), kNames + 1);
    // Each key must compare strictly less than the next, which proves both that the keys are
    // sorted and that none is repeated.
    for (int i = 1; i < table->GetCount(); ++i)
        ASSERT_LT(CGString(table->GetKeyAt(i - 1)).Compare(table->GetKeyAt(i)), 0) << i;
    // With the keys sorted and "zz" last, index i holds name n%05d of i. Only n00007 carries
    // "last"; every other name, n00003 included, carries "second".
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(Narrow(table->GetValueAt(i)), i == 7 ? "last" : "second") << i;
    EXPECT_EQ(Narrow(table->GetValue(u"zz")), "kept");
}

// One expected entry: title, folder and default flag.
struct LangRow {
    const char16_t* title;
    const char16_t* folder;
    bool def;
};

TEST(LanguageList, DocumentsAsTheReaderUnderstandsThem)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<LangRow> langs;
        const char16_t* defaultTitle;
    };
    // In these cases default="0" and default="x" read as false, while "1" and "2" read as true.
    // GetDefault gives the first true entry, so B wins over C. An entry read from an unterminated
    // <LANG ...> tag, a tag outside LANGUAGES, or a list without its closing element is not kept.
    const Case cases[] = {
        {"no default",
         u"<LANGUAGES><LANG title=\"English\" folder=\"English\"/><LANG title=\"Deutsch\" folder=\"German\"/></LANGUAGES>",
         {{u"English", u"English", false}, {u"Deutsch", u"German", false}}, nullptr},
        {"two defaults: the first wins",
         u"<LANGUAGES v=\"1\">\r\n <LANG title=\"A\" folder=\"a\" default=\"0\"/>\r\n <LANG title=\"B\" folder=\"b\" "
         u"default=\"1\"/>\r\n <LANG title=\"C\" folder=\"c\" default=\"2\"/>\r\n</LANGUAGES>",
         {{u"A", u"a", false}, {u"B", u"b", true}, {u"C", u"c", true}}, u"B"},
        {"closed by </LANG>, content ignored",
         u"<LANGUAGES><LANG title=\"A\" folder=\"a\" default=\"1\">text</LANG></LANGUAGES>", {{u"A", u"a", true}}, u"A"},
        {"a tag with no end mark ends the list",
         u"<LANGUAGES><LANG title=\"A\" folder=\"a\"/><LANG title=\"B\" folder=\"b\"></LANGUAGES>",
         {{u"A", u"a", false}}, nullptr},
        {"no LANGUAGES element", u"<LANG title=\"A\" folder=\"a\"/>", {}, nullptr},
        {"an unterminated list", u"<LANGUAGES><LANG title=\"A\" folder=\"a\"/>", {}, nullptr},
        {"a tag after the list is no entry",
         u"<LANGUAGES></LANGUAGES><LANG title=\"A\" folder=\"a\" default=\"1\"/>", {}, nullptr},
        {"missing attributes and a title in single quotes",
         u"<LANGUAGES><LANG default=\"x\" title='A'/></LANGUAGES>", {{u"", u"", false}}, nullptr},
    };
    for (const Case& c : cases) {
        auto langs = CRefPtr<CLangXmlParser>::Adopt(new CLangXmlParser);
        // Doc(c.text) is a temporary that lives until the end of this statement, so ParseText
        // works on it while it exists.
        langs->ParseText(*Doc(c.text));
        ASSERT_EQ(langs->GetCount(), static_cast<int>(c.langs.size())) << c.what;
        for (size_t i = 0; i < c.langs.size(); ++i) {
            const CLang* lang = langs->GetAt(static_cast<int>(i));
            EXPECT_EQ(Narrow(lang->m_strTitle.c_str()), Narrow(c.langs[i].title)) << c.what;
            EXPECT_EQ(Narrow(lang->m_strFolder.c_str()), Narrow(c.langs[i].folder)) << c.what;
            EXPECT_EQ(lang->m_blDefault, c.langs[i].def) << c.what;
        }
        // Adopt takes over the reference that GetDefault returns; it is null when no entry is
        // marked default.
        auto def = CRefPtr<CLang>::Adopt(langs->GetDefault());
        // Because Narrow maps null to "(null)", cases with no default compare the same way as the
        // others.
        EXPECT_EQ(Narrow(def ? def->m_strTitle.c_str() : nullptr), Narrow(c.defaultTitle)) << c.what;
        if (def) {
            EXPECT_EQ(def->GetRefCount(), 2);  // the list's and the caller's
        }
    }
}

// Tests in this fixture write files with Put, inherited from qxtest::FileLayerTest, before Load
// looks for them.
class DocumentFiles : public qxtest::FileLayerTest {
protected:
    DocumentFiles() : FileLayerTest(true) {}
};

TEST_F(DocumentFiles, LanguagesLoadedTwiceAreListedTwiceAndTheFallbackNameServes)
{
    auto langs = CRefPtr<CLangXmlParser>::Adopt(new CLangXmlParser);
    // With no languages.ctf written yet, Load fails and the list stays empty.
    EXPECT_FALSE(langs->Load());
    EXPECT_EQ(langs->GetCount(), 0);

    // The file is named languages.ctf and holds the same UTF-16 little-endian bytes that FileBytes
    // builds.
    Put("languages.ctf", FileBytes(u"<LANGUAGES><LANG title=\"A\" folder=\"a\" default=\"1\"/></LANGUAGES>"));
    ASSERT_TRUE(langs->Load());
    ASSERT_TRUE(langs->Load());
    // A second Load appends rather than replaces, so the single entry is listed twice until Clear
    // empties the list.
    EXPECT_EQ(langs->GetCount(), 2);
    langs->Clear();
    EXPECT_EQ(langs->GetCount(), 0);

    // An empty file is no document.
    Put("guide.xml", std::string());
    // The empty guide.xml just written is what this guide's Load finds, and it fails on it.
    auto guide = CRefPtr<CGStrategyGuideXML>::Adopt(new CGStrategyGuideXML);
    EXPECT_FALSE(guide->Load());
}

// Two chapters of the contents; the guide has pages of 0, 3 and 4 pictures,
// a page without a list before one with a list, and a chapter the contents lack.
const char16_t kGuide[] =
    u"<toc id=\"t\"><h2>Contents</h2><ul><li>First</li><li>Second</li></ul></toc>\r\n"
    u"<guide version=\"2\">\r\n"
    u"<chapter id=\"c1\"><h2>First</h2>\r\n"
    u" <page n=\"0\"><ul><li>no pictures</li></ul></page>\r\n"
    u" <page n=\"1\"><img src=\"a.png\" position=\"0\"/><img src=\"b.png\" position=\"1\"></img>"
    u"<img src=\"c.png\" position=\"2\"/><ul><li>one</li><li> two </li></ul></page>\r\n"
    u"</chapter>\r\n"
    u"<chapter><h2>Missing</h2><page><ul><li>lost</li></ul></page></chapter>\r\n"
    u"<chapter id=\"c2\"><h2>Second</h2>\r\n"
    u" <page><img src=\"d0.png\" position=\"0\"/><img src=\"d1.png\" position=\"1\"/><img src=\"d2.png\" "
    u"position=\"2\"/><img src=\"d3.png\" position=\"3\"/><ul><li>four</li></ul></page>\r\n"
    u" <page><img src=\"e.png\" position=\"5\"/></page>\r\n"
    u" <page><ul><li>last</li></ul></page>\r\n"
    u"</chapter>\r\n"
    u"</guide>\r\n";

// Each call parses kGuide into a new guide, so one test's position changes never reach another
// test.
CRefPtr<CGStrategyGuideXML> Guide()
{
    auto guide = CRefPtr<CGStrategyGuideXML>::Adopt(new CGStrategyGuideXML);
    guide->ParseText(*Doc(kGuide));
    return guide;
}

// The toc's h2 becomes the title, and the toc's and the guide element's attributes are read into
// one attribute table. The chapter without an id ("Missing") is not kept, so only two chapters
// remain, and index 2 gives a null title.
TEST(StrategyGuide, ChaptersPagesPicturesAndTexts)
{
    auto guide = Guide();
    EXPECT_EQ(Narrow(guide->m_strTitle.c_str()), "Contents");
    EXPECT_EQ(Narrow(guide->GetAttributes().GetValue(u"id")), "t");
    EXPECT_EQ(Narrow(guide->GetAttributes().GetValue(u"version")), "2");
    ASSERT_EQ(guide->GetChapterCount(), 2);
    EXPECT_EQ(Narrow(guide->GetChapterTitle(0)), "First");
    EXPECT_EQ(Narrow(guide->GetChapterTitle(1)), "Second");
    EXPECT_EQ(guide->GetChapterTitle(2), nullptr);
    EXPECT_EQ(Narrow(guide->GetChapter(1)->m_Attributes.GetValue(u"id")), "c2");

    // One row per page: its chapter and page index, the number it should carry, its counts, its
    // first text and its second picture's src.
    struct Page {
        int chapter, page, number, images, texts;
        const char16_t* firstText;
        const char16_t* secondSrc;
    };
    // Page numbers run 0 to 4 across both chapters. An img closed by </img> still counts as a
    // picture. The page whose only img has position 5 has one picture and no text.
    const Page pages[] = {
        {0, 0, 0, 0, 1, u"no pictures", nullptr}, {0, 1, 1, 3, 2, u"one", u"b.png"},
        {1, 0, 2, 4, 1, u"four", u"d1.png"},      {1, 1, 3, 1, 0, nullptr, nullptr},
        {1, 2, 4, 0, 1, u"last", nullptr},
    };
    // On a page without texts or without a second picture, GetText(0) and GetImageAttribute(1,
    // ...) give null, compared through Narrow's "(null)".
    for (const Page& p : pages) {
        guide->SetPosition(CGSGPosition(p.chapter, p.page));
        const std::string at = std::to_string(p.chapter) + "/" + std::to_string(p.page);
        EXPECT_EQ(guide->GetPageNumber(), p.number) << at;
        EXPECT_EQ(guide->GetImageCount(), p.images) << at;
        EXPECT_EQ(guide->GetTextCount(), p.texts) << at;
        EXPECT_EQ(Narrow(guide->GetText(0)), Narrow(p.firstText)) << at;
        EXPECT_EQ(Narrow(guide->GetImageAttribute(1, u"src")), Narrow(p.secondSrc)) << at;
    }
    // On page 1 of chapter 0, the blanks around " two " are kept, and position is returned as the
    // text "2". Text index 2, picture index 3 and the unknown attribute "alt" all give null.
    guide->SetPosition(CGSGPosition(0, 1));
    EXPECT_EQ(Narrow(guide->GetText(1)), " two ");
    EXPECT_EQ(Narrow(guide->GetImageAttribute(2, u"position")), "2");
    EXPECT_EQ(guide->GetText(2), nullptr);
    EXPECT_EQ(guide->GetImageAttribute(3, u"src"), nullptr);
    EXPECT_EQ(guide->GetImageAttribute(0, u"alt"), nullptr);
}

TEST(StrategyGuide, PositionsAreClampedIntoTheGuide)
{
    struct Case {
        CGSGPosition in, out;
    };
    // For {5, 9}, chapter 5 is beyond the two chapters and becomes 1, and page 9 is beyond that
    // chapter's three pages (0 to 2), so it becomes 2. A negative page becomes 0.
    const Case cases[] = {
        {{-1, 0}, {-1, 0}},  // the contents
        {{-1, 7}, {-1, 7}},  // no chapter: the page is left alone
        {{5, 9}, {1, 2}},    // beyond the guide: its last chapter's last page
        {{0, -3}, {0, 0}},
        {{0, 2}, {0, 1}},    // a page the chosen chapter lacks: its last
        {{1, 2}, {1, 2}},
    };
    auto guide = Guide();
    for (const Case& c : cases) {
        guide->SetPosition(c.in);
        EXPECT_EQ(guide->m_Position.m_nChapter, c.out.m_nChapter) << c.in.m_nChapter << "/" << c.in.m_nPage;
        EXPECT_EQ(guide->m_Position.m_nPage, c.out.m_nPage) << c.in.m_nChapter << "/" << c.in.m_nPage;
    }
    // An empty guide has no chapter to show.
    auto empty = CRefPtr<CGStrategyGuideXML>::Adopt(new CGStrategyGuideXML);
    // With no chapters, even chapter 3 becomes -1, the contents. There the guide offers no next
    // page, no text and no chapter title.
    empty->SetPosition(CGSGPosition(3, 3));
    EXPECT_EQ(empty->m_Position.m_nChapter, -1);
    EXPECT_FALSE(empty->HasNext());
    EXPECT_EQ(empty->GetTextCount(), 0);
    EXPECT_EQ(empty->GetChapterTitle(), nullptr);
}

TEST(StrategyGuide, PagingRunsAcrossChaptersAndStopsAtBothEnds)
{
    auto guide = Guide();
    // The first page of the first chapter has nothing before it.
    guide->SetPosition(CGSGPosition(0, 0));
    EXPECT_FALSE(guide->HasPrev());
    std::vector<int> numbers = {guide->GetPageNumber()};
    // Paging forward crosses from page 1 of chapter 0 to page 0 of chapter 1 without a gap in the
    // page numbers.
    while (guide->HasNext()) {
        guide->NextPage();
        numbers.push_back(guide->GetPageNumber());
    }
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(guide->m_Position.m_nChapter, 1);
    EXPECT_EQ(guide->m_Position.m_nPage, 2);
    guide->NextPage();  // not offered at the end: nothing moves
    EXPECT_EQ(guide->GetPageNumber(), 4);

    std::vector<int> back;
    // Paging backward retraces the same pages. The PrevPage call after the loop, at the first
    // page, leaves the position at 0/0.
    while (guide->HasPrev()) {
        guide->PrevPage();
        back.push_back(guide->GetPageNumber());
    }
    EXPECT_EQ(back, (std::vector<int>{3, 2, 1, 0}));
    guide->PrevPage();
    EXPECT_EQ(guide->m_Position.m_nChapter, 0);
    EXPECT_EQ(guide->m_Position.m_nPage, 0);

    // From the contents there is nothing to page to.
    guide->SetPosition(CGSGPosition(-1, 0));
    // At chapter -1, neither direction is offered.
    EXPECT_FALSE(guide->HasNext());
    EXPECT_FALSE(guide->HasPrev());
}

// Chapters of 2, 1, 1 and 2 pages.
const char16_t kStory[] =
    u"<STORY name=\"s\">\r\n"
    u"<CHAPTER id=\"0\"><PAGE template=\"p0a\" title=\"Zero\"><TEXT ctrl_id=\"t1\">  first\r\n text  </TEXT>"
    u"<TEXT ctrl_id=\"t2\">second</TEXT></PAGE><PAGE template=\"p0b\"></PAGE></CHAPTER>\r\n"
    u"<CHAPTER id=\"1\"><PAGE template=\"p1a\" title=\"One\"><TEXT ctrl_id=\"x\">one</TEXT></PAGE></CHAPTER>\r\n"
    u"<CHAPTER id=\"2\"><PAGE template=\"p2a\"></PAGE></CHAPTER>\r\n"
    u"<CHAPTER id=\"3\"><PAGE template=\"p3a\"></PAGE><PAGE template=\"p3b\"><TEXT>bare</TEXT></PAGE></CHAPTER>\r\n"
    u"</STORY>\r\n";

// Each call parses kStory into a new book with four chapters.
CRefPtr<CGBook> Book()
{
    auto book = CRefPtr<CGBook>::Adopt(new CGBook);
    book->ParseText(*Doc(kStory));
    return book;
}

// List mode with the chapters opened in this order, at the first one's first page.
void ByList(CGBookProgress& p, std::initializer_list<int> chapters)
{
    // Only the list mode, the chapter list and the entry are set here; m_nCurPage keeps whatever
    // CGBookProgress starts with.
    p.m_blByList = true;
    for (int c : chapters)
        p.AddChapter(c);
    p.m_nCurEntry = 0;
}

void SetByList(CGBook& book, std::initializer_list<int> chapters)
{
    CGBookProgress p;
    ByList(p, chapters);
    book.SetProgress(p);
}

// The templates of every page from the current one to the end.
std::vector<std::string> PageWalk(CGBook& book)
{
    // Starts with the current page and calls NextPage while HasNext allows it. A page without a
    // template attribute shows as "(null)". The book is left on the last page reached.
    std::vector<std::string> seen = {Narrow(book.GetPageAttribute(u"template"))};
    while (book.HasNext()) {
        book.NextPage();
        seen.push_back(Narrow(book.GetPageAttribute(u"template")));
    }
    return seen;
}

TEST(StoryBook, TextsKeepTheirBlanksAndPagesTheirNumbers)
{
    // Chapters of 2, 1, 1 and 2 pages give six pages, numbered 0 to 5 in document order across the
    // chapters, as the loop below checks.
    auto book = Book();
    ASSERT_EQ(book->GetChapterCount(), 4);
    EXPECT_EQ(Narrow(book->GetAttributes().GetValue(u"name")), "s");
    SetByList(*book, {0});
    EXPECT_EQ(Narrow(book->GetPageAttribute(u"title")), "Zero");
    ASSERT_EQ(book->GetTextCount(), 2);
    // The text keeps its leading and trailing blanks and its line break exactly as written.
    EXPECT_EQ(Narrow(book->GetText(0)), "  first\r\n text  ");
    EXPECT_EQ(Narrow(book->GetTextCtrlID(1)), "t2");
    EXPECT_EQ(Narrow(book->GetText(1)), "second");
    // Text index 2 on a two-text page, and ctrl id index -1, both give null.
    EXPECT_EQ(book->GetText(2), nullptr);
    EXPECT_EQ(book->GetTextCtrlID(-1), nullptr);
    int number = 0;
    for (int c = 0; c < book->GetChapterCount(); ++c)
        for (uint32_t i = 0; i < book->GetChapter(c)->m_arrPages.GetCount(); ++i)
            EXPECT_EQ(book->GetChapter(c)->m_arrPages.ObjectAt(i)->m_nNumber, number++);
    EXPECT_EQ(number, 6);
}

TEST(StoryBook, ListModeShowsChaptersInOpeningOrder)
{
    auto book = Book();
    // The list {3, 1} shows chapter 3's two pages and then chapter 1's one page; chapters 0 and 2
    // are never reached. After the walk, the current entry is index 1, the second listed chapter.
    SetByList(*book, {3, 1});
    EXPECT_FALSE(book->HasPrev());
    EXPECT_EQ(PageWalk(*book), (std::vector<std::string>{"p3a", "p3b", "p1a"}));
    EXPECT_EQ(book->GetProgress().m_nCurEntry, 1);
    // Stepping back from the first page of entry 1 lands on the last page of entry 0, not its
    // first.
    book->PrevPage();
    EXPECT_EQ(Narrow(book->GetPageAttribute(u"template")), "p3b");  // the previous chapter's last page
    EXPECT_EQ(Narrow(book->GetText(0)), "bare");
    // The TEXT in p3b has no ctrl_id, so its id is null while its text is still read.
    EXPECT_EQ(book->GetTextCtrlID(0), nullptr);
}

TEST(StoryBook, ChaptersBeyondTheBookAreItsLastAndPagesAreClamped)
{
    auto book = Book();
    CGBookProgress progress;
    // Chapter 9 is beyond the four chapters and is lowered to the last, 3. Page 5 is beyond that
    // chapter's two pages and is lowered to 1, which shows p3b.
    ByList(progress, {9, 1});
    progress.m_nCurPage = 5;
    book->SetProgress(progress);
    EXPECT_EQ(book->GetProgress().m_arrChapters.IntAt(0), 3);
    EXPECT_EQ(book->GetProgress().m_nCurPage, 1);
    EXPECT_EQ(Narrow(book->GetPageAttribute(u"template")), "p3b");
    // The copy handed in is left as it was.
    EXPECT_EQ(progress.m_arrChapters.IntAt(0), 9);

    // A book without chapters: nothing to show, nothing to page to.
    auto empty = CRefPtr<CGBook>::Adopt(new CGBook);
    // In a book without chapters, the listed chapter 2 is lowered to 0. No page exists, so no
    // attribute can be read and no next page is offered.
    SetByList(*empty, {2});
    EXPECT_EQ(empty->GetProgress().m_arrChapters.IntAt(0), 0);
    EXPECT_FALSE(empty->HasNext());
    EXPECT_EQ(empty->GetPageAttribute(u"template"), nullptr);
}

TEST(StoryBook, CountModeEndsAtTheOpenCountOrTheBooksEnd)
{
    struct Case {
        int open;
        std::vector<std::string> pages;
    };
    // m_nEntryCount is the number of chapters open from the first one. With 1 only chapter 0's
    // pages are shown, with 2 chapter 1 is added, and 9 is cut to the book's four chapters.
    const Case cases[] = {
        {1, {"p0a", "p0b"}},
        {2, {"p0a", "p0b", "p1a"}},
        {9, {"p0a", "p0b", "p1a", "p2a", "p3a", "p3b"}},
    };
    for (const Case& c : cases) {
        auto book = Book();
        CGBookProgress progress;
        progress.m_nEntryCount = c.open;
        book->SetProgress(progress);
        EXPECT_EQ(PageWalk(*book), c.pages) << c.open;
    }
    // An entry beyond the open count is lowered to it.
    auto book = Book();
    CGBookProgress progress;
    progress.m_nEntryCount = 2;
    progress.m_nCurEntry = 7;
    book->SetProgress(progress);
    // The entry is lowered to the open count itself, 2, not to 1.
    EXPECT_EQ(book->GetProgress().m_nCurEntry, 2);
}

// Reads the file and pairs its bytes low byte first into units; a trailing odd byte is dropped. No
// byte-order mark is removed, so if the file starts with one it becomes the first unit.
std::u16string SampleDocument(const std::string& relative)
{
    const std::string bytes = qxtest::ReadFileBytes(std::string(QX_SAMPLE_DATA_DIR) + "/" + relative);
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return text;
}

TEST(SampleDocuments, EveryPrefixParsesCleanly)
{
    const std::u16string langs = SampleDocument("languages.xml");
    const std::u16string guide = SampleDocument("StrategyGuide/English/guide.xml");
    const std::u16string story = SampleDocument("English/story.xml");
    ASSERT_FALSE(langs.empty());
    ASSERT_FALSE(guide.empty());
    ASSERT_FALSE(story.empty());
    // Every prefix, from one unit to the whole text, is parsed and then paged or walked. Each
    // count is checked against the same bound the whole document gives in the load test below: 2
    // languages, 2 guide chapters, 3 story chapters.
    for (size_t n = 1; n <= langs.size(); ++n) {
        auto parser = CRefPtr<CLangXmlParser>::Adopt(new CLangXmlParser);
        parser->ParseText(*Doc(langs.substr(0, n)));
        EXPECT_LE(parser->GetCount(), 2);
    }
    for (size_t n = 1; n <= guide.size(); ++n) {
        auto g = CRefPtr<CGStrategyGuideXML>::Adopt(new CGStrategyGuideXML);
        g->ParseText(*Doc(guide.substr(0, n)));
        // Position 9/9 is clamped to the last page; at most 8 PrevPage steps then walk back over
        // whatever was read.
        g->SetPosition(CGSGPosition(9, 9));
        for (int i = 0; i < 8 && g->HasPrev(); ++i)
            g->PrevPage();
        EXPECT_LE(g->GetChapterCount(), 2);
    }
    for (size_t n = 1; n <= story.size(); ++n) {
        auto b = CRefPtr<CGBook>::Adopt(new CGBook);
        b->ParseText(*Doc(story.substr(0, n)));
        // The list {0, 1, 2} names chapters that a short prefix may lack; SetProgress lowers them
        // into the book before PageWalk runs.
        SetByList(*b, {0, 1, 2});
        PageWalk(*b);
        EXPECT_LE(b->GetChapterCount(), 3);
    }
}

// The same file fixture under its own name for the load of the sample folder.
class SampleDocumentLoad : public DocumentFiles {};

TEST_F(SampleDocumentLoad, TheSampleDocumentsLoadThroughTheLanguageFolders)
{
    const std::u16string root = qxplat::Utf8ToUtf16(QX_SAMPLE_DATA_DIR);
    // With the sample folder as the current folder, the languages Load reads it from there.
    ASSERT_TRUE(SetCurrentFolder(root.c_str(), true));
    auto langs = CRefPtr<CLangXmlParser>::Adopt(new CLangXmlParser);
    ASSERT_TRUE(langs->Load());
    ASSERT_EQ(langs->GetCount(), 2);
    auto def = CRefPtr<CLang>::Adopt(langs->GetDefault());
    ASSERT_TRUE(def);
    EXPECT_EQ(Narrow(def->m_strFolder.c_str()), "English");

    // For each language, the search paths are emptied and then set to the language folder, its
    // guide folder and that guide's screens folder, so that the book and guide Loads below find
    // that language's files.
    for (int i = 0; i < langs->GetCount(); ++i) {
        const std::u16string folder = langs->GetAt(i)->m_strFolder.c_str();
        // As the game finds them after a switch to the language.
        ClearSearchPaths();
        ASSERT_TRUE(AddSearchPath((root + u"/" + folder).c_str()));
        ASSERT_TRUE(AddSearchPath((root + u"/StrategyGuide/" + folder).c_str()));
        ASSERT_TRUE(AddSearchPath((root + u"/StrategyGuide/" + folder + u"/screens").c_str()));
        for (const char16_t* table : {u"strings.loc", u"fonts.loc", u"txt_hint.loc"})
            EXPECT_TRUE(std::filesystem::exists(qxplat::Utf16ToUtf8(root + u"/" + folder + u"/" + table)))
                << Narrow(table);
        auto book = CRefPtr<CGBook>::Adopt(new CGBook);
        ASSERT_TRUE(book->Load()) << Narrow(folder.c_str());
        EXPECT_EQ(book->GetChapterCount(), 3);
        // Chapters 0 and 2 together give three pages in each language.
        SetByList(*book, {0, 2});
        EXPECT_EQ(PageWalk(*book).size(), 3u);
        // Each language has its own story text.
        EXPECT_EQ(Narrow(book->GetText(0)), folder == u"French" ? "\r\n  La lampe brille de nouveau.\r\n"
                                                                : "\r\n  The lamp burns again.\r\n");

        // Each language has its own guide, in its words, with its screenshots beside it.
        auto guide = CRefPtr<CGStrategyGuideXML>::Adopt(new CGStrategyGuideXML);
        ASSERT_TRUE(guide->Load()) << Narrow(folder.c_str());
        ASSERT_EQ(guide->GetChapterCount(), 2);
        EXPECT_EQ(Narrow(guide->GetChapterTitle(1)), folder == u"French" ? "La tour" : "The tower");
        // Chapter 1, page 0 of each guide has one text and four pictures, and each picture's src
        // must name a file in that language's screens folder.
        guide->SetPosition(CGSGPosition(1, 0));
        ASSERT_EQ(guide->GetTextCount(), 1);
        EXPECT_EQ(Narrow(guide->GetText(0)), folder == u"French" ? "Allumez la lampe avec l'huile de la cave."
                                                                 : "Light the lamp with the oil from the cellar.");
        ASSERT_EQ(guide->GetImageCount(), 4);
        for (int i = 0; i < guide->GetImageCount(); ++i) {
            const char16_t* src = guide->GetImageAttribute(i, u"src");
            ASSERT_NE(src, nullptr);
            EXPECT_TRUE(std::filesystem::exists(
                qxplat::Utf16ToUtf8(root + u"/StrategyGuide/" + folder + u"/screens/" + src)))
                << Narrow(src);
        }
    }
}

} // namespace
