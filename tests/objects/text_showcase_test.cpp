// The text showcase level from the sample data, opened with the text
// resources on the data folder as its host: every object draws into its own
// rectangle, and a dialog cloned from the balloon template shows and closes
// with a click.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_variable.h"
#include "level/object_interfaces.h"
#include "level/text_resources.h"
#include "objects/balloon.h"
#include "objects/edit_string.h"
#include "objects/scene_objects.h"
#include "platform/text_convert.h"
#include "render/renderer_fixture.h"

using namespace QX20;

namespace {

// The word ChangedIn treats as undrawn. BackBuffer forces the alpha byte of every pixel to 0xFF,
// so only the colour bytes decide whether a pixel differs from it.
constexpr uint32_t kBackground = 0xFF000000u;

// Each test gets a fresh 1920 by 1080 renderer with the showcase level loaded on it. The text
// resources from the sample data act as the level's host.
class TextShowcase : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // The object and event kinds are registered before the level file is read below.
        RegisterSceneObjects();
        RegisterEventKinds();
        // If the device cannot start, ASSERT ends SetUp, so no test body runs without a renderer.
        ASSERT_NE(Start(1920, 1080), nullptr);
        const std::u16string data = qxplat::Utf8ToUtf16(QX_SAMPLE_DATA_DIR);
        // Search paths left by an earlier test are dropped first. Only the English and Common/csh
        // folders are then searched.
        ClearSearchPaths();
        AddSearchPath((data + u"/English").c_str());
        AddSearchPath((data + u"/Common/csh").c_str());
        m_res = CRefPtr<CGTextResources>::Adopt(new CGTextResources());
        ASSERT_TRUE(m_res->Init(m_r, (data + u"/Common/data").c_str()));
        // The font table is loaded before the string table. The two loads pass different flags.
        ASSERT_TRUE(m_res->LoadStringTable(u"fonts.loc", false));
        ASSERT_TRUE(m_res->LoadStringTable(u"strings.loc", true));
        // The text resources are handed to the level as its host. Its objects take their texts and
        // fonts from them.
        m_level = CRefPtr<CGLevel>::Adopt(CGLevel::CreateFromFile(u"showcase_text.dat", m_r, nullptr, m_res.Get()));
        ASSERT_NE(m_level.Get(), nullptr);
        m_scene = CRefPtr<CGLevelFrame>::Adopt(m_level->GetActiveFrame());
        ASSERT_NE(m_scene.Get(), nullptr);
        // Resources are loaded once here, so every test can draw or lay out text without loading
        // them itself.
        m_scene->LoadResources();
    }
    // Teardown runs in reverse order. The scene goes first, the level is cleaned up before the
    // resources it used are released, and the search paths are cleared before the base renderer
    // shuts down.
    void TearDown() override
    {
        m_scene.Reset();
        // m_level is null when SetUp stopped at or before creating the level.
        if (m_level)
            m_level->CleanUp(nullptr);
        m_level.Reset();
        m_res.Reset();
        ClearSearchPaths();
        RendererTest::TearDown();
    }

    // Each call clears, draws the whole level under an identity world transform and reads back the
    // result. Objects therefore land at their level coordinates in pixels. It uses EXPECT rather
    // than ASSERT because it returns a value.
    std::vector<uint32_t> DrawFrame()
    {
        m_r->Clear(1.0f);
        EXPECT_EQ(m_r->BeginScene(), S_OK);
        CGMatrix identity;
        identity.SetIdentity();
        m_r->SetWorldTransform(identity);
        m_level->Draw(m_r);
        m_r->EndScene();
        return BackBuffer();
    }

    // Returns an empty vector if the back buffer cannot be obtained. This is why the callers
    // assert that it is not empty. It also sets m_nWidth and m_nHeight, so it must run before
    // ChangedIn.
    std::vector<uint32_t> BackBuffer()
    {
        std::vector<uint32_t> px;
        qxplat::GfxSurface* back = nullptr;
        if (FAILED(m_r->GetDevice()->GetBackBuffer(0, 0, qxplat::D3DBACKBUFFER_TYPE_MONO, &back)))
            return px;
        qxplat::D3DSURFACE_DESC d;
        back->GetDesc(&d);
        qxplat::D3DLOCKED_RECT lr;
        back->LockRect(&lr, nullptr, qxplat::D3DLOCK_READONLY);
        m_nWidth = static_cast<int>(d.Width);
        m_nHeight = static_cast<int>(d.Height);
        for (UINT y = 0; y < d.Height; ++y)
            for (UINT x = 0; x < d.Width; ++x)
                px.push_back(static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] | 0xFF000000u);
        back->UnlockRect();
        back->Release();
        return px;
    }

    // Pixels inside the rectangle that differ from the cleared background.
    int ChangedIn(const std::vector<uint32_t>& px, const CGRect& rc) const
    {
        // The rectangle is clamped to the buffer and its float edges are truncated. Right and
        // bottom are exclusive. For example, {-10, 5, 20.7, 8} scans x 0..19 and y 5..7, at most
        // 60 pixels.
        int n = 0;
        for (int y = std::max(0, static_cast<int>(rc.top)); y < std::min(m_nHeight, static_cast<int>(rc.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(rc.left)); x < std::min(m_nWidth, static_cast<int>(rc.right));
                 ++x)
                n += px[static_cast<size_t>(y) * m_nWidth + x] != kBackground ? 1 : 0;
        return n;
    }

    CRefPtr<CGLevelObject> Object(const char16_t* name)
    {
        // Looks the name up among the active frame's children. The result is null when the name is
        // absent, which the tests assert against.
        return CRefPtr<CGLevelObject>::Adopt(m_scene->FindChild(name));
    }

    CRefPtr<CGTextResources> m_res;
    CRefPtr<CGLevel> m_level;
    CRefPtr<CGLevelFrame> m_scene;
    // Zero until BackBuffer has run once.
    int m_nWidth = 0;
    int m_nHeight = 0;
};

TEST_F(TextShowcase, EveryObjectDrawsInItsRectangle)
{
    const std::vector<uint32_t> px = DrawFrame();
    ASSERT_FALSE(px.empty());
    for (const char16_t* name :
         {u"show_line", u"show_msg", u"show_balloon", u"show_number", u"show_counter", u"show_edit"}) {
        CRefPtr<CGLevelObject> o = Object(name);
        ASSERT_NE(o.Get(), nullptr) << qxplat::Utf16ToUtf8(name);
        CGRect rc;
        ASSERT_TRUE(o->GetBoundingRect(rc, true)) << qxplat::Utf16ToUtf8(name);
        EXPECT_GT(rc.Width(), 0.0f) << qxplat::Utf16ToUtf8(name);
        // More than ten changed pixels is enough to show the object drew inside its own rectangle
        // and not just beside it.
        EXPECT_GT(ChangedIn(px, rc), 10) << qxplat::Utf16ToUtf8(name);
    }
    // The balloon's border tiles lie outside its box and are drawn too.
    CRefPtr<CGLevelObject> balloon = Object(u"show_balloon");
    CGRect rc;
    balloon->GetBoundingRect(rc, true);
    // This is a 32-pixel band directly under the balloon's box and as wide as the box.
    EXPECT_GT(ChangedIn(px, CGRect{rc.left, rc.bottom, rc.right, rc.bottom + 32.0f, 0.0f}), 10);
}

// The balloon's tail hangs from its bottom edge: the body opens into the tail
// (no border line across it), and the border runs on at both sides of it.
TEST_F(TextShowcase, TheBalloonsBorderRunsOnAtBothSidesOfItsTail)
{
    const std::vector<uint32_t> px = DrawFrame();
    ASSERT_FALSE(px.empty());
    CRefPtr<CGLevelObject> object = Object(u"show_balloon");
    auto* balloon = dynamic_cast<CGBalonMsgLevelObject*>(object.Get());
    ASSERT_NE(balloon, nullptr);
    // The tail type is asserted because the tail position computed below assumes a tail on the
    // bottom edge.
    ASSERT_EQ(balloon->m_nAppendixType, CGBalonMsgLevelObject::kAppendixBottomLeft);
    CGRect box;
    ASSERT_TRUE(balloon->GetBoundingRect(box, true));
    const float tile = static_cast<float>(balloon->m_nTileSize);
    // The tail's left edge slides across the box width less one tile. For example, left 100, width
    // 300, tile 32 and position 0.5 give 100 + 268 × 0.5 = 234, so the tail spans 234 to 266.
    const float tailLeft = box.left + (box.Width() - tile) * balloon->m_fAppendixPos;
    // The border line is a few pixels below the box, in the edge tiles.
    auto red = [&](float x, float y) {
        // Takes bits 16 to 23 of the ARGB word, the red byte. Below 128 is read as border and
        // above 180 as the light body.
        return static_cast<int>(px[static_cast<size_t>(y) * m_nWidth + static_cast<size_t>(x)] >> 16 & 0xFF);
    };
    int lineY = -1;
    // Scans down one tile from the box's bottom edge, 12 pixels left of the tail, and stops at the
    // first dark row.
    for (int y = static_cast<int>(box.bottom); y < static_cast<int>(box.bottom + tile) && lineY < 0; ++y)
        if (red(tailLeft - 12.0f, static_cast<float>(y)) < 128)
            lineY = y;
    ASSERT_GE(lineY, 0) << "no border line left of the tail";
    // One row below the first dark row, to sample inside the line's thickness rather than at its
    // edge.
    const float y = static_cast<float>(lineY) + 1.0f;
    EXPECT_LT(red(tailLeft - 12.0f, y), 128) << "the border left of the tail";
    EXPECT_LT(red(tailLeft + tile + 12.0f, y), 128) << "the border right of the tail";
    EXPECT_GT(red(tailLeft + tile / 2.0f, y), 180) << "the body opens into the tail";
    // The tail itself reaches on below the border.
    EXPECT_GT(ChangedIn(px, CGRect{tailLeft, y + 6.0f, tailLeft + tile, box.bottom + tile, 0.0f}), 20);
}

TEST_F(TextShowcase, ObjectsReadTheirTextsAndFonts)
{
    auto line = Object(u"show_line");
    CGRect rc;
    line->GetBoundingRect(rc, false);
    // With false as the second argument the rectangle is the line's own box, which here is exactly
    // one line tall.
    EXPECT_EQ(rc.Height(), 20.0f);  // one line of the sample font
    auto edit = Object(u"show_edit");
    EXPECT_EQ(edit->m_nFlags & kSolvedStateBits, 0u);  // "12" of "1234"
    auto number = Object(u"show_number");
    // The counter object's value, as read from the level file.
    EXPECT_EQ(GetCounterObjectValue(Object(u"show_counter").Get()), 3);
    CRefPtr<CGLevelFrame> templates = CRefPtr<CGLevelFrame>::Adopt(m_level->GetTemplatesFrame());
    // These templates live in the templates frame, not in the active scene.
    for (const char16_t* name : {u"blmsg_default", u"blmsg_DefTextHint", u"str_ispy_default"})
        EXPECT_NE(CRefPtr<CGLevelObject>::Adopt(templates->FindChild(name)).Get(), nullptr);
    EXPECT_NE(number.Get(), nullptr);
}

TEST_F(TextShowcase, TheKeysTypeIntoTheFieldAndItsLineShowsWhileItIsRight)
{
    auto field = Object(u"show_edit");
    auto* edit = dynamic_cast<CGEditStringLevelObject*>(field.Get());
    ASSERT_NE(edit, nullptr);
    auto done = Object(u"show_edit_done");
    ASSERT_NE(done.Get(), nullptr);
    // A key press as the player makes it, then a few ticks for the rules.
    auto press = [&](const char16_t* key) {
        auto button = Object(key);
        ASSERT_NE(button.Get(), nullptr);
        button->OnMouseLBtnDown(0.0f, 0.0f, 1);
        button->OnMouseLBtnUp(0.0f, 0.0f, 0);
        for (int i = 0; i < 4; ++i)
            m_level->OnTimeUpdate(0.05f);
    };
    // Typing a fifth character leaves the value at four. "21" is not right, so order matters.
    // Clear empties the field each time.
    const struct {
        const char16_t* key;
        const char* shown;
        bool right;
    } steps[] = {
        {u"show_key_clear", "", false}, {u"show_key_1", "1", false},   {u"show_key_2", "12", false},
        {u"show_key_3", "123", false},  {u"show_key_4", "1234", true}, {u"show_key_4", "1234", true},  // cut to four
        {u"show_key_clear", "", false}, {u"show_key_2", "2", false},   {u"show_key_1", "21", false},
        {u"show_key_clear", "", false}, {u"show_key_1", "1", false},   {u"show_key_2", "12", false},
        {u"show_key_3", "123", false},  {u"show_key_4", "1234", true},
    };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "key press " << ++n);
        press(step.key);
        // An empty value may have no buffer, so a null c_str() is compared as the empty string.
        EXPECT_EQ(qxplat::Utf16ToUtf8(edit->m_strValue.c_str() ? edit->m_strValue.c_str() : u""), step.shown);
        EXPECT_NE(edit->m_nFlags & kFlagVisible, 0u) << "the field shows what is typed";
        EXPECT_EQ((done->m_nFlags & kFlagVisible) != 0, step.right) << "the line says right only while it is";
    }
}

TEST_F(TextShowcase, ModalDialogFromTheTemplateShowsAndClosesWithAClick)
{
    CRefPtr<CGLevelFrame> templates = CRefPtr<CGLevelFrame>::Adopt(m_level->GetTemplatesFrame());
    CRefPtr<CGLevelObject> proto = CRefPtr<CGLevelObject>::Adopt(templates->FindChild(u"blmsg_default"));
    ASSERT_NE(proto.Get(), nullptr);
    // The template itself is left untouched. The clone is renamed so the closing variable and the
    // lookups refer to it alone.
    auto dialog = CRefPtr<CGLevelObject>::Adopt(proto->Clone());
    dialog->SetName(u"showcase_dialog");
    CGBalloonDialogSetup setup;
    setup.pszTextID = u"dlg_showcase";
    setup.pszText = m_level->GetLocString(u"dlg_showcase");
    setup.x = 512.0f;
    setup.y = 300.0f;
    setup.pszOnCloseVarName = u"showcase_dialog_closed";
    setup.blPosByAppendix = true;
    ASSERT_TRUE(SetupBalloonDialog(dialog.Get(), setup));
    // Any open modal dialog is closed before this one is added.
    m_scene->CloseModalDialogs();
    ASSERT_TRUE(m_scene->AddChild(dialog.Get()));
    // The frame's LoadResources ran in SetUp before this clone existed, so it gets its device
    // resources here.
    dialog->CreateDeviceResources(m_r, nullptr);
    // It fades in while its countdown (half a second) runs.
    for (int i = 0; i < 3; ++i)
        m_level->OnTimeUpdate(0.1f);

    const std::vector<uint32_t> before = DrawFrame();
    CGRect rc;
    dialog->GetBoundingRect(rc, true);
    EXPECT_GT(ChangedIn(before, rc), 10);

    // The click goes to the nearest object that takes input at the point.
    auto click = [&](float x, float y) {
        // Only children that are visible, enabled and take UI input qualify. The point at (100,
        // 700) lies away from where the dialog was placed, yet the dialog is what is hit.
        auto hit = CRefPtr<CGLevelObject>::Adopt(
            m_scene->ChildAtPoint(x, y, kFlagWantUI | kFlagEnable | kFlagVisible));
        if (hit)
            hit->OnMouseLBtnDown(x, y, 0);
        return hit;
    };
    // During its countdown a click does not close it.
    EXPECT_EQ(click(100.0f, 700.0f).Get(), dialog.Get());
    EXPECT_TRUE(dialog->m_nFlags & kFlagVisible);
    // This brings the total to 0.6 seconds, past the countdown, so the same click now closes it.
    for (int i = 0; i < 3; ++i)
        m_level->OnTimeUpdate(0.1f);
    EXPECT_EQ(click(100.0f, 700.0f).Get(), dialog.Get());
    EXPECT_EQ(dialog->m_nFlags & kFlagVisible, 0u);
    auto closed = CRefPtr<CGBasicLogicVariable>::Adopt(m_scene->FindVariable(u"showcase_dialog_closed"));
    ASSERT_NE(closed.Get(), nullptr);
    // The variable named in pszOnCloseVarName is set when the dialog closes.
    EXPECT_TRUE(closed->GetValue());
    // Faded out, the frame lets it go.
    for (int i = 0; i < 20; ++i)
        m_level->OnTimeUpdate(0.1f);
    // After two more seconds the frame no longer holds the dialog: IndexOfChild gives -1.
    EXPECT_EQ(m_scene->IndexOfChild(dialog.Get()), -1);
}

} // namespace
