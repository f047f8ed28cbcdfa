// Static pictures, active rectangles and meshes, and the black-bar sender:
// positions across view modes, hit tests, clones and records.

#include <gtest/gtest.h>

#include <string>

#include "container_support.h"
#include "core/chanel_data.h"
#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "objects/active_rect.h"
#include "objects/black_bar.h"
#include "objects/scene_objects.h"
#include "objects/static_object.h"
#include "render/renderer.h"
#include "support/core_records.h"

using namespace QX20;
using namespace objtest;

namespace {

// Adopts the reference of the new object, so the CRefPtr is its only owner.
template <class T>
CRefPtr<T> StaticMake()
{
    return CRefPtr<T>::Adopt(new T);
}

// SetUp registers the event kinds and scene objects for the record reader; m_renderer gives read
// geometry its device, and m_dir holds the files written and read.
class ScenePictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEventKinds();
        RegisterSceneObjects();
    }

    // Writes the object into a file in the temporary directory and returns the file's bytes.
    std::string Bytes(const CGLevelObject& o)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, o); });
    }
    // When left is given, it receives the bytes the read did not consume; 0 means the record was
    // read exactly to its end.
    CRefPtr<CGLevelObject> ReadObject(const std::string& bytes, int64_t* left = nullptr)
    {
        qxtest::FileWith in(m_dir, bytes);
        auto o = leveltest::ReadObject(in.f, {.pRenderer = &m_renderer});
        if (left)
            *left = in.f.GetBytesLeft();
        return o;
    }

    CQXRenderer m_renderer;
    qxtest::TempDir m_dir;
};

// The base record shared by every static record built by hand here.
const std::string kStaticBase = BaseRecord(0x2, 0x18000006);

} // namespace

TEST_F(ScenePictures, StaticKeepsItsScreenPositionAcrossViewModes)
{
    auto s = StaticMake<CGStaticLevelObject>();
    // The scene picture carries its own offset (100, 50, 0); the inventory picture has none.
    s->SetGeometry(Quad(&m_renderer, 0, 0, 10, 10, u"pic", {100.0f, 50.0f, 0.0f}).Get());
    s->SetInventoryGeometry(Quad(&m_renderer, 0, 0, 10, 10, u"inv").Get());

    // SetPosition takes the seen position and stores it less the geometry's offset: (300 - 100,
    // 200 - 50) = (200, 150).
    s->SetPosition(300.0f, 200.0f, 0.0f);
    EXPECT_EQ(s->m_vPos, (CGVector3{200.0f, 150.0f, 0.0f}));
    EXPECT_EQ(s->GetPosition(), (CGVector3{300.0f, 200.0f, 0.0f}));
    EXPECT_EQ(s->GetRawPosition(), (CGVector3{200.0f, 150.0f, 0.0f}));

    // In inventory view the inventory picture has no offset, so the stored position equals the
    // seen one; going back to frame view stores (200, 150) again.
    s->SetViewMode(LOVM_Inventory);
    EXPECT_EQ(s->GetPosition(), (CGVector3{300.0f, 200.0f, 0.0f}));
    EXPECT_EQ(s->m_vPos, (CGVector3{300.0f, 200.0f, 0.0f}));
    s->SetViewMode(LOVM_Frame);
    EXPECT_EQ(s->GetPosition(), (CGVector3{300.0f, 200.0f, 0.0f}));
    EXPECT_EQ(s->m_vPos, (CGVector3{200.0f, 150.0f, 0.0f}));

    // Hit where it is seen: the geometry's own offset plus the position.
    float depth = 0.0f;
    // The quad spans 0..10 from raw position plus offset, 300..310 by 200..210, so (305, 205) hits
    // while (205, 155), the raw position alone, misses.
    EXPECT_TRUE(s->HitTest(305.0f, 205.0f, &depth));
    EXPECT_FALSE(s->HitTest(205.0f, 155.0f, nullptr));
}

TEST_F(ScenePictures, StaticFallsBackToTheGeometryItHasAndIsNothingWithoutOne)
{
    auto s = StaticMake<CGStaticLevelObject>();
    // With no geometry the name reads as this fixed text, nothing hits, the real Z is 1e38, Draw
    // fails and there is no bounding rectangle.
    EXPECT_EQ(std::u16string(s->GetName()), u"NULL geometry pointer");
    EXPECT_FALSE(s->HitTest(0, 0, nullptr));
    EXPECT_EQ(s->GetRealZ(), 1e38f);
    EXPECT_FALSE(s->Draw(&m_renderer));
    CGRect rc{};
    EXPECT_FALSE(s->GetBoundingRect(rc, false));

    s->SetInventoryGeometry(Quad(&m_renderer, 0, 0, 10, 10, u"inv").Get());
    // Without a scene picture the current geometry falls back to the inventory one, which hits,
    // but the name still does not come from it.
    EXPECT_EQ(s->GetCurrentGeometry(), s->m_pSmallGeometry);  // view mode 0 without a scene picture
    EXPECT_TRUE(s->HitTest(5.0f, 5.0f, nullptr));
    EXPECT_EQ(std::u16string(s->GetName()), u"NULL geometry pointer");
}

TEST_F(ScenePictures, CloningAStaticLeavesTheSourceNameAndSharesTheTriangles)
{
    auto s = StaticMake<CGStaticLevelObject>();
    s->SetGeometry(Quad(&m_renderer, 0, 0, 10, 10, u"X", {5.0f, 6.0f, 0.0f}).Get());
    s->SetInventoryGeometry(Quad(&m_renderer, 0, 0, 4, 4, u"X_inv").Get());
    s->SetPosition(20.0f, 30.0f, 0.0f);
    auto copy = CRefPtr<CGStaticLevelObject>::Adopt(static_cast<CGStaticLevelObject*>(s->Clone()));
    ASSERT_TRUE(copy);
    // The clone's name is the source name with "_clone" appended, and renaming it leaves the
    // source's name unchanged.
    EXPECT_EQ(std::u16string(copy->GetName()), u"X_clone");
    EXPECT_EQ(std::u16string(s->GetName()), u"X");
    copy->SetName(u"renamed");
    EXPECT_EQ(std::u16string(s->GetName()), u"X");

    ASSERT_NE(copy->m_pGeometry, nullptr);
    // The scene geometry object is new, yet both share one face group; the inventory geometry
    // pointer is shared outright.
    EXPECT_NE(copy->m_pGeometry, s->m_pGeometry);
    CRefPtr<TVFGR> a = CRefPtr<TVFGR>::Adopt(s->m_pGeometry->GetFaceGroupR());
    CRefPtr<TVFGR> b = CRefPtr<TVFGR>::Adopt(copy->m_pGeometry->GetFaceGroupR());
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(copy->m_pSmallGeometry, s->m_pSmallGeometry);
    EXPECT_EQ(copy->GetPosition(), s->GetPosition());
    // The copy keeps position (20, 30) and offset (5, 6), so its quad spans 25..35 by 36..46.
    EXPECT_TRUE(copy->HitTest(26.0f, 36.0f, nullptr));
}

TEST_F(ScenePictures, StaticRecordOfVersionTwoDropsAWordAndHasNoCursorPicture)
{
    // Version 2 layout: type, base, version, position, scale, Z angle, an extra word (77) the
    // reader drops, then zero presence words for inventory and cursor pictures; the scene
    // picture's presence word is the zero after scale and angle.
    const std::string v2 = I32(LOTID_Static) + kStaticBase + I32(2) + Vec3(1, 2, 3) + Vec3(2, 2, 1) + F32(0.25f) +
                           I32(77) + I32(0) + I32(0);
    int64_t left = -1;
    CRefPtr<CGLevelObject> back = ReadObject(v2, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* s = static_cast<CGStaticLevelObject*>(back.Get());
    EXPECT_EQ(s->m_vPos, (CGVector3{1, 2, 3}));
    EXPECT_EQ(s->m_vScale, (CGVector3{2, 2, 1}));
    EXPECT_EQ(s->m_fAngleZ, 0.25f);

    // Written back at version 3: no dropped word, a cursor presence word.
    const std::string v3 =
        I32(LOTID_Static) + kStaticBase + I32(3) + Vec3(1, 2, 3) + Vec3(2, 2, 1) + F32(0.25f) + I32(0) + I32(0) + I32(0);
    EXPECT_EQ(Bytes(*back), v3);
}

TEST_F(ScenePictures, StaticWithPicturesIsReadBackAsWritten)
{
    auto s = StaticMake<CGStaticLevelObject>();
    s->SetGeometry(Quad(&m_renderer, 0, 0, 10, 10, u"pic", {100.0f, 50.0f, 0.0f}).Get());
    s->SetMouseGeometry(Quad(&m_renderer, -2, -2, 2, 2, u"cur").Get());
    s->SetRawPosition(7.0f, 8.0f, 0.0f);
    const std::string bytes = Bytes(*s);
    // The geometry records follow the presence words: scene, inventory (none), cursor.
    const std::string head = I32(LOTID_Static) + kStaticBase + I32(3) + Vec3(7, 8, 0) + Vec3(1, 1, 1) + F32(0) + I32(1);
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);

    int64_t left = -1;
    CRefPtr<CGLevelObject> back = ReadObject(bytes, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* read = static_cast<CGStaticLevelObject*>(back.Get());
    EXPECT_EQ(std::u16string(read->GetName()), u"pic");
    EXPECT_EQ(read->m_pSmallGeometry, nullptr);
    ASSERT_NE(read->m_pMouseGeometry, nullptr);
    // 112 = 7 + 100 + 5 and 60 = 8 + 50 + 2, a point inside the quad seen at the raw position plus
    // the picture's offset.
    EXPECT_TRUE(read->HitTest(112.0f, 60.0f, nullptr));  // own offset (100, 50) plus (7, 8)
    EXPECT_EQ(Bytes(*back), bytes);

    // Cut anywhere inside the pictures, the record fails and leaks nothing.
    for (size_t cut = head.size(); cut < bytes.size(); cut += 7)
        EXPECT_FALSE(ReadObject(bytes.substr(0, cut))) << cut;
}

TEST_F(ScenePictures, ActiveRectangleHitsInsideItsEdges)
{
    // By default the active rectangle reaches 16 on each side of its position, so it spans 84..116
    // around (100, 100); the edges count as hits.
    auto rc = StaticMake<CGActiveRectLevelObject>();
    rc->SetPosition(100.0f, 100.0f, 2.0f);
    struct Row {
        float x, y;
        bool hit;
    } rows[] = {
        {84.0f, 116.0f, true}, {116.0f, 84.0f, true}, {100.0f, 100.0f, true},
        {83.9f, 100.0f, false}, {100.0f, 116.1f, false},
    };
    for (const Row& r : rows) {
        float depth = -1.0f;
        EXPECT_EQ(rc->HitTest(r.x, r.y, &depth), r.hit) << r.x << "," << r.y;
        // A hit writes the position's z (2) as the depth; a miss leaves the depth untouched.
        EXPECT_EQ(depth, r.hit ? 2.0f : -1.0f);
    }
    CGRect bounds{};
    ASSERT_TRUE(rc->GetBoundingRect(bounds, false));
    EXPECT_EQ(bounds, (CGRect{84.0f, 84.0f, 116.0f, 116.0f, 2.0f}));
    EXPECT_EQ(rc->m_nFlags, 0xC6u);
}

TEST_F(ScenePictures, ActiveRectangleRecordIsWrittenAsTheBytesSay)
{
    auto rc = StaticMake<CGActiveRectLevelObject>();
    rc->SetName(u"slot");
    rc->SetPosition(1, 2, 3);
    rc->m_rcActiveRect = {-5, -6, 7, 8, 9};
    rc->m_blEnableDrawing = false;
    // Layout: type, base with flags 0xC6, a word 1, the name, position, the rectangle's five
    // floats, then the drawing switch as a word.
    const std::string golden = I32(LOTID_ActiveRect) + BaseRecord(0xC6, 0xC6) + I32(1) + Str(u"slot") +
                               Vec3(1, 2, 3) + F32(-5) + F32(-6) + F32(7) + F32(8) + F32(9) + I32(0);
    EXPECT_EQ(Bytes(*rc), golden);

    std::string anyTrue = golden;
    // The last word, the drawing switch, is replaced by 5; the reader takes any non-zero word as
    // true.
    anyTrue.replace(anyTrue.size() - 4, 4, I32(5));  // any non-zero word reads as true
    CRefPtr<CGLevelObject> back = ReadObject(anyTrue);
    ASSERT_TRUE(back);
    auto* read = static_cast<CGActiveRectLevelObject*>(back.Get());
    EXPECT_TRUE(read->m_blEnableDrawing);
    EXPECT_EQ(read->m_rcActiveRect, (CGRect{-5, -6, 7, 8, 9}));
    EXPECT_EQ(std::u16string(read->GetName()), u"slot");

    auto copy = CRefPtr<CGLevelObject>::Adopt(rc->Clone());
    // Clones of active rectangles get the same "_clone" suffix as statics.
    EXPECT_EQ(std::u16string(copy->GetName()), u"slot_clone");
}

TEST_F(ScenePictures, ActiveMeshHitsThroughItsGeometryOnlyAndIsNeverTextured)
{
    auto mesh = StaticMake<CGActiveMeshLevelObject>();
    // Without geometry the mesh neither hits nor has a bounding rectangle, yet Draw still
    // succeeds.
    EXPECT_FALSE(mesh->HitTest(0, 0, nullptr));
    CGRect rc{};
    EXPECT_FALSE(mesh->GetBoundingRect(rc, false));
    EXPECT_TRUE(mesh->Draw(&m_renderer));  // only the outline, which needs no geometry

    mesh->SetGeometry(Quad(&m_renderer, 0, 0, 10, 10, u"shape").Get());
    mesh->SetPosition(50.0f, 60.0f, 0.0f);
    EXPECT_TRUE(mesh->HitTest(55.0f, 65.0f, nullptr));
    EXPECT_FALSE(mesh->HitTest(5.0f, 5.0f, nullptr));
    // The mesh's face group has no material, which is how the test checks that the mesh is never
    // textured.
    CRefPtr<TVFGR> group = CRefPtr<TVFGR>::Adopt(mesh->m_pGeom->GetFaceGroupR());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetMaterial(), nullptr);

    const std::string bytes = Bytes(*mesh);
    CRefPtr<CGLevelObject> back = ReadObject(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->HitTest(55.0f, 65.0f, nullptr));
    // A read mesh writes back byte for byte what it was read from.
    EXPECT_EQ(Bytes(*back), bytes);
}

TEST_F(ScenePictures, BlackBarSenderKeepsItsEventWithoutOneInTheRecord)
{
    // Base, word 1, name, then a zero word saying the record carries no event; left must come back
    // 0.
    const std::string noEvent = I32(LOTID_SendMsgToBlackBar) + BaseRecord(0x4, 0x4, InvCat_NoArrangeableItems) +
                                I32(1) + Str(u"bar") + I32(0);
    int64_t left = -1;
    CRefPtr<CGLevelObject> back = ReadObject(noEvent, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* bar = static_cast<CGSendMsgToBlackBarLevelObject*>(back.Get());
    EXPECT_EQ(std::u16string(bar->GetName()), u"bar");
    // Even without an event in the record, the reader gives the sender a chanel-data event whose
    // command string is empty.
    CRefPtr<CGChanelDataEvent> event = CRefPtr<CGChanelDataEvent>::Adopt(bar->GetChanelData());
    ASSERT_TRUE(event);
    auto* cmd = dynamic_cast<CGCmdStringChanelData*>(event->m_pChanelData);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->m_strCmd.GetLength(), 0);
}

TEST_F(ScenePictures, BlackBarSenderRecordCarriesItsEventAndRefusesAnotherKind)
{
    auto bar = StaticMake<CGSendMsgToBlackBarLevelObject>();
    // A new sender has its default name and only the enable flag set.
    EXPECT_EQ(std::u16string(bar->GetName()), u"SendToBlackBar_default");
    EXPECT_EQ(bar->m_nFlags, kFlagEnable);
    // The default event's chanel data is a command string, so the cast and Assign set the command
    // written below.
    static_cast<CGCmdStringChanelData*>(bar->m_pChanelData->m_pChanelData)->m_strCmd.Assign(u"hello");
    const std::string bytes = Bytes(*bar);
    // The head ends with the event's presence word (1) and its kind id; the event's own bytes
    // follow.
    const std::string head = I32(LOTID_SendMsgToBlackBar) + BaseRecord(0x4, 0x4, InvCat_NoArrangeableItems) +
                             I32(1) + Str(u"SendToBlackBar_default") + I32(1) + I32(EGLEID_ChanelDataEvent);
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);

    CRefPtr<CGLevelObject> back = ReadObject(bytes);
    ASSERT_TRUE(back);
    CRefPtr<CGChanelDataEvent> event =
        CRefPtr<CGChanelDataEvent>::Adopt(static_cast<CGSendMsgToBlackBarLevelObject*>(back.Get())->GetChanelData());
    auto* cmd = dynamic_cast<CGCmdStringChanelData*>(event->m_pChanelData);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(std::u16string(cmd->m_strCmd.c_str()), u"hello");

    std::string otherKind = bytes;
    // Putting another event kind's id in place of the chanel-data id makes the whole read fail.
    otherKind.replace(head.size() - 4, 4, I32(EGLEID_CmdStringEvent));
    EXPECT_FALSE(ReadObject(otherKind));
}
