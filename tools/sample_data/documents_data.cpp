// The game's documents: the language list with a second language beside
// English, a story book per language (the second one stored only under its
// fallback name) and a strategy guide per language with its screenshots.

#include <cstdint>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "platform/image_encode.h"
#include "sample_data.h"

namespace sampledata {

namespace {

// UTF-16 little-endian with a byte-order mark, as the documents are stored.
bool WriteText(const char16_t* name, const std::u16string& text)
{
    // Each UTF-16 unit is split low byte first, so 'ç' (0x00E7) becomes E7 00, matching the FF FE
    // mark pushed before it.
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    QX20::CGFile file;
    // The whole buffer is built before the file is created, and WriteBytes runs only if Create
    // succeeds.
    return file.Create(name) && file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Fills the other language's table with the keys it lacks, in the first
// language's words; the texts it has already (translated by the writer
// that made them) stay. An empty table (the hints) adds nothing.
bool CopyTable(const char16_t* from, const char16_t* to)
{
    // The results of both Load calls are not checked, so a table that fails to load is merged as
    // whatever the object holds afterwards.
    QX20::CStrLocTable source, table;
    source.Load(from, false);
    table.Load(to, false);
    // Keys go by index in the source's order; a key the target already answers is skipped, so its
    // existing translation is never overwritten.
    for (int i = 0; i < source.GetCount(); ++i)
        if (!table.GetValue(source.GetKeyAt(i)) && !table.SetValue(source.GetKeyAt(i), source.GetValueAt(i)))
            return false;
    // The target is rewritten as a whole after the merge, and only if every SetValue succeeded;
    // the first failure returns false before Create.
    QX20::CGFile file;
    return file.Create(to) && table.Write(file);
}

// A small screenshot: a frame in one colour around a lighter field.
bool WriteScreen(const char16_t* name, uint32_t colour)
{
    // A 160 x 120 picture with an 8-pixel frame leaves a 144 x 104 field inside.
    constexpr int kW = 160, kH = 120;
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool frame = x < 8 || y < 8 || x >= kW - 8 || y >= kH - 8;
            // OR-ing with 0xFF808080 sets the top bit of each channel, so 0xFF305080 becomes
            // 0xFFB0D080 inside its frame.
            px[static_cast<size_t>(y) * kW + x] = frame ? colour : (colour | 0xFF808080u);
        }
    std::vector<uint8_t> bytes;
    QX20::CGFile file;
    // Encoding runs first, so a failed encode returns false without creating the file.
    return qxplat::EncodePng(px.data(), kW, kH, false, &bytes) && file.Create(name) &&
           file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The list that WriteDocumentsData stores as languages.xml: one default entry and one for the
// folder that CopyTable and the French story fill.
const char16_t kLanguages[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
    u"<LANGUAGES version=\"1\">\r\n"
    u"\t<LANG title=\"English\" folder=\"English\" default=\"1\"/>\r\n"
    u"\t<LANG title=\"Fran\u00e7ais\" folder=\"French\"></LANG>\r\n"
    u"</LANGUAGES>\r\n";

// One language's texts of the story book.
struct StoryTexts {
    // One title per chapter, in chapter order: prologue, cellar, roof.
    const char16_t* titles[3];
    const char16_t* opening;
    const char16_t* silence;
    const char16_t* caption;
    const char16_t* key;
    const char16_t* cold;
    const char16_t* ending;
    const char16_t* shore;
};

// The initialisers follow the struct's field order, so reordering a field moves the text to
// another page.
const StoryTexts kEnglishStory = {{u"The lamp", u"The cellar", u"The roof"},
                                  u"The lamp in the tower had gone out.",
                                  u"Nobody in the village would say why.",
                                  u"The tower at dusk",
                                  u"A key under the third step.",
                                  u"The cellar was cold and smelled of old lamp oil.",
                                  u"The lamp burns again.",
                                  u"From the shore the whole village can see it."};
const StoryTexts kFrenchStory = {{u"La lampe", u"La cave", u"Le toit"},
                                 u"La lampe de la tour s'\u00e9tait \u00e9teinte.",
                                 u"Personne au village ne voulait dire pourquoi.",
                                 u"La tour au cr\u00e9puscule",
                                 u"Une cl\u00e9 sous la troisi\u00e8me marche.",
                                 u"La cave \u00e9tait froide et sentait la vieille huile.",
                                 u"La lampe brille de nouveau.",
                                 u"Depuis la rive, tout le village la voit."};

// Texts are inserted without escaping, so a text holding '<' or '&' would break the markup; both
// story tables avoid them.
std::u16string Story(const StoryTexts& t)
{
    std::u16string s = u"<STORY version=\"1\">\r\n";
    s += u"<CHAPTER id=\"prologue\">\r\n";
    s += u"\t<PAGE template=\"sheet_text\" title=\"";
    // titles[0] heads both prologue pages, the text page and the picture page.
    s += t.titles[0];
    s += u"\"><TEXT ctrl_id=\"stext_left\">";
    s += t.opening;
    s += u"</TEXT><TEXT ctrl_id=\"stext_right\">";
    s += t.silence;
    s += u"</TEXT></PAGE>\r\n";
    s += u"\t<PAGE template=\"sheet_picture\" title=\"";
    s += t.titles[0];
    s += u"\"><TEXT ctrl_id=\"stext_caption\">";
    s += t.caption;
    s += u"</TEXT></PAGE>\r\n";
    s += u"</CHAPTER>\r\n<CHAPTER id=\"cellar\">\r\n\t<PAGE template=\"sheet_text\" title=\"";
    s += t.titles[1];
    s += u"\"><TEXT ctrl_id=\"stext_left\">";
    s += t.key;
    s += u"</TEXT><TEXT ctrl_id=\"stext_right\">";
    s += t.cold;
    s += u"</TEXT></PAGE>\r\n";
    s += u"</CHAPTER>\r\n<CHAPTER id=\"roof\">\r\n\t<PAGE template=\"sheet_text\" title=\"";
    s += t.titles[2];
    // Only the roof's left text is padded by a line break and two spaces before and a line break
    // after it.
    s += u"\"><TEXT ctrl_id=\"stext_left\">\r\n  ";
    s += t.ending;
    s += u"\r\n</TEXT><TEXT ctrl_id=\"stext_right\">";
    s += t.shore;
    s += u"</TEXT></PAGE>\r\n";
    s += u"</CHAPTER>\r\n</STORY>\r\n";
    return s;
}

// One language's texts of the strategy guide.
struct GuideTexts {
    // village and tower appear twice in Guide, as contents entries and as chapter headings, which
    // keeps the two equal.
    const char16_t* heading;
    const char16_t* village;
    const char16_t* tower;
    const char16_t* key;
    const char16_t* cellar;
    const char16_t* smith;
    const char16_t* lamp;
};

const GuideTexts kEnglishGuide = {u"Walkthrough",
                                  u"The village",
                                  u"The tower",
                                  u"Take the key from under the third step.",
                                  u"Open the cellar.",
                                  u"Talk to the smith twice.",
                                  u"Light the lamp with the oil from the cellar."};
const GuideTexts kFrenchGuide = {u"Solution",
                                 u"Le village",
                                 u"La tour",
                                 u"Prenez la cl\u00e9 sous la troisi\u00e8me marche.",
                                 u"Ouvrez la cave.",
                                 u"Parlez deux fois au forgeron.",
                                 u"Allumez la lampe avec l'huile de la cave."};

// The document in its pieces, the language's texts between the tags. The
// chapters' headings repeat the contents' entries, which they must equal.
std::u16string Guide(const GuideTexts& t)
{
    // The pointers alternate fixed markup and texts, and they are joined in array order.
    const char16_t* pieces[] = {
        u"<toc version=\"1\">\r\n\t<h2>", t.heading, u"</h2>\r\n\t<ul><li>", t.village, u"</li><li>", t.tower,
        u"</li></ul>\r\n</toc>\r\n<guide version=\"1\">\r\n<chapter id=\"village\">\r\n\t<h2>", t.village,
        u"</h2>\r\n"
        u"\t<page>\r\n"
        u"\t\t<img src=\"village_1.png\" position=\"0\"/>\r\n"
        u"\t\t<img src=\"village_2.png\" position=\"1\"></img>\r\n"
        u"\t\t<ul><li>",
        t.key, u"</li><li>", t.cellar, u"</li></ul>\r\n\t</page>\r\n\t<page>\r\n\t\t<ul><li>", t.smith,
        u"</li></ul>\r\n\t</page>\r\n</chapter>\r\n<chapter id=\"tower\">\r\n\t<h2>", t.tower,
        u"</h2>\r\n"
        u"\t<page>\r\n"
        u"\t\t<img src=\"tower_1.png\" position=\"0\"/>\r\n"
        u"\t\t<img src=\"tower_2.png\" position=\"1\"/>\r\n"
        u"\t\t<img src=\"tower_3.png\" position=\"2\"/>\r\n"
        u"\t\t<img src=\"tower_4.png\" position=\"3\"/>\r\n"
        u"\t\t<ul><li>",
        t.lamp, u"</li></ul>\r\n\t</page>\r\n</chapter>\r\n</guide>\r\n"};
    std::u16string s;
    // Pieces are appended in order; every pointer in the array comes from a literal or a
    // GuideTexts field.
    for (const char16_t* piece : pieces)
        s += piece;
    return s;
}

} // namespace

bool WriteDocumentsData()
{
    // The folders are made before any write, since every file below goes into one of them; English
    // is read from and written to here but not made.
    if (!MakeFolder(u"French") || !MakeFolder(u"StrategyGuide\\English\\screens") ||
        !MakeFolder(u"StrategyGuide\\French\\screens"))
        return false;
    // Each of the three tables is merged from English into French, and the first failure stops the
    // rest.
    for (const char16_t* table : {u"strings.loc", u"fonts.loc", u"txt_hint.loc"}) {
        const std::u16string from = std::u16string(u"English\\") + table;
        const std::u16string to = std::u16string(u"French\\") + table;
        if (!CopyTable(from.c_str(), to.c_str()))
            return false;
    }
    // Six screens, named as the guide's img tags reference them, each with its own frame colour.
    const struct {
        const char16_t* name;
        uint32_t colour;
    } screens[] = {{u"village_1.png", 0xFF305080u}, {u"village_2.png", 0xFF406030u}, {u"tower_1.png", 0xFF603030u},
                   {u"tower_2.png", 0xFF605030u},   {u"tower_3.png", 0xFF303060u},   {u"tower_4.png", 0xFF306060u}};
    // Each language's guide finds its screenshots in its own folder.
    for (const char16_t* language : {u"English", u"French"})
        for (const auto& s : screens) {
            // For example StrategyGuide\English\screens\village_1.png; each language gets its own
            // copy of all six.
            const std::u16string name =
                std::u16string(u"StrategyGuide\\") + language + u"\\screens\\" + s.name;
            if (!WriteScreen(name.c_str(), s.colour))
                return false;
        }
    // The && chain writes the files in order and stops at the first failure, so the files after it
    // are not written.
    return WriteText(u"languages.xml", kLanguages) &&
           WriteText(u"English\\story.xml", Story(kEnglishStory)) &&
           // Only the fallback name: the loaders find it through the extension table.
           WriteText(u"French\\story.ctf", Story(kFrenchStory)) &&
           WriteText(u"StrategyGuide\\English\\guide.xml", Guide(kEnglishGuide)) &&
           WriteText(u"StrategyGuide\\French\\guide.xml", Guide(kFrenchGuide));
}

} // namespace sampledata
