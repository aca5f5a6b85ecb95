// The sea boss ("泥洪岛") of the partner's secret realm: the panel `NiHongDao` on
// "Partner/Fight/MiJingPanel/JapanCopy" with its detail panel, the sibling
// "JapanCopyPanel" (the boss's name, its progress bar and text, its introduction, the
// Attack button and a way out), the fight computed whole (partner/sea_boss_rules.hpp)
// and played back on the partner's fight screen (`StartBattle2`), and the network steps
// over the shared record `NiHongBOSS` of the fixed account "PoMieACC1000" (area 222,
// update type 11), read and uploaded through the cloud service's shared-record
// routines, which carry the player's own token so the server lets the upload write
// that player's row only.
//
// Opening (the secret realm's mode "泥洪岛", `Open`) reads the record each time; the
// "Battle" button of the panel shows the detail panel. Attack refuses a second fight of the day by
// the record, and the recording refuses it again by the role's own marks; the server refuses it a
// third time by the token. Nothing is paid unless the server took the fight.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/partner_records.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "partner/fight.hpp"

namespace core {
struct Player;
}

namespace partner {

class NiHongDao;

// The sea boss's stepped tasks over its shared record: the read that opens the panel,
// the recording of a fight with its reward, and the row update of one day.
class SeaBossRecordTasks {
public:
    static constexpr const char* kAccount = "PoMieACC1000";
    static constexpr int32_t kArea = 222;
    static constexpr int32_t kUpdateType = 11;

    explicit SeaBossRecordTasks(NiHongDao& panel) : panel_(panel) {}

    // Logs in as the sea-boss account and hands the record to `NiHongDao.OpenPanel`.
    engine::Task GetNiHongBoss();
    // Checks the day and the level, writes the player's row into a fresh copy, uploads
    // it; on the server's acceptance pays the reward and starts the playback.
    engine::Task UpdateNiHongIE(int64_t allhit);
    // Fills the row for today (false: the row holds today's mark and stays as it was).
    bool UpdatePlayeyNiHong(int32_t id, core::NiHongPlayer& pp, int64_t hit,
                            const std::string& ptim) const;

    // Today's mark of the game clock.
    static std::string Today();

private:
    NiHongDao& panel_;
};

class NiHongDao : public engine::Component {
public:
    static constexpr const char* kTypeName = "NiHongDao";
    std::string_view TypeName() const override { return kTypeName; }

    // --- Fields, in the panel's order ---------------------------------------------
    std::vector<HitData> hitlist;
    int32_t round = 0;
    core::Player* player = nullptr;  // the main role while a fight is set up
    core::NiHongBOSS monster;        // the local copy, for display
    engine::NodeHandle tran;         // the secret-realm panel, the parent of this node
    std::vector<std::string> skillstr;
    std::vector<std::string> skillstr2;
    int64_t allhit = 0;

    // The mode shown: binds the buttons once and reads the record.
    void Open();
    void OpenPanel(const core::NiHongBOSS& mon);
    std::string GetBOSSNick();
    int64_t NewMethod() const;
    void StartFight();
    void Battle() {}
    void UpdatePlayerUI(float hit);
    void UpdateMonsterUI(float hit);
    engine::Task ShowLog(std::string winStr);

    // Whether a record has been read since the panel was last shown.
    bool opened() const { return opened_; }
    SeaBossRecordTasks& tasks() { return tasks_; }
    // A partner dialog that closes on a click.
    static void Tip(const std::string& text);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDestroyed() override { live_.Reset(); }

private:
    engine::Node* Under(std::string_view path) const;   // a node under the secret-realm panel
    engine::Node* Screen(std::string_view path) const;  // a node under the fight screen
    void Bind();

    SeaBossRecordTasks tasks_{*this};
    services::LiveAttachment<NiHongDao> live_;
    bool bound_ = false;
    bool opened_ = false;
    bool secondForm_ = false;
    float playerMax_ = 0;
};

}  // namespace partner
