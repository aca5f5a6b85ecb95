/*
 * Applies an item of the partner bag according to its name. `UseProp` finds the stack, turns down
 * what may not be used, runs `ApplyEffect` once per unit and then spends the units with a single
 * `AddItem` call. Effects write straight into the partner record or the main role's sign-in list,
 * and leave what the caller has to show or start in the `UseResult`. The charge comes last, so an
 * effect that returns false ends the use before the stack is touched.
 */
#include "partner/item_use.hpp"

#include <algorithm>

#include "core/json/fields.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"

namespace partner {

// For each factor the plain, R and S items last 30, 300 and 900 real seconds: at factor 20 that is
// 600, 6000 and 18000 game seconds over 20.
const std::array<SpeedItem, 15> kSpeedItems = {{
    {"5倍界王拳", 5, 150},
    {"5倍界王拳R", 5, 1500},
    {"5倍界王拳S", 5, 4500},
    {"10倍界王拳", 10, 300},
    {"10倍界王拳R", 10, 3000},
    {"10倍界王拳S", 10, 9000},
    {"20倍界王拳", 20, 600},
    {"20倍界王拳R", 20, 6000},
    {"20倍界王拳S", 20, 18000},
    {"50倍界王拳", 50, 1500},
    {"50倍界王拳R", 50, 15000},
    {"50倍界王拳S", 50, 45000},
    {"100倍界王拳", 100, 3000},
    {"百倍界王拳R", 100, 30000},
    {"百倍界王拳S", 100, 90000},
}};

const SpeedItem* FindSpeedItem(std::string_view nick) {
    for (const SpeedItem& s : kSpeedItems)
        if (s.nick == nick) return &s;
    return nullptr;
}

std::size_t ReplacedSkillSlot(const std::vector<core::SkillInfo>& slots) {
    std::size_t kept = 0;
    int lowest = 99;
    for (std::size_t i = 0; i < slots.size() && i < 5; ++i) {
        // Slots with these two skills never lower `lowest`, so levels 4, 2, 2, 7, 3 with "62102"
        // in slot 1 give slot 2. The strict comparison below lets the first of equal levels win.
        if (slots[i].id == "62102" || slots[i].id == "62103") continue;
        if (slots[i].level < lowest) {
            lowest = slots[i].level;
            kept = i;
        }
    }
    return kept;
}

// `UseProp` does not repeat this test, so a caller has to ask here first.
std::string UseGateRefusal(bool speedIn, const core::Item2& item, std::string_view tab) {
    if (speedIn) return "同类道具正在生效中，请等待效果结束再尝试";
    if (item.smallType == "加速" && tab == "Bag") return "该道具只能在战斗中使用";
    return {};
}

namespace {

// A monthly card: its days, the currency it grants and the days it sets.
struct Card {
    std::string_view nick;
    int32_t core::LogSetting2::*days;
    const char* running;
    float lingshi;
    int32_t setDays;
    const char* granted;
};
const Card kCards[] = {
    {"黄金月卡", &core::LogSetting2::goldCard, "当前黄金月卡还有", 1800000, 30,
     "获得180万VB！\n黄金月卡天数增加30天"},
    {"钻石月卡", &core::LogSetting2::GemCard, "当前钻石月卡还有", 3600000, 30,
     "获得360万VB！\n钻石月卡天数增加30天"},
    {"至尊月卡", &core::LogSetting2::MaxCard, "当前至尊月卡还有", 7600000, 999,
     "获得760万VB！\n至尊月卡天数增加999天"},
};

// Only the name is tested here; the amount paid is the item's own `LSprice`, not a number read
// from the name.
bool IsCurrencyNote(std::string_view nick) {
    return nick == "10万VB" || nick == "20万VB" || nick == "50万VB" || nick == "100万VB";
}

// Puts a new skill into the slot; the record always keeps its five slots.
void LearnInto(core::PlayerCopy& p, std::size_t slot, const char* id) {
    // Growing the list first makes each slot from 0 to 4 valid to write, even for a record that
    // came with fewer.
    if (p.skilllist.size() < 5) p.skilllist.resize(5);
    core::SkillInfo s;
    s.id = id;
    s.level = 1;
    p.skilllist[slot] = s;
}

// One unit's effect; false when the effect stops the whole use.
bool ApplyEffect(const UseTarget& t, const core::Item2& p, UseResult& r) {
    core::PlayerCopy& partner = t.partner;
    const std::string& nick = p.nick;
    if (IsCurrencyNote(nick)) {
        partner.AddLingshi(static_cast<float>(p.LSprice));
        r.topBar = true;
        return true;
    }
    for (const Card& c : kCards) {
        if (nick != c.nick) continue;
        int32_t& days = partner.log.*c.days;
        if (days >= 1) {
            r.tips.push_back(std::string(c.running) + std::to_string(days) +
                             "天\n请到期之后再使用");
            return false;
        }
        partner.AddLingshi(c.lingshi);
        // Only a counter below 1 gets this far, so assigning instead of adding loses no remaining
        // days.
        days = c.setDays;
        r.tips.push_back(c.granted);
        r.topBar = true;
        return true;
    }
    if (const SpeedItem* speed = FindSpeedItem(nick)) {
        r.speed = speed;
        return true;
    }
    if (nick == "狂风剑法") {
        if (partner.skilllist.size() < 5) partner.skilllist.resize(5);
        for (std::size_t i = 0; i < 5; ++i) {
            // An id of "0" marks a free slot. Unlike the two skills below, this one never
            // overwrites a learnt skill, so without a free slot the use stops uncharged.
            if (partner.skilllist[i].id == "0") {
                LearnInto(partner, i, "62101");
                return true;
            }
        }
        r.tips.push_back("已经学会此技能");
        return false;
    }
    if (nick == "天罚" || nick == "越战越勇") {
        // An empty list gives slot 0, which `LearnInto` creates before writing. The new skill
        // starts at level 1 whatever the replaced one had.
        LearnInto(partner, ReplacedSkillSlot(partner.skilllist),
                  nick == "天罚" ? "62102" : "62103");
        return true;
    }
    if (nick == "转职凭证") {
        // The voucher is not charged here: false stops the use, and `ChangeJob` spends the
        // vouchers once the player has confirmed a job.
        r.showNode = "OtherPanel/SelectJob";
        partner.jobQuality = std::max(partner.jobQuality, 1);
        return false;
    }
    if (nick == "龙之证明") {
        partner.jobs = "龙语者";
        partner.jobQuality = std::max(partner.jobQuality, 1);
        r.tips.push_back("恭喜你转职成为 " + partner.jobs);
        return true;
    }
    if (nick == "转性丹") {
        ++r.sexChanges;
        return true;
    }
    if (nick == "宝石转换符") {
        r.showNode = "OtherPanel/GemChange";
        return false;
    }
    if (nick == "改名卡") {
        r.showNode = "CreatRole";
        return false;
    }
    if (nick == "藏天丹") {
        int64_t s = 0;
        for (const core::LogPropReduce& e : partner.logreduce)
            if (e.nick == "藏天丹") s = e.count;
        const int64_t need = 60 - 20 * s;
        if (partner.level < need) {
            r.tips.push_back("你已经吃了很多藏天丹了，下次需要伙伴等级达到" + std::to_string(need) +
                             "级");
            return false;
        }
        // With no sign-in day to take, the pill would be spent for nothing.
        if (t.roleSignlist.empty()) {
            r.tips.push_back("角色的签到天数为0，无法减少");
            return false;
        }
        const std::size_t k = t.roleSignlist.size();
        // With k at least 1 the index k / 3 is in range: 7 days remove index 2, and 1 or 2 days
        // remove index 0.
        t.roleSignlist.erase(t.roleSignlist.begin() + static_cast<std::ptrdiff_t>(k / 3));
        r.tips.push_back("角色的签到天数成功减少一天，返回角色界面可查看");
        return true;
    }
    return true;
}

}  // namespace

UseResult UseProp(const UseTarget& t, const core::Item2& item, int usecount) {
    UseResult r;
    const core::Item2* held = GetBagItem(t.bag, item.id);
    if (!held || held->count <= 0) {
        r.tips.push_back("无效物品");
        return r;
    }
    // A copy, so that `AddItem` below is not handed a reference into the bag it changes.
    const core::Item2 p = core::DepthClone(*held);
    if (t.partner.level < p.useLevel && p.nick != "天罚" && p.nick != "越战越勇") {
        r.tips.push_back("物品等级过高无法使用");
        return r;
    }
    if (p.lockItem) {
        r.tips.push_back("请解锁物品再使用");
        return r;
    }
    for (int n = 0; n < usecount; ++n) {
        if (!ApplyEffect(t, p, r)) return r;
    }
    const Change spent =
        AddItem(t.bag, t.partner, p, -static_cast<int64_t>(usecount), GetQualityColor(p));
    if (!spent.toast.empty()) r.toasts.push_back(spent.toast);
    if (!spent.tip.empty()) r.tips.push_back(spent.tip);
    r.consumed = spent.done;
    return r;
}

}  // namespace partner
