/*
 * Gives puzzles their frame, record opening, draw scopes and command sorting. The free functions
 * take any level object, and CGMiniGameObject forwards to them with its own m_vPos and m_rcGame.
 * An event goes through StepMiniGameEvent under the object's rules, then to OnGameAction, then to
 * the base where the rules allow. Device calls pass straight to m_Resources. The draw scopes push
 * the world transform in their constructor and pop it in their shared destructor, so each must end
 * before an enclosing scope does.
 */
#include "puzzles/kit/mini_game.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "objects/mini_game_records.h"
#include "objects/pulse_matrix.h"
#include "render/renderer.h"

namespace QX20 {

bool MiniGameHitTest(const CGVector3& pos, const CGRect& game, float x, float y, float* outZ)
{
    const bool hit = pos.x + game.left <= x && x <= pos.x + game.right && pos.y + game.top <= y &&
                     y <= pos.y + game.bottom;
    // outZ is written only on a hit; a miss leaves it as it was.
    if (hit && outZ)
        *outZ = game.z + pos.z;
    return hit;
}

CGRect MiniGameRectAt(const CGRect& game, const CGVector3& by)
{
    CGRect out = game;
    out.Offset(by);
    return out;
}

// A null object answers 0, as if no bit changed.
uint32_t SignalSolved(CGLevelObject* object) { return object ? SetLogicFlags(object, kSolvedStateBits, 0) : 0; }

uint32_t ClearSolved(CGLevelObject* object) { return object ? SetLogicFlags(object, 0, kSolvedStateBits) : 0; }

uint32_t MiniGameColor(const CGLevelObject* object, uint32_t argb)
{
    return object ? ScaleColorAlpha(argb, object->GetWorldAlpha()) : argb;
}

bool SerializePuzzleHead(CGRecord& r, CGLevelObject& object, CGString& name, int32_t current, EGVersionWord word,
                         EGHeadDevices devices, int32_t* version)
{
    // The qualified call runs the base's Serialize without virtual dispatch, so a puzzle's own
    // Serialize is not entered again.
    if (!object.CGLevelObject::Serialize(r))
        return false;
    // Devices are handed over only on read; a write never touches them.
    if (devices == EGHeadDevices::First && r.IsReading())
        object.SetDevices(r.Renderer(), r.SoundManager());
    // stored starts as current, so a write puts out current and a read replaces it with the stored
    // word.
    int32_t stored = current;
    if (word == EGVersionWord::Checked ? !r.Version(stored, current) : !r.Int32(stored))
        return false;
    if (version)
        *version = stored;
    // The name follows the version word; a failed version word returns before the name is touched.
    return r.String(name) && r.Ok();
}

bool SerializePuzzleFrame(CGRecord& r, CGVector3& pos, CGRect& game)
{
    // The block helpers answer nothing, so their failure is seen only through r.Ok().
    Vector3As12ByteBlock(r, pos);
    RectAs20ByteBlock(r, game);
    return r.Ok();
}

bool SerializeBoardSize(CGRecord& r, int32_t& rows, int32_t& columns)
{
    r.Int32(rows);
    r.Int32(columns);
    // The check runs only on read and only once both words arrived. IsGridSizeAllowed takes
    // columns first in both layouts.
    if (r.IsReading() && r.Ok() && !IsGridSizeAllowed(columns, rows))
        return r.Fail();
    return true;
}

bool SerializeBoardColumnsRows(CGRecord& r, int32_t& columns, int32_t& rows)
{
    r.Int32(columns);
    r.Int32(rows);
    if (r.IsReading() && r.Ok() && !IsGridSizeAllowed(columns, rows))
        return r.Fail();
    return true;
}

CGMiniGameDrawScope::CGMiniGameDrawScope(CQXRenderer* renderer, const CGLevelObject* object,
                                         const CGVector3& translation, EGDrawPulse pulse)
    : CGPushedWorldScope(renderer)
{
    // Without a renderer nothing is pushed, and the destructor skips its pop to match.
    if (!m_pRenderer)
        return;
    CGMatrix m;
    m.SetTranslation(translation.x, translation.y, translation.z);
    // The pulse scale goes into the diagonal of the same matrix as the translation, so one
    // multiply places and stretches the drawing.
    if (object && pulse != EGDrawPulse::None) {
        m.m[0][0] = object->m_fCurScale;
        if (pulse == EGDrawPulse::XY)
            m.m[1][1] = object->m_fCurScale;
    }
    // Vibration is added after the scale, so the shake is not scaled.
    ApplyVibration(object, m);
    // The push comes before the multiply so the destructor's pop restores the world exactly as it
    // was; the apply makes immediate drawing see the new transform.
    m_pRenderer->PushTransform();
    m_pRenderer->MultWorldTransform(m);
    m_pRenderer->ApplyTransforms();
}

CGPushedWorldScope::~CGPushedWorldScope()
{
    if (!m_pRenderer)
        return;
    m_pRenderer->PopTransform();
    m_pRenderer->ApplyTransforms();
}

CGLevelSpaceDrawScope::CGLevelSpaceDrawScope(CQXRenderer* renderer) : CGPushedWorldScope(renderer)
{
    if (!m_pRenderer)
        return;
    CGMatrix identity;
    identity.SetIdentity();
    m_pRenderer->PushTransform();
    // The identity replaces the world rather than multiplying into it, so any enclosing transform
    // is dropped until the scope ends.
    m_pRenderer->SetWorldTransform(identity);
    m_pRenderer->ApplyTransforms();
}


bool MiniGameWordMatches(const CGString& text, const char16_t* word, bool caseless)
{
    // A null word is compared as an empty string.
    const char16_t* w = word ? word : u"";
    return (caseless ? text.CompareNoCase(w) : text.Compare(w)) == 0;
}

CGMiniGameEventStep StepMiniGameEvent(CGEvent* event, const CGMiniGameEventRules& rules)
{
    // The default step asks for no action and keeps the event from the base; a null event returns
    // it unchanged.
    CGMiniGameEventStep step;
    if (!event)
        return step;
    // The cases below can only raise blToBase, never clear it.
    step.blToBase = rules.blEveryEventToBase;
    switch (event->GetEventID()) {
    case EGLEID_CmdEvent: {
        // With this rule a command event is left unmarked and command 13 does not skip.
        if (rules.blCommandsToBase) {
            step.blToBase = true;
            break;
        }
        // Marking comes before the skip check, so every command event is consumed, whatever its
        // number.
        event->SetProcessed(true);
        auto* cmd = dynamic_cast<CGCmdEvent*>(event);
        if (cmd && rules.blSkipOnCommand && cmd->m_nCmdID == EGCEC_Skip)
            step.nAction = kMiniGameSkip;
        break;
    }
    case EGLEID_CmdStringEvent: {
        auto* cmd = dynamic_cast<CGCmdStringEvent*>(event);
        // The scan stops at the first match; for example, with kSkipResetCaselessRules the string
        // "BTN_Reset" passes the first two words and matches the third, asking for kMiniGameReset.
        for (int i = 0; cmd && i < rules.nWords; ++i) {
            if (MiniGameWordMatches(cmd->m_strCmdID, rules.pWords[i].pszWord, rules.pWords[i].blCaseless)) {
                step.nAction = rules.pWords[i].nAction;
                break;
            }
        }
        // A word that matched is always marked; one no word matched is marked only when
        // blMarkUnknownWords is set.
        if (step.nAction != kMiniGameNoAction || rules.blMarkUnknownWords)
            event->SetProcessed(true);
        break;
    }
    default:
        // Events of any other kind go to the base unmarked.
        step.blToBase = true;
        break;
    }
    return step;
}

void CGMiniGameObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    // m_pEventRules is set by the only constructor, so it is never null here.
    const CGMiniGameEventStep step = StepMiniGameEvent(event, *m_pEventRules);
    // The puzzle acts on the event before the base sees it.
    if (step.nAction != kMiniGameNoAction)
        OnGameAction(step.nAction);
    if (step.blToBase)
        CGLevelObject::OnEvent(event);
}

void CGMiniGameObject::OnGameAction(int32_t action)
{
    // A puzzle's own actions fall through both tests; a puzzle that has any overrides this.
    if (action == kMiniGameSkip)
        SkipGame();
    else if (action == kMiniGameReset)
        ResetGame();
}

void CGMiniGameObject::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    m_Resources.SetDevices(renderer, soundManager);
}

void CGMiniGameObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnCreateResources(renderer, type);
}

void CGMiniGameObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnReleaseResources(renderer, type);
}

void CGMiniGameObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    m_Resources.CreateDeviceResources(renderer, soundManager);
}

CGVector3 CGMiniGameObject::GetWorldPos() const { return CGLevelObject::GetWorldPos() + m_vPos; }

bool CGMiniGameObject::HitTest(float x, float y, float* outZ)
{
    // outZ is left out here because MiniGameHitTest always adds the rectangle's depth, which
    // m_blDepthAtPosition may forbid.
    if (!MiniGameHitTest(m_vPos, m_rcGame, x, y, nullptr))
        return false;
    if (outZ)
        *outZ = m_blDepthAtPosition ? m_vPos.z : m_rcGame.z + m_vPos.z;
    return true;
}

bool CGMiniGameObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = MiniGameRectAt(m_rcGame, worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

CGVector3 CGMiniGameObject::GameCentre() const
{
    // For example, m_vPos (10, 20, 5) with left 0, right 100, top 0 and bottom 50 gives (60, 45,
    // 5).
    return {m_vPos.x + (m_rcGame.left + m_rcGame.right) / 2.0f, m_vPos.y + (m_rcGame.top + m_rcGame.bottom) / 2.0f,
            m_vPos.z};
}

CGVector2 CGMiniGameObject::VibratingGameCorner() const
{
    CGMatrix corner;
    // z stays 0 because only the x and y translation is read back after vibration has moved it.
    corner.SetTranslation(m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, 0.0f);
    ApplyVibration(this, corner);
    return {corner.m[3][0], corner.m[3][1]};
}

} // namespace QX20
