// Resolving letters against a frame tree built in code: objects before
// variables, negated forms, parent frames, the level-wide variables and the
// sorted order of sets; bindings hold references until they are let go.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/ref_counter.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_letter.h"
#include "level/logic_variable.h"
#include "level_object_support.h"

using namespace QX20;
using namespace leveltest;

namespace {

// The two bits an object needs for most rows below; "used" has only Enable and "off" has neither.
constexpr uint32_t kReady = kFlagAutoLogic | kFlagEnable;

// Narrows each UTF-16 unit to a char, enough for the ASCII names used here; null gives an empty
// string.
std::string Ascii(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(static_cast<char>(*s));
    return out;
}

// Release on destruction, skipping null, so a test can hold a letter it made with new.
struct LetterDeleter {
    void operator()(CGLetter* l) const
    {
        if (l)
            l->Release();
    }
};
using LetterPtr = std::unique_ptr<CGLetter, LetterDeleter>;

// A level L with a root frame R and its child C, where searches start:
//   C: objects a, b, dup (AutoLogic | Enable), used (Enable), off (none);
//      variables dup TRUE, shadow FALSE, cv FALSE
//   R: object ra (AutoLogic | Enable); variables shadow TRUE, pv TRUE
//   L: variables lv TRUE, lf FALSE
class LetterResolution : public ::testing::Test {
protected:
    // The child joins the root before the root becomes the level's root frame; searches start in
    // the child, go on to the root and then to the level's own variables.
    void SetUp() override
    {
        m_root->SetName(u"R");
        m_child->SetName(u"C");
        ASSERT_TRUE(m_root->AddFrame(m_child.Get()));
        m_level->SetRootFrame(m_root.Get());

        Object(m_child.Get(), "C", u"a", kReady);
        Object(m_child.Get(), "C", u"b", kReady);
        Object(m_child.Get(), "C", u"dup", kReady);
        Object(m_child.Get(), "C", u"used", kFlagEnable);
        Object(m_child.Get(), "C", u"off", 0);
        Object(m_root.Get(), "R", u"ra", kReady);
        Variable(m_child.Get(), "C", u"dup", true);
        Variable(m_child.Get(), "C", u"shadow", false);
        Variable(m_child.Get(), "C", u"cv", false);
        Variable(m_root.Get(), "R", u"shadow", true);
        Variable(m_root.Get(), "R", u"pv", true);
        Variable(nullptr, "L", u"lv", true);
        Variable(nullptr, "L", u"lf", false);
    }
    // CleanUp on the level lets go of the tree built in SetUp.
    void TearDown() override { m_level->CleanUp(nullptr); }

    // The local pointer drops its reference when the call ends, leaving the frame to hold the
    // object; m_where maps the object's address to a label such as "C.obj.a".
    void Object(CGLevelFrame* frame, const std::string& where, const char16_t* name, uint32_t flags)
    {
        auto o = CRefPtr<RecordingObject>::Adopt(new RecordingObject(false));
        o->SetName(name);
        o->m_nFlags = flags;
        ASSERT_TRUE(frame->AddChild(o.Get()));
        m_where[o.Get()] = where + ".obj." + Ascii(name);
    }
    // A null frame adds the variable to the level instead, labelled "L.var.<name>".
    void Variable(CGLevelFrame* frame, const std::string& where, const char16_t* name, bool value)
    {
        auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
        v->SetName(name);
        v->SetValue(value);
        ASSERT_TRUE(frame ? frame->AddVariable(v.Get()) : m_level->AddVariable(v.Get()));
        m_where[v.Get()] = where + ".var." + Ascii(name);
    }
    // Where the letter is bound: "C.obj.a", "R.var.shadow", "L.var.lv" or "none".
    std::string Binding(const CGLetter& l)
    {
        if (l.GetObject())
            return m_where[l.GetObject()];
        if (l.GetVariable())
            return m_where[l.GetVariable()];
        return "none";
    }

    CRefPtr<CGLevel> m_level = CRefPtr<CGLevel>::Adopt(new CGLevel);
    CRefPtr<CGLevelFrame> m_root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    CRefPtr<CGLevelFrame> m_child = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    // Keyed by address so Binding can turn GetObject or GetVariable back into a label.
    std::map<const void*, std::string> m_where;
};

// A new simple letter, owned through LetterPtr.
LetterPtr SimpleLetter(const char16_t* name, bool negated)
{
    auto* l = new CGSimpleLetter;
    l->SetName(name);
    l->SetNegated(negated);
    return LetterPtr(l);
}

// Members are inserted in the order given; the set keeps them sorted, which decides which member
// is tried first.
LetterPtr Set(std::initializer_list<const char16_t*> names, bool negated)
{
    auto* l = new CGSetLetter;
    l->SetName(u"set");
    l->SetNegated(negated);
    for (const char16_t* n : names)
        l->GetSet().Insert(n);
    return LetterPtr(l);
}

} // namespace

TEST_F(LetterResolution, Table)
{
    struct Row {
        const char* what;
        LetterPtr letter;
        uint32_t mask;
        bool valueRequired;
        std::string expected;
    };
    // For example "shadow" is FALSE in C and TRUE in R: a plain letter needing a value skips C's
    // and binds R's, a negated one binds C's false one, and with no value required the closest,
    // C's, wins.
    Row rows[] = {
        {"object in the start frame", SimpleLetter(u"a", false), kReady, true, "C.obj.a"},
        {"object before a variable of the same name", SimpleLetter(u"dup", false), kReady, true, "C.obj.dup"},
        {"a false variable is passed over for the parent's true one", SimpleLetter(u"shadow", false), kReady, true,
         "R.var.shadow"},
        {"negated takes the closest false variable", SimpleLetter(u"shadow", true), kReady, true, "C.var.shadow"},
        {"without the value the closest variable", SimpleLetter(u"shadow", false), kReady, false, "C.var.shadow"},
        {"negated false variable", SimpleLetter(u"cv", true), kReady, true, "C.var.cv"},
        {"negated letter of no variable at all", SimpleLetter(u"missing", true), kReady, true, "none"},
        {"parent frame's object", SimpleLetter(u"ra", false), kReady, true, "R.obj.ra"},
        {"level-wide variable", SimpleLetter(u"lv", false), kReady, true, "L.var.lv"},
        {"negated level-wide variable", SimpleLetter(u"lf", true), kReady, true, "L.var.lf"},
        {"level-wide true variable is no negated match", SimpleLetter(u"lv", true), kReady, true, "none"},
        {"object without the mask's bits", SimpleLetter(u"off", false), kReady, true, "none"},
        {"negated object: enabled, state consumed", SimpleLetter(u"used", true), kReady, true, "C.obj.used"},
        {"negated object still in its state", SimpleLetter(u"a", true), kReady, true, "none"},
        {"click mask", SimpleLetter(u"used", false), kFlagEnable | kFlagUILogicClick, true, "none"},
        {"set in sorted order", Set({u"b", u"a"}, false), kReady, true, "C.obj.a"},
        {"set: every name in a frame before the parent", Set({u"pv", u"cv"}, true), kReady, true, "C.var.cv"},
        {"set: the parent when the frame has none", Set({u"zz", u"shadow"}, false), kReady, true, "R.var.shadow"},
        {"set: level-wide after the frames", Set({u"lv", u"nothing"}, false), kReady, true, "L.var.lv"},
        {"empty set", Set({}, false), kReady, true, "none"},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The arguments are the start frame, the flags an object must carry, and whether a
        // variable's value must agree with the letter's negation.
        const bool resolved = row.letter->Resolve(m_child.Get(), row.mask, row.valueRequired);
        EXPECT_EQ(Binding(*row.letter), row.expected);
        // A row expecting "none" must make Resolve return false, and IsResolved must agree with
        // the result in every row.
        EXPECT_EQ(resolved, row.expected != "none");
        EXPECT_EQ(row.letter->IsResolved(), resolved);
    }
}

TEST_F(LetterResolution, AnISpyLetterHoldsThroughItsCurrentSetOnly)
{
    CGISpyLetter spy;
    spy.GetFullSet().Insert(u"a");
    // Only the full set holds "a", so nothing binds.
    EXPECT_FALSE(spy.Resolve(m_child.Get(), kReady, true));
    spy.GetSet().Insert(u"b");
    // With "b" in the current set the letter binds C's object b.
    EXPECT_TRUE(spy.Resolve(m_child.Get(), kReady, true));
    EXPECT_EQ(Binding(spy), "C.obj.b");
    // A null start frame fails.
    EXPECT_FALSE(spy.Resolve(nullptr, kReady, true));
}

TEST_F(LetterResolution, BindingsHoldReferencesUntilLetGo)
{
    // FindChild returns the object with a reference for the caller, released just below once the
    // count is taken.
    CGLevelObject* a = m_child->FindChild(u"a");
    ASSERT_NE(a, nullptr);
    const int before = a->GetRefCount() - 1;  // without the one FindChild gave
    a->Release();
    {
        LetterPtr l = SimpleLetter(u"a", false);
        ASSERT_TRUE(l->Resolve(m_child.Get(), kReady, true));
        // A resolved letter holds exactly one more reference.
        EXPECT_EQ(a->GetRefCount(), before + 1);
        EXPECT_TRUE(l->IsObject());
        // Resolving again replaces the binding rather than adding one.
        ASSERT_TRUE(l->Resolve(m_child.Get(), kReady, true));
        EXPECT_EQ(a->GetRefCount(), before + 1);
        // Unresolve gives that reference back and clears the binding.
        l->Unresolve();
        EXPECT_EQ(a->GetRefCount(), before);
        EXPECT_FALSE(l->IsResolved());
        // Bound again so the letter's destruction at the end of the block is the step that must
        // let go.
        ASSERT_TRUE(l->Resolve(m_child.Get(), kReady, true));
    }
    EXPECT_EQ(a->GetRefCount(), before);  // deleting the letter let go too

    // Binding a variable drops the object, and the other way round.
    CGBasicLogicVariable* v = m_child->FindVariable(u"cv");
    ASSERT_NE(v, nullptr);
    CGSimpleLetter l;
    // SetObject binds a directly, without Resolve; SetVariable then drops it.
    l.SetObject(a);
    l.SetVariable(v);
    EXPECT_EQ(l.GetObject(), nullptr);
    EXPECT_EQ(l.GetVariable(), v);
    EXPECT_FALSE(l.IsObject());
    // Back to the object: the variable is dropped and a's count rises by one.
    l.SetObject(a);
    EXPECT_EQ(l.GetVariable(), nullptr);
    EXPECT_EQ(a->GetRefCount(), before + 1);
    l.SetObject(a);  // the object already bound
    // Binding the same object a second time still leaves one reference, not two.
    EXPECT_EQ(a->GetRefCount(), before + 1);
    v->Release();
}
