// The four-state geometry button: states under the mouse, the disabled
// state, hit tests and bounds over its pictures, its record against bytes
// written by hand, duplicates and the editor table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "exp_test_records.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"
#include "renderer_fixture.h"
#include "support/recording_material.h"

using namespace QX20;
using qxtest::LeRecord;

namespace {

// A w x h square of two faces at (x, y), named.
CRefPtr<CGExpSimpleGeometry> Square(const char16_t* name, float x, float y, float w, float h)
{
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(name);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    // Opaque blue in ARGB, which the drawing test finds in the presented frame as 0x0000FF.
    const uint32_t c = 0xFF0000FFu;
    // The top-left, top-right and bottom-left corners. The second face below shares the diagonal
    // and fills the rest, with u and v spanning 0 to 1 across the square.
    group->AddFace({{{x, y, 0, c, 0, 0}, {x + w, y, 0, c, 1, 0}, {x, y + h, 0, c, 0, 1}}});
    group->AddFace({{{x + w, y, 0, c, 1, 0}, {x + w, y + h, 0, c, 1, 1}, {x, y + h, 0, c, 0, 1}}});
    g->SetFaceGroup(group.Get());
    return g;
}

class ButtonTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_NE(Start(1920, 1080), nullptr);
    }

    CRefPtr<CGExpSimpleGeometryR> Picture(const char16_t* name, float x, float y, float w, float h)
    {
        auto g = Square(name, x, y, w, h);
        return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), m_r, false));
    }

    // A button at (100, 100, 7) with only a normal picture of 10 x 10.
    CRefPtr<CGButton> NormalOnly()
    {
        auto b = CRefPtr<CGButton>::Adopt(new CGButton);
        // With the picture at 0..10, the button covers 100..110 on screen in both axes. Hit tests
        // report its z of 7 as the depth.
        b->SetPos({100, 100, 7});
        b->SetGeometry(nEGBS_Normal, Picture(u"n", 0, 0, 10, 10).Get());
        return b;
    }

    // The button's record over a record on the file, its drawables on the test's renderer.
    bool ReadButton(CGButton& b, CGFile& f)
    {
        // Reading succeeds only when Serialize succeeds and the record is still Ok afterwards. The
        // options pass the renderer so that the geometries read are created on the test's
        // renderer.
        return qxtest::ReadOn(f, [&](CGRecord& r) { return b.Serialize(r) && r.Ok(); }, {.pRenderer = m_r});
    }

    qxtest::TempDir m_files;
};

TEST_F(ButtonTest, TheStateFollowsTheMouse)
{
    auto b = NormalOnly();
    enum Op { Move, Down, Up, Leave };
    // The steps run in order, each on the state the one before left. Result is the handler's
    // return value, and state is the button's state afterwards. The x range 100..110 makes 110
    // inside and 99 outside.
    struct Step {
        Op op;
        float x, y;
        uint32_t buttons;
        bool result;
        int32_t state;
    } steps[] = {
        {Move, 105, 105, 0, true, nEGBS_Over},
        {Move, 105, 105, 1, true, nEGBS_Click},    // left button held
        {Move, 150, 105, 1, true, nEGBS_Normal},
        {Down, 105, 105, 1, true, nEGBS_Click},
        {Up, 200, 200, 0, false, nEGBS_Normal},    // released away from it: no click
        {Down, 110, 110, 1, true, nEGBS_Click},    // the corner counts
        {Up, 105, 105, 0, true, nEGBS_Over},       // the click
        {Leave, 0, 0, 0, true, nEGBS_Normal},
        {Down, 99, 105, 1, false, nEGBS_Normal},
    };
    for (const Step& s : steps) {
        bool result = false;
        switch (s.op) {
        case Move: result = b->OnMouseMove(s.x, s.y, s.buttons); break;
        case Down: result = b->OnMouseDown(s.x, s.y, s.buttons); break;
        case Up: result = b->OnMouseUp(s.x, s.y, s.buttons); break;
        case Leave: result = b->OnMouseLeave(); break;
        }
        EXPECT_EQ(result, s.result) << s.op << " at " << s.x << ", " << s.y;
        EXPECT_EQ(b->GetState(), s.state) << s.op << " at " << s.x << ", " << s.y;
    }
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTheMouse)
{
    auto b = NormalOnly();
    // While disabled, down and up answer false, and move and leave answer true. None of them
    // changes the state.
    b->SetState(nEGBS_Disabled);
    EXPECT_FALSE(b->OnMouseDown(105, 105, 1));
    EXPECT_FALSE(b->OnMouseUp(105, 105, 0));
    EXPECT_TRUE(b->OnMouseMove(105, 105, 1));
    EXPECT_TRUE(b->OnMouseLeave());
    EXPECT_EQ(b->GetState(), nEGBS_Disabled);
    // It still answers hit tests; it has no picture to draw.
    EXPECT_TRUE(b->HitTest(105, 105, nullptr));
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    // Draw fails because the disabled slot holds no picture.
    EXPECT_FALSE(b->Draw(m_r, 1.0f));
    ASSERT_EQ(m_r->EndScene(), S_OK);
}

TEST_F(ButtonTest, ItAnswersForTheUnionOfItsPicturesWhateverItsState)
{
    auto b = CRefPtr<CGButton>::Adopt(new CGButton);
    b->SetPos({100, 100, 7});
    // Sentinel values. With no pictures, GetBounds succeeds but must leave them as they are.
    CGRect rc{1, 2, 3, 4, 5};
    EXPECT_TRUE(b->GetBounds(&rc));  // no picture: untouched
    EXPECT_EQ(rc, (CGRect{1, 2, 3, 4, 5}));
    // No normal picture: the bounds start from the over picture.
    b->SetGeometry(nEGBS_Over, Picture(u"o", 0, 0, 10, 10).Get());
    b->SetGeometry(nEGBS_Disabled, Picture(u"d", 20, -5, 10, 10).Get());
    ASSERT_TRUE(b->GetBounds(&rc));
    // The over picture at 0..10 and the disabled one at x 20..30, y -5..5 are offset by (100,
    // 100). The union is x 100..130 and y 95..110, with 0 in the last field.
    EXPECT_EQ(rc, (CGRect{100, 95, 130, 110, 0}));
    EXPECT_FALSE(b->GetBounds(nullptr));
    float depth = 0.0f;
    EXPECT_TRUE(b->HitTest(125, 96, &depth));  // only the disabled picture is there
    EXPECT_FLOAT_EQ(depth, 7.0f);
    // x = 115 falls between the two pictures, so neither covers the point, although it lies inside
    // the bounds.
    EXPECT_FALSE(b->HitTest(115, 96, &depth));
    EXPECT_FLOAT_EQ(b->GetZ(), 7.0f);

    // Slot 4 lies beyond the four states and is refused.
    EXPECT_FALSE(b->SetGeometry(4, nullptr));
    EXPECT_EQ(b->GetGeometry(4), nullptr);
    EXPECT_EQ(b->GetGeometry(nEGBS_Normal), nullptr);
}

TEST_F(ButtonTest, DrawingTheCurrentStateAtThePosition)
{
    auto b = NormalOnly();
    qxtest::RecordingMaterial::Log log;
    auto material = CRefPtr<qxtest::RecordingMaterial>::Adopt(new qxtest::RecordingMaterial(m_r, &log));
    auto normal = CRefPtr<CGExpSimpleGeometryR>::Adopt(b->GetGeometry(nEGBS_Normal));
    auto group = CRefPtr<TVFGR>::Adopt(normal->GetFaceGroupR());
    // A recording material replaces the group's material so the test can read the alpha it was
    // forced to.
    group->SetMaterial(material.Get());
    ASSERT_EQ(m_r->Clear(1.0f), S_OK);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    CGMatrix id;
    id.SetIdentity();
    // With an identity world transform, only the button's own position moves the picture.
    m_r->SetWorldTransform(id);
    EXPECT_TRUE(b->Draw(m_r, 0.25f));
    // Draw must pop whatever it pushed onto the world stack.
    EXPECT_EQ(m_r->GetWorldStack().GetDepth(), 0);
    b->SetState(nEGBS_Click);
    EXPECT_FALSE(b->Draw(m_r, 1.0f));  // no click picture
    ASSERT_EQ(m_r->EndScene(), S_OK);
    ASSERT_EQ(m_r->Present(false), S_OK);
    EXPECT_FLOAT_EQ(group->GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(material->GetForcedAlpha(), 0.25f);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = m_r->GetDevice()->PresentedFrame(&w, &h);
    // (105, 105) lies inside the picture at 100..110 and shows its blue. (5, 5) lies outside it
    // and keeps the cleared black.
    EXPECT_EQ(frame[105u * static_cast<unsigned>(w) + 105u] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(frame[5u * static_cast<unsigned>(w) + 5u] & 0xFFFFFFu, 0u);
}

// The bytes of a button at (1, 2, 3) whose over slot alone holds a geometry
// without faces named "o".
LeRecord OverOnlyBytes(int32_t count = 4)
{
    LeRecord r;
    // Offsets: the leading word is at 0, the three position floats at 4, 8 and 12, the slot count
    // at 16, the normal slot's word at 20 and the over slot's present word at 24. The tests below
    // patch offsets 16 and 24.
    r.I32(1).F32(1).F32(2).F32(3).I32(count);
    r.I32(0);  // normal
    // Over slot: present word 1. The next word is the one the unknown-kind case sets to 2. Then
    // come the name "o" and the geometry's remaining fields.
    r.I32(1).I32(1).I32(1).Str(u"o").I32(3);
    r.Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    r.I32(0).U32(0xFFFFFFFFu).F32(1.0f).U8(0);
    // The click and disabled slots are written only when the count reaches them, so a count of 2
    // ends right after the over slot.
    if (count > 2)
        r.I32(0);  // click
    if (count > 3)
        r.I32(0);  // disabled
    return r;
}

TEST_F(ButtonTest, TheRecordRoundTripsThroughBytesWrittenByHand)
{
    auto bare = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    bare->SetName(u"o");
    auto b = CRefPtr<CGButton>::Adopt(new CGButton);
    b->SetPos({1, 2, 3});
    b->SetGeometry(nEGBS_Over, CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(bare.Get(), m_r, false)).Get());
    // The writer's output must match the hand-built record byte for byte.
    const std::string bytes = qxtest::Written(m_files, [&](CGFile* f) { return WriteRecord(*b, *f); });
    EXPECT_EQ(bytes, OverOnlyBytes().bytes);

    // Present words other than 1 count as present; fewer than four entries leave the rest empty.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"as written", OverOnlyBytes().bytes}, {"two entries", OverOnlyBytes(2).bytes}};
    std::string seven = OverOnlyBytes().bytes;
    seven[24] = 7;  // the over slot's present word
    for (const Case& c : cases) {
        qxtest::FileWith in(m_files, c.bytes);
        auto r = CRefPtr<CGButton>::Adopt(new CGButton);
        ASSERT_TRUE(ReadButton(*r, in.f)) << c.what;
        // The reader must consume exactly the record, whether it holds four entries or two.
        EXPECT_EQ(in.f.GetPosition(), static_cast<int64_t>(c.bytes.size())) << c.what;
        EXPECT_FLOAT_EQ(r->GetPos().y, 2.0f);
        auto over = CRefPtr<CGExpSimpleGeometryR>::Adopt(r->GetGeometry(nEGBS_Over));
        ASSERT_TRUE(over) << c.what;
        EXPECT_EQ(std::u16string(over->GetID()), u"o");
        EXPECT_EQ(r->GetGeometry(nEGBS_Normal), nullptr);
        EXPECT_EQ(r->GetGeometry(nEGBS_Disabled), nullptr);
    }
    qxtest::FileWith in(m_files, seven);
    auto r = CRefPtr<CGButton>::Adopt(new CGButton);
    ASSERT_TRUE(ReadButton(*r, in.f));
    EXPECT_NE(CRefPtr<CGExpSimpleGeometryR>::Adopt(r->GetGeometry(nEGBS_Over)).Get(), nullptr);

    CGFile closed;
    // A file never opened makes both writing and reading fail.
    EXPECT_FALSE(WriteRecord(*b, closed));
    EXPECT_FALSE(ReadButton(*r, closed));
}

TEST_F(ButtonTest, RecordsThatDoNotFitFourSlotsAreRefused)
{
    std::string five = OverOnlyBytes().bytes + LeRecord().I32(0).bytes;
    // The count at offset 16 becomes 5, and an extra empty slot is appended so the bytes are
    // there.
    five[16] = 5;
    std::string negative = OverOnlyBytes().bytes;
    negative[16] = '\xFF';
    negative[17] = negative[18] = negative[19] = '\xFF';
    const std::string full = OverOnlyBytes().bytes;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"five geometries", five},
                 {"a negative count", negative},
                 {"cut inside the geometry", full.substr(0, 40)},
                 {"cut before the last present word", full.substr(0, full.size() - 2)},
                 {"an unknown geometry kind", LeRecord().I32(1).F32(0).F32(0).F32(0).I32(1).I32(1).I32(2).bytes}};
    for (const Case& c : cases) {
        qxtest::FileWith in(m_files, c.bytes);
        auto b = CRefPtr<CGButton>::Adopt(new CGButton);
        EXPECT_FALSE(ReadButton(*b, in.f)) << c.what;
        // A failed read leaves the button with no pictures and position x at 0.
        EXPECT_EQ(b->GetGeometry(nEGBS_Over), nullptr) << c.what;  // left cleared
        EXPECT_FLOAT_EQ(b->GetPos().x, 0.0f) << c.what;
    }
}

TEST_F(ButtonTest, ADuplicateSharesThePictures)
{
    auto b = NormalOnly();
    b->SetState(nEGBS_Over);
    auto d = CRefPtr<CGButton>::Adopt(b->Duplicate());
    ASSERT_TRUE(d);
    // The duplicate keeps the position but starts in the normal state, not the original's over
    // state.
    EXPECT_EQ(d->GetState(), nEGBS_Normal);
    EXPECT_FLOAT_EQ(d->GetPos().x, 100.0f);
    auto mine = CRefPtr<CGExpSimpleGeometryR>::Adopt(b->GetGeometry(nEGBS_Normal));
    auto theirs = CRefPtr<CGExpSimpleGeometryR>::Adopt(d->GetGeometry(nEGBS_Normal));
    EXPECT_EQ(mine.Get(), theirs.Get());
    EXPECT_EQ(mine->GetRefCount(), 4);  // two buttons, two holders here
    theirs->SetVertexAlpha(0.0f);
    // Both buttons hold one picture, so a change made through the duplicate shows through the
    // original.
    EXPECT_FLOAT_EQ(mine->GetAverageVertexAlpha(), 0.0f);
    d->Clear();
    // Clear drops the duplicate's reference and resets its position.
    EXPECT_EQ(mine->GetRefCount(), 3);
    EXPECT_FLOAT_EQ(d->GetPos().x, 0.0f);
}

TEST_F(ButtonTest, TheEditorTable)
{
    auto b = NormalOnly();
    // The table lists the class name, the position, the four slots in state order and a closing
    // entry.
    const char16_t* names[] = {u"GButton",        u"m_vPos",           u"m_GeometryNormal", u"m_GeometryOver",
                               u"m_GeometryClick", u"m_GeometryDisable", u"__GButton"};
    ASSERT_EQ(b->GetParamCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(std::u16string(b->GetParamName(i)), names[i]);
    EXPECT_EQ(b->GetParamEditFlags(u"m_GeometryClick"), 768);
    EXPECT_EQ(b->GetParamEditFlags(u"m_vPos"), 0);
    EXPECT_EQ(std::u16string(b->GetParamCaption(u"m_GeometryDisable")), u"Disable geometry");
    // An entry with no caption answers with its own name.
    EXPECT_EQ(std::u16string(b->GetParamCaption(u"__GButton")), u"__GButton");

    CEditParamValue v;
    v.SetVector3({4, 5, 6});
    EXPECT_TRUE(b->SetParamValue(u"m_vPos", v));
    EXPECT_FLOAT_EQ(b->GetZ(), 6.0f);
    v.SetInt(3);
    // An int is refused for the vector position and for a geometry slot alike.
    EXPECT_FALSE(b->SetParamValue(u"m_vPos", v));
    EXPECT_FALSE(b->SetParamValue(u"m_GeometryOver", v));
    auto p = Picture(u"p", 0, 0, 1, 1);
    v.SetObject(p.Get());
    EXPECT_TRUE(b->SetParamValue(u"m_GeometryOver", v));
    EXPECT_EQ(CRefPtr<CGExpSimpleGeometryR>::Adopt(b->GetGeometry(nEGBS_Over)).Get(), p.Get());
    v.SetObject(nullptr);
    // A null object clears the slot and still counts as success.
    EXPECT_TRUE(b->SetParamValue(u"m_GeometryNormal", v));
    EXPECT_EQ(b->GetGeometry(nEGBS_Normal), nullptr);
    ASSERT_TRUE(b->GetParamValue(u"m_GeometryOver", v));
    // Reading the slot hands back the very picture that was set.
    EXPECT_EQ(v.PeekObject(), p.Get());
}

} // namespace
