/*
 * Implements the melody descriptors and the sound sequence puzzle. LoadSounds builds three
 * parallel arrays (the sounds, their playing marks and their silent clocks), one entry per
 * descriptor, so a sound number indexes all three alike. OnEvent turns "replay" into auto-play and
 * other command words into answers. Update counts the silent clocks down and then runs the state:
 * idle and waiting watch for ended sounds, and playing steps the melody. Serialize writes the
 * descriptors and the melody, adds settings by version, and finally writes the running state.
 */
#include "puzzles/memory/sound_sequence.h"

#include <new>
#include <string>

#include "core/record.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "objects/button_object.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/mini_game.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

using D = CGSndDescriptor;
using S = CGGameSoundLevelObject;

// The number at the start of a piece of text, blanks skipped, as "%d" reads
// it; false when none starts there.
bool ReadLeadingNumber(const char16_t* text, const char16_t* end, int32_t& out)
{
    // Skips the six characters that "%d" treats as blanks.
    const char16_t* p = text;
    while (p < end && (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f'))
        ++p;
    // One optional sign, so "+7" reads 7 and "-7" reads -7.
    bool negative = false;
    if (p < end && (*p == u'-' || *p == u'+')) {
        negative = *p == u'-';
        ++p;
    }
    // Without a digit right after the blanks and the sign there is no number: "-", "" and " x" all
    // give false and leave out untouched.
    if (p >= end || *p < u'0' || *p > u'9')
        return false;
    // Unsigned, so a long run of digits wraps instead of overflowing.
    uint32_t value = 0;
    // Reading stops at the first non-digit, so "12a" gives 12.
    for (; p < end && *p >= u'0' && *p <= u'9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - u'0');
    // The sign is applied in unsigned arithmetic and then converted: "-5" becomes 0u-5, which
    // converts back to -5.
    out = static_cast<int32_t>(negative ? 0u - value : value);
    return true;
}

// Editor getter for the custom "Indexes" parameter; it shows the melody as the comma text from
// GetSequenceText.
bool GetMelodyText(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(static_cast<const S*>(self)->GetSequenceText().c_str());
    return true;
}

// Only a string value is taken; any other type gives false and leaves the melody unchanged.
bool SetMelodyText(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    if (in.m_nType != nEPT_String)
        return false;
    static_cast<S*>(self)->SetSequenceText(in.m_strValue.c_str());
    return true;
}

// An event list with a presence word per entry; reading replaces the list.
bool SerializeEvents(CGRecord& r, CGEventList& list)
{
    if (r.IsReading())
        list.Clear();
    return SerializeEventList(r, list, true);
}

} // namespace

// ---- one sound

constinit const CEditParamDesc CGSndDescriptor::s_arrEditParams[] = {
    EditParamFileName<&D::m_strSndFilename>(u"m_strSndFilename", u"Sound filename", nullptr),
    EditParamArray(u"m_arrStartEvents", u"Start sound events", &kEventListAccess<&D::m_arrStartEvents>),
    EditParamArray(u"m_arrStopEvents", u"Stop sound events", &kEventListAccess<&D::m_arrStopEvents>),
};
QX_DEFINE_EDIT_PARAMS(CGSndDescriptor, nullptr);

CGSndDescriptor::~CGSndDescriptor() = default;

bool CGSndDescriptor::Serialize(CGRecord& r)
{
    // One layout: the stored version is read and not looked at.
    int32_t version = kVersion;
    if (!r.Int32(version))
        return false;
    // A failed string read is caught by the r.Ok() check before the event lists are touched.
    r.String(m_strSndFilename);
    if (!r.Ok() || !SerializeEvents(r, m_arrStartEvents))
        return r.Fail();
    if (!SerializeEvents(r, m_arrStopEvents))
        return r.Fail();
    return r.Ok();
}

CGSndDescriptor* CGSndDescriptor::CloneDescriptor() const
{
    // On a failed allocation the caller gets null instead of an exception.
    auto* copy = new (std::nothrow) CGSndDescriptor();
    if (!copy)
        return nullptr;
    copy->m_strSndFilename.Assign(m_strSndFilename.c_str());
    copy->m_arrStartEvents.AppendClones(m_arrStartEvents);
    copy->m_arrStopEvents.AppendClones(m_arrStopEvents);
    return copy;
}

// ---- the puzzle

constinit const CEditParamDesc CGGameSoundLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameSound Level Object"),
    EditParamArray(u"m_arrSndStates", u"Sounds", &kElementListAccess<&S::m_arrSndStates>),
    EditParamCustom(u"m_strSndIndexes", nEPT_String, u"Indexes", &GetMelodyText, &SetMelodyText),
    EditParamFileName<&S::m_strWrongSndFilename>(u"m_strWrongSndFilename", u"Wrong Sound Filename",
                                                  &kEditFilterSound)
        .WithSet(&SetMemberThen<&S::m_strWrongSndFilename, &S::LoadSounds>),
    EditParamArray(u"m_arrOnErrorEvents", u"On Error Events", &kEventListAccess<&S::m_arrOnErrorEvents>),
    EditParamArray(u"m_arrOnStartAutoPlayEvents", u"On Start AutoPlay Events",
                   &kEventListAccess<&S::m_arrOnStartAutoPlayEvents>),
    EditParamArray(u"m_arrOnStopAutoPlayEvents", u"On Stop AutoPlay Events",
                   &kEventListAccess<&S::m_arrOnStopAutoPlayEvents>),
    EditParam<&S::m_blAutoReplay>(u"m_blAutoReplay", u"Auto Replay"),
    EditParam<&S::m_fDelayBeforeReplay>(u"m_fDelayBeforeReplay", u"Delay before replay"),
    EditParamButton<&S::LoadSounds>(u"m_btnLoadSounds", u"Load Sounds").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameSound Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameSoundLevelObject, &CGLevelObject::s_EditParams);

CGGameSoundLevelObject::CGGameSoundLevelObject() : m_strName(u"game_snd_")
{
    // The object always starts with the default flags; the available flags add the bits it may
    // gain later, such as the solved bits.
    m_nCLSID = LOTID_GameSound;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
}

CGGameSoundLevelObject::~CGGameSoundLevelObject()
{
    // Clear stops the wrong sound and drops the manager, ReleaseSounds then stops and drops each
    // descriptor's sound, and only after that are the owned lists emptied.
    Clear();
    ReleaseSounds();
    m_arrSndStates.Clear();
    m_arrOnErrorEvents.Clear();
    m_arrOnStartAutoPlayEvents.Clear();
    m_arrOnStopAutoPlayEvents.Clear();
}

void CGGameSoundLevelObject::Clear()
{
    CGLevelObject::Clear();
    // The wrong sound is stopped, and its silent clock zeroed, before its reference is given up.
    StopSound(m_pWrongSound, m_fWrongSilentLeft);
    AssignRef<CGBassSound>(m_pWrongSound, nullptr);
    AssignRef<CGSndManager>(m_pSndManager, nullptr);
}

CGLevelObject* CGGameSoundLevelObject::Clone() const
{
    auto* copy = new (std::nothrow) CGGameSoundLevelObject();
    if (!copy)
        return nullptr;
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_strName.Append(u"_clone");
    copy->m_fDelayBeforeReplay = m_fDelayBeforeReplay;
    copy->m_blAutoReplay = m_blAutoReplay;
    copy->m_strWrongSndFilename.Assign(m_strWrongSndFilename.c_str());
    // A descriptor whose clone fails is left out of the copy.
    for (int i = 0; i < m_arrSndStates.GetCount(); ++i)
        if (CGSndDescriptor* d = m_arrSndStates.GetAt(i)->CloneDescriptor())
            copy->m_arrSndStates.Adopt(d);
    copy->m_arrSequence = m_arrSequence;
    copy->m_arrOnErrorEvents.AppendClones(m_arrOnErrorEvents);
    copy->m_arrOnStartAutoPlayEvents.AppendClones(m_arrOnStartAutoPlayEvents);
    copy->m_arrOnStopAutoPlayEvents.AppendClones(m_arrOnStopAutoPlayEvents);
    copy->CopyCommonProperties(this);
    // The copy shares the manager but gets no renderer, and LoadSounds makes its own sounds.
    // Position, state and timers keep their constructor values, so the copy starts idle.
    copy->SetDevices(nullptr, m_pSndManager);
    copy->LoadSounds();
    return copy;
}

void CGGameSoundLevelObject::ReleaseSounds()
{
    for (CGBassSound*& s : m_arrSounds)
        if (s) {
            s->Stop();
            AssignRef<CGBassSound>(s, nullptr);
        }
    // All three parallel arrays are emptied together so that they keep the same length.
    m_arrSounds.clear();
    m_arrPlaying.clear();
    m_arrSilentLeft.clear();
}

void CGGameSoundLevelObject::SetDevices(CQXRenderer*, CGSndManager* soundManager)
{
    AssignRef(m_pSndManager, soundManager);
}

void CGGameSoundLevelObject::LoadSounds()
{
    // Starts from empty arrays, so entry i of each array belongs to descriptor i after the loop.
    ReleaseSounds();
    auto make = [this](const CGString& name) -> CGBassSound* {
        // Without a manager or a file name the entry stays null. Before SetDevices, for example,
        // every sound is null.
        if (!m_pSndManager || !name.HasText())
            return nullptr;
        CGBassSound* s = m_pSndManager->CreateSound(name.c_str(), SndPlay_Static, SndType_FX);
        // The manager may answer a sound whose file did not load: none then.
        // One that loaded without an output to play on still counts its length.
        if (s && !s->GetHandle() && !(s->GetLength() > 0.0f))
            AssignRef<CGBassSound>(s, nullptr);
        return s;
    };
    for (int i = 0; i < m_arrSndStates.GetCount(); ++i) {
        m_arrSounds.push_back(make(m_arrSndStates.GetAt(i)->m_strSndFilename));
        m_arrPlaying.push_back(0);
        m_arrSilentLeft.push_back(0.0f);
    }
    StopSound(m_pWrongSound, m_fWrongSilentLeft);
    AssignRef<CGBassSound>(m_pWrongSound, nullptr);
    m_pWrongSound = make(m_strWrongSndFilename);
}

bool CGGameSoundLevelObject::StartSound(CGBassSound* sound, float& silentLeft)
{
    if (!sound)
        return false;
    // A sound that plays through the mixer needs no silent clock.
    if (sound->Play(false))
        return true;
    // The silent clock is used only for a sound with no handle but a positive length. A 2.5 s file
    // without output sets silentLeft to 2.5, and Update counts that down.
    if (sound->GetHandle() || !(sound->GetLength() > 0.0f))
        return false;
    silentLeft = sound->GetLength();
    return true;
}

void CGGameSoundLevelObject::StopSound(CGBassSound* sound, float& silentLeft)
{
    if (sound)
        sound->Stop();
    // Zeroing the clock ends a silent sound at once, just as Stop ends a heard one.
    silentLeft = 0.0f;
}

bool CGGameSoundLevelObject::SoundPlays(const CGBassSound* sound, float silentLeft)
{
    return sound && (silentLeft > 0.0f || sound->IsPlaying());
}

bool CGGameSoundLevelObject::IsSoundPlaying(int32_t number) const
{
    const CGBassSound* s = PeekSound(number);
    // PeekSound has already checked that the number is in range for m_arrSounds, and LoadSounds
    // grows m_arrSilentLeft alongside it.
    return s && SoundPlays(s, m_arrSilentLeft[static_cast<size_t>(number)]);
}

bool CGGameSoundLevelObject::WrongSoundPlays() const { return SoundPlays(m_pWrongSound, m_fWrongSilentLeft); }

CGBassSound* CGGameSoundLevelObject::PeekSound(int32_t number) const
{
    // Negative or too-large numbers give null. For example, -1 means no pending choice.
    return number >= 0 && static_cast<size_t>(number) < m_arrSounds.size() ? m_arrSounds[static_cast<size_t>(number)]
                                                                             : nullptr;
}

bool CGGameSoundLevelObject::IsMarkedPlaying(int32_t number) const
{
    return number >= 0 && static_cast<size_t>(number) < m_arrPlaying.size() &&
           m_arrPlaying[static_cast<size_t>(number)] != 0;
}

void CGGameSoundLevelObject::SendStartEvents(int32_t number)
{
    // The number is checked against the descriptors, not the sounds, so events are sent even for a
    // sound that could not be made.
    if (IsSoundNumber(number))
        SendEventsAsStored(this, m_arrSndStates.GetAt(number)->m_arrStartEvents);
}

void CGGameSoundLevelObject::SendStopEvents(int32_t number)
{
    if (IsSoundNumber(number))
        SendEventsAsStored(this, m_arrSndStates.GetAt(number)->m_arrStopEvents);
}

void CGGameSoundLevelObject::Reset()
{
    LoadSounds();
    m_nPosition = 0;
    m_nState = kIdle;
}

void CGGameSoundLevelObject::StopSounds(int32_t except)
{
    for (int32_t i = 0; i < m_arrSndStates.GetCount(); ++i) {
        // The excepted number's sound is stopped as well. It only keeps its playing mark and gets
        // no stop events here.
        if (CGBassSound* s = PeekSound(i))
            StopSound(s, m_arrSilentLeft[static_cast<size_t>(i)]);
        if (i == except)
            continue;
        SendStopEvents(i);
        if (static_cast<size_t>(i) < m_arrPlaying.size())
            m_arrPlaying[static_cast<size_t>(i)] = 0;
    }
    // The wrong sound is stopped whatever the exception.
    StopSound(m_pWrongSound, m_fWrongSilentLeft);
}

bool CGGameSoundLevelObject::PlaySoundAt(int32_t number)
{
    CGBassSound* s = PeekSound(number);
    // PeekSound guards the index before m_arrSilentLeft is used, and the mark is set only when the
    // sound really started, heard or silent.
    if (!s || !StartSound(s, m_arrSilentLeft[static_cast<size_t>(number)]))
        return false;
    m_arrPlaying[static_cast<size_t>(number)] = 1;
    return true;
}

bool CGGameSoundLevelObject::PlaySequenceEntry(int32_t place)
{
    if (place < 0 || static_cast<size_t>(place) >= m_arrSequence.size())
        return false;
    return PlaySoundAt(m_arrSequence[static_cast<size_t>(place)]);
}

void CGGameSoundLevelObject::StartAutoPlay()
{
    // StartAutoPlay does not change m_nState; each caller sets kPlaying itself.
    m_nPosition = 0;
    SendEventsAsStored(this, m_arrOnStartAutoPlayEvents);
    PlaySequenceEntry(0);
    // Sent whether or not the sound started.
    if (!m_arrSequence.empty())
        SendStartEvents(m_arrSequence[0]);
}

void CGGameSoundLevelObject::WatchPlaying()
{
    for (int32_t i = 0; i < static_cast<int32_t>(m_arrSounds.size()); ++i) {
        // Only sounds that are marked and have now ended get their stop events, and each gets them
        // once because the mark is cleared.
        if (!PeekSound(i) || !IsMarkedPlaying(i) || IsSoundPlaying(i))
            continue;
        SendStopEvents(i);
        m_arrPlaying[static_cast<size_t>(i)] = 0;
    }
    const int32_t p = m_nPendingChoice;
    // The stop events of a wrong pick wait until both the picked sound and the wrong sound are
    // silent. With p at -1, PeekSound gives null and nothing happens.
    if (PeekSound(p) && !IsSoundPlaying(p) && !WrongSoundPlays()) {
        SendStopEvents(p);
        m_nPendingChoice = -1;
    }
}

void CGGameSoundLevelObject::StepPlaying()
{
    const int32_t p = m_nPosition;
    // Past the last place, the stop-of-play events are sent once and the puzzle returns to idle at
    // place 0.
    if (p < 0 || static_cast<size_t>(p) >= m_arrSequence.size()) {
        SendEventsAsStored(this, m_arrOnStopAutoPlayEvents);
        m_fReplayTimer = 0.0f;
        m_nState = kIdle;
        m_nPosition = 0;
        return;
    }
    const int32_t s = m_arrSequence[static_cast<size_t>(p)];
    // A missing sound holds the melody at this place for good.
    if (!PeekSound(s) || IsSoundPlaying(s))
        return;
    // For a melody 2,0: sound 2 ends, its stop events are sent, place 1 starts sound 0 with its
    // start events. When sound 0 ends, place 2 plays nothing, and the next update takes the end
    // branch.
    SendStopEvents(s);
    m_nPosition = p + 1;
    if (PlaySequenceEntry(m_nPosition))
        SendStartEvents(m_arrSequence[static_cast<size_t>(m_nPosition)]);
}

int CGGameSoundLevelObject::Update(int32_t stamp, float dt)
{
    // A nonzero result from the base update is passed on, and this object does no work in that
    // update.
    const int base = CGLevelObject::Update(stamp, dt);
    if (base != 0)
        return base;
    // The silent sounds' clock runs before the state looks at their ends.
    for (float& left : m_arrSilentLeft)
        left = left > dt ? left - dt : 0.0f;
    m_fWrongSilentLeft = m_fWrongSilentLeft > dt ? m_fWrongSilentLeft - dt : 0.0f;
    switch (m_nState) {
    case kIdle:
        WatchPlaying();
        break;
    case kWaitingToReplay:
        WatchPlaying();
        // A 1.5 s delay at dt 0.5 reads 1.0, 0.5 and 0.0 over three updates; the fourth update,
        // seeing 0, starts the replay.
        if (m_fReplayTimer > 0.0f) {
            m_fReplayTimer -= dt;
            break;
        }
        m_fReplayTimer = 0.0f;
        m_nState = kPlaying;
        // Everything is silenced and its stop events sent before the melody restarts. StepPlaying
        // in the same update then finds the first sound playing and waits.
        StopSounds(-1);
        StartAutoPlay();
        StepPlaying();
        break;
    case kPlaying:
        StepPlaying();
        break;
    default:
        break;
    }
    return 0;
}

void CGGameSoundLevelObject::Answer(int32_t n)
{
    // Stopping everything except n lets a repeated right answer restart its sound without first
    // sending stop events.
    StopSounds(n);
    // With an empty melody, or a place out of range, the answer only stops the sounds.
    if (m_nPosition < 0 || static_cast<size_t>(m_nPosition) >= m_arrSequence.size())
        return;
    if (n == m_arrSequence[static_cast<size_t>(m_nPosition)]) {
        PlaySoundAt(n);
        SendStartEvents(n);
        // The last right answer sets the solved bits and leaves the place on the last entry.
        if (static_cast<size_t>(m_nPosition) + 1 < m_arrSequence.size())
            ++m_nPosition;
        else
            SetLogicFlags(this, kSolvedStateBits, 0);
        return;
    }
    // Without a wrong sound the picked sound itself plays. For n = -1 nothing plays, and its start
    // events are skipped by the number check.
    if (m_pWrongSound)
        StartSound(m_pWrongSound, m_fWrongSilentLeft);
    else
        PlaySoundAt(n);
    // Remembered so that WatchPlaying sends n's stop events once the sounds fall silent.
    m_nPendingChoice = n;
    SendStartEvents(n);
    SendEventsAsStored(this, m_arrOnErrorEvents);
    // Without auto replay the place stays where it was, so the next answer is judged against the
    // same entry.
    if (m_blAutoReplay) {
        m_fReplayTimer = m_fDelayBeforeReplay;
        m_nState = kWaitingToReplay;
    }
}

void CGGameSoundLevelObject::OnEvent(CGEvent* event)
{
    // The skip comes by command only: "skip_btn" is an answer like any word.
    if (auto* cmd = dynamic_cast<CGCmdEvent*>(event)) {
        // Command 13 stops all sounds and solves. Every command event is marked processed,
        // whatever its id.
        if (cmd->m_nCmdID == 13) {
            StopSounds(-1);
            SetLogicFlags(this, kSolvedStateBits, 0);
        }
        cmd->SetProcessed(true);
    } else if (auto* word = dynamic_cast<CGCmdStringEvent*>(event)) {
        // "replay" is taken in any state. Other words count as answers only while idle; otherwise
        // they are neither answered nor marked processed.
        if (MiniGameWordMatches(word->m_strCmdID, u"replay", false)) {
            StartAutoPlay();
            word->SetProcessed(true);
            m_nState = kPlaying;
        } else if (m_nState == kIdle) {
            const char16_t* text = word->m_strCmdID.c_str();
            int32_t n = -1;
            // A null text or a word that does not start with a number answers -1. For example, "3"
            // answers 3 and "abc" answers -1.
            if (text && !ReadLeadingNumber(text, text + std::char_traits<char16_t>::length(text), n))
                n = -1;
            Answer(n);
            word->SetProcessed(true);
        }
    }
    // The base handler sees every event, processed or not.
    CGLevelObject::OnEvent(event);
}

CGString CGGameSoundLevelObject::GetSequenceText() const
{
    std::u16string text;
    // For example, {2,0,1} gives "2,0,1", and an empty melody gives an empty string.
    for (size_t i = 0; i < m_arrSequence.size(); ++i) {
        if (i > 0)
            text += u',';
        const std::string digits = std::to_string(m_arrSequence[i]);
        text.append(digits.begin(), digits.end());
    }
    CGString out;
    out.Assign(text.c_str());
    return out;
}

void CGGameSoundLevelObject::SetSequenceText(const char16_t* text)
{
    m_arrSequence.clear();
    if (!text)
        return;
    const char16_t* p = text;
    // Each comma-separated piece is read on its own: "1, x,3" gives {1,3} and "2,,4" gives {2,4}.
    for (;;) {
        const char16_t* end = p;
        while (*end && *end != u',')
            ++end;
        int32_t n = 0;
        if (ReadLeadingNumber(p, end, n))
            m_arrSequence.push_back(n);
        if (!*end)
            break;
        p = end + 1;
    }
}

bool CGGameSoundLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializePuzzleHead(r, *this, m_strName, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    // The descriptors: a count, then per entry a presence word and a record.
    int32_t n = m_arrSndStates.GetCount();
    if (!r.Count(n, 4))
        return false;
    if (r.IsWriting()) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t present = 1;
            if (!r.Int32(present) || !m_arrSndStates.GetAt(i)->Serialize(r))
                return r.Fail();
        }
    } else {
        m_arrSndStates.Clear();
        for (int32_t i = 0; i < n; ++i) {
            int32_t present = 0;
            if (!r.Int32(present))
                return false;
            // An absent entry makes no descriptor, so the entries after it move down one sound
            // number.
            if (present == 0)
                continue;
            auto* d = new (std::nothrow) CGSndDescriptor();
            if (!d)
                return r.Fail();
            m_arrSndStates.Adopt(d);
            if (!d->Serialize(r))
                return r.Fail();
        }
    }
    if (!CountedInt32Block(r, m_arrSequence))
        return false;
    // Each version adds fields: 2 the replay delay and error events, 3 the auto-replay flag and
    // play events, 4 the wrong sound, 5 the running state.
    if (version >= 2) {
        r.Float(m_fDelayBeforeReplay);
        if (!r.Ok() || !SerializeEvents(r, m_arrOnErrorEvents))
            return r.Fail();
    }
    if (version >= 3) {
        // The flag in the first of four bytes; the rest carry nothing.
        uint8_t word[4] = {static_cast<uint8_t>(m_blAutoReplay ? 1 : 0), 0, 0, 0};
        if (!r.Bytes(word, 4))
            return false;
        m_blAutoReplay = word[0] != 0;
        if (!SerializeEvents(r, m_arrOnStartAutoPlayEvents) || !SerializeEvents(r, m_arrOnStopAutoPlayEvents))
            return r.Fail();
    }
    if (version >= 4)
        r.String(m_strWrongSndFilename);
    if (!r.Ok())
        return false;
    if (r.IsReading()) {
        // Sounds are made only when reading, and before the running state is read. Below version 5
        // the position, state, timer and pending choice keep the values they had.
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    if (version >= 5) {
        r.Float(m_fReplayTimer);
        r.Int32(m_nPosition);
        r.Int32(m_nState);
        r.Int32(m_nPendingChoice);
    }
    return r.Ok();
}

} // namespace QX20
