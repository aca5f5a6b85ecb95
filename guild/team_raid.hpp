// The team-raid page "Fight/CityPanel/Boss" (`Artifact`): the copy list with its join
// buttons, the creation dialog, one attempt with its fight on the fight screen
// "BossLog", the own-team view with its damage ranking, and the reward claim. The shared
// record is the cloud service's copy (`LoginRole.tboss`, its JSON), read before every
// step; the panel keeps the copy it works on (`dog`) and the member entry's key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/records/shared_raids.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "guild/boss_log.hpp"
#include "guild/team_raid_rules.hpp"

namespace cloud {
class LoginRole;
}

namespace guild {

class Artifact : public engine::Component {
public:
    static constexpr const char* kTypeName = "Artifact";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kRoot = "Fight/CityPanel/Boss";
    static constexpr const char* kLog = "BossLog";
    static constexpr int32_t kFightLevel = 261;
    static constexpr int32_t kSignDays = 16;  // a fight needs more sign-in days than this
    static constexpr float kCreatePower = 1e12f;

    // --- Fields (none saved) ---------------------------------------------------------
    core::TeamBoss tboss;    // the record as last read here
    bool hasRecord = false;  // tboss holds a record
    core::BOSSItem dog;      // the copy of the current attempt
    std::string ppt;         // the member entry's key (the server role id) in `dog`
    bool netError = false;   // a fight or an attempt ran in this screen's life
    raid::Fight fight;       // the last fight's log

    void FirstShow();
    void Init();
    engine::Task WaitInit();
    void Join(std::string captainId);
    void Create();
    void ChangeCopyLV(int32_t lv);
    void CreatCopy(int32_t needMan, int32_t hard, const std::string& copy);
    engine::Task StartFight(core::BOSSItem bo, int32_t state);
    engine::Task WaitOV(int32_t state);
    engine::Task GetReward();
    engine::Task ViewMy();
    engine::Task ShowLog();
    void UpdateUI(std::size_t index);

    static cloud::LoginRole* Cloud();

private:
    // Reads the record into `tboss`; false (hasRecord cleared) when none came.
    engine::Task Read(std::shared_ptr<bool> ok);
    BossLog log_{kLog};
    bool shown_ = false;
};

// The page's component, added to its node the first time it is needed; null without
// the screen.
Artifact* RaidPanelOfScreen();

}  // namespace guild
