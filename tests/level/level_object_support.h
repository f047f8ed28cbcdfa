#pragma once
// Level objects for tests: one with a name, a position, a scale and an angle
// that records the flag changes and tree calls it sees, and a stand-in frame
// that answers a path.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/string.h"
#include "level/level_object.h"
#include "render/renderer.h"

namespace leveltest {

class RecordingObject : public QX20::CGLevelObject {
public:
    // With forward false the base reaction (fades, pulses) does not run, so a
    // test sees only what SetLogicFlags computed.
    explicit RecordingObject(bool forward = true) : m_blForward(forward) {}

    const char16_t* GetName() const override { return m_strName.GetBuffer(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    QX20::CGVector3 GetPosition() const override { return m_vPos; }
    QX20::CGVector3 GetWorldPos() const override { return CGLevelObject::GetWorldPos() + m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = {x, y, z}; }
    QX20::CGVector3 GetScale() const override { return m_vScale; }
    void SetAngleZ(float a) override { m_fAngle = a; }
    float GetAngleZ() const override { return m_fAngle; }
    float GetRealZ() const override { return m_fZ; }
    bool IsAlive() const override { return m_blAlive; }
    void SortByZ(bool ascending) override { m_SortCalls.push_back(ascending); }
    bool Draw(QX20::CQXRenderer* renderer) override
    {
        m_DrawnAt = renderer->GetWorldMatrix();
        return true;
    }
    int Update(int32_t stamp, float dt) override
    {
        ++m_nUpdateCalls;
        return CGLevelObject::Update(stamp, dt);
    }
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        m_FlagCalls.emplace_back(set, cleared);
        if (m_blForward)
            CGLevelObject::OnFlagsChanged(set, cleared);
    }

    // Whether any reported change named one of the bits.
    bool Reported(uint32_t bits) const
    {
        for (const auto& [set, cleared] : m_FlagCalls)
            if ((set | cleared) & bits)
                return true;
        return false;
    }

    bool m_blForward;
    QX20::CGString m_strName;
    QX20::CGVector3 m_vPos;
    QX20::CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngle = 0.0f;
    float m_fZ = 1e38f;
    bool m_blAlive = true;
    int m_nUpdateCalls = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_FlagCalls;
    std::vector<bool> m_SortCalls;
    QX20::CGMatrix m_DrawnAt;
};

// Answers a path as a frame does, appending it to what the string holds.
class PathFrame : public QX20::CGLevelObject {
public:
    explicit PathFrame(const char16_t* path) : m_strPath(path) {}
    bool GetPath(QX20::CGString& out) const override
    {
        out.Append(m_strPath.c_str());
        return true;
    }
    float GetWorldAlpha() const override { return m_fWorldAlpha; }

    QX20::CGString m_strPath;
    float m_fWorldAlpha = 1.0f;
};

inline std::u16string U16(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

} // namespace leveltest
