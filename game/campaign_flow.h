#pragma once
// The campaign, the application object's layer over its states: the step
// table "script.map" read for the current campaign's step, the steps run
// when one is due, a level started from its file or its saved game, and a
// level's completion with its countdown, misclick count, autosaves and
// achievement queue in the level state.

#include "game/game_states.h"

namespace QX20 {
class CStrLocTable;
}

class CCampaignFlow : public CGameStates {
public:
    int GetStepCommand();
    const char16_t* GetStepData();
    int GetStepDataInt();
    int GetStepMaxBook();
    int RaiseBookPageLimit(int n);
    int NextScenarioStep();
    // The end of every update: the scenario step, when one is due.
    void RunDueStep();
    void RunScenarioStep();
    bool StartLevel(bool openLevelFile, const char16_t* levelFile);
    bool OnLevelComplete(float delay);
    bool IsLevelEnding() const override;
    // The last level completed and its end has run: it is cleaned up and the
    // next step is due.
    bool HasLevelEnded() const;
    // Each frame of the level state: the completion countdown, the misclick
    // count, the autosaves and the achievement queue.
    void UpdateLevelFrame(float dt);

    QX20::CStrLocTable* m_pScript = nullptr;  // counted, "script.map"
    float m_fLevelCompleteTimer = -1.0f;
    // The extras window runs offering the bonus campaign at the main campaign's end.
    bool m_blOfferingBonus = false;

protected:
    CCampaignFlow() = default;

    // The main menu, the bonus offer at the main campaign's end, or a level
    // that plays: not while it loads, is saved or ends, nor while a movie or
    // a dialog covers it, nor while a step is due.
    bool CanSayWriteReport() const override;
    // Not while a step is due, nor after a level's end until the next step
    // (but for the bonus offer at the main campaign's end).
    bool ShowsAPlace() const override;

    // The game's start: "script.map" into the step table.
    void LoadScript();
    void OnLevelCompleteCommand() override;
    bool PassLevelEnd() override;
};
