// Clone requests at the bounds of an effect tree: a tree whose rules clone it
// into itself stops where the reader still takes it, and so still writes and
// reads back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "platform/text_convert.h"
#include "support/temp_dir.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

std::vector<std::string>& CloneBoundsLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// Collects the log lines about clones while it lives.
class CloneBoundsLogScope {
public:
    CloneBoundsLogScope()
    {
        SetLogFolder(qxplat::Utf8ToUtf16(m_dir.Path()).c_str());
        CloneBoundsLog().clear();
        SetLogLineObserver([](const char16_t*, const char16_t* line) {
            if (Narrow(line).find("clone of") != std::string::npos)
                CloneBoundsLog().push_back(Narrow(line));
        });
    }
    ~CloneBoundsLogScope() { ShutdownLog(); }
    CloneBoundsLogScope(const CloneBoundsLogScope&) = delete;
    CloneBoundsLogScope& operator=(const CloneBoundsLogScope&) = delete;

private:
    qxtest::TempDir m_dir;
};

CGCloneEffectEvent* CloneBoundsRequest(const char16_t* templateID)
{
    auto* request = new CGCloneEffectEvent;
    request->m_strTemplateSrcID.Assign(templateID);
    request->m_nAddrType = CGEffectEvent::kAddrToSelf;
    return request;
}

// The levels of the tree below the node, by a walk.
int CloneBoundsDepth(CGEffect* node)
{
    int deepest = 0;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (auto child = CRefPtr<CGEffect>::Adopt(node->GetChild(i)))
            deepest = std::max(deepest, CloneBoundsDepth(child.Get()));
    return deepest + 1;
}

std::string CloneBoundsWrite(CGEffect* tree, bool* written)
{
    CGMemBuffer bytes;
    bytes.Reserve(4096);
    bytes.SetSize(0);
    CGRecord w(bytes, CGRecord::Mode::Write);
    *written = tree->Serialize(w) && w.Ok();
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

CRefPtr<CGEffect> CloneBoundsRead(const std::string& bytes)
{
    CGMemBuffer buffer;
    buffer.SetSize(static_cast<uint32_t>(bytes.size()));
    buffer.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    buffer.SetReadPos(0);
    CGRecord r(buffer, CGRecord::Mode::Read);
    return CRefPtr<CGEffect>::Adopt(ReadEffect(r));
}

// The deepest node of a chain of twelve containers clones the chain's root
// into itself at every reset: 24 levels after the first, 48 after the
// second without a bound, where the reader takes 32. The clones that would
// go past it are refused, so the tree still writes and reads back after
// each reset, and its copy behaves the same.
TEST(EffectCloneBounds, ATreeThatClonesItselfDeeperStopsWhereItStillReadsBack)
{
    CloneBoundsLogScope log;
    constexpr int kChain = 12;
    std::string bytes;
    {
        auto root = New<CGEffectContainer>(u"R");
        root->SetFlags(root->GetFlags() | CGEffect::kFlagImmortal);
        CGEffect* at = root.Get();
        for (int i = 2; i <= kChain; ++i)
            at = Add<CGEffectContainer>(at, u"n");
        CGEffectEventHandler* grow = HandlerOf(at, u"OnReset");
        grow->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
        CGCloneEffectEvent* request = CloneBoundsRequest(u"R");
        request->m_nTemplateSrcAddrType = CGEffectEvent::kAddrByID;
        ASSERT_TRUE(grow->GetEvents()->Add(request));
        root->UpdateFullID();
        bool written = false;
        bytes = CloneBoundsWrite(root.Get(), &written);
        ASSERT_TRUE(written);
        root->Clear();
    }
    CRefPtr<CGEffect> tree = CloneBoundsRead(bytes);
    ASSERT_TRUE(tree);
    for (int reset = 1; reset <= 3; ++reset) {
        SCOPED_TRACE(reset);
        tree->Reset();
        const int depth = CloneBoundsDepth(tree.Get());
        EXPECT_EQ(depth, 2 * kChain) << "the first copy fits, none after it";
        EXPECT_EQ(tree->GetTreeHeight(), depth);
        bool written = false;
        const std::string saved = CloneBoundsWrite(tree.Get(), &written);
        EXPECT_TRUE(written);
        CRefPtr<CGEffect> back = CloneBoundsRead(saved);
        ASSERT_TRUE(back) << "what was written reads back";
        EXPECT_EQ(CloneBoundsDepth(back.Get()), depth);
        EXPECT_EQ(CloneBoundsWrite(back.Get(), &written), saved);
        back->Reset();
        EXPECT_EQ(CloneBoundsDepth(back.Get()), depth) << "the copy read back grows no deeper";
        back->Clear();
    }
    EXPECT_EQ(CloneBoundsLog().size(), 4u) << "once for each tree: the one read first and the three read back";
    tree->Clear();
}

} // namespace
