// The partner's offline earnings ("修炼"): the time since the last collection, measured
// on the server's clock and capped at `maxClosed2` minutes, paid as kills of the hang-up
// monster at the VIP's rate, with the experience cap, the drops and their auto-decompose.
// `EndClosed` is the rule over the partner record (pure but for the drop roll and the
// experience grant the partner record makes itself); `PlantIE` runs it in the game: it
// asks the cloud service for the server time and shows, grants and saves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/records/equipment2.hpp"
#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"

namespace partner {

// A `closedTime` earlier than this counts as this (2022-06-23 16:16:36 on the game
// clock): a first collection pays the whole capped span.
inline constexpr int32_t kEarliestClosedTime = 1655972196;
// The shortest absence that pays, in seconds.
inline constexpr int64_t kShortestAbsence = 180;
inline constexpr const char* kShortAbsenceTip =
    "离线时间大于3分钟会有离线收益\n以最高的一个关卡地图计算收益";
// The path of the cave-abode page's button that runs the earnings again, under the
// partner root: it becomes pressable after a collection.
inline constexpr const char* kClosedButton = "Other/DongFuPanel/Closed";

// Seconds per kill by partner VIP (7 for none and above 8).
float SecondsPerKill(int32_t vip);

// The span that counts (`Plant` step 4), in seconds: from the later of `closedTime` and
// the earliest start to the server's `now`, at most `maxClosed2` minutes. Negative when
// `closedTime` is later than `now`.
int64_t OfflineSpan(const core::PlayerCopy& p, int64_t now);

// What a drop reaches: the roll of a piece of `e.level`
// (`CreatEquipment("修炼怪物掉落", 0)`, false when it could not be made) and the bag's
// equipment list for a kept piece.
struct OfflineDrops {
    std::function<bool(core::Equipment2& e)> make;
    std::function<void(core::Equipment2 e)> keep;
};

struct OfflineResult {
    enum class Kind {
        Refused,    // shorter than 3 minutes (or negative): the dialog, nothing changed
        Silent,     // partner below level 3: nothing at all
        NoMonster,  // the hang-up monster has no row: the dialog, nothing changed
        Collected,
    };
    Kind kind = Kind::Silent;
    // The dialog (refusals and the collection's summary); "" for none.
    std::string tip;
    // The experience-cap toast; "" for none.
    std::string toast;
    int64_t secs = 0;
    int64_t kills = 0;
    int64_t drops = 0;
    int64_t decomposed = 0;
    // The experience the record took (after its factor) and the V币 of the kills.
    float exp = 0;
    int64_t lingshi = 0;
    int64_t decomposedLingshi = 0;
};

// `EndClosed(span, nexttime)` over the partner record: kills, `killoff`, capped
// experience, drops, V币 and `closedTime` = `nexttime`. `monsters` is the partner monster
// table. The experience goes through `PlayerCopy.AddExp`, so a level it reaches is the
// record's own (with its dialog and save).
OfflineResult EndClosed(core::PlayerCopy& p, int64_t span, int32_t nexttime,
                        const std::vector<core::Monster2>& monsters, const OfflineDrops& drops);

// `PlantIE` in the game: asks the cloud service for the server time, then collects on the
// live partner and shows, saves and redraws. A transport error, an error reply or a reply
// that does not read is told in a partner dialog and collects nothing (the game clock
// keeps its time). Without a cloud service that can ask (the game opened without a login)
// the partner chat says so and nothing is collected.
void PlantIE();

}  // namespace partner
