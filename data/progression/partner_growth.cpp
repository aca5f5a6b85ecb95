// The partner's growth: its attributes and combat power from gear, enhancement, gems,
// level, job and VIP; experience with one level per gain; the milestone rewards.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "data/services/game_services.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/records/player_copy.hpp"
#include "engine/node.hpp"
#include "engine/services/log.hpp"
#include "engine/widgets.hpp"

namespace core {

namespace {

// One numeric cell of a partner table row; 0, with a report naming the table, row and
// column, when the row or the cell is missing.
float Cell(const std::vector<std::string>* rows, const char* table, int64_t row,
           std::size_t column) {
    float value = 0;
    // The row is a 64-bit signed number, so level - 1 at level 0 arrives here as -1 and is
    // rejected before the cast could turn it into a huge index.
    if (!rows || row < 0 || static_cast<std::size_t>(row) >= rows->size()) {
        engine::Log::Error(std::string("partner: ") + table + " has no row " + std::to_string(row) +
                           "; taken as 0");
        return 0;
    }
    if (!data::progression::RowColumn((*rows)[static_cast<std::size_t>(row)], '^', column, value)) {
        engine::Log::Error(std::string("partner: ") + table + " row " + std::to_string(row) +
                           " column " + std::to_string(column) + " is not a number; taken as 0");
        return 0;
    }
    return value;
}

// Looked up again on each call and may be null; the three row helpers pass that null on, and Cell
// turns it into a reported 0.
const data::LoadConfig* Config() { return services::Services().Live<data::LoadConfig>(); }
const std::vector<std::string>* ExpRows() { return Config() ? &Config()->explist : nullptr; }
const std::vector<std::string>* RateRows() { return Config() ? &Config()->ratelist : nullptr; }
const std::vector<std::string>* JobRows() { return Config() ? &Config()->joblist : nullptr; }

// These names serve the error reports; the rows themselves come from the helpers above.
constexpr const char* kExp = "A_New_Config/Exp";
constexpr const char* kRate = "A_New_Config/EquipmentStrengthen";
constexpr const char* kJob = "A_New_Config/JobPanel";

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Levels 1 to 8 index the table from 0, so vip 3 gives kCaps[2], 780. Anything outside that range
// gives 600.
int32_t OfflineCap(int32_t vip) {
    static constexpr int32_t kCaps[] = {660, 720, 780, 900, 1080, 1260, 1500, 1860};
    if (vip >= 1 && vip <= 8) return kCaps[vip - 1];
    return 600;
}

// Converting an out-of-range float to an integer is undefined in C++, so such values become 0. The
// test is written as a negated range so that NaN, which fails both comparisons, also ends up as 0.
int32_t WholePart(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace
// Sets up a fresh record. The loops append twelve gear and twelve gem entries instead of resizing,
// so a second call would lengthen both lists and add the nickname to nicklist again.
void PlayerCopy::Init() {
    const float points = Cell(ExpRows(), kExp, level, 2);
    levelAttack = levelHP = levelDefence = WholePart(points);
    maxExp = Cell(ExpRows(), kExp, level, 1);
    if (const Player* live = LiveRole::Find()) nick = live->nickName;
    id = services::Services().cloud().roleId();
    nicklist += nick + "_";
    hp = maxHp;
    for (int i = 0; i < 12; ++i) equipList.emplace_back();
    for (int i = 0; i < 12; ++i) gemList.emplace_back();
}

// Rebuilds the totals from zero, so it can be repeated without stacking. The order matters: flat
// gear and gem values first, then points turned into attributes, then the multipliers, and the
// combat power last from the finished totals.
void PlayerCopy::UpdateATT() {
    attack = defence = maxHp = 0;
    attackPoint = defencePoint = hpPoint = allPoint = 0;
    // These three are multipliers that collect bonuses on top of 1, while reduceHit is a plain sum
    // starting at 0.
    moreExp = moreSkill = finalHit = 1;
    reduceHit = 0;

    for (std::size_t i = 0; i < equipList.size(); ++i) {
        const Equipment2& e = equipList[i];
        // A slot beyond the end of strongList counts as enhancement 0, and row 0 still supplies
        // its rate.
        const int32_t strong = i < strongList.size() ? strongList[i] : 0;
        // The rate scales the base values alone. With a rate of 1.5, a base attack of 100 and an
        // extra attack of 20, the piece gives 150 + 20 = 170.
        const float r = Cell(RateRows(), kRate, strong, 3);
        if (e.baseAttack > 0) attack += r * e.baseAttack;
        if (e.baseDefence > 0) defence += r * e.baseDefence;
        if (e.baseHP > 0) maxHp += r * e.baseHP;
        attack += e.attack;
        defence += e.defence;
        maxHp += e.maxHp;
        attackPoint += e.attackPoint;
        defencePoint += e.defencePoint;
        hpPoint += e.hpPoint;
        allPoint += e.allPoint;
        if (e.skillHit > 0) moreSkill += e.skillHit;
        if (e.finalHit > 0) finalHit += e.finalHit;
        if (e.reduce > 0) reduceHit += e.reduce;
        // Placed after the gear sums so that a piece without a gem entry still counts its own
        // attributes.
        if (i >= gemList.size()) continue;
        GemStone2& gems = gemList[i];
        for (int socket = 1; socket <= 9; ++socket) {
            const std::string& gem = gems.GemId(socket);
            const float value = static_cast<float>(gems.GemAtt(socket));
            // The kind is recognised by a substring, and the first match wins: an id such as 90201
            // contains 902 and adds to defence. An id matching none of the four adds nothing.
            if (Contains(gem, "901")) {
                attack += value;
            } else if (Contains(gem, "902")) {
                defence += value;
            } else if (Contains(gem, "903")) {
                maxHp += value;
            } else if (Contains(gem, "907")) {
                allPoint += value;
            }
        }
    }

    // Uses the row below the current level, the same one AddExp reads before raising it: at level
    // 6 both take row 5.
    allPoint += Cell(ExpRows(), kExp, int64_t{level} - 1, 2) + 9;
    // allPoint must be complete by now, since it feeds all three attributes. With allPoint 30 and
    // attackPoint 5, attack gains 70.
    attack += (allPoint + attackPoint) * 2;
    defence += allPoint + defencePoint;
    maxHp += (allPoint + hpPoint) * 10;

    // The bonuses are added together, not multiplied: 0.2, 0.1 and 0 give a factor of 1.3.
    const float b = Cell(JobRows(), kJob, joblv, 2) + GetVIPATT() + GetGMATT() + 1;
    const int32_t m = GetStrongMin();
    // AddExp later multiplies each gain by this total.
    moreExp += Cell(RateRows(), kRate, m, 4);
    const float g = Cell(RateRows(), kRate, m, 5);
    attack *= b;
    defence *= b;
    // Health alone also takes g, added to the factor: 1.3 and 0.2 multiply it by 1.5.
    maxHp *= b + g;

    const float q = static_cast<float>(jobQuality);
    // This job raises all three attributes at 80% of the strength the others give to one: quality
    // 5 yields 1.4 on each here, against 1.5 on a single attribute below. An unlisted job changes
    // nothing.
    if (jobs == "龙语者") {
        const float f = q * 0.1f * 0.8f + 1;
        attack *= f;
        defence *= f;
        maxHp *= f;
    } else if (jobs == "法师") {
        attack *= q * 0.1f + 1;
    } else if (jobs == "战士") {
        defence *= q * 0.1f + 1;
    } else if (jobs == "骑士") {
        maxHp *= q * 0.1f + 1;
    }

    // 500 is the value without bonuses; bonuses of 0.25 and 0.5 give 875.
    log.drop = WholePart((GetGMATT2() + 1 + GetVIPATT2()) * 500);
    log.maxClosed2 = OfflineCap(vip);
    // The exponent below 1 dampens large values: doubling an attribute raises its share about 1.53
    // times.
    CE3 = std::pow(attack, 0.61f) + std::pow(defence, 0.61f) + std::pow(maxHp, 0.61f);
}

// Returns the amount really applied, after scaling, whether or not a level was gained.
float PlayerCopy::AddExp(float count) {
    if (count > 0) {
        count = moreExp * count;
        log.allexp += count;
    } else {
        // Losses are not scaled and are added with their sign, so this tally runs downwards.
        log.reduceexp += count;
    }
    exp += count;
    if (exp < maxExp) return count;

    const std::vector<std::string>* rows = ExpRows();
    // Both the current row and the next must exist, because the next one supplies the new maxExp.
    if (!rows || level < 0 || static_cast<std::size_t>(level) + 1 >= rows->size()) {
        // No row for this level or the next: the level stays, the experience is kept.
        engine::Log::Error("partner: " + std::string(kExp) + " has no row for level " +
                           std::to_string(level) + " and the next");
        return count;
    }
    // The stored maxExp may differ from the table, so the gain must satisfy both before the level
    // moves.
    const float needed = Cell(rows, kExp, level, 1);
    if (exp < needed) return count;

    // Read before the level is raised, so the points come from the row of the level being left.
    const float points = Cell(rows, kExp, level, 2);
    level += 1;
    lvv += level;
    // Must precede the new maxExp. With 130 experience and a limit of 100, 30 stays; even if that
    // covers the next level, it waits for another call.
    exp -= maxExp;
    maxExp = Cell(rows, kExp, level, 1);
    services::Services().partner().UpdateTopUI();
    levelAttack = levelHP = levelDefence = WholePart(points);
    // Runs before the save so that milestone gifts are stored with the new level.
    LevelUp();
    services::Services().partner().UpdateALLUI();
    services::Services().partner().SaveGame(true);
    services::Services().partner().ShowTip(
        "<color=red>恭喜你升到 " + std::to_string(level) + " 级</color>", true);
    return count;
}

void PlayerCopy::AddLibraryProp(const std::string& itemId, float count) {
    std::optional<Item2> item = Config() ? Config()->GetItem(itemId) : std::nullopt;
    if (!item) {
        engine::Log::Error("partner reward \"" + itemId +
                           "\" is not in the partner item catalogue");
        return;
    }
    // Fractions are dropped. Counts from 9.2e18 up, just below the 64-bit limit, are clamped
    // because the cast would overflow.
    const int64_t whole = count >= 9.2e18f ? INT64_MAX : static_cast<int64_t>(count);
    services::Services().partner().AddItem(*item, whole);
}

// Acts on the level already raised and keeps no record of what was given, so a second call at the
// same level would grant the items again.
void PlayerCopy::LevelUp() {
    static constexpr const char* kJobChange =
        "<color=red><size=32>"
        "现在可以转职，之后每50级都可以转职1次，转职可增加大量角色属性，龙语者消耗的转职凭证是其他"
        "职业的3倍。"
        "点击洞府》职业进阶</size></color>";
    std::string tip;
    switch (level) {
        case 2: {
            engine::Node* dialog = services::Services().partner().ShowTip(
                "<color=red><size=28>放置游戏，主要是打怪升级爆装备，游戏略肝，起步5-"
                "7天，慢热游戏，一个月也未必能玩好，做好心理准备。"
                "让所有人玩好，让大佬们割草，游戏更新可能会慢，但是不会断，敬请期待。现在可以前往洞"
                "府修炼，开始您的修行之旅。\n"
                "</size></color>",
                true);
            // Only the dialog made for this text; none is made while tips are muted.
            if (dialog) {
                if (auto* button = dialog->GetComponent<engine::Button>())
                    button->interactable = false;
            }
            services::Services().partner().ShowNode("DownFunction/Other");
            break;
        }
        case 15:
            // By the id matching in UpdateATT, these are one gem each for attack, defence and
            // health.
            AddLibraryProp("90101", 1);
            AddLibraryProp("90201", 1);
            AddLibraryProp("90301", 1);
            services::Services().partner().ShowNode("DownFunction/Other");
            tip =
                "<color=red><size=32>"
                "宝石功能已经开启，可以在已经穿戴的装备上面镶嵌宝石获取其强大的属性\n点击装备》宝石"
                "\n</size></color>";
            break;
        case 25:
            tip =
                "<color=red><size=32>"
                "老夫看你骨骼清奇，天赋异禀，实乃百年难遇的旷世奇才，假以时日，定能雄霸武林！我这里"
                "有一本"
                "<color=purple>狂风剑法</color>在洞府》灵石商店可以低价买到。</size></color>";
            break;
        case 60:
            // Guarantees that index 11 exists before the slot is reset and handed over to be
            // filled.
            if (equipList.size() < 12) equipList.resize(12);
            equipList[11] = Equipment2();
            services::Services().partner().CreatArtifact(equipList[11]);
            services::Services().partner().ShowNode("Role/RolePanle/Equipment/Equipment_11");
            tip =
                "<color=red><size=32>"
                "法宝可以通过不断修炼进化成为更加强大的法宝，甚至可以达到封神榜的级别</size></"
                "color>";
            break;
        case 80:
            AddLibraryProp("50101", 8);
            tip =
                "<color=red><size=32>现在可以对装备进行强化，使其变得更加强大\n点击装备》强化</"
                "size></color>";
            break;
        case 100:
            AddLibraryProp("64106", 1);
            tip =
                "<color=red><size=32>现在可以进行职业选择，点击背包》道具》转职凭证</size></color>";
            break;
        case 150:
        case 200:
        case 250:
        case 300:
        case 350:
        case 400:
        case 450:
        case 500:
            tip = kJobChange;
            break;
        case 180:
            tip =
                "<color=red><size=32>"
                "现在可以重铸装备，重铸后装备的等级会比角色等级高一个等级，点击背包》装备》重铸</"
                "size></color>";
            break;
        case 201:
            tip =
                "<color=red><size=32>"
                "现在可以升星装备，使用升星石可以提升装备的品质，但是不会继承到其他装备。点击角色》"
                "装备》升星"
                "</size></color>";
            break;
        default:
            break;
    }
    // Level 2 also leaves here, having shown its own dialog above.
    if (tip.empty()) return;
    services::Services().partner().ShowTip(tip, false);
    services::Services().partner().AddChat("   ", false);
    if (level == 25) services::Services().partner().AddChat("   ", false);
}
}  // namespace core
