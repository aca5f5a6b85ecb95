// The manual and skill pages of the role panel: the nine manual buttons
// ("Role/TheHeart"), the manual detail with its level-up button ("Role/ShowHeart"), the
// ten skill slots with the two choosers ("Role/Skill") and the skill detail
// ("Role/ShowSkill"). All paths are under the main canvas.
//
// The game has always run these pages on the first manual of the live role; the page
// state lives here instead, and the shown manual is kept by its number, so a role that
// is replaced while the pages are open (the offline reward may do that) is never
// reached through a stale reference: every handler takes the live role anew.
#pragma once

#include <cstdint>

#include "combat/heart_rules.hpp"
#include "engine/node.hpp"

namespace core {
struct Player;
}  // namespace core

namespace combat {

// Where a manual skill sits: manual 1-9, skill 1-4.
struct SkillRef {
    int32_t heart = 1;
    int32_t slot = 1;
};
core::Skill* SkillAt(core::Player& role, SkillRef ref);

class HeartController {
public:
    // Page state.
    int32_t cMin = 0;   // level from which costs grow by rule (1024 once bound)
    int32_t lvv = 1;    // level steps per press: 1, 10 or 100
    int32_t heart = 1;  // the shown manual, by number

    // `Init(clear)`: binds the pages; with `clear` (a new character) the skills are
    // reset. Called once per game screen.
    void Init(bool clear);

    // `GetHeartExp` of the shown manual; shows "此等级尚未开放" without a row.
    bool GetHeartExp();
    // `NewMethod`: one level step of the shown manual.
    combat::StepResult NewMethod();
    // The level-up press ("Role/ShowHeart/Learn").
    void Learn();
    // `ShowHeart(h)`: shows manual h (1-9) in the detail panel.
    void ShowHeart(int32_t h);
    // `ShowSkill(skill, select, index)`.
    void ShowSkill(SkillRef skill, bool select, int32_t index);
    // `OpenSkillList(index, state)`.
    void OpenSkillList(int32_t index, bool state);
    // `SelectSkill(index, skill, interactable)`.
    void SelectSkill(int32_t index, SkillRef skill, bool interactable);
    // `OpenSkillList2(state)`: the chooser of second-set slot `state` (0-4).
    void OpenSkillList2(int32_t state);
    // `UpdateSkill`: the ten slot labels.
    void UpdateSkill();
    void LevelHeart() {}

private:
    engine::Node* Find(const char* path) const;
    void Label(engine::Node* node, const std::string& text) const;
    void Label(const std::string& path, const std::string& text) const;
    void Show(const char* path, bool active) const;
};

}  // namespace combat
