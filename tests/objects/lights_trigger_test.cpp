/*
 * Tests a device that holds lights and lever inputs, each input naming lights by an index text. A
 * command whose text is an input's index toggles those lights and sends each one's ON or OFF
 * events. A skip command sets every light to its wanted value. The AutoLogic bit is set once a
 * handled input leaves the lights it toggled at their wanted values. Further tests cover index
 * text parsing and the saved record.
 */
#include <gtest/gtest.h>

#include "objects/controls_support.h"
#include "objects/lights_trigger.h"

using namespace controlstest;

namespace {

class LightsTest : public ControlsLevel {
protected:
    // Lights "L0".."L<n-1>" (ON events "L<i>+", OFF events "L<i>-") with the
    // given wanted values, inputs by their index texts, AutoLogic available.
    CRefPtr<CGLightsTriggerLevelObject> NewDevice(std::vector<bool> wanted, std::vector<const char16_t*> inputs)
    {
        // Place is used here, unlike the plain Adopt in the frameless test below, whose Sent()
        // stays empty, so the events these devices send show up in Sent().
        auto d = Place(new CGLightsTriggerLevelObject());
        // Makes the AutoLogic bit available so the device can set it in m_nFlags, which the tests
        // read as the solved mark.
        d->m_nAvailableFlags |= kFlagAutoLogic;
        for (size_t i = 0; i < wanted.size(); ++i) {
            auto light = CRefPtr<CGLightStateObject>::Adopt(new CGLightStateObject());
            light->m_blTrueLightValue = wanted[i];
            // The index is a single digit built from u'0' + i, so names are distinct only up to
            // ten lights; for example, i = 2 gives "L2+".
            const std::u16string on = u"L" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"+";
            const std::u16string off = u"L" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"-";
            AddTold(light->m_arrONEvents, on.c_str());
            AddTold(light->m_arrOFFEvents, off.c_str());
            d->AddLight(light.Get());
        }
        for (const char16_t* text : inputs) {
            auto input = CRefPtr<CGLeverInput>::Adopt(new CGLeverInput());
            input->SetLightIndexes(text);
            d->AddInput(input.Get());
        }
        return d;
    }
    // Light states in light order, read from m_blLightOn.
    static std::vector<bool> States(const CGLightsTriggerLevelObject& d)
    {
        std::vector<bool> out;
        for (int i = 0; i < d.GetLightCount(); ++i)
            out.push_back(d.GetLight(i)->m_blLightOn);
        return out;
    }
};

} // namespace

TEST_F(LightsTest, IndexTextIsReadPieceByPieceAndWrittenWithCommas)
{
    struct Row {
        const char16_t* text;
        const char16_t* back;
    };
    // Each row pairs an input text with the text written back. Spaces and non-numeric pieces are
    // dropped, a piece counts as far as its leading number ("7x" gives 7), a minus sign is kept
    // and a plus sign is not.
    const Row rows[] = {
        {u"1, 3,x,5", u"1,3,5"},
        {u"", u""},
        {u"-2,+4", u"-2,4"},
        {u"7x,,8", u"7,8"},
        {u"abc", u""},
    };
    for (const Row& row : rows) {
        auto input = CRefPtr<CGLeverInput>::Adopt(new CGLeverInput());
        // Setting "9" first shows that a new text replaces the earlier indexes rather than adding
        // to them.
        input->SetLightIndexes(u"9");  // emptied first
        input->SetLightIndexes(row.text);
        EXPECT_EQ(std::u16string(input->GetLightIndexes().c_str()), std::u16string(row.back));
    }
}

TEST_F(LightsTest, AnInputTogglesItsLightsAndSendsTheirEventsInOrder)
{
    // All lights start off. Inputs 1 and 2 name a repeated index and out-of-range indexes,
    // respectively.
    auto d = NewDevice({true, true, true}, {u"0,2", u"2,2", u"5,-1,1"});
    // The command text is the input's index in decimal. Sent() returns only the events since its
    // last call.
    auto cmd = Command(u"0");
    d->OnEvent(cmd.Get());
    EXPECT_TRUE(cmd->IsProcessed());
    EXPECT_EQ(States(*d), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Sent(), (Names{u"L0+", u"L2+"}));
    // Listed twice: toggled twice, both lists sent.
    auto twice = Command(u"1");
    d->OnEvent(twice.Get());
    EXPECT_EQ(States(*d), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Sent(), (Names{u"L2-", u"L2+"}));
    // Indexes beyond the list, negative ones too, are skipped.
    auto beyond = Command(u"2");
    d->OnEvent(beyond.Get());
    EXPECT_EQ(Sent(), Names{u"L1+"});
}

// Negative, non-numeric and out-of-range texts, plus a skip text with the wrong case, are all
// marked processed without toggling, sending or setting the bit.
TEST_F(LightsTest, TextsThatNameNoInputAreConsumedWithoutEffect)
{
    auto d = NewDevice({true}, {u"0"});
    const char16_t* texts[] = {u"-1", u"abc", u"1", u"Skip_btn"};
    for (const char16_t* text : texts) {
        auto cmd = Command(text);
        d->OnEvent(cmd.Get());
        EXPECT_TRUE(cmd->IsProcessed());
    }
    EXPECT_EQ(States(*d), std::vector<bool>{false});
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(d->m_nFlags & kFlagAutoLogic, 0u);
    // Other event kinds go to the base.
    auto logic = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_SoundEvent));
    d->OnEvent(logic.Get());
    EXPECT_FALSE(logic->IsProcessed());
}

// With wanted values {true, true}, input 0 turns light 0 on, and the bit is set although light 1
// is still off.
TEST_F(LightsTest, SolvedTestCoversOnlyTheLightsTheInputToggled)
{
    // Light 1 is wanted on and stays off, yet input 0 passes: it does not list it.
    auto d = NewDevice({true, true}, {u"0", u"", u"1"});
    auto cmd = Command(u"0");
    d->OnEvent(cmd.Get());
    EXPECT_EQ(d->m_nFlags & kFlagAutoLogic, kFlagAutoLogic);

    // An input that toggles a light away from its wanted value does not set it.
    auto e = NewDevice({false, true}, {u"0", u"", u"1"});
    d->OnEvent(cmd.Get());
    // Input 0 turns e's light 0 on while it is wanted off, so the bit stays clear.
    e->OnEvent(cmd.Get());
    EXPECT_EQ(e->m_nFlags & kFlagAutoLogic, 0u);
    // An input with no lights passes at once, and the bit then stays.
    auto empty = Command(u"1");
    // Input 1 has an empty index text, so there is nothing to check and the bit is set.
    e->OnEvent(empty.Get());
    EXPECT_EQ(e->m_nFlags & kFlagAutoLogic, kFlagAutoLogic);
    e->OnEvent(cmd.Get());
    EXPECT_EQ(e->m_nFlags & kFlagAutoLogic, kFlagAutoLogic);
}

TEST_F(LightsTest, SkipCommandsSetEveryLightThenTheFlag)
{
    struct Row {
        const char* name;
        CRefPtr<CGLevelEvent> event;
    };
    // The skip text and the skip system command are both checked, each against a new device.
    const Row rows[] = {
        {"skip_btn", CRefPtr<CGLevelEvent>::Share(Command(u"skip_btn").Get())},
        {"command 13", CRefPtr<CGLevelEvent>::Share(SysCommand(EGCEC_Skip).Get())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto d = NewDevice({true, false, true}, {u"0"});
        d->GetLight(2)->m_blLightOn = true;  // already right: its events go again
        // Drains any events sent before the skip so that the next check sees only the skip's
        // events.
        Sent();
        d->OnEvent(row.event.Get());
        EXPECT_TRUE(row.event->IsProcessed());
        EXPECT_EQ(States(*d), (std::vector<bool>{true, false, true}));
        // Each light sends the events for its wanted value, ON for true and OFF for false, in
        // light order, including light 2, which already had that value.
        EXPECT_EQ(Sent(), (Names{u"L0+", u"L1-", u"L2+"}));
        EXPECT_EQ(d->m_nFlags & kFlagAutoLogic, kFlagAutoLogic);
        // Clearing the processed mark lets the same event be delivered again. The second skip
        // sends all three events again, even though the bit is already set.
        row.event->SetProcessed(false);
        d->OnEvent(row.event.Get());
        EXPECT_EQ(Sent(), (Names{u"L0+", u"L1-", u"L2+"}));
    }
    // Other command codes are consumed without effect.
    auto d = NewDevice({true}, {u"0"});
    // The next code after the skip code is marked processed but changes no light.
    auto other = SysCommand(EGCEC_Skip + 1);
    d->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_EQ(States(*d), std::vector<bool>{false});
}

TEST_F(LightsTest, WithoutAFrameLightsStillToggleAndTheFlagIsSet)
{
    auto d = CRefPtr<CGLightsTriggerLevelObject>::Adopt(new CGLightsTriggerLevelObject());
    d->m_nAvailableFlags |= kFlagAutoLogic;
    auto light = CRefPtr<CGLightStateObject>::Adopt(new CGLightStateObject());
    AddTold(light->m_arrONEvents, u"on");
    d->AddLight(light.Get());
    auto input = CRefPtr<CGLeverInput>::Adopt(new CGLeverInput());
    input->SetLightIndexes(u"0");
    d->AddInput(input.Get());
    // Without Place, ApplyInput(0) returns false here, yet the light still turns on, the bit is
    // set and nothing reaches Sent().
    EXPECT_FALSE(d->ApplyInput(0));
    EXPECT_TRUE(light->m_blLightOn);
    EXPECT_EQ(d->m_nFlags & kFlagAutoLogic, kFlagAutoLogic);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LightsTest, RecordIsWrittenAsTheTableSaysAndReadBack)
{
    auto d = CRefPtr<CGLightsTriggerLevelObject>::Adopt(new CGLightsTriggerLevelObject());
    d->SetName(u"lt");
    auto input = CRefPtr<CGLeverInput>::Adopt(new CGLeverInput());
    input->SetLightIndexes(u"0,2");
    d->AddInput(input.Get());
    auto light = CRefPtr<CGLightStateObject>::Adopt(new CGLightStateObject());
    light->m_blLightOn = true;
    light->m_blTrueLightValue = false;
    AddTold(light->m_arrOFFEvents, u"off");
    d->AddLight(light.Get());
    const uint32_t flags = 0x60000006;
    const std::string base = BasePart(m_dir, LOTID_LightsTrigger, flags, flags);
    // After the name come the input count (1), then per input a presence word, a version word of
    // 1, the index count and the indexes (0 and 2). Then come the light count, and per light a
    // presence word, a version word of 2, the on and wanted bytes, and the ON and OFF event lists.
    const std::string golden = base + I32(1) + Str(u"lt") + I32(1) + I32(1) + I32(1) + I32(2) + I32(0) + I32(2) +
                               I32(1) + I32(1) + I32(2) + leveltest::Byte(1) + leveltest::Byte(0) + I32(0) +
                               I32(1) + ToldRecord(u"off");
    EXPECT_EQ(Bytes(m_dir, *d), golden);
    // Starting at -1 makes a read that never reports the bytes left stand out; 0 means every byte
    // was used.
    int64_t left = -1;
    auto back = ReadObject(m_dir, golden, nullptr, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(Bytes(m_dir, *back), golden);

    // A version 1 light keeps the wanted value true; empty entries are skipped.
    const std::string old = base + I32(1) + Str(u"lt") + I32(2) + I32(0) + I32(1) + I32(1) + I32(0) + I32(1) +
                            I32(1) + I32(1) + leveltest::Byte(0) + I32(0) + I32(0);
    auto v1 = ReadObject(m_dir, old, nullptr, &left);
    ASSERT_TRUE(v1);
    EXPECT_EQ(left, 0);
    auto* lt = static_cast<CGLightsTriggerLevelObject*>(v1.Get());
    ASSERT_EQ(lt->GetInputCount(), 1);
    EXPECT_EQ(lt->GetInput(0)->m_arrIndexes.GetCount(), 0u);
    ASSERT_EQ(lt->GetLightCount(), 1);
    EXPECT_TRUE(lt->GetLight(0)->m_blTrueLightValue);
    // A count of indexes beyond the bytes left fails the read.
    const std::string huge = base + I32(1) + Str(u"lt") + I32(1) + I32(1) + I32(1) + I32(1 << 29);
    EXPECT_FALSE(ReadObject(m_dir, huge));

    // The file is never opened, so both the record writer and the record reader must fail on it.
    CGFile closed;
    EXPECT_FALSE(WriteRecord(*input, closed));
    EXPECT_FALSE(ReadRecord(*light, closed));
}
