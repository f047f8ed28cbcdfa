// The text objects' showcase: a balloon tile texture (a 4 x 4 grid of 32-pixel
// tiles), the texts in the language's "strings.loc", the system font alias in
// its "fonts.loc", and "showcase_text.dat": one object of each text class in a
// scene, and the templates the rule engine clones for its dialogs, text hints
// and the hidden-object test line.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_variable.h"
#include "objects/balloon.h"
#include "objects/counter.h"
#include "objects/edit_string.h"
#include "objects/number.h"
#include "objects/scene_objects.h"
#include "objects/text_message.h"
#include "objects/text_string.h"
#include "platform/image_encode.h"
#include "render/renderer.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

using Pairs = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

constexpr int kTile = 32;
constexpr int kAtlas = 4 * kTile;
constexpr const char16_t* kFont = u"default";

// Adds the pairs to a table of the language folder, keeping what it holds.
bool AddToTable(const char16_t* name, Pairs pairs)
{
    CStrLocTable table;
    table.Load(name, false);
    for (const auto& [key, value] : pairs)
        if (!table.SetValue(key, value))
            return false;
    CGFile file;
    return file.Create(name) && table.Write(file);
}

uint32_t Argb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// One tile's pixel: the fill is pale, the edges and corners a darker rim
// towards the outside, the tails a triangle, the ornament a dot.
uint32_t TilePixel(int col, int row, int x, int y)
{
    const uint32_t fill = Argb(235, 250, 246, 225), rim = Argb(255, 90, 70, 40), clear = 0;
    const int far = kTile - 1;
    if (row == 1 && col == 1)
        return fill;
    if (row < 3 && col < 3) {
        // Distance into the balloon from the tile's outer sides.
        const int fromLeft = col == 0 ? x : kTile, fromRight = col == 2 ? far - x : kTile;
        const int fromTop = row == 0 ? y : kTile, fromBottom = row == 2 ? far - y : kTile;
        const int d = std::min(std::min(fromLeft, fromRight), std::min(fromTop, fromBottom));
        return d < 20 ? clear : (d < 24 ? rim : fill);
    }
    if (col == 3 && row == 0)  // left / right tail, pointing right
        return x < kTile - std::abs(y - kTile / 2) * 2 ? (x < 2 ? fill : rim) : clear;
    if (col == 3 && row == 1)  // top / bottom tail, pointing down
        return y < kTile - std::abs(x - kTile / 2) * 2 ? (y < 2 ? fill : rim) : clear;
    if (col == 3 && row == 2) {  // ornament
        const int dx = x - kTile / 2, dy = y - kTile / 2;
        return dx * dx + dy * dy < 36 ? rim : clear;
    }
    // Extra corner pieces: small studs.
    return (x - kTile / 2) * (x - kTile / 2) + (y - kTile / 2) * (y - kTile / 2) < 16 ? rim : clear;
}

bool WriteTileTexture()
{
    std::vector<uint32_t> px(static_cast<size_t>(kAtlas) * kAtlas);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
            px[static_cast<size_t>(y) * kAtlas + x] = TilePixel(x / kTile, y / kTile, x % kTile, y % kTile);
    std::vector<uint8_t> png;
    CGFile file;
    return qxplat::EncodePng(px.data(), kAtlas, kAtlas, true, &png) && file.Create(u"balloon_tiles.png") &&
           file.WriteBytes(png.data(), static_cast<uint32_t>(png.size()));
}

template <class T>
T* Make(CGLevelFrame* frame, int32_t typeId, const char16_t* name)
{
    auto* o = static_cast<T*>(CreateLevelObject(typeId));
    if (!o)
        return nullptr;
    o->SetName(name);
    frame->AddChild(o);
    o->Release();
    return o;
}

void StyleBalloon(CGBalonMsgLevelObject* b, const char16_t* textId)
{
    b->m_strFontName.Assign(kFont);
    b->m_strLocID.Assign(textId);
    b->m_strTexName.Assign(u"balloon_tiles.png");
    b->m_nTileSize = kTile;
    b->m_fTextWidth = 220.0f;
    b->m_dwFontColor = 0xFF302010u;
    b->m_dwFontTextParams = 0x1;
}

CRefPtr<CGLevelFrame> NewFrame(const char16_t* name)
{
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    frame->SetName(name);
    return frame;
}

bool AddScene(CGLevelFrame* scene)
{
    auto* line = Make<CGTextStringLevelObject>(scene, LOTID_TextString, u"show_line");
    auto* message = Make<CGTxtMsgLevelObject>(scene, LOTID_TxtMsg, u"show_msg");
    auto* balloon = Make<CGBalonMsgLevelObject>(scene, LOTID_BalonMsg, u"show_balloon");
    auto* number = Make<CGNumberLevelObject>(scene, LOTID_Number, u"show_number");
    auto* counter = Make<CGCounterLevelObject>(scene, LOTID_Counter, u"show_counter");
    auto* edit = Make<CGEditStringLevelObject>(scene, LOTID_EditString, u"show_edit");
    if (!line || !message || !balloon || !number || !counter || !edit)
        return false;

    line->SetPosition(220.0f, 80.0f, 0.0f);
    line->m_strFontName.Assign(kFont);
    line->m_fTextWidth = 300.0f;
    line->m_nCounter = 3;
    line->m_dwFontColor = 0xFFFFE080u;
    line->m_dwFontTextParams = 0x1;

    message->SetPosition(560.0f, 230.0f, 0.0f);
    message->m_strFontName.Assign(kFont);
    message->m_strLocID.Assign(u"show_msg");
    message->m_fTextWidth = 260.0f;
    message->m_fBorderMarginH = 12.0f;
    message->m_fBorderMarginV = 10.0f;
    message->m_fIconMargin = 10.0f;
    message->m_dwBackColor = 0xE0203060u;
    message->m_dwBorderColor = 0xFFE0E0FFu;
    message->m_blFullScreenRect = false;
    message->m_fDelayComplete = -1.0f;
    // The icon: a number in the message's font, standing for a picture.
    auto icon = CRefPtr<CGNumberLevelObject>::Adopt(new CGNumberLevelObject());
    icon->SetName(u"show_msg_icon");
    icon->m_strFontName.Assign(kFont);
    icon->m_nValue = 7;
    icon->m_dwFontColor = 0xFFFFC040u;
    message->AddChild(icon.Get());

    balloon->SetPosition(300.0f, 470.0f, 0.0f);
    StyleBalloon(balloon, u"show_balloon");
    balloon->m_blFullScreenRect = false;
    balloon->m_nAppendixType = CGBalonMsgLevelObject::kAppendixBottomLeft;
    balloon->m_fAppendixPos = 0.2f;
    balloon->m_dwBorderColor = 0xFFFFFFFFu;
    balloon->m_fDelayComplete = -1.0f;

    number->SetPosition(860.0f, 80.0f, 0.0f);
    number->m_strFontName.Assign(kFont);
    number->m_nValue = 5;
    number->m_nTrueValue = 5;
    number->m_dwFontColor = 0xFF80FF80u;

    counter->SetPosition(820.0f, 460.0f, 0.0f);
    counter->m_strFontName.Assign(kFont);
    counter->m_nValue = 3;
    counter->m_nTotal = 10;
    counter->m_blShowTotal = true;
    counter->m_strPrefix.Assign(u"x");
    counter->m_vCounterPos = {34.0f, 34.0f, 0.0f};
    // The anchor: a small framed box.
    auto anchor = CRefPtr<CGTxtMsgLevelObject>::Adopt(new CGTxtMsgLevelObject());
    anchor->SetName(u"show_counter_anchor");
    anchor->m_strFontName.Assign(kFont);
    anchor->m_strLocID.Assign(u"show_anchor");
    anchor->m_dwBackColor = 0xFF406040u;
    anchor->m_blFullScreenRect = false;
    anchor->m_fDelayComplete = -1.0f;
    counter->AddChild(anchor.Get());

    edit->SetPosition(860.0f, 640.0f, 0.0f);
    edit->m_strFontName.Assign(kFont);
    edit->m_strValue.Assign(u"12");
    edit->m_strTrueValue.Assign(u"1234");
    edit->m_nMaxStrLen = 4;
    edit->m_dwFontColor = 0xFF80C0FFu;

    // Set when the showcase dialog closes.
    auto closed = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    closed->SetName(u"showcase_dialog_closed");
    return scene->AddVariable(closed.Get());
}

bool AddTemplates(CGLevelFrame* templates)
{
    auto* dialog = Make<CGBalonMsgLevelObject>(templates, LOTID_BalonMsg, u"blmsg_default");
    auto* hint = Make<CGBalonMsgLevelObject>(templates, LOTID_BalonMsg, u"blmsg_DefTextHint");
    auto* ispy = Make<CGTextStringLevelObject>(templates, LOTID_TextString, u"str_ispy_default");
    if (!dialog || !hint || !ispy)
        return false;
    StyleBalloon(dialog, u"blmsg_default");
    dialog->m_fDelayComplete = 0.5f;
    StyleBalloon(hint, u"blmsg_DefTextHint");
    hint->SetPosition(512.0f, 300.0f, 0.0f);
    hint->m_blModalDialogPosByTemplate = true;
    ispy->m_strFontName.Assign(kFont);
    ispy->m_fTextWidth = 400.0f;
    ispy->m_dwGreyFontColor = 0xFF808080u;
    return true;
}

bool WriteShowcaseLevel()
{
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = NewFrame(u"Inventory");
    auto scene = NewFrame(u"Showcase");
    auto templates = NewFrame(u"Templates");
    root->AddFrame(scene.Get());
    bool ok = AddScene(scene.Get()) && AddTemplates(templates.Get());
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    ok = ok && level->InitLogic();
    level->SetActiveFrame(scene.Get());
    CGFile file;
    ok = ok && file.Create(u"Common\\data\\showcase_text.dat") &&
         WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
    level->CleanUp(nullptr);
    return ok;
}

} // namespace

bool WriteTextShowcaseData()
{
    RegisterEventKinds();
    RegisterSceneObjects();
    if (!AddToTable(u"English\\fonts.loc", {{u"Font_system", u"default.tf3"}}) ||
        !AddToTable(u"English\\strings.loc", {
                                                 {u"show_line", u"Text line"},
                                                 {u"show_msg", u"A framed message sized to its text and icon"},
                                                 {u"show_balloon", u"A balloon drawn from tiles, its tail below"},
                                                 {u"show_anchor", u"#"},
                                                 {u"blmsg_default", u"..."},
                                                 {u"blmsg_DefTextHint", u"Look around the scene."},
                                                 {u"dlg_showcase", u"Click anywhere to close this dialog."},
                                             }))
        return false;
    const CGString root(g_HomeFolder);
    return WriteShowcaseLevel() && SetCurrentFolder(u"Common\\data", false) && WriteTileTexture() &&
           SetCurrentFolder(root.c_str(), false);
}

} // namespace sampledata
