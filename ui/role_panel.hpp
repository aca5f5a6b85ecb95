// The role tab ("Role" under the main canvas): the equipment page, the heart manuals,
// skills, benefits, meridians, guild, help, questions and the activity hall, and the
// VIP view's page buttons. These are the role record's own operations in the system;
// they live here because they drive the screen.
#pragma once

#include <array>
#include <chrono>
#include <string>

#include "engine/task.hpp"

namespace core {
struct Player;
}  // namespace core

namespace ui {

class RolePanel {
public:
    static constexpr std::array<const char*, 12> kPages = {
        "State",     "TheHeart",  "Skill",    "Blessing",  "Icon", "Help",
        "ShowHeart", "ShowSkill", "Question", "Meridians", "Gang", "Activity"};
    static const std::array<const char*, 20> kQuestions;

    // `Player.Register`: binds every control of the panel once per game screen.
    void Register();
    // `Player.SelectNode`: any name outside the twelve pages means "State".
    void SelectNode(const std::string& nowselect);
    void ShowEquipment(int id);
    void CopyID();
    void ViewIcon();
    void RegisterQuestion();
    void SelectHelpNode(int index);
    void ShowHelp(int num);
    // The number stepper of "Check/InputField".
    static int32_t GetPage(int32_t shift);
    // The VIP view's page buttons.
    void VIPViewUp();
    void VIPViewDown();
    void VIPPage(int page);
    // The guild tab's gate.
    void GangGate();
    // `HelloBmob.Act`: the activity hall's gate, from level 10.
    static constexpr float kHallLevel = 10;
    void Act();

    // The text of the benefits page for `role` at `now`.
    struct BlessingInputs {
        std::chrono::local_seconds now;
        bool testBuild = false;
        float gulanyu = 0;  // the count of the bag's "古兰玉" stack, 0 without one
        int portraitSprites = 0;
        std::string guildLine;  // the guild's line, already formatted, or empty
    };
    static std::string BlessingText(core::Player& role, const BlessingInputs& in);
    // `Player.GetSignt` and `Player.GetVIPInfo`.
    static int32_t GetSignt(const core::Player& role);
    static std::string GetVIPInfo(core::Player& role);
    // "nickName Lv.level", with the full-level mark at 8192.
    static std::string HeartLabel(const std::string& nickName, float level);

private:
    engine::Task ActAgain();
    void FillHeart();
    void FillBlessing();
    void FillHelp();
};

}  // namespace ui
