// What a won stage fight drops: equipment pieces generated on the spot, items of the
// library, food within the daily energy cap, ingot items turned into ingots, and the
// BOSS ingots; the sweep form grants the expected counts of many fights without rolling.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "data/services/game_services.hpp"
#include "combat/fight_ui.hpp"
#include "combat/start_battle.hpp"
#include "data/config/load_config.hpp"
#include "core/json/fields.hpp"
#include "core/records/equipment.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "items/equipment_make.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

constexpr float kFoodKind = 26;

// Equipment entries are the ids 70000 to 70007, and the last digit is the slot: "70003" gives slot
// 3. For other ids slot is left as it was, so read it only after a true result.
bool IsEquipmentDrop(const std::string& id, int& slot) {
    if (id.size() == 5 && id.compare(0, 4, "7000") == 0 && id[4] >= '0' && id[4] <= '7') {
        slot = id[4] - '0';
        return true;
    }
    return false;
}

// The twenty-item drop "9001001": none for a draw of 18 to 22.
std::optional<std::string> ResolveGemDrop(engine::Random& random) {
    // The draw is placed in the thousands: 7 gives 7 x 1000 + 9000001 = 9007001. A draw of 1 gives
    // 9001001 again, and callers look that up as an item without resolving it twice.
    const int r = random.Range(1, 26);
    if (r >= 18 && r <= 22) return std::nullopt;
    return std::to_string(static_cast<int64_t>(r) * 1000 + 9000001);
}

// The ingot value in an ingot item's name ("100元宝" is 100), or none.
std::optional<float> IngotValue(const std::string& nick) {
    const std::string mark = "元宝";
    const std::size_t at = nick.find(mark);
    if (at == std::string::npos) return std::nullopt;
    // What remains on both sides of the first mark must form one whole number, so a name that is
    // only the mark, or has other words in it, gives none.
    std::string rest = nick.substr(0, at) + nick.substr(at + mark.size());
    std::optional<int64_t> v = ParseWhole(rest);
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

bool IsFood(const core::Item& item) { return item.madeType == kFoodKind; }

void AddToBag(const core::Item& item, int count, int source) {
    services::Bag& bag = services::Services().bag();
    if (bag.itemList()) {
        bag.AddItem(&item, true, count, source);
    } else {
        engine::Log::Warn("drop of \"" + item.nickName + "\" with no bag to receive it");
    }
}

void WarnNotAnEntry(const core::Monster& mon, const data::DropEntry& e) {
    engine::Log::Warn("monster " + mon.id + ": drop entry \"" + e.text +
                      "\" is not an item id and a chance joined by \"*\"");
}

}  // namespace

// Prefers the entries the configuration has already split, but only if their texts match the
// monster's own droplist one by one; otherwise that droplist is split here. The result refers
// either to the configuration or to own, so own has to outlive its use.
const std::vector<data::DropEntry>& DropEntriesOf(const core::Monster& mon,
                                                  std::vector<data::DropEntry>& own) {
    if (const data::LoadConfig* config = services::Services().catalogue().tables()) {
        const std::vector<data::DropEntry>* table = config->Drops(mon.id);
        if (table && table->size() == mon.droplist.size() &&
            std::equal(
                table->begin(), table->end(), mon.droplist.begin(),
                [](const data::DropEntry& e, const std::string& text) { return e.text == text; }))
            return *table;
    }
    own.clear();
    for (const std::string& entry : mon.droplist) {
        std::optional<data::DropEntry> e = data::SplitDropEntry(entry);
        // A text that cannot be split stays in the list with an empty id and chance 0; GetReward
        // recognises it by the empty id and warns.
        own.push_back(e ? std::move(*e) : data::DropEntry{entry, {}, 0});
    }
    return own;
}

bool SplitDrop(std::string_view entry, std::string& id, int64_t& chance) {
    std::optional<data::DropEntry> e = data::SplitDropEntry(entry);
    if (!e) return false;
    id = std::move(e->id);
    chance = e->chance;
    return true;
}

std::string StartBattle::StageName() const { return cMap ? cMap->nickName : std::string(); }

bool StartBattle::BossStage() const { return cMap && cMap->maptype == 4; }

// Returns a separate item made by DepthClone, whereas LibraryEntry lends a pointer into the
// library's table that must not outlive it.
std::optional<core::Item> StartBattle::LibraryItem(const std::string& id) const {
    const core::Item* item = LibraryEntry(id);
    if (!item) return std::nullopt;
    return core::DepthClone(*item);
}

const core::Item* StartBattle::LibraryEntry(std::string_view id) const {
    const data::LoadConfig* tables = services::Services().catalogue().tables();
    if (!tables) return nullptr;
    auto it = tables->library.find(id);
    return it == tables->library.end() ? nullptr : &it->second;
}

// Each rb moves both bounds by 30 levels: rb 2 gives maxlv 120 and minlv 110. GetReward reads them
// to level an equipment piece, so they must be set before drops are rolled.
void StartBattle::SetEquipmentLV() {
    const int32_t rb = static_cast<int32_t>(player->rb);
    maxlv = 30 * rb + 60;
    minlv = 30 * rb + 50;
}

float StartBattle::FoodEnergy(const core::Player& p, std::string_view nick) {
    if (nick == "饺子" || nick == "粽子") return 0.6f * p.Maxenergy();
    if (nick == "鱼香肉丝") return 0.5f * p.Maxenergy();
    if (nick == "青椒肉丝") return p.Excessenergy() * 43200.25f;
    if (nick == "咖喱饭") return p.Excessenergy() * 28800.25f;
    if (nick == "蛋炒饭") return p.Excessenergy() * 14400.25f;
    if (nick == "牛排") return 57600.21f;
    if (nick == "烧鸡") return 28800.29f;
    if (nick == "煎饼") return 14400.28f;
    if (nick == "炒面") return 7200.27f;
    if (nick == "汉堡") return 3600.26f;
    if (nick == "面包") return 1800.25f;
    return 6000000.0f;
}

// Not a pure test: from level 50 on, a true result has already booked the energy of getcount
// pieces, so call it once per grant. The limit is compared before booking: with Maxenergy 100 and
// 290 used, one 饺子 adds 60, and the next is refused at 350. Below level 50 nothing is checked or
// counted.
bool StartBattle::CheckFood(const core::Item& item, int getcount) {
    core::Player& p = *player;
    if (p.level < 50) return true;
    if (p.Alreadyenergy() >= 3.0f * p.Maxenergy()) return false;
    p.Alreadyenergy(p.Alreadyenergy() +
                    FoodEnergy(p, item.nickName) * static_cast<float>(getcount));
    return true;
}

// A null m stands for the monster member. The list gets texts only when log is false; with log
// true it comes back empty.
std::vector<std::string> StartBattle::GetReward(const core::Monster* m, bool log) {
    std::vector<std::string> listed;
    GetReward(m ? *m : monster, log, listed);
    return listed;
}

void StartBattle::GetReward(const core::Monster& mon, bool log, std::vector<std::string>& listed) {
    std::vector<data::DropEntry> own;
    GetReward(mon, DropEntriesOf(mon, own), log, listed);
}

// Rolls each entry on its own, so one kill can yield several drops or none. The kill is counted
// before the rolls, and the BOSS ingots follow after the loop.
void StartBattle::GetReward(const core::Monster& mon, const std::vector<data::DropEntry>& drops,
                            bool log, std::vector<std::string>& listed) {
    core::Player& p = *player;
    p.AddKillCount(1, mon.boss);
    engine::Random& random = Rng();
    for (const data::DropEntry& entry : drops) {
        if (entry.id.empty()) {
            WarnNotAnEntry(mon, entry);
            continue;
        }
        // Chances are in millionths: 250000 hits about one time in four, and 0 never hits because
        // the roll starts at 0.
        if (!(random.Range(0, 1000000) < entry.chance)) continue;
        int slot = 0;
        if (IsEquipmentDrop(entry.id, slot)) {
            // From maxlv upwards the piece falls back to minlv. With 120 and 110, a level 119
            // monster gives a level 119 piece and a level 150 one gives 110.
            const int level = mon.level >= static_cast<float>(maxlv)
                                  ? minlv
                                  : static_cast<int>(Whole64(mon.level));
            core::Equipment piece;
            items::CreatEquipment(piece, slot, level, mon.nickName, mon.boss ? 2 : 1, false, -1,
                                  -1);
            Toast("在" + StageName() + "得到 " + ui::ScreenHub::GetQualityColor(piece));
            services::Services().bag().AddEquipment(piece, true);
            continue;
        }
        std::optional<std::string> gem;
        if (entry.id == "9001001") {
            gem = ResolveGemDrop(Rng());
            if (!gem) continue;
        }
        // Read where the library holds it: the bag takes its own copy.
        const core::Item* item = LibraryEntry(gem ? *gem : entry.id);
        if (!item) continue;
        const std::string text = (BossStage() ? std::string() : "在" + StageName()) + "得到 " +
                                 ui::ScreenHub::GetQualityColor(*item);
        // With log the drop is announced and granted; without it a non-food item only adds its
        // text to listed, while food goes to the bag with no text. CheckFood is reached for food
        // alone, because it books energy.
        if (log) {
            Toast("战胜" + mon.nickName + text);
            std::optional<float> ingots = p.log.autoyb ? IngotValue(item->nickName) : std::nullopt;
            if (ingots) {
                p.AddYB(*ingots, 105);
            } else if (!IsFood(*item)) {
                AddToBag(*item, 1, 8);
            } else if (CheckFood(*item, 1)) {
                AddToBag(*item, 1, 7);
            }
        } else if (!IsFood(*item)) {
            listed.push_back(text);
        } else if (CheckFood(*item, 1)) {
            AddToBag(*item, 1, 9);
        }
    }
    if (mon.boss && BossStage()) {
        // One ingot item per 44.7 levels, cut to a whole number but at least one: level 300 gives
        // 6.71, so 6 items or 600 ingots, and level 40 gives 1.
        const int n = std::max(1, static_cast<int>(Whole64(mon.level / 44.7f)));
        std::optional<core::Item> ingot = ui::UIManager::GetItem("100元宝", 0);
        Toast("在" + StageName() + "得到 " +
              (ingot ? ui::ScreenHub::GetQualityColor(*ingot) : std::string("100元宝")) + "*" +
              std::to_string(n));
        if (p.log.autoyb) {
            p.AddYB(static_cast<float>(n) * 100.0f, 106);
        } else if (ingot) {
            AddToBag(*ingot, n, 10);
        }
    }
}

// Grants fc fights in one pass: each count is the chance times fc with the fraction cut off. A
// chance of 250000 over 30 fights is 0.25 x 30 = 7.5, so 7.
void StartBattle::GetReward(int fc, const core::Monster* m) {
    const core::Monster& mon = m ? *m : monster;
    core::Player& p = *player;
    p.AddKillCount(fc, false);
    std::vector<data::DropEntry> own;
    for (const data::DropEntry& entry : DropEntriesOf(mon, own)) {
        if (entry.id.empty()) {
            WarnNotAnEntry(mon, entry);
            continue;
        }
        std::string id = entry.id;
        const int64_t chance = entry.chance;
        const double expected =
            static_cast<double>(static_cast<float>(chance) / 1000000.0f * static_cast<float>(fc));
        // A count the bag's whole-number grant cannot hold is the most it can.
        const int count = expected >= static_cast<double>(std::numeric_limits<int32_t>::max())
                              ? std::numeric_limits<int32_t>::max()
                              : static_cast<int>(Whole64(expected));
        int slot = 0;
        if (IsEquipmentDrop(id, slot)) {
            // No single pieces are made here; whatever the slot, the entry becomes this library
            // item, granted count times.
            id = "6001231";
        } else if (id == "9001001") {
            // One draw serves the whole entry: all count items are the same, and a draw without a
            // result skips the entry.
            std::optional<std::string> chosen = ResolveGemDrop(Rng());
            if (!chosen) continue;
            id = *chosen;
        }
        std::optional<core::Item> item = LibraryItem(id);
        if (!item) continue;
        Toast("战胜" + mon.nickName + (BossStage() ? std::string() : "在" + StageName()) + "得到 " +
              ui::ScreenHub::GetQualityColor(*item) + "*" + std::to_string(count));
        std::optional<float> ingots = p.log.autoyb ? IngotValue(item->nickName) : std::nullopt;
        if (ingots) {
            p.AddYB(*ingots * static_cast<float>(count), 105);
            continue;
        }
        int source = 8;
        if (IsFood(*item)) {
            if (!CheckFood(*item, count)) continue;
            source = 7;
        }
        AddToBag(*item, count, source);
    }
    Toast(
        "<color=red>扫荡次数超过10000将会把获得的装备转换为3级棉布\n精力上限之后将不会获得食物</"
        "color>");
}

}  // namespace combat
