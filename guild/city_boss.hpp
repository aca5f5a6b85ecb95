// The city-boss page "Fight/CityPanel/WorldBoss" (`CityBoss`): one attack a day on the
// boss that all areas fight together, played back on the fight screen "NewLog"; the
// damage ranking; the black market's door. The shared record is the cloud service's
// copy (`LoginRole.cwb`, its JSON), read before the attack and the ranking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/shared_raids.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "guild/boss_log.hpp"
#include "guild/city_boss_rules.hpp"

namespace cloud {
class LoginRole;
}

namespace guild {

class CityBoss : public engine::Component {
public:
    static constexpr const char* kTypeName = "CityBoss";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kRoot = "Fight/CityPanel/WorldBoss";
    static constexpr const char* kLog = "NewLog";
    static constexpr int32_t kFightLevel = 255;
    static constexpr const char* kNames = "CityBOSSTEXT";

    // --- Fields (none saved) ---------------------------------------------------------
    core::CityWolrdBoss cwb;  // the record as last read here
    int32_t pid = 0;          // the player's row key: the login's role id
    std::string cDay;         // today's day number
    bool netError = false;    // an attack ran in this screen's life
    city::Fight fight;        // the last attack's log

    void FirstShow();
    void StartFight();
    engine::Task WaitOV();
    engine::Task Rank();
    engine::Task ShowLog();
    void UpdateUI(std::size_t index);
    void Shop();
    void Exit();

    static cloud::LoginRole* Cloud();
    // The boss names of the packaged "CityBOSSTEXT".
    static std::vector<city::BossName> Names();

private:
    // Reads the record into `cwb`; false when none came.
    engine::Task Read(std::shared_ptr<bool> ok);
    BossLog log_{kLog};
    double bossMax_ = city::kBossHp;
    double roleMax_ = 0;
    bool shown_ = false;
};

// The page's component, added to its node the first time it is needed; null without
// the screen.
CityBoss* CityPanelOfScreen();

}  // namespace guild
