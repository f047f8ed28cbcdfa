// The computed-value controllers (ramp, function, composer) and their
// chaining, and the command keys: firing once, re-arming, seeks forward and
// back, and the time sent to the targets on a seek.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "movie_media_support.h"

using namespace movietest;

namespace {

// A particle layer that logs every value it is sent on its command word.
class LoggingPSLayer : public CGPSMovieLayer {
public:
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override
    {
        if (value.m_nType == nEPT_Float)
            log.push_back("seek " + std::to_string(value.m_fValue).substr(0, 3));
        else if (value.m_nType == nEPT_Int)
            log.push_back("cmd " + std::to_string(value.m_nValue));
        return CGPSMovieLayer::SetParamValue(name, value);
    }
    std::vector<std::string> log;
};

CRefPtr<CGMoviePSAnimController> CommandKeys(float delay, const std::vector<std::pair<float, int>>& keys)
{
    auto c = CRefPtr<CGMoviePSAnimController>::Adopt(new CGMoviePSAnimController);
    c->m_fStartDelay = delay;
    for (const auto& [time, cmd] : keys) {
        auto key = CRefPtr<CGMPSAnimKey>::Adopt(new CGMPSAnimKey);
        key->m_fKeyTime = time;
        key->m_nCmd = cmd;
        EXPECT_GE(c->AppendKey(key.Get()), 0);
    }
    return c;
}

using Log = std::vector<std::string>;

} // namespace

TEST(MovieFunctions, TheTableOfFunctions)
{
    struct Case {
        int func;
        float a, b, x, want;
    } cases[] = {
        {nMF_Sin, 0.5f, 1.0f, 1.5707964f, 0.5f}, {nMF_Cos, 2.0f, 1.0f, 0.0f, 2.0f},
        {nMF_Tan, 1.0f, 1.0f, 0.7853982f, 1.0f}, {nMF_Mul, 2.0f, 3.0f, 4.0f, 24.0f},
        {nMF_Div, 6.0f, 1.0f, 3.0f, 2.0f},       {nMF_Div, 6.0f, 0.0f, 3.0f, 1e38f},
        {nMF_Div, 6.0f, 1.0f, -0.000005f, 1e38f}, {nMF_Add, 2.0f, 3.0f, 4.0f, 14.0f},
        {nMF_Sub, 2.0f, 3.0f, 4.0f, -10.0f},     {nMF_Sqrt, 3.0f, 1.0f, 16.0f, 12.0f},
        {nMF_Sqrt, 3.0f, -1.0f, 16.0f, 0.0f},    {8, 7.0f, 3.0f, 4.0f, 7.0f},
        {-1, 7.0f, 3.0f, 4.0f, 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MovieFuncValue(c.func, c.a, c.b, c.x), c.want) << c.func << " x " << c.x;
}

TEST(MovieValueControllers, ARampFeedsAFunctionThatSwingsALayersAngle)
{
    OwnChunk chunk;
    auto pic = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    pic->SetID(u"pic");
    chunk->AddChild(pic.Get());
    auto ramp = CRefPtr<CGMovieAlphaTimeController>::Adopt(new CGMovieAlphaTimeController);
    ramp->m_fAlpha = 6.2832f;
    ramp->m_fActionTime = 4.0f;
    auto swing = CRefPtr<CGMovieFloatFuncController>::Adopt(new CGMovieFloatFuncController);
    swing->m_fA = 0.5f;
    swing->m_fActionTime = 4.0f;
    ASSERT_TRUE(ramp->Bind(swing.Get(), u"m_fX"));
    ASSERT_TRUE(swing->Bind(pic.Get(), u"m_fAngleZ"));
    EXPECT_FALSE(swing->Bind(pic.Get(), u"m_vPos"));
    // The function comes first in the chunk: its input is updated before it computes.
    chunk->AddController(swing.Get());
    chunk->AddController(ramp.Get());
    chunk->UpdateDuration();
    chunk->SetSkipCounter(0);
    const std::pair<float, float> steps[] = {{0.25f, 0.5f}, {0.5f, -0.5f}, {0.25f, 0.0f}};
    float t = 0.0f;
    for (const auto& [dt, angle] : steps) {
        EXPECT_EQ(chunk->Update(dt), 1);
        t += dt;
        // The chunk's step runs the controllers with dt, then moves its clock.
        EXPECT_NEAR(pic->m_fAngleZ, angle, 1e-4f) << "at " << t;
    }
    // Radians through the direct pointer; the editor shows degrees.
    CEditParamValue degrees;
    ASSERT_TRUE(pic->GetParamValue(u"m_fAngleZ", degrees));
    EXPECT_NEAR(degrees.m_fValue, pic->m_fAngleZ * 57.29578f, 1e-3f);
}

TEST(MovieValueControllers, TheWindowOfDelayAndActionTime)
{
    auto pic = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    // A ramp with delay 2 and rate 3: 0 at elapsed 2, 1.5 at 2.5.
    auto ramp = CRefPtr<CGMovieAlphaTimeController>::Adopt(new CGMovieAlphaTimeController);
    ramp->m_fStartDelay = 2.0f;
    ramp->m_fAlpha = 3.0f;
    ASSERT_TRUE(ramp->Bind(pic.Get(), u"m_fAlpha"));
    pic->m_fAlpha = 9.0f;
    ramp->ApplyControllers();  // the delay holds the time-0 value back
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 9.0f);
    Steps steps(ramp.Get());
    steps.Step(1.5f);
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 9.0f);
    steps.Step(0.5f);
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 0.0f);
    steps.Step(0.5f);
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 1.5f);
    // The step across the end runs past rate x action; the next rests.
    steps.Step(0.75f);
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 3.75f);
    steps.Step(0.5f);
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 3.75f);
    ramp->UnbindAll(pic.Get());

    // An action time of 0 never delivers, not even on Apply.
    auto idle = CRefPtr<CGMovieAlphaTimeController>::Adopt(new CGMovieAlphaTimeController);
    idle->m_fActionTime = 0.0f;
    ASSERT_TRUE(idle->Bind(pic.Get(), u"m_fAlpha"));
    pic->m_fAlpha = 9.0f;
    idle->ApplyControllers();
    EXPECT_FALSE(Steps(idle.Get()).Step(1.0f));
    EXPECT_FLOAT_EQ(pic->m_fAlpha, 9.0f);
    idle->UnbindAll(pic.Get());
}

// The three timed kinds alike: Apply without a delay delivers the value for
// time 0 at once; a repeated stamp and an action time of 0 deliver nothing.
TEST(MovieValueControllers, EachTimedKindDeliversOnApplyAndOncePerStamp)
{
    struct Setting {
        const char16_t* name;
        float value;
    };
    const struct {
        int kind;
        std::vector<Setting> settings;
        const char16_t* param;
        float first, later;  // x of the target after Apply and after a step of 0.5
    } cases[] = {
        {nMCK_AlphaTime, {{u"m_fAlpha", 2.0f}}, u"m_fAlpha", 0.0f, 1.0f},
        {nMCK_FloatFunction, {{u"m_fA", 3.0f}, {u"m_fB", 0.0f}}, u"m_fAlpha", 3.0f, 3.0f},  // A + B*x
        {nMCK_VectorComposer, {{u"m_vValue.x", 4.0f}}, u"m_vPos", 4.0f, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto made = CRefPtr<CGMovieParamController>::Adopt(CreateMovieController(c.kind));
        ASSERT_TRUE(made);
        CEditParamValue v;
        v.SetInt(nMF_Add);
        made->SetParamValue(u"m_nFuncID", v);  // the function's only
        for (const Setting& set : c.settings) {
            v.SetFloat(set.value);
            ASSERT_TRUE(made->SetParamValue(set.name, v));
        }
        auto pic = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
        auto x = [&] { return c.param[2] == u'f' ? pic->m_fAlpha : pic->m_vPos.x; };
        pic->m_fAlpha = 9.0f;
        pic->m_vPos = {9, 9, 9};
        ASSERT_TRUE(made->Bind(pic.Get(), c.param));
        made->ApplyControllers();
        EXPECT_FLOAT_EQ(x(), c.first);
        EXPECT_FLOAT_EQ(made->GetElapsed(), 0.0f);
        Steps steps(made.Get());
        EXPECT_TRUE(steps.Step(0.5f));
        EXPECT_FLOAT_EQ(x(), c.later);
        pic->m_fAlpha = 9.0f;
        pic->m_vPos = {9, 9, 9};
        EXPECT_FALSE(made->UpdateControllers(steps.stamp, 0.5f));  // the same stamp again
        EXPECT_FLOAT_EQ(x(), 9.0f);

        made->m_fActionTime = 0.0f;
        made->ApplyControllers();
        EXPECT_FALSE(steps.Step(0.5f));
        EXPECT_FLOAT_EQ(x(), 9.0f);
        made->UnbindAll(pic.Get());
    }
}

TEST(MovieValueControllers, AComposerStopsAfterItsActionWhileItsInputsGoOn)
{
    auto pic = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    auto composer = CRefPtr<CGMovieVectorComposerController>::Adopt(new CGMovieVectorComposerController);
    auto x = CRefPtr<CGMovieAlphaTimeController>::Adopt(new CGMovieAlphaTimeController);
    x->m_fAlpha = 10.0f;
    x->m_fActionTime = 5.0f;
    auto y = CRefPtr<CGMovieFloatFuncController>::Adopt(new CGMovieFloatFuncController);
    y->m_nFuncID = nMF_Add;
    y->m_fA = 7.0f;
    y->m_fB = 0.0f;
    ASSERT_TRUE(x->Bind(composer.Get(), u"m_vValue.x"));
    ASSERT_TRUE(y->Bind(composer.Get(), u"m_vValue.y"));
    EXPECT_FALSE(x->Bind(composer.Get(), u"m_vValue"));
    ASSERT_TRUE(composer->Bind(pic.Get(), u"m_vPos"));
    Steps steps(composer.Get());
    steps.Step(0.5f);
    EXPECT_EQ(pic->m_vPos, (CGVector3{5, 7, 0}));
    steps.Step(0.75f);  // crosses 1 s: still delivered
    EXPECT_EQ(pic->m_vPos, (CGVector3{12.5f, 7, 0}));
    steps.Step(0.5f);
    EXPECT_EQ(pic->m_vPos, (CGVector3{12.5f, 7, 0}));
    EXPECT_FLOAT_EQ(composer->m_vValue.x, 17.5f);
    composer->UnbindAll(pic.Get());
    x->UnbindAll(composer.Get());
    y->UnbindAll(composer.Get());
}

TEST(MovieValueControllers, RecordsOfTheThreeKinds)
{
    auto ramp = CRefPtr<CGMovieAlphaTimeController>::Adopt(new CGMovieAlphaTimeController);
    ramp->m_fAlpha = 2.5f;
    auto func = CRefPtr<CGMovieFloatFuncController>::Adopt(new CGMovieFloatFuncController);
    func->m_nFuncID = nMF_Sqrt;
    func->m_fA = 2.0f;
    func->m_fB = 3.0f;
    func->m_fX = 4.0f;
    auto composer = CRefPtr<CGMovieVectorComposerController>::Adopt(new CGMovieVectorComposerController);
    composer->m_vValue.Set(1, 2, 3);
    auto head = [](LeRecord& r, int kind, const std::u16string& id) {
        r.I32(kind).I32(1).Str(id).F32(0).F32(1).I32(1).I32(0);
    };
    LeRecord r1, r2, r3;
    head(r1, nMCK_AlphaTime, u"FloatAlphaTime_ctrl_");
    r1.I32(1).F32(2.5f);
    head(r2, nMCK_FloatFunction, u"FloatFunc_ctrl_");
    r2.I32(1).I32(nMF_Sqrt).F32(2).F32(3).F32(4);
    head(r3, nMCK_VectorComposer, u"VectorComposer_ctrl_");
    r3.I32(1).F32(1).F32(2).F32(3);
    EXPECT_EQ(RecordBytes(*ramp), r1.bytes);
    EXPECT_EQ(RecordBytes(*func), r2.bytes);
    EXPECT_EQ(RecordBytes(*composer), r3.bytes);
    for (const std::string& bytes : {r1.bytes, r2.bytes, r3.bytes}) {
        auto read = CRefPtr<CGMovieParamController>::Adopt(
            ReadBytes(bytes, [](CGRecord& r) { return ReadMovieController(r); }));
        ASSERT_TRUE(read);
        EXPECT_EQ(RecordBytes(*read), bytes);
        // Clear puts the kind's own fields back, not the base's.
        read->Clear();
    }
    func->Clear();
    EXPECT_EQ(func->m_nFuncID, 0);
    EXPECT_FLOAT_EQ(func->m_fX, 1.0f);
}

TEST(MovieCommandKeys, KeysFireOnceAfterTheDelayAndRestAfterTheLast)
{
    auto layer = CRefPtr<LoggingPSLayer>::Adopt(new LoggingPSLayer);
    CRefPtr<CGMoviePSAnimController> c = CommandKeys(1.0f, {{0.5f, nMLC_Pause}, {2.0f, nMLC_Reset}});
    EXPECT_FLOAT_EQ(c->m_fActionTime, 2.0f);
    ASSERT_TRUE(c->Bind(layer.Get(), u"cmdCtrlInput"));
    EXPECT_FALSE(c->Bind(layer.Get(), u"m_fAlpha"));
    Steps steps(c.Get());
    steps.Step(1.25f);
    EXPECT_TRUE(layer->log.empty());
    steps.Step(0.25f);  // elapsed 1.5
    EXPECT_EQ(layer->log, (Log{"cmd 3"}));
    EXPECT_TRUE(layer->IsHalted());
    steps.Step(1.0f);
    EXPECT_EQ(layer->log.size(), 1u);
    steps.Step(0.5f);  // elapsed 3
    EXPECT_EQ(layer->log, (Log{"cmd 3", "cmd 6"}));
    EXPECT_FALSE(layer->IsHalted());
    steps.Step(1.0f);
    steps.Step(1.0f);
    EXPECT_EQ(layer->log.size(), 2u);
    c->UnbindAll(layer.Get());

    // A single key at 0 never fires: the action time is 0.
    CRefPtr<CGMoviePSAnimController> zero = CommandKeys(0.0f, {{0.0f, nMLC_Stop}});
    ASSERT_TRUE(zero->Bind(layer.Get(), u"cmdCtrlInput"));
    EXPECT_TRUE(Steps(zero.Get()).Step(1.0f));
    EXPECT_EQ(layer->log.size(), 2u);
    zero->UnbindAll(layer.Get());
}

TEST(MovieCommandKeys, SeeksSendTheTimeFireWhatTheyPassAndReArmWhatLiesAhead)
{
    auto layer = CRefPtr<LoggingPSLayer>::Adopt(new LoggingPSLayer);
    CRefPtr<CGMoviePSAnimController> c =
        CommandKeys(1.0f, {{1.0f, nMLC_Pause}, {2.0f, nMLC_Play}, {3.0f, nMLC_Stop}, {3.5f, 9}});
    ASSERT_TRUE(c->Bind(layer.Get(), u"cmdCtrlInput"));
    // Forward over three keys: the time first, then the three in list order.
    c->SetTime(4.2f);
    EXPECT_EQ(layer->log, (Log{"seek 4.2", "cmd 3", "cmd 1", "cmd 2"}));
    // The command outside the table still goes out and is ignored there.
    Steps steps(c.Get());
    steps.Step(0.5f);
    EXPECT_EQ(layer->log.back(), "cmd 9");
    EXPECT_EQ(layer->m_nCmdCtrlInput, 9);
    EXPECT_EQ(Text(c->PeekKey(3)->GetDisplayText()).find(u"Cmd_"), std::u16string::npos);
    EXPECT_NE(Text(c->PeekKey(0)->GetDisplayText()).find(u"Cmd_Pause"), std::u16string::npos);
    // Back to 0: every key re-armed, and each fires again as its time comes.
    layer->log.clear();
    c->SetTime(0.0f);
    EXPECT_EQ(layer->log, (Log{"seek 0.0"}));
    for (int i = 0; i < 10; ++i)
        steps.Step(0.5f);
    EXPECT_EQ(layer->log, (Log{"seek 0.0", "cmd 3", "cmd 1", "cmd 2", "cmd 9"}));
    // A seek before the delay fires and re-arms nothing: play re-arms a key
    // once it is past the delay and before the key, and it fires again.
    layer->log.clear();
    c->SetTime(0.5f);
    EXPECT_EQ(layer->log, (Log{"seek 0.5"}));
    steps.Step(1.0f);  // elapsed 1.5
    steps.Step(0.6f);  // elapsed 2.1: the first key only
    EXPECT_EQ(layer->log, (Log{"seek 0.5", "cmd 3"}));
    c->UnbindAll(layer.Get());
}

TEST(MovieCommandKeys, TheKeyListAndItsRecord)
{
    CRefPtr<CGMoviePSAnimController> c = CommandKeys(0.0f, {{1.5f, nMLC_Stop}, {0.5f, nMLC_Play}});
    c->SetID(u"keys");
    EXPECT_FLOAT_EQ(c->m_fActionTime, 1.5f);
    LeRecord want;
    want.I32(nMCK_PSAnim).I32(1).Str(u"keys").F32(0).F32(1.5f).I32(1).I32(0);
    want.I32(1).I32(2).F32(1.5f).I32(nMLC_Stop).F32(0.5f).I32(nMLC_Play);
    EXPECT_EQ(RecordBytes(*c), want.bytes);
    auto read = CRefPtr<CGMovieParamController>::Adopt(
        ReadBytes(want.bytes, [](CGRecord& r) { return ReadMovieController(r); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(RecordBytes(*read), want.bytes);

    // Array operations: a new key is 1 s of Play; no insert; setting copies the time only.
    EXPECT_EQ(c->AddArrayElement(u"m_arrPoints"), 2);
    EXPECT_EQ(c->PeekKey(2)->m_nCmd, nMLC_Play);
    EXPECT_FALSE(c->InsertArrayElement(u"m_arrPoints", 0));
    auto key = CRefPtr<CGMPSAnimKey>::Adopt(new CGMPSAnimKey);
    key->m_fKeyTime = 4.0f;
    key->m_nCmd = nMLC_Reset;
    CEditParamValue v;
    v.SetObject(key.Get());
    EXPECT_TRUE(c->SetArrayElement(u"m_arrPoints", 0, v));
    EXPECT_EQ(c->PeekKey(0)->m_nCmd, nMLC_Stop);
    EXPECT_FLOAT_EQ(c->m_fActionTime, 4.0f);
    EXPECT_TRUE(c->RemoveArrayElement(u"m_arrPoints", 0));
    EXPECT_FLOAT_EQ(c->m_fActionTime, 1.0f);
    // A key count beyond the bytes left fails the record.
    LeRecord cut;
    cut.I32(nMCK_PSAnim).I32(1).Str(u"k").F32(0).F32(1).I32(1).I32(0).I32(1).I32(1000).F32(1);
    EXPECT_FALSE(CRefPtr<CGMovieParamController>::Adopt(
        ReadBytes(cut.bytes, [](CGRecord& r) { return ReadMovieController(r); })));
}
