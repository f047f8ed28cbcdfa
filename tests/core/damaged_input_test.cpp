// Every reader of outside data, fed a valid record made by its own writer and
// then every cut of it and a fixed set of corruptions. A reader may succeed or
// fail; it must return, leak nothing (the sanitizers check), answer failure
// the way it promises, and never make up more items than the bytes could hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/book_progress.h"
#include "core/chanel_data.h"
#include "core/color_line.h"
#include "core/controlable.h"
#include "core/event_base.h"
#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "core/profile_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/scalar_function.h"
#include "core/scramble.h"
#include "core/str_loc_table.h"
#include "core/vector_function.h"
#include "support/core_records.h"
#include "support/damaged_input.h"

using namespace QX20;

namespace {

using Variant = qxtest::DamagedVariant<std::string>;

// A rule event whose record is the kind and one int32.
class SweepEvent : public CGEvent {
public:
    int GetClassID() const override { return 1053; }
    SweepEvent* Clone() const override
    {
        auto* e = new SweepEvent;
        e->CopyFrom(this);
        return e;
    }
    int GetEventID() const override { return 1; }
    bool Serialize(CGRecord& r) override { return r.Int32(m_nPayload); }
    void CopyFrom(const CGEvent* source) override
    {
        if (auto* e = dynamic_cast<const SweepEvent*>(source))
            m_nPayload = e->m_nPayload;
    }
    int32_t m_nPayload = 7;
};

CGEvent* MakeSweepEvent(int kind) { return kind == 1 ? new SweepEvent : nullptr; }

// A controllable whose binding records are set up by name, unresolved.
class SweepControl : public CGControlable {
public:
    ~SweepControl() override { ClearBindings(); }
    int GetClassID() const override { return 501; }
    const char16_t* GetControlName() const override { return u"sweep"; }
    void AddRecord(const char16_t* control, const char16_t* param, int32_t type)
    {
        auto* b = new CGControlBinding;
        b->m_strControlName.Assign(control);
        b->m_strParamName.Assign(param);
        b->m_nParamType = type;
        ASSERT_TRUE(m_arrBindings.Add(b));
    }
};

class DamagedInput : public qxtest::FileLayerTest {
protected:
    // The bytes a writer leaves in a file, plain or scrambled.
    std::string Build(const std::function<bool(CGFile&)>& write, bool scrambled = false)
    {
        {
            CGFile f;
            f.SetScrambled(scrambled);
            EXPECT_TRUE(f.Create(Path("valid.bin").c_str()));
            EXPECT_TRUE(write(f));
        }
        return Get("valid.bin");
    }

    // The valid bytes must read back; then every damaged variant is read.
    void Sweep(const std::string& valid, const std::function<bool(CGFile&, const std::string&)>& read)
    {
        {
            qxtest::FileWith in(m_dir, valid);
            ASSERT_TRUE(read(in.f, "valid")) << "the valid record does not read back";
        }
        for (const Variant& v : qxtest::Damaged(valid)) {
            qxtest::FileWith in(m_dir, v.bytes);
            read(in.f, v.what);
            if (HasFatalFailure())
                return;
        }
    }

    void SetUp() override
    {
        FileLayerTest::SetUp();
        m_pfnPreviousFactory = SetEventFactory(&MakeSweepEvent);
    }
    void TearDown() override
    {
        SetEventFactory(m_pfnPreviousFactory);
        FileLayerTest::TearDown();
    }

    PFNCreateEvent m_pfnPreviousFactory = nullptr;
};

TEST_F(DamagedInput, FileRecordsFailWholeAndKeepTheirTargets)
{
    const std::u16string text(12, u'x');
    for (bool scrambled : {false, true}) {
        const std::string valid = Build(
            [&](CGFile& f) {
                return f.WriteInt32(3) && f.WriteString(CGString(text.c_str())) && f.WriteInt32(2) &&
                       f.WriteFloat(1.5f) && f.WriteFloat(2.5f) && f.WriteBool8(true) && f.WriteBool32(true) &&
                       f.WriteString(CGString(u"tail"));
            },
            scrambled);
        Sweep(valid, [&](CGFile& f, const std::string& what) {
            int32_t i = -5;
            const bool gotInt = f.ReadInt32(i);
            EXPECT_TRUE(gotInt || i == -5) << what;
            // A count that did not arrive leaves the string; one that did but
            // does not fit empties it.
            CGString s(u"keep");
            const bool countArrives = f.GetBytesLeft() >= 4;
            const bool gotString = f.ReadString(s);
            if (!gotString) {
                EXPECT_EQ(s.GetLength(), countArrives ? 0 : 4) << what;
            }
            int32_t count = -5;
            const int64_t before = f.GetBytesLeft();
            const bool gotCount = f.ReadCount(count, 4);
            if (gotCount) {
                EXPECT_GE(count, 0) << what;
                EXPECT_LE(int64_t{count} * 4, before - 4) << what;
            }
            std::vector<float> items;
            for (int32_t k = 0; gotCount && k < count; ++k) {
                float v = 0.0f;
                if (!f.ReadFloat(v))
                    break;
                items.push_back(v);
            }
            bool b8 = false, b32 = false;
            CGString tail(u"keep");
            const bool rest = f.ReadBool8(b8) && f.ReadBool32(b32) && f.ReadString(tail);
            EXPECT_TRUE(rest || tail.GetLength() == 0 || tail.Equals(u"keep")) << what;
            return gotInt && gotString && gotCount && rest && items.size() == 2 && s.GetLength() == 12 &&
                   tail.Equals(u"tail");
        });
    }
}

TEST_F(DamagedInput, ScrambledHeaderIsDetectedOnlyWhole)
{
    const std::string valid = Build([](CGFile& f) { return f.WriteInt32(42); }, true);
    const int64_t header = GetScrambleHeaderSize();
    Sweep(valid, [&](CGFile& f, const std::string& what) {
        // Opening ran detection: past the header when found, else at the start.
        const bool onOpen = f.IsScrambled();
        EXPECT_EQ(f.GetPosition(), onOpen ? header : 0) << what;
        // Again from the start, by hand: the same answer and position.
        EXPECT_EQ(f.Seek(0, 0), 0) << what;
        const bool again = ReadScrambledHeader(f);
        EXPECT_EQ(again, onOpen) << what;
        EXPECT_EQ(f.GetPosition(), again ? header : 0) << what;
        int32_t v = 0;
        return onOpen && f.ReadInt32(v) && v == 42;
    });
}

TEST_F(DamagedInput, MemoryBufferRecordsFailWithoutPartialResults)
{
    CGMemBuffer out;
    ASSERT_TRUE(out.Reserve(256));
    out.SetSize(0);
    CGPendingAchievement pending;
    pending.m_nBit = 3;
    pending.m_fDelay = 1.0f;
    CGBookProgress book;
    book.m_nEntryCount = 4;
    book.m_blByList = true;
    for (int k : {1, 5, 2})
        book.m_arrChapters.AddItem(k);
    ASSERT_TRUE(pending.WriteToBuffer(out));
    ASSERT_TRUE(WriteBookProgress(book, out));
    ASSERT_TRUE(out.AppendString(CGString(u"profile name")));
    ASSERT_TRUE(out.AppendInt32(9));
    const std::string valid(reinterpret_cast<const char*>(out.GetData()), out.GetSize());

    auto read = [](const std::string& bytes, const std::string& what) {
        CGMemBuffer in;
        if (!bytes.empty()) {
            EXPECT_TRUE(in.SetSize(static_cast<uint32_t>(bytes.size())));
            EXPECT_EQ(in.Assign(static_cast<uint32_t>(bytes.size()), bytes.data()), bytes.size());
        }
        CGPendingAchievement p;
        const bool gotPending = p.ReadFromBuffer(in);
        CGBookProgress b;
        b.m_arrChapters.AddItem(77);
        const bool gotBook = ReadBookProgress(b, in);
        if (!gotBook && b.m_arrChapters.GetCount() != 1)
            ADD_FAILURE() << what << ": a failed book record changed the chapters";
        CGString s(u"keep");
        const bool countArrives = in.GetBytesLeft() >= 4;
        const bool gotString = ReadStringFromBuffer(s, in);
        if (!gotString) {
            EXPECT_EQ(s.GetLength(), countArrives ? 0 : 4) << what;
        }
        if (gotString) {
            EXPECT_LE(static_cast<uint64_t>(s.GetLength()) * 2, bytes.size()) << what;
        }
        int32_t last = -1;
        const bool gotLast = in.ReadInt32(last);
        EXPECT_TRUE(gotLast || last == -1) << what;
        EXPECT_LE(in.GetReadPos(), in.GetSize()) << what;
        return gotPending && gotBook && gotString && gotLast && last == 9 && b.m_arrChapters.GetCount() == 3;
    };
    ASSERT_TRUE(read(valid, "valid"));
    for (const Variant& v : qxtest::Damaged(valid))
        read(v.bytes, v.what);
}

TEST_F(DamagedInput, StringTablesParseWhatTheyCanFromAnyText)
{
    CStrLocTable table;
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(table.SetValue((u"k" + std::u16string(1, char16_t(u'a' + k))).c_str(), u"value"));
    ASSERT_TRUE(table.SetInt(u"number", -12));
    const std::string valid = Build([&](CGFile& f) { return table.Write(f); });
    Sweep(valid, [&](CGFile& f, const std::string& what) {
        CStrLocTable parsed;
        const bool ok = parsed.Parse(f, false);
        // Each pair costs at least "k=\r\n" in the text.
        EXPECT_LE(static_cast<size_t>(parsed.GetCount()) * 8, std::max<size_t>(f.GetSize(), 8)) << what;
        // The same bytes from memory, and through Load by name.
        std::vector<char16_t> units(0);
        if (f.Seek(0, 0) == 0) {
            std::string raw;
            raw.resize(static_cast<size_t>(f.GetSize()));
            raw.resize(f.Read(static_cast<uint32_t>(raw.size()), raw.data()));
            units.resize(raw.size() / 2);
            if (!units.empty())
                std::memcpy(units.data(), raw.data(), units.size() * 2);
        }
        CStrLocTable fromText;
        fromText.ParseText(units.data(), units.size(), false);
        CStrLocTable loaded;
        loaded.Load(u"in.bin", false);
        return ok && parsed.GetCount() == 5 && parsed.GetInt(u"number", 0) == -12;
    });
    FreeStrLocTableBuffers();
}

TEST_F(DamagedInput, ColorLineKeepsOnlyKeysThatArrived)
{
    CGColorLine line;
    for (int k = 0; k < 5; ++k)
        ASSERT_GE(line.AddKey(static_cast<float>(k), CGColor{0.1f * k, 0.2f, 0.3f, 1.0f}), 0);
    const std::string valid = Build([&](CGFile& f) { return WriteRecord(line, f); });
    Sweep(valid, [&](CGFile& f, const std::string& what) {
        CGColorLine back;
        const bool ok = ReadRecord(back, f);
        EXPECT_LE(static_cast<int64_t>(back.GetCount()) * 20, f.GetSize()) << what;
        back.GetColor(0.5f);
        return ok && back.GetCount() == 5;
    });
}

TEST_F(DamagedInput, ControllerBindingsKeepOnlyWholeRecords)
{
    SweepControl control;
    control.AddRecord(u"door", u"m_vPos", nEPT_Vector3);
    control.AddRecord(u"lamp_with_a_long_name", u"m_fAlpha", nEPT_Float);
    control.AddRecord(u"", u"m_fAngle", nEPT_Float);
    const std::string valid =
        Build([&](CGFile& f) { return WriteRecord<CGControlable>(control, f, &CGControlable::SerializeBindings); });
    Sweep(valid, [&](CGFile& f, const std::string& what) {
        SweepControl back;
        const bool ok = ReadRecord<CGControlable>(back, f, &CGControlable::SerializeBindings);
        // A binding record is at least version, two counts and the type.
        EXPECT_LE(static_cast<int64_t>(back.GetBindingCount()) * 16, f.GetSize()) << what;
        for (int i = 0; i < back.GetBindingCount(); ++i)
            EXPECT_NE(back.GetBindingRecord(i), nullptr) << what;
        return ok && back.GetBindingCount() == 3;
    });
}

TEST_F(DamagedInput, CurvesAreReadWholeOrNotAtAll)
{
    auto spline = CRefPtr<CGSplineScalarFinction>::Adopt(new CGSplineScalarFinction);
    spline->SetSplineType(nGST_BezierQuadratic);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(spline->AppendPoint(CGScalarPoint{k / 2.0f, 0.5f * k, 0.0f, {1.0f, 2.0f, 3.0f}}));
    auto linear = CRefPtr<CGLinearScalarFinction>::Adopt(new CGLinearScalarFinction);
    linear->SetKB(2.0f, 1.0f);
    auto path = CRefPtr<CGSplineVectorFunction>::Adopt(new CGSplineVectorFunction);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(path->AppendKey(CGVector3{10.0f * k, 5.0f * (k % 2), 0.0f}));
    ASSERT_GE(path->AddMarker(u"half", 15.0f), 0);
    path->UpdateLength();
    auto circle = CRefPtr<CGCircleVectorFinction>::Adopt(new CGCircleVectorFinction);
    circle->SetRadius(20.0f);
    ASSERT_GE(circle->AddMarker(u"top", 3.0f), 0);

    const std::string scalars = Build([&](CGFile& f) { return WriteRecord(*spline, f) && WriteRecord(*linear, f); });
    Sweep(scalars, [&](CGFile& f, const std::string& what) {
        int got = 0;
        for (int k = 0; k < 2; ++k) {
            IGScalarFunction* fn = qxtest::ReadOn(f, &ReadScalarFunction);
            if (!fn)
                break;
            ++got;
            EXPECT_LE(static_cast<int64_t>(fn->GetPointCount()) * 24, f.GetSize()) << what;
            // Evaluation and the cache stay bounded whatever the record held.
            // A NaN curve takes the full (bounded) integration, so to keep the
            // sweep short only the valid record and the byte flips integrate.
            fn->GetValue(0.5f);
            if (what == "valid" || what.starts_with("flip"))
                fn->GetIntegral(0.5f);
            fn->Release();
        }
        return got == 2;
    });
    const std::string vectors = Build([&](CGFile& f) { return WriteRecord(*path, f) && WriteRecord(*circle, f); });
    Sweep(vectors, [&](CGFile& f, const std::string& what) {
        int got = 0;
        for (int k = 0; k < 2; ++k) {
            IGVectorFunction* fn = qxtest::ReadOn(f, &ReadVectorFunction);
            if (!fn)
                break;
            ++got;
            EXPECT_LE(static_cast<int64_t>(fn->GetKeyCount() + fn->GetMarkerCount()) * 4, f.GetSize()) << what;
            fn->GetPoint(7.0f);
            fn->GetLength();
            fn->Release();
        }
        return got == 2;
    });
}

TEST_F(DamagedInput, ChannelsAndMessageListsAreReadWholeOrNotAtAll)
{
    auto lvm = CRefPtr<CGLVMEventChanelData>::Adopt(static_cast<CGLVMEventChanelData*>(CreateChanelData(nCDK_LVMEvents)));
    for (int k = 0; k < 2; ++k) {
        auto e = CRefPtr<SweepEvent>::Adopt(new SweepEvent);
        e->m_nPayload = 11 + k;  // not the default, so a payload that did not arrive shows
        ASSERT_TRUE(lvm->AddEvent(e.Get()));
    }
    auto button = CRefPtr<CGGUIButtonChanelData>::Adopt(static_cast<CGGUIButtonChanelData*>(CreateChanelData(nCDK_GUIButton)));
    button->m_strChanelID.Assign(u"ok");
    button->m_strAddrPath.Assign(u"gui\\main");
    auto cmd = CRefPtr<CGCmdStringChanelData>::Adopt(static_cast<CGCmdStringChanelData*>(CreateChanelData(nCDK_CmdString)));
    cmd->m_strCmd.Assign(u"open");
    cmd->m_strCmd2.Assign(u"door");
    ASSERT_TRUE(button->SetReturnChanelData(cmd.Get()));
    auto msgs = CRefPtr<CGGUIMsgChanelData>::Adopt(static_cast<CGGUIMsgChanelData*>(CreateChanelData(nCDK_GUIMessage)));
    ASSERT_NE(msgs->GetMessageArray(), nullptr);
    ASSERT_GE(msgs->GetMessageArray()->AddMessage(u"btn", c_nGUIMsg3_Command, 3, u"user", 1), 0);
    ASSERT_GE(msgs->GetMessageArray()->AddMessage(u"", c_nGUIMsg3_CloseWnd, 0, u"", 0), 0);

    // Each channel's own record, so the sweep knows where every one ends.
    const std::string records[] = {Build([&](CGFile& f) { return WriteRecord(*lvm, f); }),
                                   Build([&](CGFile& f) { return WriteRecord(*button, f); }),
                                   Build([&](CGFile& f) { return WriteRecord(*msgs, f); })};
    const std::string chanels = records[0] + records[1] + records[2];
    Sweep(chanels, [&](CGFile& f, const std::string& what) {
        std::string bytes(static_cast<size_t>(f.GetSize()), '\0');
        EXPECT_EQ(f.Read(static_cast<uint32_t>(bytes.size()), bytes.data()), bytes.size()) << what;
        EXPECT_EQ(f.Seek(0, 0), 0) << what;
        int got = 0;
        size_t start = 0;
        for (int k = 0; k < 3; ++k) {
            const std::string& record = records[k];
            const bool atItsPlace = f.GetPosition() == static_cast<int64_t>(start);
            const bool untouched = atItsPlace && bytes.compare(start, record.size(), record) == 0;
            const bool cutShort = atItsPlace && start + record.size() > bytes.size();
            start += record.size();
            // Each channel is a record of its own, as its reader's callers make it.
            CGChanelData* c = qxtest::ReadOn(f, &ReadChanelData);
            // Whole: a record the damage did not reach reads back as written.
            if (untouched) {
                EXPECT_NE(c, nullptr) << what << ": channel " << k << " is intact but was refused";
                if (c) {
                    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* out) { return WriteRecord(*c, *out); }), record)
                        << what << ": channel " << k << " did not come back whole";
                }
            }
            // Not at all: a record the damage cut short never comes back as
            // the whole record. The readers keep what arrived of a record's
            // trailing fields as stored (flags, a presence word, events and
            // return channels that could not be read are left out), so such
            // a channel may come back, but never as what was written.
            if (cutShort && c) {
                EXPECT_NE(qxtest::Written(m_dir, [&](CGFile* out) { return WriteRecord(*c, *out); }), record)
                    << what << ": channel " << k << " was cut short but came back whole";
            }
            if (!c)
                break;
            ++got;
            c->Release();
        }
        return got == 3;
    });

    CGUIMessageArray list;
    ASSERT_GE(list.AddMessage(u"a\\b", c_nGUIMsg3_SetText, 5, u"text", 2), 0);
    ASSERT_GE(list.AddMessage(u"c", c_nGUIMsg3_PlayFx, 0, u"fx_bell", 0), 0);
    const std::string messages = Build([&](CGFile& f) { return WriteRecord(list, f); });
    Sweep(messages, [&](CGFile& f, const std::string& what) {
        CGUIMessageArray back;
        const bool ok = ReadRecord(back, f);
        // A message is at least three ints and two string counts.
        EXPECT_LE(static_cast<int64_t>(back.GetCount()) * 20, f.GetSize()) << what;
        return ok && back.GetCount() == 2;
    });
}

} // namespace
