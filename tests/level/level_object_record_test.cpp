// The level-object record and the factory: golden bytes of the current
// version written by hand, older versions, damaged records, and the type ids.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "event_bytes.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level_object_support.h"
#include "support/record_files.h"

using namespace QX20;
using namespace leveltest;

namespace {

// Bit 31 of a stored flag word. A record whose flags and available flags both carry it is expected
// to read back with the two UI-logic bits in its place, as the legacy row below checks.
constexpr uint32_t kLegacyBit = 0x80000000u;

// A command-string event record as an event array holds it.
std::string ObjectCmdStringRecord(const std::u16string& cmd)
{
    // The layout is the common event header that Common builds for a command-string event, then
    // the int 2, the command text and an empty second string. Both the golden current-version
    // record and the version 25 row embed it, so any change in how an event array writes this kind
    // must be copied here.
    return Common(EGLEID_CmdStringEvent, 1, 1, u"cmdstr_event_") + I32(2) + Str(cmd) + Str(u"");
}

// A class of the puzzle layer as the factory sees it: built for 10015 and 10016.
class VectorCleaningStandIn : public CGLevelObject {
public:
    // Setting the class id here is what makes GetTypeID and the written type id report the
    // vector-cleaning class. The Rays test checks both.
    VectorCleaningStandIn() { m_nCLSID = LOTID_GameVectorCleaning; }
};
// This has the creator shape that RegisterLevelObjectType takes. Nothrow new answers null instead
// of throwing when allocation fails.
CGLevelObject* NewVectorCleaningStandIn() { return new (std::nothrow) VectorCleaningStandIn(); }

class LevelObjectRecord : public ::testing::Test {
protected:
    // Registering the base type lets the factory build type id 0, which heads every golden record
    // read through ReadObject.
    void SetUp() override { RegisterLevelObjectBase(); }

    // Answers every byte WriteLevelObject put into a temporary file, with the type id first. That
    // is why the golden strings begin with the type id.
    std::string Bytes(const CGLevelObject& o)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) {
            return qxtest::WriteOn(*f, [&](CGRecord& r) { return WriteLevelObject(r, o); });
        });
    }
    // A whole object (type id first) through the factory; whether every byte was used.
    CRefPtr<CGLevelObject> ReadObject(const std::string& bytes, int64_t* left = nullptr)
    {
        qxtest::FileWith in(m_dir, bytes);
        // Adopt takes over the reference the read answers without adding one. A failed read leaves
        // the pointer empty, which the tests check with ASSERT_TRUE and EXPECT_FALSE.
        auto o = CRefPtr<CGLevelObject>::Adopt(qxtest::ReadOn(in.f, &ReadLevelObject, {.blLoadNow = true}));
        // The bytes left unread: 0 means the record was consumed exactly.
        if (left)
            *left = in.f.GetBytesLeft();
        return o;
    }
    // The record after the type id into a fresh base object.
    CRefPtr<CGLevelObject> ReadBase(const std::string& bytes, bool expectOk = true)
    {
        qxtest::FileWith in(m_dir, bytes);
        // A fresh object is used instead of the factory, so the bytes given must start at the
        // version word and carry no type id.
        auto o = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
        // EXPECT keeps going on a mismatch, so the object is still answered and a row's own checks
        // still run and report.
        EXPECT_EQ(ReadRecord(*o, in.f), expectOk);
        return o;
    }

    qxtest::TempDir m_dir;
};

} // namespace

TEST_F(LevelObjectRecord, CurrentVersionIsWrittenFieldByFieldAndReadBack)
{
    // A RecordingObject keeps class id 0, so the bytes written for it are the base record.
    auto o = CRefPtr<RecordingObject>::Adopt(new RecordingObject());
    // Written as 0x6 in the golden bytes.
    o->m_nFlags = kFlagVisible | kFlagEnable;
    // The default available mask 0x18000006 plus the click bit is written as 0x18000046.
    o->m_nAvailableFlags = kDefaultAvailableFlags | kFlagUILogicClick;
    o->m_strMouseCur.Assign(u"m");
    o->m_fFadeAlphaSpeedIn = 2.0f;
    o->m_fFadeScaleSpeedIn = 1.5f;
    // The inventory view mode is written as 2 and, further down, the silhouette category as 3.
    o->m_nViewMode = LOVM_Inventory;
    o->m_fVibroTime = 0.5f;
    o->m_fMinAlphaValue = 0.25f;
    o->m_fMaxAlphaValue = 0.75f;
    o->m_nInventoryCategory = InvCat_SilhouetteItems;
    o->m_vHintPos = {1.0f, 2.0f, 3.0f};
    o->m_blHintPosEnable = true;
    o->m_fFadeAlphaSpeedOut = 3.0f;
    o->m_fFadeScaleSpeedOut = 1.25f;
    o->m_strDisableModalDialog.Assign(u"dd");
    o->m_strMouseCurDisable.Assign(u"md");
    o->m_strEnableModalDialog.Assign(u"ed");
    o->m_strEnableModalDlgOnCloseVarName.Assign(u"ev");
    o->m_strDisableModalDlgOnCloseVarName.Assign(u"dv");
    o->m_strEnableSound.Assign(u"es");
    o->m_strDisableSound.Assign(u"ds");
    o->m_nUserExecFlags = 7;
    o->m_vInitialPos = {4.0f, 5.0f, 6.0f};
    o->m_strInitialPosFramePath.Assign(u"R\\");
    o->m_vDragPosDelta = {7.0f, 8.0f, 9.0f};
    // Only the click array is created. The cursor and drop arrays stay null and are written as two
    // zero words.
    o->m_pArrOnClickEvents = new CGEventArray();
    // The cast relies on NewLevelEvent building a CGCmdStringEvent for this kind.
    auto cmd = CRefPtr<CGCmdStringEvent>::Adopt(static_cast<CGCmdStringEvent*>(NewLevelEvent(EGLEID_CmdStringEvent)));
    cmd->m_strCmdID.Assign(u"go");
    o->m_pArrOnClickEvents->AddEvent(cmd.Get());

    // Version 33, every I32 and F32 four bytes wide. The hint-position flag is stored as a whole
    // int, and the event array as presence word, version and count, then each event.
    const std::string golden =
        I32(0) + I32(33) +                                     // type id, version
        I32(0x6) + I32(0x18000046) + Str(u"m") +               // rows 3-5
        F32(2.0f) + F32(1.5f) + I32(2) + F32(0.5f) +           // rows 6-9
        F32(0.25f) + F32(0.75f) + I32(3) +                     // rows 10-12
        Vec3(1.0f, 2.0f, 3.0f) + I32(1) +                      // rows 13-14
        F32(3.0f) + F32(1.25f) +                               // rows 15-16
        Str(u"dd") + Str(u"md") + Str(u"ed") + Str(u"ev") + Str(u"dv") + Str(u"es") + Str(u"ds") +  // rows 17-23
        I32(7) + Vec3(4.0f, 5.0f, 6.0f) + Str(u"R\\") +        // rows 24-26
        I32(0) + I32(0) +                                      // rows 27-28: no cursor or drop events
        Vec3(7.0f, 8.0f, 9.0f) +                               // row 29
        I32(1) + I32(1) + I32(1) + ObjectCmdStringRecord(u"go");     // row 30: present, array version, count
    // The writer must match byte for byte, so the field order above is the format.
    EXPECT_EQ(Bytes(*o), golden);

    // The sentinel -1 keeps an unset count from passing as 0.
    int64_t left = -1;
    CRefPtr<CGLevelObject> back = ReadObject(golden, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back->GetTypeID(), 0);
    // Reading sets the current alpha to the stored maximum (0.75 here), as the version 7 row also
    // shows.
    EXPECT_EQ(back->m_fCurAlpha, 0.75f);  // shown at once at its maximum
    EXPECT_TRUE(back->m_blHintPosEnable);
    EXPECT_EQ(back->m_pArrOnSetToCursorEvents, nullptr);
    ASSERT_NE(back->m_pArrOnClickEvents, nullptr);
    ASSERT_EQ(back->m_pArrOnClickEvents->GetCount(), 1);
    EXPECT_EQ(back->m_pArrOnClickEvents->GetEvent(0)->GetEventID(), EGLEID_CmdStringEvent);
    // Writing the read object again gives the same bytes, so nothing read was dropped.
    EXPECT_EQ(Bytes(*back), golden);
}

TEST_F(LevelObjectRecord, OlderVersionsReadTheirFieldsAndConvertTheOldForms)
{
    // Version 7 with flags 0, available 0x6 and an empty cursor string, followed by fade speeds
    // 2.0 and 1.5, view mode 1 and vibration time 0.5. The rows append the minimum and maximum
    // alpha.
    const std::string v7Head = I32(7) + I32(0) + I32(0x6) + Str(u"") + F32(2.0f) + F32(1.5f) + I32(1) + F32(0.5f);
    // These are the seven strings, the user exec flags, the initial position and the frame path,
    // in the same order as the golden record's later fields.
    const std::string v24Tail = Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + I32(0) +
                                Vec3(0.0f, 0.0f, 0.0f) + Str(u"");
    struct Row {
        const char* what;
        std::string bytes;
        std::function<void(const CGLevelObject&)> check;
    } rows[] = {
        {"version 3 keeps every speed at its default",
         I32(3) + I32(0x4) + I32(0x6) + Str(u"c"),
         [](const CGLevelObject& o) {
             // Version 3 carries only the flags, the available mask and the cursor string.
             EXPECT_EQ(o.m_nFlags, 0x4u);
             EXPECT_EQ(U16(o.m_strMouseCur.c_str()), u"c");
             // These defaults are the same 1.7 and 1.025 a fresh object has.
             EXPECT_EQ(o.m_fFadeAlphaSpeedIn, 1.7f);
             EXPECT_EQ(o.m_fFadeAlphaSpeedOut, 1.7f);
             EXPECT_EQ(o.m_fFadeScaleSpeedIn, 1.025f);
             EXPECT_EQ(o.m_fFadeScaleSpeedOut, 1.025f);
         }},
        {"version 4 copies the fade-in speeds to the fade-out ones",
         I32(4) + I32(0) + I32(0x6) + Str(u"") + F32(2.0f) + F32(1.5f),
         [](const CGLevelObject& o) {
             // Version 4 stores only the fade-in speeds, so 2.0 and 1.5 also become the fade-out
             // ones.
             EXPECT_EQ(o.m_fFadeAlphaSpeedOut, 2.0f);
             EXPECT_EQ(o.m_fFadeScaleSpeedOut, 1.5f);
             // Version 4 has no maximum alpha, so the current alpha keeps 1.0.
             EXPECT_EQ(o.m_fCurAlpha, 1.0f);
         }},
        {"version 7 sets the alpha to the stored maximum",
         v7Head + F32(0.1f) + F32(0.6f),
         [](const CGLevelObject& o) {
             EXPECT_EQ(o.m_nViewMode, 1);
             EXPECT_EQ(o.m_fVibroTime, 0.5f);
             EXPECT_EQ(o.m_fMinAlphaValue, 0.1f);
             EXPECT_EQ(o.m_fCurAlpha, 0.6f);
             EXPECT_EQ(o.m_fFadeAlphaSpeedOut, 2.0f);
         }},
        {"bit 31 in both masks means the two UI-logic bits",
         I32(2) + I32(static_cast<int64_t>(kLegacyBit | kFlagEnable)) + I32(static_cast<int64_t>(kLegacyBit | 0x6)),
         [](const CGLevelObject& o) {
             // A version 2 record: bit 31 is dropped from both words and the click and drag bits
             // are added in its place.
             EXPECT_EQ(o.m_nFlags, kFlagEnable | kFlagUILogicClick | kFlagUILogicDrag);
             EXPECT_EQ(o.m_nAvailableFlags, 0x6u | kFlagUILogicClick | kFlagUILogicDrag);
         }},
        {"version 25 reads the cursor and drop arrays behind any non-zero word",
         I32(25) + I32(0) + I32(0x6) + Str(u"") + F32(1.0f) + F32(1.0f) + I32(0) + F32(0.0f) + F32(0.0f) +
             F32(1.0f) + I32(0) + Vec3(0.0f, 0.0f, 0.0f) + I32(7) + F32(3.0f) + F32(4.0f) + v24Tail + I32(5) +
             I32(1) + I32(1) + ObjectCmdStringRecord(u"x") + I32(0),
         [](const CGLevelObject& o) {
             // The word 7 after the hint position reads as true, and the following 3.0 and 4.0
             // become the fade-out speeds.
             EXPECT_TRUE(o.m_blHintPosEnable);  // any non-zero word
             EXPECT_EQ(o.m_fFadeAlphaSpeedOut, 3.0f);
             // The word 5 after the strings only marks the cursor array as present. Then come the
             // array version 1, the count 1 and the event, and the final 0 leaves the drop array
             // absent.
             ASSERT_NE(o.m_pArrOnSetToCursorEvents, nullptr);
             EXPECT_EQ(o.m_pArrOnSetToCursorEvents->GetCount(), 1);
             EXPECT_EQ(o.m_pArrOnDropFromCursorEvents, nullptr);
             // The version 25 bytes end after the drop word, so neither the drag delta nor the
             // click array is read.
             EXPECT_EQ(o.m_pArrOnClickEvents, nullptr);
         }},
    };
    for (const Row& row : rows) {
        // Names the row in any failure message, since all rows share one loop.
        SCOPED_TRACE(row.what);
        CRefPtr<CGLevelObject> o = ReadBase(row.bytes);
        row.check(*o);
    }
}

TEST_F(LevelObjectRecord, DamagedRecordsGiveNoObject)
{
    auto o = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    o->m_pArrOnClickEvents = new CGEventArray();
    auto cmd = CRefPtr<CGLevelEvent>::Adopt(NewLevelEvent(EGLEID_CmdStringEvent));
    o->m_pArrOnClickEvents->AddEvent(cmd.Get());
    // The record of a base object holding one click event. The cuts below are taken from it.
    const std::string whole = Bytes(*o);
    ASSERT_TRUE(ReadObject(whole));

    // Cut inside the fields, and inside the click event: the half-read object is let go.
    for (size_t cut : {size_t{30}, whole.size() - 3}) {
        // A short read answers no object at all rather than a partly filled one.
        EXPECT_FALSE(ReadObject(whole.substr(0, cut))) << cut;
    }
    // A version this reader does not know.
    std::string newer = whole;
    // Bytes 4 to 7 are the version word after the type id. 34 is one above the 33 the writer
    // emits.
    newer.replace(4, 4, I32(34));
    EXPECT_FALSE(ReadObject(newer));

    // An id that builds nothing leaves its record unread.
    for (int id : {35, 59, 9999, static_cast<int>(LOTID_Container)}) {
        int64_t left = -1;
        EXPECT_FALSE(ReadObject(I32(id) + whole.substr(4), &left)) << id;
        // Only the four id bytes are used: size minus 4 remain.
        EXPECT_EQ(left, static_cast<int64_t>(whole.size()) - 4) << id;
    }

    // A default CGFile is not open. Reading, writing and ReadRecord all fail on it.
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadLevelObject), nullptr);
    EXPECT_FALSE(qxtest::WriteOn(closed, [&](CGRecord& r) { return WriteLevelObject(r, *o); }));
    EXPECT_FALSE(ReadRecord(*o, closed));
}

TEST_F(LevelObjectRecord, FactoryBuildsRegisteredIdsAndNamesEveryListedOne)
{
    // No creator is registered for any of these ids in this test, whether the id is listed,
    // unlisted, negative or past the last listed one.
    for (int id : {35, 59, 9999, -1, 10021, static_cast<int>(LOTID_Container), static_cast<int>(LOTID_GameSudoku)})
        EXPECT_EQ(CreateLevelObject(id), nullptr) << id;
    auto base = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_LevelObject));
    ASSERT_TRUE(base);
    // A count of 1 is the factory's single reference, which Adopt takes over.
    EXPECT_EQ(base->GetRefCount(), 1);

    struct Name {
        int id;
        const char16_t* name;
    } names[] = {
        {0, u"GLevelObject"},      {34, u"Game Pipe"},          {35, nullptr},
        {36, u"Replace"},          {58, u"Snd Palette"},        {59, nullptr},
        {10000, u"Game 4-Numbers"}, {10015, u"Game Vector Cleaning"}, {10016, u"Game Rays"},
        {10020, u"Game Fly Fighters"}, {9999, nullptr},          {-1, nullptr},
    };
    // U16 turns null into a marker text, so the gaps at 35 and 59 compare equal to unlisted ids.
    for (const Name& n : names)
        EXPECT_EQ(U16(GetLevelObjectTypeName(n.id)), U16(n.name)) << n.id;

    // Ids in the gaps of the name table are refused at registration.
    EXPECT_FALSE(RegisterLevelObjectType(35, &NewVectorCleaningStandIn));
    EXPECT_FALSE(RegisterLevelObjectType(59, &NewVectorCleaningStandIn));
}

TEST_F(LevelObjectRecord, TheRaysIdBuildsTheVectorCleaningClassAndIsWrittenAsIt)
{
    ASSERT_TRUE(RegisterLevelObjectType(LOTID_GameVectorCleaning, &NewVectorCleaningStandIn));
    // The Rays id is built by the creator registered for vector cleaning.
    auto rays = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_GameRays));
    ASSERT_TRUE(rays);
    EXPECT_EQ(rays->GetTypeID(), LOTID_GameVectorCleaning);
    CEditParamValue v;
    // The class parameter shows the name of the class actually built, not the id asked for.
    ASSERT_TRUE(rays->GetParamValue(u"m_nCLSID", v));
    EXPECT_EQ(U16(v.m_strValue.c_str()), u"Game Vector Cleaning");
    // The first four bytes are the written type id, so a Rays object is stored as vector cleaning.
    EXPECT_EQ(Bytes(*rays).substr(0, 4), I32(10015));

    // Registering null removes the creator. With it gone the Rays id builds nothing, so it has no
    // creator of its own.
    RegisterLevelObjectType(LOTID_GameVectorCleaning, nullptr);
    EXPECT_EQ(CreateLevelObject(LOTID_GameRays), nullptr);
}
