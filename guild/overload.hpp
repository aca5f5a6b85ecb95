// The Dusk world boss's panel on the activity hall's "Role/Activity/Node/Panle_15"
// (`Overload`): the join with its attempt and fight, played back on the shared fight
// view "NewLog", the ranking by average damage and the claim of the participation
// reward. The shared record is the cloud service's copy (`LoginRole.wb`), read before
// every use; the weekly cycle check runs on it first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/task.hpp"
#include "guild/boss_log.hpp"
#include "guild/dusk_rules.hpp"

namespace cloud {
class LoginRole;
}

namespace guild {

class Overload : public engine::Component {
public:
    static constexpr const char* kTypeName = "Overload";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kRoot = "Role/Activity/Node/Panle_15";
    static constexpr const char* kLog = "NewLog";
    static constexpr const char* kNames = "BOSSTEXT";

    // --- Fields (none saved) ---------------------------------------------------------
    std::string pid;        // the player's row key: the login's role id
    bool netError = false;  // a fight ended in this game start: no claim until restart
    bool joined = false;    // the join button was pressed (it works once)
    dusk::Fight fight;      // the last fight's turn log
    std::string lastText;   // the last text the panel showed (dialog or ranking)

    void FirstShow();
    void JoinFight();
    engine::Task Attempt();
    engine::Task Rank();
    engine::Task GetReward();
    engine::Task ShowLog();
    void UpdateUI(std::size_t index);
    void ShowRollTip(const std::string& info) { log_.Append(info); }

    static cloud::LoginRole* Cloud();
    static std::vector<dusk::BossName> Names();

private:
    // Reads the record into the cloud service's `wb` and runs the weekly check (with the
    // closing's upload); false when none came.
    engine::Task Read(std::shared_ptr<bool> ok);
    void Dialog(const std::string& text);
    BossLog log_{kLog};
    float bossMax_ = 0;
    float roleMax_ = 0;
    bool shown_ = false;
};

// The panel's component, added to its node the first time it is needed; null without
// the screen.
Overload* OverloadOfScreen();

}  // namespace guild
