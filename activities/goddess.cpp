/*
 * Counts how many consecutive days end at the latest sign-in and pays a reward once they reach
 * seven. Init reads the role's sign-in list and claim keys, has StreakOf count the run, then shows
 * the plain offer, the days still missing, or a button bound to Claim. Claim tests the key again,
 * grants both items, stores the key, saves and refills the panel through Init. The stored keys tie
 * the two together, because StreakOf breaks a run at a claimed day.
 */
#include "activities/goddess.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace activities {

namespace {

constexpr const char* kButton = "Role/Blessing/Goddess/Button";
constexpr const char* kText = "Role/Blessing/Goddess/Text";
constexpr int kStreakDays = 7;
constexpr const char* kOffer = "连续签到七天可获得105神装一件\n发放兑换的材料至背包中";

bool Holds(const std::vector<std::string>& active, const std::string& key) {
    return std::find(active.begin(), active.end(), key) != active.end();
}

// The day of an entry; none for an entry that is no date.
std::optional<std::chrono::sys_days> DayOf(const std::string& entry) {
    std::optional<std::chrono::local_seconds> t = ui::kit::ReadDate(entry);
    if (!t) return std::nullopt;
    return std::chrono::sys_days{std::chrono::floor<std::chrono::days>(*t).time_since_epoch()};
}

}  // namespace

// The time of day is dropped, so two stamps of the same day give the same key. Text that does not
// read as a date goes into the key unchanged.
std::string StreakKey(const std::string& day) {
    std::optional<std::chrono::local_seconds> t = ui::kit::ReadDate(day);
    return (t ? ui::kit::DayMinute(std::chrono::floor<std::chrono::days>(*t)) : day) + "签到神装";
}

Streak StreakOf(const std::vector<std::string>& signlist, const std::vector<std::string>& active) {
    Streak s;
    s.entries = signlist.size();
    if (signlist.size() <= static_cast<std::size_t>(kStreakDays)) return s;
    // Entry 0 is the creation stamp; the last seven sign-ins make six pairs.
    const std::vector<std::string> last(signlist.end() - kStreakDays, signlist.end());
    s.days = 1;
    s.key = StreakKey(last[0]);
    for (std::size_t k = 0; k + 1 < last.size(); ++k) {
        const std::string& d1 = last[k];
        const std::string& d2 = last[k + 1];
        const std::optional<std::chrono::sys_days> a = DayOf(d1), b = DayOf(d2);
        const std::string key1 = StreakKey(d1);
        // A gap, an unreadable date or a claimed first day puts the count back to 1, which then
        // stands for d2. With a gap between the third and fourth of the seven days it climbs to 3,
        // drops to 1 and ends at 4. The last day's own key is not tested here, so a streak claimed
        // today still counts 7 and Init has to test it.
        if (a && b && *b - *a == std::chrono::days{1} && !Holds(active, key1)) {
            s.key = StreakKey(d2);
            ++s.days;
        } else {
            s.key = key1;
            s.days = 1;
        }
    }
    return s;
}

void Goddess::Init() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    ui::kit::Show(kButton, false);
    const Streak s = StreakOf(role->log.signlist, role->active);
    if (s.days == 0) {
        // The cast comes before the subtraction, so an empty list shows -1 instead of a wrapped
        // unsigned value.
        ui::kit::SetText(kText, std::string(kOffer) + "\n当前签到第" +
                                    std::to_string(static_cast<int>(s.entries) - 1) + "天");
        ui::kit::Changed();
        return;
    }
    if (s.days == kStreakDays) {
        ui::kit::Show(kButton, true);
        ui::kit::SetText(kText, kOffer);
        const bool open = !Holds(role->active, s.key);
        if (engine::Button* b = ui::kit::ButtonOf(ui::kit::At(kButton))) b->interactable = open;
        if (open) ui::kit::SetText(kText, "经过坚持不懈的签到\n终于获得了无所不能的力量！！");
        // The listener outlives this call, so it takes its own copy of the key.
        const std::string key = s.key;
        ui::kit::Bind(
            kButton, [this, key] { Claim(key); }, true);
    } else {
        ui::kit::SetText(kText, "连续签到得神装\n再签到" + std::to_string(kStreakDays - s.days) +
                                    "天可获得天玄星石 * 100 + 极冰石胆 * 20");
    }
    ui::kit::Changed();
}

void Goddess::Claim(const std::string& key) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    services::GameServices& s = services::Services();
    if (Holds(role->active, key)) {
        ui::kit::Roll("你已经领取过了");
    } else {
        std::optional<core::Item> stone = s.catalogue().GetItem("玄星石", 0);
        std::optional<core::Item> gall = s.catalogue().GetItem("极冰石胆", 0);
        // The day is claimed only with both rewards granted.
        if (!stone || !gall || !s.bag().HasRoomFor({*stone, *gall}, "背包已满，领取还需要")) {
            // No key has been stored at this point, so the next Init offers the claim again.
            ui::kit::Show(kButton, false);
            return;
        }
        role->active.push_back(key);
        s.bag().AddItem(&*stone, true, 100, 180);
        s.bag().AddItem(&*gall, true, 20, 181);
        ui::kit::Roll("连续七天签到获得" + s.hub().GetQualityColor(*stone) + "*100");
        ui::kit::Roll("连续七天签到获得" + s.hub().GetQualityColor(*gall) + "*20");
        s.saves().SaveGame(false);
        Init();
    }
    ui::kit::Show(kButton, false);
    ui::kit::Changed();
}

}  // namespace activities
