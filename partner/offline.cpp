/*
 * Pays the partner for the time the player was away. `PlantIE` asks the server for the time and
 * `Collect` receives the answer; `OfflineSpan` turns it into a capped number of seconds, and
 * `EndClosed` works out the earnings and writes them to the record. `EndClosed` makes and stores
 * equipment only through the two callbacks that `Collect` fills. Only a collected result moves the
 * stored closing time and is saved; the other outcomes leave the absence counting.
 */
#include "partner/offline.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "data/config/load_config.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/widgets.hpp"
#include "partner/equipment.hpp"
#include "partner/fight.hpp"
#include "partner/shell.hpp"

namespace partner {

float SecondsPerKill(int32_t vip) {
    static constexpr float kTable[8] = {6.9f, 6.8f, 6.6f, 6.4f, 6.1f, 5.8f, 5.4f, 5.0f};
    // VIP 1 takes 6.9 seconds and VIP 8 takes 5.0; a value outside 1 to 8 takes 7.0.
    return vip >= 1 && vip <= 8 ? kTable[vip - 1] : 7.0f;
}

int64_t OfflineSpan(const core::PlayerCopy& p, int64_t now) {
    const int64_t start = std::max(p.log.closedTime, kEarliestClosedTime);
    // `maxClosed2` is in minutes: at 480 the span stops at 28800 seconds, so ten hours away count
    // as eight. A `now` before the start gives a negative span.
    const int64_t end = start + int64_t{p.log.maxClosed2} * 60;
    return std::min(now, end) - start;
}

OfflineResult EndClosed(core::PlayerCopy& p, int64_t span, int32_t nexttime,
                        const std::vector<core::Monster2>& monsters, const OfflineDrops& drops) {
    OfflineResult r;
    if (p.level >= 3 && span < kShortestAbsence) {
        r.kind = OfflineResult::Kind::Refused;
        r.tip = kShortAbsenceTip;
        return r;
    }
    if (p.level < 3) return r;
    const std::optional<core::Monster2> found = GetMonster(monsters, p.autoMapBattle);
    if (!found) {
        // Nothing to have fought: nothing is paid and the absence keeps counting.
        engine::Log::Error("partner offline earnings: no monster row " +
                           std::to_string(p.autoMapBattle));
        r.kind = OfflineResult::Kind::NoMonster;
        r.tip = "修炼的妖兽不存在，本次没有离线收益";
        return r;
    }
    const core::Monster2& m = *found;
    r.kind = OfflineResult::Kind::Collected;
    r.secs = std::min<int64_t>(int64_t{p.log.maxClosed2} * 60, span);
    // The fraction of a kill is dropped: 3600 seconds at 7.0 each make 514. These kills also raise
    // `Prestige`, which counts toward the next rank.
    r.kills = static_cast<int64_t>(static_cast<float>(r.secs) / SecondsPerKill(p.vip));
    p.killoff += r.kills;

    int64_t e = r.kills * int64_t{m.exp};
    // The cap limits this one payment, whatever experience is already held. With `maxExp` 1000 and
    // VIP 2 it is 5000, and the toast puts "00%" after the 5 to read 500%.
    const float cap = p.maxExp * static_cast<float>(p.vip + 3);
    if (cap < static_cast<float>(e)) {
        r.toast = "经验溢出！最多只能存储" + std::to_string(p.vip + 3) + "00%的经验";
        e = static_cast<int64_t>(cap);
    }

    // A `drop` of 100 over 514 kills gives 2.57, so 2 pieces are tried.
    const auto n = static_cast<int64_t>(static_cast<float>(p.log.drop) / 20000.0f *
                                        static_cast<float>(r.kills));
    // Rounded down to a full ten: partner level 37 and monster level 150 give 137, so the pieces
    // are level 130.
    const int32_t level = std::min(p.level + 100, m.level) / 10 * 10;
    for (int64_t i = 0; i < n; ++i) {
        core::Equipment2 piece;
        piece.level = level;
        // A piece the table cannot make is not counted: the summary names what was given.
        if (!drops.make || !drops.make(piece)) continue;
        ++r.drops;
        const int q = piece.quality;
        // Quality 1 looks at entry 0 of `clearlist`; a quality outside the list is never
        // decomposed. A level 130 piece of quality 3 pays 390.
        if (q >= 1 && static_cast<std::size_t>(q) <= p.log.clearlist.size() &&
            p.log.clearlist[static_cast<std::size_t>(q - 1)]) {
            ++r.decomposed;
            r.decomposedLingshi += int64_t{piece.level} * q;
        } else if (drops.keep) {
            drops.keep(std::move(piece));
        }
    }

    // From here the absence counts as paid; without this the same span would be paid again next
    // time.
    p.log.closedTime = nexttime;
    r.lingshi = int64_t{m.lingshi} * r.kills;
    p.AddLingshi(static_cast<float>(r.lingshi + r.decomposedLingshi));
    r.exp = p.AddExp(static_cast<float>(e));
    const std::string dropsText = std::to_string(r.drops);
    r.tip = " \n修炼结束！历时" + std::to_string(r.secs / 3600) + "小时" +
            std::to_string(r.secs % 3600 / 60) + "分钟，共击杀" + std::to_string(r.kills) +
            "只妖兽" + "获得 " + ConvertNum2(r.exp) + "点经验\n获得 " +
            ConvertNum2(static_cast<double>(r.lingshi)) + "V币\n" + dropsText + "件装备" + "获得" +
            dropsText + "件装备\n自动分解" + std::to_string(r.decomposed) + "件获得" +
            std::to_string(r.decomposedLingshi) + "V币\n ";
    return r;
}

namespace {

int64_t ClockSeconds() { return services::Services().cloud().nowtime().time_since_epoch().count(); }

// `Plant` once the server has answered.
void Collect(const services::Cloud::ServerTime& t) {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    if (!p) return;
    if (!t.time) {
        face.ShowTip(t.error, true);
        return;
    }
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    OfflineDrops drops;
    drops.make = [config, random, p](core::Equipment2& e) {
        if (!config || !random) return false;
        const RollResult made =
            CreatEquipment(e, "修炼怪物掉落", 0, config->equiplist, *random, *p, ClockSeconds());
        if (!made.ok) engine::Log::Error("partner offline drop not made: " + made.error);
        return made.ok;
    };
    drops.keep = [](core::Equipment2 e) {
        if (services::PartnerBag* bag = services::Services().partner().bag())
            bag->equipmentlist.push_back(std::move(e));
    };
    static const std::vector<core::Monster2> kNone;
    const OfflineResult r = EndClosed(*p, OfflineSpan(*p, *t.time), *t.time,
                                      config ? config->monster2list : kNone, drops);
    PartnerHub* hub = services::Services().Live<PartnerHub>();
    if (hub && !r.toast.empty()) hub->ShowToast(r.toast);
    if (!r.tip.empty()) face.ShowTip(r.tip, true);
    // Only a payment goes further; the save then stores the earnings together with the moved
    // closing time.
    if (r.kind != OfflineResult::Kind::Collected) return;
    face.SaveGame(false);
    face.UpdateTopUI();
    engine::Node* closed = hub && hub->node() ? hub->node()->Find(kClosedButton) : nullptr;
    if (auto* button = closed ? closed->GetComponent<engine::Button>() : nullptr)
        button->interactable = true;
    if (rt) rt->MarkChanged();
}

}  // namespace

void PlantIE() {
    services::GameServices& s = services::Services();
    // The local clock is no fallback: when the request returns false, the chat says that nothing
    // was settled.
    if (!s.cloud().FetchServerTime(Collect))
        s.partner().AddChat("<color=red>离线收益需要连接服务器，本次没有结算</color>", true);
}

}  // namespace partner
