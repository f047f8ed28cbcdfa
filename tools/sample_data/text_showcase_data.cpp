// The text objects' showcase: a balloon tile texture (a 4 x 4 grid of 32-pixel
// tiles), the texts in the language's "strings.loc", the system font alias in
// its "fonts.loc", and "showcase_text.dat": one object of each text class in a
// scene, and the templates the rule engine clones for its dialogs, text hints
// and the hidden-object test line. The edit string fills from command strings
// only: a row of keys below it sends them (a digit each, and "cmd_clean"), and
// rules show a line while it holds its true value.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "objects/balloon.h"
#include "objects/button_object.h"
#include "objects/counter.h"
#include "objects/edit_string.h"
#include "objects/number.h"
#include "objects/scene_objects.h"
#include "objects/text_message.h"
#include "objects/text_string.h"
#include "platform/image_encode.h"
#include "render/renderer.h"
#include "level_task.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kTextTile = 32;
constexpr int kAtlas = 4 * kTextTile;
constexpr const char16_t* kFont = u"default";
// The keypad's middle key, and the step from key to key.
constexpr float kKeypadX = 600.0f, kKeypadY = 560.0f, kKeyStep = 52.0f;

uint32_t TextArgb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// A tail tile, drawn over the edge tile where the tail hangs: `out` runs away
// from the balloon, `across` along its edge. The edge's own fill band shows
// through, the border line goes on at both sides, and between them the body
// opens into a pale triangle outlined in the border's colour.
uint32_t TailPixel(int out, int across)
{
    const uint32_t fill = TextArgb(235, 250, 246, 225), rim = TextArgb(255, 90, 70, 40), clear = 0;
    // The edge tiles' bands, counted from the balloon: fill, then the border line.
    constexpr int kFillBand = 8, kLineEnd = 12, kOutline = 6;
    if (out < kFillBand)
        return clear;
    // Twice the distance inside the triangle's sides (its apex at the far side).
    const int inside = (kTextTile - out) - std::abs(2 * across - (kTextTile - 1));
    if (inside > kOutline)
        return fill;
    if (inside > 0)
        return rim;
    return out < kLineEnd ? rim : clear;
}

// One tile's pixel: the fill is pale, the edges and corners a darker rim
// towards the outside, the tails a triangle, the ornament a dot.
uint32_t TextTilePixel(int col, int row, int x, int y)
{
    const uint32_t fill = TextArgb(235, 250, 246, 225), rim = TextArgb(255, 90, 70, 40), clear = 0;
    const int far = kTextTile - 1;
    if (row == 1 && col == 1)
        return fill;
    if (row < 3 && col < 3) {
        // Distance into the balloon from the tile's outer sides.
        const int fromLeft = col == 0 ? x : kTextTile, fromRight = col == 2 ? far - x : kTextTile;
        const int fromTop = row == 0 ? y : kTextTile, fromBottom = row == 2 ? far - y : kTextTile;
        const int d = std::min(std::min(fromLeft, fromRight), std::min(fromTop, fromBottom));
        return d < 20 ? clear : (d < 24 ? rim : fill);
    }
    if (col == 3 && row == 0)  // left / right tail, pointing right
        return TailPixel(x, y);
    if (col == 3 && row == 1)  // top / bottom tail, pointing down
        return TailPixel(y, x);
    if (col == 3 && row == 2) {  // ornament
        const int dx = x - kTextTile / 2, dy = y - kTextTile / 2;
        return dx * dx + dy * dy < 36 ? rim : clear;
    }
    // Extra corner pieces: small studs.
    return (x - kTextTile / 2) * (x - kTextTile / 2) + (y - kTextTile / 2) * (y - kTextTile / 2) < 16 ? rim : clear;
}

bool WriteTileTexture()
{
    std::vector<uint32_t> px(static_cast<size_t>(kAtlas) * kAtlas);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
            px[static_cast<size_t>(y) * kAtlas + x] =
                TextTilePixel(x / kTextTile, y / kTextTile, x % kTextTile, y % kTextTile);
    std::vector<uint8_t> png;
    CGFile file;
    return qxplat::EncodePng(px.data(), kAtlas, kAtlas, true, &png) && file.Create(u"balloon_tiles.png") &&
           file.WriteBytes(png.data(), static_cast<uint32_t>(png.size()));
}

template <class T>
T* MakeText(CGLevelFrame* frame, int32_t typeId, const char16_t* name)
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
    b->m_nTileSize = kTextTile;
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

// A line of the language's strings (its name is its text id), drawn over
// whatever lies below it but never clicked.
CGTextStringLevelObject* AddLabel(CGLevelFrame* scene, const char16_t* name, float x, float y, uint32_t argb)
{
    auto* label = MakeText<CGTextStringLevelObject>(scene, LOTID_TextString, name);
    if (!label)
        return nullptr;
    label->SetPosition(x, y, 1.0f);
    label->m_strFontName.Assign(kFont);
    label->m_fTextWidth = 420.0f;
    label->m_dwFontColor = argb;
    label->m_dwFontTextParams = 0x1;
    label->m_nFlags = kFlagVisible;
    label->m_nAvailableFlags |= kFlagVisible;
    return label;
}

// An event that sets a variable of the sender's frame.
CGLevelEvent* SetEditVariable(const char16_t* name, bool value)
{
    auto* e = static_cast<CGLogicVarEvent*>(CreateLevelEvent(EGLEID_LogicVarEvent));
    if (!e)
        return nullptr;
    e->m_strLOID.Assign(name);
    e->m_nCmdID = EGLVO_Set;
    e->m_blValue = value;
    return e;
}

// The line under the keys follows the field: one rule shows it when the
// field holds its true value, the other hides it once the field changes
// (C, or a new entry). A rule that runs takes the solved and Visible bits of
// the objects in its condition, so each gives the field back what it took,
// and "edit_right" remembers that the line is shown.
bool AddEditRules(CGLevelFrame* scene)
{
    auto right = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    right->SetName(u"edit_right");
    right->SetValue(false);
    if (!scene->AddVariable(right.Get()))
        return false;

    auto* solved = new CGLogicPredicate();
    solved->m_strPredicateName.Assign(u"edit_solved");
    solved->AddLeft(SimpleLetter(u"show_edit", false));
    solved->AddLeft(SimpleLetter(u"edit_right", true));
    solved->AddRight(SimpleLetter(u"show_edit", false));  // still right, and seen
    solved->m_arrPredicateEvents.Adopt(SetEditVariable(u"edit_right", true));
    solved->m_arrPredicateEvents.Adopt(ShowEvent(u"show_edit_done", true));
    scene->AddPredicate(solved);

    auto* changed = new CGLogicPredicate();
    changed->m_strPredicateName.Assign(u"edit_changed");
    changed->AddLeft(SimpleLetter(u"show_edit", true));
    changed->AddLeft(SimpleLetter(u"edit_right", false));
    changed->m_arrPredicateEvents.Adopt(ShowEvent(u"show_edit", true));
    changed->m_arrPredicateEvents.Adopt(ShowEvent(u"show_edit_done", false));
    scene->AddPredicate(changed);
    return true;
}

// The keys under the edit string, each sending its command to it, and the
// rules that show a line while it holds its true value.
bool AddEditKeys(CGLevelFrame* scene, CQXRenderer* holder)
{
    const struct {
        const char16_t* name;
        const char16_t* command;
        const char16_t* label;
    } keys[] = {{u"show_key_1", u"1", u"show_key_1_text"}, {u"show_key_2", u"2", u"show_key_2_text"},
                {u"show_key_3", u"3", u"show_key_3_text"}, {u"show_key_4", u"4", u"show_key_4_text"},
                {u"show_key_clear", u"cmd_clean", u"show_key_clear_text"}};
    // A keypad in the middle of the lower half: clear of the in-game frame's
    // strip, sparks and buttons, which take no clicks through them.
    float x = kKeypadX - 2.0f * kKeyStep;
    for (const auto& k : keys) {
        auto key = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
        key->SetName(k.name);
        key->SetRawPosition(x, kKeypadY, 10.0f);
        key->SetGeometry(CGButtonLevelObject::kStateNormal,
                         DrawableSquarePicture(holder, k.name, 20, u"panel.jpg").Get());
        key->SetGeometry(CGButtonLevelObject::kStateOver, DrawableSquarePicture(holder, k.name, 20, u"glow.png").Get());
        key->SetGeometry(CGButtonLevelObject::kStateClick,
                         DrawableSquarePicture(holder, k.name, 18, u"glow.png").Get());
        key->m_arrOnClickEvents.Adopt(CommandTo(u"show_edit", k.command));
        scene->AddChild(key.Get());
        if (!AddLabel(scene, k.label, x, kKeypadY - 4.0f, 0xFFFFFFFFu))
            return false;
        x += kKeyStep;
    }
    if (!AddLabel(scene, u"show_edit_help", kKeypadX, kKeypadY - 140.0f, 0xFFFFE080u))
        return false;
    CGTextStringLevelObject* done = AddLabel(scene, u"show_edit_done", kKeypadX, kKeypadY + 40.0f, 0xFF80FF80u);
    if (!done)
        return false;
    // Narrower than the others: at this height the frame's sparks start at x 800.
    done->m_fTextWidth = 380.0f;
    done->m_nFlags = 0;
    return AddEditRules(scene);
}

bool AddScene(CGLevelFrame* scene, CQXRenderer* holder)
{
    auto* line = MakeText<CGTextStringLevelObject>(scene, LOTID_TextString, u"show_line");
    auto* message = MakeText<CGTxtMsgLevelObject>(scene, LOTID_TxtMsg, u"show_msg");
    auto* balloon = MakeText<CGBalonMsgLevelObject>(scene, LOTID_BalonMsg, u"show_balloon");
    auto* number = MakeText<CGNumberLevelObject>(scene, LOTID_Number, u"show_number");
    auto* counter = MakeText<CGCounterLevelObject>(scene, LOTID_Counter, u"show_counter");
    auto* edit = MakeText<CGEditStringLevelObject>(scene, LOTID_EditString, u"show_edit");
    if (!line || !message || !balloon || !number || !counter || !edit)
        return false;

    line->SetPosition(240.0f, 160.0f, 0.0f);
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

    number->SetPosition(860.0f, 200.0f, 0.0f);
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

    edit->SetPosition(kKeypadX, kKeypadY - 70.0f, 0.0f);
    edit->m_strFontName.Assign(kFont);
    edit->m_strValue.Assign(u"12");
    edit->m_strTrueValue.Assign(u"1234");
    edit->m_nMaxStrLen = 4;
    edit->m_dwFontColor = 0xFF80C0FFu;
    if (!AddEditKeys(scene, holder))
        return false;

    // Set when the showcase dialog closes.
    auto closed = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    closed->SetName(u"showcase_dialog_closed");
    return scene->AddVariable(closed.Get());
}

bool AddTemplates(CGLevelFrame* templates)
{
    auto* dialog = MakeText<CGBalonMsgLevelObject>(templates, LOTID_BalonMsg, u"blmsg_default");
    auto* hint = MakeText<CGBalonMsgLevelObject>(templates, LOTID_BalonMsg, u"blmsg_DefTextHint");
    auto* ispy = MakeText<CGTextStringLevelObject>(templates, LOTID_TextString, u"str_ispy_default");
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
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    bool ok = AddScene(scene.Get(), holder.Get()) && AddTemplates(templates.Get()) &&
              AddLevelTask(scene.Get(), u"showcase_text", u"Type 1234 on the keys, C clears",
                           u"Tapez 1234 sur les touches, C efface");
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
                                                 {u"show_key_1_text", u"1"},
                                                 {u"show_key_2_text", u"2"},
                                                 {u"show_key_3_text", u"3"},
                                                 {u"show_key_4_text", u"4"},
                                                 {u"show_key_clear_text", u"C"},
                                                 {u"show_edit_help", u"Enter 1234 with the keys, C clears"},
                                                 {u"show_edit_done", u"1234: right"},
                                             }))
        return false;
    const CGString root(g_HomeFolder);
    return WriteShowcaseLevel() && SetCurrentFolder(u"Common\\data", false) && WriteTileTexture() &&
           SetCurrentFolder(root.c_str(), false);
}

} // namespace sampledata
