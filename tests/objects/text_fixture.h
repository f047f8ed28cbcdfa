#pragma once
// A small world for the text objects: a level with a root and a scene frame,
// a string table, and a host that hands out the shared monospaced test font
// (support/mono_font.h), so layouts come out in round numbers. Objects are
// added to the scene frame.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_gui_host.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_variable.h"
#include "objects/scene_objects.h"
#include "render/img_font.h"
#include "render/img_font_r.h"
#include "render/renderer.h"
#include "support/mono_font.h"

namespace texttest {

using namespace QX20;

constexpr int kGlyphWidth = qxtest::kMonoGlyphWidth;
constexpr int kSpacing = qxtest::kMonoSpacing;
constexpr int kAdvance = qxtest::kMonoAdvance;
constexpr int kLineHeight = qxtest::kMonoLineHeight;

class FontHost : public IGLevelGUIHost {
public:
    const char16_t* GetLocString(const char16_t* id) override { return id; }
    const char16_t* FindLocString(const char16_t*) override { return nullptr; }
    int32_t GetLocInt(const char16_t*) override { return 0; }
    CGImgFontR* GetFont(const char16_t* name) override
    {
        m_Requests.push_back(name ? name : u"");
        return name && std::u16string(name) == m_strFontName ? m_pFont.Get() : nullptr;
    }
    bool OnLevelCommand(CGChanelData*) override { return false; }

    std::u16string m_strFontName = u"mono";
    CRefPtr<CGImgFontR> m_pFont;
    std::vector<std::u16string> m_Requests;
};

// The level, its two frames and the font host, on a given renderer.
class TextLevel {
public:
    explicit TextLevel(CQXRenderer* renderer)
    {
        RegisterSceneObjects();
        RegisterEventKinds();
        m_renderer = CRefPtr<CQXRenderer>::Share(renderer);
        m_host = CRefPtr<FontHost>::Adopt(new FontHost());
        m_host->m_pFont = qxtest::MakeMonoFont(renderer);
        m_level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        m_root->SetName(u"Inventory");
        m_scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        m_scene->SetName(u"Scene");
        m_root->AddFrame(m_scene.Get());
        m_level->SetRootFrame(m_root.Get());
        m_level->SetRenderer(renderer);
        m_level->SetGUIManager(m_host.Get());
        m_table = new CStrLocTable();
        m_level->SetStringTable(m_table);
    }
    ~TextLevel()
    {
        m_level->CleanUp(nullptr);
        m_objects.clear();
    }
    TextLevel(const TextLevel&) = delete;
    TextLevel& operator=(const TextLevel&) = delete;

    void SetText(const char16_t* id, const char16_t* text) { m_table->SetValue(id, text); }

    // Made with the factory, kept by the test and added to the scene frame.
    template <class T>
    T* Add(int typeId)
    {
        auto* o = static_cast<T*>(CreateLevelObject(typeId));
        m_objects.push_back(CRefPtr<CGLevelObject>::Adopt(o));
        m_scene->AddChild(o);
        return o;
    }

    // A plain variable in a frame.
    CGBasicLogicVariable* AddVariable(CGLevelFrame* frame, const char16_t* name)
    {
        auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
        v->SetName(name);
        frame->AddVariable(v.Get());
        return v.Get();
    }

    CRefPtr<CQXRenderer> m_renderer;
    CRefPtr<FontHost> m_host;
    CRefPtr<CGLevel> m_level;
    CRefPtr<CGLevelFrame> m_root;
    CRefPtr<CGLevelFrame> m_scene;
    CStrLocTable* m_table = nullptr;  // the level's
    std::vector<CRefPtr<CGLevelObject>> m_objects;
};

// The same world on a renderer without a device (fonts measure, nothing draws).
class TextWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        m_world = std::make_unique<TextLevel>(renderer.Get());
    }
    void TearDown() override { m_world.reset(); }

    void SetText(const char16_t* id, const char16_t* text) { m_world->SetText(id, text); }
    template <class T>
    T* Add(int typeId)
    {
        return m_world->Add<T>(typeId);
    }
    CGBasicLogicVariable* AddVariable(CGLevelFrame* frame, const char16_t* name)
    {
        return m_world->AddVariable(frame, name);
    }
    CGLevelFrame* Scene() const { return m_world->m_scene.Get(); }
    CGLevelFrame* Root() const { return m_world->m_root.Get(); }

    std::unique_ptr<TextLevel> m_world;
};

inline std::u16string Text(const char16_t* s) { return s ? s : u""; }

template <class T>
CRefPtr<T> Event()
{
    return CRefPtr<T>::Adopt(new T());
}

inline CRefPtr<CGCounterEvent> CounterEvent(int32_t value, int32_t opCode = 0)
{
    auto e = Event<CGCounterEvent>();
    e->m_nValue = value;
    e->m_nOpCode = opCode;
    return e;
}

inline CRefPtr<CGCmdStringEvent> CmdString(const char16_t* id)
{
    auto e = Event<CGCmdStringEvent>();
    e->m_strCmdID.Assign(id);
    return e;
}

} // namespace texttest
