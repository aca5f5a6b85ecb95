// The bag items that open into many items at once: the VIP gift packages (contents from
// the card table "Config/Card"), the luxury pack (fixed contents, any number at once)
// and the dusk packages (four orbs, random extras, a luck roll and a title).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "items/random_between.hpp"
#include "items/knapsack.hpp"

namespace items {

namespace {

services::Hub& Hub() { return services::Services().hub(); }

using items::RandomBetween;

// The cells of a row, each trimmed.
std::vector<std::string> Cells(std::string_view text, char sep) {
    std::vector<std::string> out;
    for (std::string_view cell : core::Split(text, sep)) out.emplace_back(core::Trim(cell));
    return out;
}

// A cell that is a whole number (an optional sign and digits, nothing else); else 0.
int32_t WholeCell(const std::string& cell) {
    if (cell.empty()) return 0;
    char* end = nullptr;
    const long long v = std::strtoll(cell.c_str(), &end, 10);
    if (end == cell.c_str() || *end != '\0') return 0;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(v);
}

std::optional<std::string> CardTable() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt || !rt->services().resources) return std::nullopt;
    return rt->services().resources->LoadText("Config/Card");
}

// Grants `count` of the library item named `name`; the copy granted, or none when the
// library has no such item or the bag refused it.
std::optional<core::Item> GrantByName(Knapsack& bag, const std::string& name, int32_t count) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
    if (!item || !bag.AddItem(*item, true, count, 0)) return std::nullopt;
    return item;
}

// The library copies of `names`; none when one is missing (told as a content fault).
std::optional<std::vector<core::Item>> LibraryCopies(const std::vector<std::string>& names) {
    std::vector<core::Item> copies;
    for (const std::string& name : names) {
        std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
        if (!item) {
            Hub().QuestionLog(29, "未知物品：" + name);
            return std::nullopt;
        }
        copies.push_back(std::move(*item));
    }
    return copies;
}

constexpr const char* kPackageRoom = "使用该该礼包还需要";

// The pill one package of the VIP levels 9, 11 and 12 adds; null for the others.
const char* VipPill(int32_t vip) {
    return vip == 9 ? "化神丹" : vip == 11 ? "造化丹" : vip == 12 ? "虚灵丹" : nullptr;
}

}  // namespace

bool Knapsack::OpenVIPGift(int32_t vip, bool check) {
    const std::optional<std::string> table = CardTable();
    if (!table) {
        Hub().ShowRollTip("礼包内容读取失败");
        return false;
    }
    const std::vector<std::string> rows = Cells(*table, '#');
    const std::size_t at = static_cast<std::size_t>(vip) + 2;
    std::vector<std::string> ids =
        rows.size() > 1 ? Cells(rows[1], ',') : std::vector<std::string>{};
    std::vector<std::string> counts =
        vip >= 0 && at < rows.size() ? Cells(rows[at], ',') : std::vector<std::string>{};

    services::Catalogue& catalogue = services::Services().catalogue();
    // A package opens only when every item it holds finds a place: the items the bag
    // holds no stack of yet are weighed against the places still free (not against the
    // capacity), so nothing of it is dropped.
    std::vector<core::Item> contents;
    std::vector<int32_t> amounts;
    if (counts.size() >= 3) {
        for (std::size_t k = 2; k < counts.size(); ++k) {
            const int32_t c = WholeCell(counts[k]);
            if (c == 0) continue;
            if (k >= ids.size() || ids[k] == "6001362") continue;
            std::optional<core::Item> item = catalogue.GetItem(ids[k], 1);
            if (!item) continue;
            contents.push_back(std::move(*item));
            amounts.push_back(c);
        }
    }
    const char* pill = VipPill(vip);
    std::optional<core::Item> pillItem;
    if (pill) {
        pillItem = catalogue.GetItem(pill, 0);
        if (pillItem) contents.push_back(*pillItem);
    }
    if (check) return HasRoomFor(contents, kPackageRoom);

    const core::Player& p = core::LiveRole::Get();
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        const core::Item& item = contents[k];
        const int32_t c = amounts[k];
        if (!AddItem(item, true, c, 0)) continue;
        // Each appearance piece is built once the bag holds enough of its material.
        services::Workshop& workshop = services::Services().workshop();
        if (item.nickName == "龙血石" && p.equipmentlist[9].level == 1) workshop.Mounts_1(false);
        if (item.nickName == "龙鳞" && p.equipmentlist[8].level == 1)
            workshop.FunctionCoat_1(false);
        if (item.nickName == "绿松石" && p.equipmentlist[11].level == 1) workshop.HeadWeap_1(false);
        Hub().ShowRollTip("打开" + std::to_string(vip) + "VIP" + "礼包,获得 " +
                          Hub().GetQualityColor(item) + "*" + std::to_string(c));
    }
    if (pillItem) AddItem(*pillItem, true, 1, 0);
    return false;
}

void Knapsack::ClearCopy(const std::string& nick, int32_t count) {
    std::optional<core::Item> item = GrantByName(*this, nick, count);
    if (!item) return;
    Hub().ShowRollTip("打开神壕礼包,获得 " + Hub().GetQualityColor(*item) + "*" +
                      std::to_string(count));
}

namespace {

struct PackUnit {
    const char* name;
    int32_t units;
};

constexpr PackUnit kLuxuryPack[] = {
    {"BOSS刷新卡", 8}, {"副本重置卡", 4}, {"秘境刷新卡", 3}, {"青龙宝珠", 210}, {"朱雀宝珠", 210},
    {"白虎宝珠", 210}, {"玄武宝珠", 210}, {"龙鳞", 160},     {"龙血石", 135},   {"空冥石", 90},
};

constexpr int32_t LargestUnit() {
    int32_t most = 1;
    for (const PackUnit& u : kLuxuryPack) most = u.units > most ? u.units : most;
    return most;
}

// The whole number typed into the detail view's count field; 0 for no number.
int64_t TypedCount() {
    engine::Node* node = services::Services().screen().FindNode("ShowObject/Content/InputField");
    auto* field = node ? node->GetComponent<engine::InputField>() : nullptr;
    if (!field) return 0;
    const std::string text(core::Trim(field->text()));
    if (text.empty()) return 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return 0;
    return v;
}

}  // namespace

void Knapsack::OpenShenHao(int32_t state) {
    core::Item* stack = FindItem("神壕礼包");
    if (!stack) {
        Hub().ShowRollTip("神豪礼包数量不足1");
        return;
    }
    const int64_t whole = WholeAmount(stack->count);
    int64_t count = state == 1 ? TypedCount() : whole;
    if (whole < count) count = whole;
    if (count < 1) {
        Hub().ShowRollTip("神豪礼包数量不足2");
        return;
    }
    // Every grant is count times its units, worked out in 64 bits; packs beyond what one
    // grant of the largest unit can carry stay in the bag.
    constexpr int64_t kMostPacks = std::numeric_limits<int32_t>::max() / LargestUnit();
    if (count > kMostPacks) count = kMostPacks;
    // The packs open only when every item they hold exists and finds a place, so no
    // pack is spent for contents the bag would drop.
    std::vector<std::string> names;
    for (const PackUnit& u : kLuxuryPack) names.emplace_back(u.name);
    const std::optional<std::vector<core::Item>> contents = LibraryCopies(names);
    if (!contents || !HasRoomFor(*contents, kPackageRoom)) return;
    const core::Item pack = *stack;  // the stack goes away with its last pack
    for (const PackUnit& u : kLuxuryPack) ClearCopy(u.name, static_cast<int32_t>(count * u.units));
    Hub().ShowRollTip("消耗了 " + std::to_string(count) + " 个神壕礼包");
    AddItem(pack, false, static_cast<int32_t>(count), 0);
    services::Services().saves().SaveGame(false);
    services::Services().panels().Open("Knapsack", {{_isEquipment ? 1 : 0, _bigtype, -1}, {}});
}

namespace {

constexpr const char* kDuskOrbs[] = {"青龙宝珠", "白虎宝珠", "朱雀宝珠", "玄武宝珠"};

// An extra draw o (0 to 99) yields the first item whose bound lies above it.
struct DuskExtra {
    int32_t below;
    const char* name;
};
constexpr DuskExtra kDuskExtras[] = {
    {15, "七级の原石"}, {30, "八级の原石"}, {50, "九级の原石"}, {68, "副本重置卡"},
    {77, "BOSS刷新卡"}, {86, "秘境刷新卡"}, {95, "青椒肉丝"},   {100, "神壕礼包"},
};
// The most extras one package draws (the luckiest roll).
constexpr int64_t kMostDuskExtras = 5;

}  // namespace

bool Knapsack::DuskFits() {
    std::vector<std::string> orbs(std::begin(kDuskOrbs), std::end(kDuskOrbs));
    std::vector<std::string> extras;
    for (const DuskExtra& e : kDuskExtras) extras.emplace_back(e.name);
    const std::optional<std::vector<core::Item>> orbItems = LibraryCopies(orbs);
    const std::optional<std::vector<core::Item>> extraItems = LibraryCopies(extras);
    if (!orbItems || !extraItems) return false;
    const int64_t needed = NewStacks(*orbItems) + std::min(kMostDuskExtras, NewStacks(*extraItems));
    return HasRoomFor(needed, kPackageRoom);
}

void Knapsack::OpenDusk(int32_t lv) {
    static constexpr int32_t kMultiplier[] = {1, 1, 1, 1, 1, 1, 2, 2, 2};
    static constexpr int32_t kThreshold[] = {10, 20, 30, 50, 70, 90, 120, 150, 200};
    const bool known = lv >= 1 && lv <= 9;
    int32_t m = known ? kMultiplier[lv - 1] : 1;
    const int32_t t = known ? kThreshold[lv - 1] : 0;

    core::Player& p = core::LiveRole::Get();
    std::vector<int32_t>& queue = p.mo.uhhL;
    if (queue.empty()) {
        for (int i = 0; i < 20; ++i) queue.push_back(RandomBetween(1, 999));
    }
    const int32_t b = queue.front();
    queue.erase(queue.begin());
    if (b < t) {
        const int c = RandomBetween(0, 99);
        m = c < 5 ? 5 : c < 15 ? 4 : c < 45 ? 3 : 2;
    }
    p.log.du += 1;

    const std::string level = std::to_string(lv);
    for (const char* orb : kDuskOrbs) {
        if (std::optional<core::Item> item = GrantByName(*this, orb, 233))
            Hub().ShowRollTip("开启" + level + "级黄昏礼包得到" + Hub().GetQualityColor(*item) +
                              "*233");
    }
    std::string result;
    for (int32_t k = 0; k < std::max(1, m); ++k) {
        const int o = RandomBetween(0, 99);
        const char* name = kDuskExtras[std::size(kDuskExtras) - 1].name;
        for (const DuskExtra& e : kDuskExtras) {
            if (o < e.below) {
                name = e.name;
                break;
            }
        }
        const std::string_view n = name;
        const int32_t count = n.find("卡") != std::string_view::npos     ? 3
                              : n.find("肉丝") != std::string_view::npos ? 10
                                                                         : 1;
        // Only what the bag took is told as gained.
        if (std::optional<core::Item> item = GrantByName(*this, name, count))
            result += "\n开启" + level + "级黄昏礼包额外获得" + Hub().GetQualityColor(*item) + "*" +
                      std::to_string(count);
    }

    int32_t title = 9;
    std::string header = "<size=43><color=orange>黄昏讨伐者</color></size>\n";
    switch (m) {
        case 2:
            title = 1;
            header = "<size=36><color=orange>运气太好了，居然获得了特殊奖励！</color></size>\n";
            break;
        case 3:
            title = 2;
            header = "<size=80><color=white>欧皇？？？</color></size>\n";
            break;
        case 4:
            title = 3;
            header = "<size=43><color=red>吾乃豹子头零充是也！</color></size>\n";
            break;
        case 5:
            title = 4;
            header = "<size=43><color=red>朕想要的从来就没有得不到的！</color></size>\n";
            break;
        default:
            break;
    }
    p.titles.push_back(title);

    Hub().SetNoshowtip(false);
    // Read before it goes: the dialog's body does not close it.
    if (engine::Node* dialog = Hub().ShowTip(header + result, 0)) {
        if (auto* body = dialog->GetComponent<engine::Button>()) body->interactable = false;
    }
    Hub().ShowRollTip(result);
    Hub().ShowRollTip("获得了新的称号");
}

}  // namespace items
