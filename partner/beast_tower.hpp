// The partner's spirit-beast tower (`LingShouTa`), a mode of the secret-realm panel on the
// node "Fight/MiJingPanel/LingShouTa": floor after floor of "A_New_Config/Monster_LingShouTa",
// each the partner's fight (partner/fight.hpp) over the floor's monster, played back on the
// partner fight screen (`StartBattle2`), a won floor going on to the next by itself; the
// holy-attire and holy-artifact fragments of a win go into the main character's bag; from
// floor 10 a once-a-day sweep.
//
// Layout under "LingShouTa": Title (the floor's rewards), Battle, Clear.
//
// Where the tower's own rules leave a gap: at its top (the last row cleared) the fight
// button refuses with a dialog and changes nothing; a fight that cannot end stops at the
// partner fight's exchange bound as a loss; a press of Battle while a climb plays back is
// ignored, so one climb runs at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "partner/fight.hpp"

namespace partner {

// The fragments a win or a sweep puts into the main character's bag, half the row's
// count of each.
inline constexpr const char* kTowerFragments[2] = {"6005001", "6005002"};
// The first floor a sweep is open from.
inline constexpr int32_t kTowerSweepFloor = 10;

inline constexpr const char* kTowerTopText = "灵兽塔已经到顶了，没有更高的楼层";
inline constexpr const char* kTowerMissingText = "灵兽塔的数据没有读到";

// The tower's fight: the partner's fight with every skill id named.
inline constexpr FightPolicy kTowerFight{false, true};

// What a tower reward reaches.
struct TowerWorld {
    // Puts `count` of the main catalogue's item of that id into the main bag; false when
    // the catalogue has no such item or the bag did not take it.
    std::function<bool(std::string_view id, int32_t count)> addMainItem;
};

// `GetMonsterATT`: the last cleared floor (row `lingshouLV` - 1) and its columns 6 to 9;
// none when the partner has cleared no floor or the table has no such row.
struct TowerRewards {
    int32_t lv = 0;
    int32_t singleExp = 0;
    int32_t singleSoul = 0;
    float clearExp = 0;
    int32_t clearSoul = 0;
};
std::optional<TowerRewards> GetMonsterATT(const core::PlayerCopy& p,
                                          const std::vector<core::TowerFloor>& floors);

// The next floor's monster (row `lingshouLV`), none at the top of the tower.
std::optional<core::Monster2> NextFloor(const core::PlayerCopy& p,
                                        const std::vector<core::TowerFloor>& floors);

// The panel's title; none while nothing is cleared (the label is left as it is).
std::optional<std::string> TowerTitle(const core::PlayerCopy& p,
                                      const std::vector<core::TowerFloor>& floors);

// The end of a floor's fight (`Win` step 1): a win raises the floor, the demon cores and
// the experience and grants the fragments; a loss grants nothing.
struct TowerEnd {
    std::string endLine;
    std::string toast;  // empty: none
};
TowerEnd SettleTower(core::PlayerCopy& p, const core::Monster2& m, bool won, TowerWorld& world);

// The sweep ("Clear"): `done` when it paid; `text` is its dialog either way.
struct TowerSweep {
    bool done = false;
    std::string text;
};
TowerSweep SweepTower(core::PlayerCopy& p, const std::vector<core::TowerFloor>& floors,
                      TowerWorld& world);

class BeastTower : public engine::Component {
public:
    static constexpr const char* kTypeName = "LingShouTa";
    std::string_view TypeName() const override { return kTypeName; }

    std::vector<core::TowerFloor> lingshoulist;
    core::Monster2 monster;
    std::vector<HitData> hitlist;

    // The "Battle" button: the next floor's fight, unless one is playing back or the
    // tower is at its top.
    void Battle();
    // Sets up, computes and starts playing back the next floor; false (after its
    // dialog) at the top of the tower.
    bool StartFight();
    // The "Clear" button.
    void Clear();
    // Rewrites the title label.
    void UpdateTitle();
    const core::Monster2& GetViewMonster() const { return monster; }
    // A climb is playing back.
    bool Playing() const { return playback_.Valid() && !playback_.Done(); }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDestroyed() override { live_.Reset(); }

private:
    engine::Task Win(bool win);
    TowerWorld World();
    void LoadTable();

    bool loaded_ = false;
    combat::FightLog log_;
    engine::TaskHandle playback_;
    services::LiveAttachment<BeastTower> live_;
};

}  // namespace partner
