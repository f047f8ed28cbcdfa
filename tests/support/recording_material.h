#pragma once
// A renderer material for drawing tests: it records every call of the draw
// protocol and of the device events, and draws the vertex colours (no
// texture, no effect) with the fixed-function states, so that pixels show
// what was drawn.

#include <string>
#include <vector>

#include "core/record.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/renderer.h"

namespace qxtest {

class RecordingMaterial : public QX20::CQXRMaterial {
public:
    // Shared by a material and its duplicates, so a test sees them all.
    struct Log {
        std::vector<std::string> calls;
        int Count(const std::string& call) const
        {
            int n = 0;
            for (const std::string& c : calls)
                n += c == call;
            return n;
        }
    };

    // The description, when given, is kept and written as the material's record.
    RecordingMaterial(QX20::CQXRenderer* renderer, Log* log, UINT passes = 1,
                      QX20::CGExpMaterial* description = nullptr)
        : m_pLog(log), m_nPasses(passes)
    {
        SetRenderer(renderer);
        QX20::AssignRef(m_pDescription, description);
    }
    ~RecordingMaterial() override
    {
        Clear();
        QX20::AssignRef(m_pDescription, nullptr);
    }

    int GetClassID() const override { return 0x5FF; }
    QX20::CQXRMaterial* Duplicate() override
    {
        m_pLog->calls.push_back("Duplicate");
        return new RecordingMaterial(m_pRenderer, m_pLog, m_nPasses, m_pDescription);
    }
    void Clear() override { ReleaseRenderer(); }
    bool RecreateResources() override
    {
        m_pLog->calls.push_back("RecreateResources");
        return true;
    }
    UINT Begin() override
    {
        m_pLog->calls.push_back("Begin");
        if (m_pRenderer && m_pRenderer->GetDevice()) {
            m_pRenderer->ApplyTransforms();
            m_pRenderer->SetTextureStates(nullptr);
        }
        return m_nPasses;
    }
    void End() override { m_pLog->calls.push_back("End"); }
    void BeginPass(UINT pass) override { m_pLog->calls.push_back("BeginPass " + std::to_string(pass)); }
    void EndPass() override { m_pLog->calls.push_back("EndPass"); }
    QX20::CGExpMaterial* GetExpMaterial() override
    {
        if (m_pDescription)
            m_pDescription->AddRef();
        return m_pDescription;
    }
    bool WriteExpMaterial(QX20::CGRecord& r) override
    {
        return m_pDescription && m_pDescription->Serialize(r) && r.Ok();
    }
    void OnCreateResources(QX20::EDXResourceType type) override
    {
        m_pLog->calls.push_back("Create " + std::to_string(static_cast<int>(type)));
    }
    void OnReleaseResources(QX20::EDXResourceType type) override
    {
        m_pLog->calls.push_back("Release " + std::to_string(static_cast<int>(type)));
    }

private:
    Log* m_pLog;
    UINT m_nPasses;
    QX20::CGExpMaterial* m_pDescription = nullptr;  // counted
};

} // namespace qxtest
