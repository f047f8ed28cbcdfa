#pragma once
// Fixtures of the routing, executor and click tests: objects that record in
// one shared journal what reaches them (and may take the event), a client
// that records what the engine tells it, and stand-ins for the balloon and
// the black-bar sender of the object layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/object_interfaces.h"
#include "render/renderer.h"
#include "rule_support.h"

namespace routetest {

using namespace QX20;
using namespace ruletest;

using Names = std::vector<std::u16string>;

// Writes its name into the journal for every event; takes events when asked.
class JournalObject : public TestObject {
public:
    JournalObject(const char16_t* name, uint32_t flags, Names* journal, float z = 0.0f)
        : TestObject(name, flags, z), m_pJournal(journal)
    {
    }
    void OnEvent(CGEvent* event) override
    {
        if (m_pJournal)
            m_pJournal->push_back(m_strName.c_str());
        m_Kinds.push_back(event->GetEventID());
        TestObject::OnEvent(event);
        if (m_blTakes)
            event->SetProcessed(true);
    }
    int GetTypeID() const override { return m_nType; }
    bool IsAlive() const override { return m_blAlive; }
    CGLevelObject* Clone() const override
    {
        return CopyInto(new JournalObject(m_strName.c_str(), m_nFlags, m_pJournal, m_fZ));
    }
    bool GetBoundingRect(CGRect& out, bool) override
    {
        if (!m_blHasBounds)
            return false;
        out = {m_rcBounds.left + m_vPos.x, m_rcBounds.top + m_vPos.y, m_rcBounds.right + m_vPos.x,
               m_rcBounds.bottom + m_vPos.y, 0.0f};
        return true;
    }
    bool OnMouseLeave(float, float, uint32_t) override
    {
        ++m_nLeaves;
        return false;
    }
    int OnDropObject(CGLevelObject* held, float, float, uint32_t) override
    {
        m_Dropped.push_back(held ? held->GetName() : u"");
        return m_nDropAnswer;
    }

    Names* m_pJournal;
    bool m_blTakes = false;
    bool m_blAlive = true;
    int m_nType = LOTID_LevelObject;
    std::vector<int> m_Kinds;
    bool m_blHasBounds = false;
    CGRect m_rcBounds;
    int m_nLeaves = 0;
    int m_nDropAnswer = EGLevObjOnDropRet_None;
    Names m_Dropped;

protected:
    JournalObject* CopyInto(JournalObject* copy) const
    {
        copy->m_nType = m_nType;
        copy->m_rcHit = m_rcHit;
        copy->m_rcBounds = m_rcBounds;
        copy->m_blHasBounds = m_blHasBounds;
        copy->CopyCommonProperties(this);
        return copy;
    }
};

// What the balloon stand-ins were asked, shared by a template and its clones.
struct BalloonLog {
    Names ids, texts, vars;
    std::vector<bool> byAppendix;
    int closed = 0;
};

// The balloon of the object layer: records each dialog set up on it and
// places itself at the point; every close counts and succeeds.
class BalloonStandIn : public JournalObject, public IGBalloonDialog, public IGModalDialog {
public:
    BalloonStandIn(const char16_t* name, uint32_t flags, Names* journal, BalloonLog* log)
        : JournalObject(name, flags, journal), m_pLog(log)
    {
        m_nType = LOTID_BalonMsg;
    }
    void SetupDialog(const CGBalloonDialogSetup& setup) override
    {
        m_pLog->ids.push_back(setup.pszTextID ? setup.pszTextID : u"");
        m_pLog->texts.push_back(setup.pszText ? setup.pszText : u"");
        m_pLog->vars.push_back(setup.pszOnCloseVarName ? setup.pszOnCloseVarName : u"");
        m_pLog->byAppendix.push_back(setup.blPosByAppendix);
        SetPosition(setup.x, setup.y, 0.0f);
    }
    bool IsPosByTemplate() const override { return false; }
    bool CloseModal() override
    {
        ++m_pLog->closed;
        return true;
    }
    CGLevelObject* Clone() const override
    {
        return CopyInto(new BalloonStandIn(m_strName.c_str(), m_nFlags, m_pJournal, m_pLog));
    }

    BalloonLog* m_pLog;
};

// The black-bar sender of the object layer, holding the event it hands out.
class BlackBarStandIn : public JournalObject, public IGBlackBarSender {
public:
    BlackBarStandIn(const char16_t* name, Names* journal) : JournalObject(name, 0, journal)
    {
        m_nType = LOTID_SendMsgToBlackBar;
    }
    CGChanelDataEvent* GetChanelData() const override
    {
        if (m_pEvent)
            m_pEvent->AddRef();
        return m_pEvent.Get();
    }

    CRefPtr<CGChanelDataEvent> m_pEvent;
};

// Records what the engine tells the client; marks events only when asked.
class RecordingClient : public IUserHandler {
public:
    void HandleEvent(CGEvent* event) override
    {
        const CGLevelEvent* e = AsLevelEvent(event);
        m_Events.push_back(e ? e->m_strEventName.c_str() : u"?");
        if (m_blMarks)
            event->SetProcessed(true);
    }
    void OnHintInsideObject(CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t result, float x, float y, uint32_t) override
    {
        m_Clicks.push_back({result, x, y});
    }
    void OnPredicateExecuted(CGLogicPredicate* rule) override { m_Rules.push_back(rule->GetName()); }

    struct Click {
        uint32_t bits;
        float x, y;
    };
    bool m_blMarks = false;
    Names m_Events;
    Names m_Rules;
    std::vector<Click> m_Clicks;
};

// The rule level with a bare renderer, a client that leaves events
// unprocessed and a journal for the objects.
class RoutingLevel : public RuleLevel {
protected:
    void SetUp() override
    {
        RuleLevel::SetUp();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        m_level->SetRenderer(m_renderer.Get());
        m_level->SetUserHandler(&m_client);
    }
    void TearDown() override
    {
        RuleLevel::TearDown();
        m_renderer.Reset();
    }
    CRefPtr<JournalObject> Add(CGLevelFrame* frame, const char16_t* name, uint32_t flags, float z = 0.0f)
    {
        auto o = CRefPtr<JournalObject>::Adopt(new JournalObject(name, flags, &m_journal, z));
        frame->AddChild(o.Get());
        return o;
    }
    CRefPtr<BalloonStandIn> AddBalloon(CGLevelFrame* frame, const char16_t* name, uint32_t flags = 0)
    {
        auto o = CRefPtr<BalloonStandIn>::Adopt(new BalloonStandIn(name, flags, &m_journal, &m_balloons));
        frame->AddChild(o.Get());
        return o;
    }
    template <class Kind>
    CRefPtr<Kind> Make(int kind, const char16_t* name = u"ev")
    {
        auto e = CRefPtr<Kind>::Adopt(static_cast<Kind*>(CreateLevelEvent(kind)));
        e->m_strEventName.Assign(name);
        return e;
    }
    CRefPtr<CGCmdEvent> Command(int32_t cmd, const char16_t* name = u"cmd")
    {
        auto e = Make<CGCmdEvent>(EGLEID_CmdEvent, name);
        e->m_nCmdID = cmd;
        e->m_nFrameAddr = EGEFA_ToSystem;
        e->m_nEventHandler = EGEHT_ToSystem;
        return e;
    }

    RecordingClient m_client;
    CRefPtr<CQXRenderer> m_renderer;
    Names m_journal;
    BalloonLog m_balloons;
};

} // namespace routetest
