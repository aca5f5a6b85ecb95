// Stage lists of the fight tab, the stage panel, entry with its energy and attempt
// checks, the BOSS respawn time, the elite and lord roll, the monster waves, and the
// purchase of dungeon attempts and food.
#include <algorithm>
#include <array>
#include <cmath>

#include "combat/fight_ui.hpp"
#include "combat/start_battle.hpp"
#include "combat/stored_time.hpp"
#include "core/codec/encryption_code.hpp"
#include "data/config/load_config.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "ui/screen_hub.hpp"
#include "data/services/game_services.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

// Node names of the tab's sections. SelectNode shows the one that equals the selection, and a name
// missing here falls back to "NormalLevel".
constexpr std::array<const char*, 6> kKinds = {"NormalLevel", "Copy",       "Fam",
                                               "BOSS",        "Collection", "OutField"};
// A wave entry asking for more monsters than this is a broken stage row; the wave is
// cut there rather than filling memory.
constexpr int64_t kMaxWaveCount = 1000;
// Floor ids the secret-realm list walks; a save whose floor range is wider is damaged.
constexpr int32_t kMaxFloorSpan = 1000;

// The kinds that FillList can list. "Collection" and "OutField" stay out, so the soar gate in
// SelectNode does not apply to them.
bool IsStageKind(const std::string& name) {
    return name == "NormalLevel" || name == "Copy" || name == "Fam" || name == "BOSS";
}

data::LoadConfig* Tables() { return services::Services().catalogue().tables(); }

std::vector<core::Map>* StageTable() {
    data::LoadConfig* tables = Tables();
    return tables ? &tables->map : nullptr;
}

// Points into the shared stage table, so a write through the result changes the stage for every
// later reader; RecomputeFloors relies on that. Null without tables or for an unknown id.
core::Map* StageById(std::string_view id) {
    std::vector<core::Map>* table = StageTable();
    if (!table) return nullptr;
    for (core::Map& m : *table)
        if (m.id == id) return &m;
    return nullptr;
}

// Hands out a monster by value, so strengthening it for one fight leaves the table's record alone.
std::optional<core::Monster> MakeMonster(std::string_view id) {
    const data::LoadConfig* tables = Tables();
    if (!tables) return std::nullopt;
    return tables->GetMonster(id);
}

// The respawn time of a BOSS record, or none when it has none or it cannot be read
// (an unreadable time is reported and never keeps the player from the BOSS).
std::optional<combat::Clock> RespawnTime(const core::LogCopy& rec) {
    // An empty field is the normal state of a record that never had a respawn time, so it is not
    // reported.
    if (rec.birthtime.empty()) return std::nullopt;
    core::CodecResult<std::string> text = core::EncryptionCode::TryDecrypt(rec.birthtime);
    std::optional<combat::Clock> t = text ? combat::Parse(text.value) : std::nullopt;
    if (!t) {
        engine::Log::Warn("stage " + rec.id + ": unreadable BOSS respawn time in field birthtime" +
                          (text ? " (\"" + text.value + "\")" : ": " + text.error));
    }
    return t;
}

// The write side of RespawnTime: formatted, then encoded, where the reader decodes and then
// parses. Both must keep the same form.
std::string StoredTime(combat::Clock t) {
    return core::EncryptionCode::CompressString(combat::Format(t));
}

// Groups with fewer than ten items leave null pointers at the end of the array, which is why
// DropName tests each item before comparing.
struct DropGroup {
    std::array<const char*, 10> items;
    const char* shown;
};
const std::array<DropGroup, 6> kDropGroups = {{
    {{"技能·化功大法", "技能·北冥神功", "技能·棒打狗头", "技能·斗转星移", "技能·摩诃无量",
      "技能·炎龙无双"},
     "135门派技能"},
    {{"技能·上苍之怒", "技能·金光乍现", "技能·鬼雾水刃", "技能·土流大河", "技能·春木之歌",
      "技能·火蛇之舞"},
     "85门派技能"},
    {{"技能·飞雪龙闪", "技能·圣火圣隐", "技能·醉仙神剑", "技能·摧心魔咒", "技能·断浪龙印",
      "技能·不败佛指"},
     "65门派技能"},
    {{"煎饼", "青椒肉丝", "炒面", "面包", "鱼香肉丝", "汉堡", "牛排", "咖喱饭", "烧鸡", "蛋炒饭"},
     "食物"},
    {{"白虎宝珠", "青龙宝珠", "玄武宝珠", "朱雀宝珠"}, "四象宝珠"},
    {{"一级生命宝石"}, "一级宝石"},
}};

// Turns a drop into its group's label, so "煎饼" and "牛排" both become "食物". Together with the
// duplicate test of AddStr a whole group takes one place in the panel's text.
std::string DropName(const std::string& nick) {
    for (const DropGroup& g : kDropGroups)
        for (const char* item : g.items)
            if (item && nick == item) return g.shown;
    return nick;
}

}  // namespace

// Null means the player has no record of the stage yet. The pointer goes into the logCopy vector,
// so adding a record can invalidate it.
core::LogCopy* StartBattle::FindCopy(core::Player& p, std::string_view id) {
    for (core::LogCopy& c : p.logCopy)
        if (c.id == id) return &c;
    return nullptr;
}

// Text already found anywhere in the target is skipped along with its separator. A separator can
// therefore be left at the end when the last entries are skipped; OpenPanel trims it.
void StartBattle::AddStr(const std::string& addstr, std::string& target, bool add) {
    if (target.find(addstr) != std::string::npos) return;
    target += addstr;
    if (add) target += "、";
}

void StartBattle::OutField() {
    SetActive(At("OutField"), true);
    SetActive(At("OutField/BGClick"), false);
}

void StartBattle::WaitSelect(const std::string& waittype) {
    SetActive(At("Tip"), false);
    const bool battle = IsStageKind(waittype) || waittype == "OutField";
    services::Services().cloud().PlayMusicByName(battle ? "Battle" : "Normal");
    SelectNode(waittype);
}

void StartBattle::SelectNode(std::string nowselect) {
    core::Player& p = *player;
    if (nowselect == "BOSS" || nowselect == "Collection") {
        services::Services().cloud().GetTime(2, false);
    } else {
        services::Services().cloud().GetTime(0, false);
    }
    // Must run before the visibility loop below, since an unknown name would match no section and
    // hide them all.
    if (std::find(kKinds.begin(), kKinds.end(), nowselect) == kKinds.end()) {
        services::Services().hub().QuestionLog(12, "为什么会进来呢");
        nowselect = "NormalLevel";
    }
    for (const char* k : kKinds) SetActive(At(k), nowselect == k);
    // Once soarState is above 0 the stage kinds are handed to SoarGate with every section hidden,
    // and no list is filled here.
    if (p.mo.soarState > 0 && IsStageKind(nowselect)) {
        for (const char* k : kKinds) SetActive(At(k), false);
        services::Services().modes().SoarGate(nowselect);
        return;
    }
    // The highest stage level listed is 25 above the player's: level 100 lists up to 125, level
    // 290 would give 315 and is cut to 300. "Fam" has no such cut and gains the level of
    // heart5.skill2 on top.
    int maxlevel = static_cast<int>(Whole64(p.level)) + 25;
    if (maxlevel > 300 && nowselect != "Fam") maxlevel = 300;
    if (nowselect == "Fam") maxlevel += p.heart5.skill2.Level();

    if (nowselect == "Collection") return;
    if (nowselect == "OutField") {
        OutField();
        return;
    }
    FillList(p, nowselect, maxlevel);
}

// Rewrites the levels of the floor stages in the shared table from the player's records. FillList
// must call it before filtering, because the filter reads these levels. T is the highest floor id
// that may be open in the second id range.
void StartBattle::RecomputeFloors(core::Player& p, int32_t T) {
    const int32_t start = p.startfloor;
    // Bounds the walk at 1000 ids past the start, whatever the save holds.
    const int32_t end = std::min(p.maxfloor, start + kMaxFloorSpan);
    const float cap = p.level + 25.0f + static_cast<float>(p.heart5.skill2.Level());
    for (int32_t i = start; i <= end; ++i) {
        const core::LogCopy* rec = nullptr;
        if (i >= 5070133 && i < 5070191) {
            // Floor ids jump from 5070133 to 5070191, so walking the ids in between serves the
            // second range at an offset of 58: i = 5070133 handles floor 5070191. From i = 5070171
            // on, the target passes 5070228 and nothing is done.
            const int32_t m = i + 58;
            if (m <= 5070228) {
                if (core::Map* stage = StageById(std::to_string(m))) {
                    // The constant continues the first range across the gap in ids. With start
                    // 5070100, floor 5070133 gets 32 * 5 + 95 = 255 and floor 5070191 gets 91 * 5
                    // - 195 = 260, the usual step of 5.
                    float level = static_cast<float>((m - start) * 5 - 195);
                    // A floor beyond the player's level limit or beyond T is set to 999, which
                    // keeps it out of the list as long as that limit is lower.
                    if (level > cap || m > T) level = 999;
                    stage->level = level;
                }
                rec = FindCopy(p, std::to_string(m));
            }
        } else {
            rec = FindCopy(p, std::to_string(i));
        }
        // A recorded floor with an addcount of at least 1 gives the following floor its level: the
        // start floor sets its successor to 95, the next one to 100. Ids 5070191 to 5070229 are
        // excluded because the shifted branch has already set those levels and this would
        // overwrite them.
        if (rec && rec->addcount >= 1 && rec->maptype != 4 && !(i >= 5070191 && i <= 5070229)) {
            if (core::Map* next = StageById(std::to_string(i + 1)))
                next->level = static_cast<float>((i - start) * 5 + 95);
        }
    }
}

// Collects the stages of one kind up to maxlevel, sorts them and writes the current page into
// twelve fixed rows. It also sets maptype, which the row texts below depend on.
void StartBattle::FillList(core::Player& p, const std::string& kind, int maxlevel) {
    std::vector<core::Map>* table = StageTable();
    std::vector<const core::Map*> list;
    if (kind == "NormalLevel") {
        maptype = 1;
        // With the filter on, only stages less than 25 levels below the player are listed: at
        // level 100 the range is above 75 up to 125. The limit of 280 keeps the lower bound at 255
        // or less, so high-level players still see stages under the cap of 300.
        const float minlevel = p.log.mapfilter ? std::min(p.level, 280.0f) - 25.0f : 0.0f;
        if (table)
            for (const core::Map& m : *table)
                if (m.maptype == 1 && minlevel < m.level && m.level <= static_cast<float>(maxlevel))
                    list.push_back(&m);
        // The stable sort keeps stages of equal level in table order, so rows do not change places
        // between refreshes.
        std::stable_sort(list.begin(), list.end(), [](const core::Map* a, const core::Map* b) {
            return a->level < b->level;
        });
    } else {
        maptype = kind == "Copy" ? 2 : kind == "Fam" ? 3 : 4;
        int32_t T = 0;
        if (kind == "Fam") {
            // Finds the highest floor id whose record has a maxFloor of 100 or more; the floor
            // after it is T. After 5070133 that is 5070191, because of the gap in ids. Without
            // such a record T is 1, which puts every floor of the second range above it.
            int64_t highest = -1;
            for (const core::LogCopy& c : p.logCopy)
                if (c.maxFloor >= 100)
                    if (std::optional<int64_t> id = ParseWhole(c.id))
                        highest = std::max(highest, *id);
            if (highest < 0) {
                T = 1;
            } else {
                T = static_cast<int32_t>(highest == 5070133 ? 5070191 : highest + 1);
            }
        }
        RecomputeFloors(p, T);
        if (table)
            for (const core::Map& m : *table)
                if (m.maptype == maptype && m.level <= static_cast<float>(maxlevel))
                    list.push_back(&m);
        std::stable_sort(list.begin(), list.end(), [](const core::Map* a, const core::Map* b) {
            return a->level < b->level;
        });
        if (p.log.famup)
            std::stable_sort(list.begin(), list.end(), [](const core::Map* a, const core::Map* b) {
                return a->level > b->level;
            });
    }

    for (int j = 0; j < 12; ++j) {
        engine::Node* button = At(kind + "/NormalLevelItem" + std::to_string(j));
        const std::size_t index = static_cast<std::size_t>(12 * page + j);
        // The test of page comes first, because a negative page would turn into a huge unsigned
        // index.
        const core::Map* stage = page >= 0 && index < list.size() ? list[index] : nullptr;
        if (!stage) {
            // Unused rows must be disabled and not just blanked, since the button still carries
            // the callback of an earlier page.
            SetInteractable(button, false);
            SetText(At(kind + "/NormalLevelItem" + std::to_string(j) + "/Text"), "");
            SetText(At(kind + "/NormalLevelItem" + std::to_string(j) + "/Text (1)"), "");
            continue;
        }
        // The callback outlives this call, so it captures its own copy of the stage instead of a
        // pointer into the table. The 2 passed to SelectMap stands for neither page step and so
        // opens the panel.
        const core::Map copy = *stage;
        Rebind(button, [this, copy, kind] { SelectMap(&copy, 2, kind); });
        SetInteractable(button, true);
        engine::Node* text = button ? button->Find("Text") : nullptr;
        engine::Node* text1 = button ? button->Find("Text (1)") : nullptr;
        if (kind == "NormalLevel") {
            SetText(text, stage->nickName);
            SetText(text1, "怪物等级:" + FloatText(stage->level));
            continue;
        }
        SetText(text, "Lv." + FloatText(stage->level) + stage->nickName);
        core::LogCopy* rec = FindCopy(p, stage->id);
        // A stage never entered is shown through a throwaway record whose respawn time lies an
        // hour back, so a BOSS counts as ready. It is not stored; EnterFight creates the real
        // record.
        core::LogCopy temp;
        if (!rec) {
            temp.id = stage->id;
            temp.birthtime = StoredTime(Now() - std::chrono::hours(1));
            rec = &temp;
        }
        if (maptype == 2) {
            SetText(text1, "剩余次数:" + FloatText(rec->LimitCount() - rec->AlreadyCount()));
        } else if (maptype == 3) {
            // Floors have a single attempt. For an existing record this writes the player's own
            // data, not just the text.
            rec->LimitCount(1);
            SetText(text1, "剩余次数:" + FloatText(rec->LimitCount() - rec->AlreadyCount()));
        } else if (rec->birthtime.empty()) {
            SetText(text1, "");
        } else {
            std::optional<combat::Clock> back = RespawnTime(*rec);
            // Positive once the respawn time has passed. With ten minutes to go it is -600
            // seconds, which disables the button and shows the span. An unreadable time counts as
            // one second past, so the BOSS stays open.
            const std::chrono::seconds d = back ? Now() - *back : std::chrono::seconds(1);
            SetInteractable(button, d.count() > 0);
            SetText(text1, d.count() > 0 ? "" : combat::Span(d));
        }
    }
    // Rounds up: 25 stages give 3 pages and a last index of 2, while an empty list gives -1. Both
    // page buttons stay hidden when everything fits on one page.
    const std::size_t pages = (list.size() + 11) / 12;
    const int last = static_cast<int>(pages) - 1;
    SetActive(At(kind + "/Down"), page < last && last != 0);
    SetActive(At(kind + "/Up"), page > 0 && last != 0);
}

// An mindex of 0 turns to the next page and -1 to the previous one, never below page 0; any other
// value opens the panel for the given stage. Turning a page drops cMap, so a confirmation left
// over from the old panel finds no stage and does nothing.
void StartBattle::SelectMap(const core::Map* map, int mindex, const std::string& type) {
    if (mindex == -1 || mindex == 0) {
        SetActive(At("Tip"), false);
        cMap.reset();
        stopChallenge = false;
        page = mindex == 0 ? page + 1 : std::max(0, page - 1);
        WaitSelect(type);
        return;
    }
    if (map) OpenPanel(*map);
}

void StartBattle::OpenPanel(const core::Map& map) {
    SetActive(At("Tip"), false);
    // Has to be set before GetMonsters, which reads the stage from cMap. The copy also lets the
    // introduction be rewritten below without touching the table.
    cMap = map;
    stopChallenge = false;
    Rebind(At("Tip/Sure"), [this] { SureEnter(); });
    SetText(At("Tip/Title"), map.nickName + "Lv." + std::to_string(Whole64(map.level)));
    // These figures are only for the text. EnterFight works out its own cost, so a changed price
    // has to be changed in both places.
    int energy = 60;
    if (map.maptype == 4) energy = map.level > 1 ? 1500 : 0;
    if (map.maptype == 3) energy = 0;
    if (map.maptype == 2) energy = 1200;

    GetMonsters();
    std::string names;
    if (!monsterlist.empty()) {
        // The drops shown are those of the last monster in the list, which for a floor is the end
        // of its run.
        monster = monsterlist.back();
        for (std::size_t i = 0; i < monster.droplist.size(); ++i) {
            std::string id;
            int64_t chance = 0;
            if (!SplitDrop(monster.droplist[i], id, chance)) continue;
            std::optional<core::Item> def = ui::UIManager::GetItem(id, 1);
            if (!def) continue;
            AddStr(DropName(def->nickName), names, i + 1 < monster.droplist.size());
        }
        const std::string sep = "、";
        // The separator takes several bytes in UTF-8, so it is compared and removed by its full
        // length rather than as one character.
        if (names.size() >= sep.size() &&
            names.compare(names.size() - sep.size(), sep.size(), sep) == 0)
            names.erase(names.size() - sep.size());
    }
    cMap->introduce = "消耗：" + std::to_string(energy) + "点精力\n掉落：" + names;
    if (map.level == 1 && map.maptype != 1)
        cMap->introduce +=
            "\n<color=yellow><size=28>"
            "该BOSS挑战不消耗精力，只为测试伤害，战斗回合额外增加20，战力500w左右可战胜</size></"
            "color>";
    SetText(At("Tip/Content"), cMap->introduce);
    SetActive(At("Tip"), true);
    SetActive(At("Tip/MoppingUp"), map.level >= 25);
    const bool add = map.maptype == 1 || map.maptype == 2;
    SetActive(At("Tip/Add"), add);
    SetText(At("Tip/Add/Text"), map.maptype == 2 ? "增加次数" : "购买食物");
    Rebind(At("Tip/Add"), [this] { OpenPurchase(); });
}

void StartBattle::SureEnter() {
    SetActive(At("BGClick"), true);
    SetActive(At("BGClick/HangUp"), false);
    EnterFight(true);
    if (cMap && cMap->id == "5070000") {
        core::Item* item = ui::UIManager::GetBagItem("神行の散", 0);
        if (!item) {
            if (std::optional<core::Item> def = ui::UIManager::GetItem("神行の散", 0))
                services::Services().bag().AddItem(&*def, true, 1, -1);
            // Looked up again after adding, because def is only a local value and UseItem needs
            // the bag's own entry.
            item = ui::UIManager::GetBagItem("神行の散", 0);
        }
        if (item) services::Services().bag().UseItem(*item, 1);
        services::Services().screen().SetTime(10);
    }
}

// Checks the entry, charges for it and starts the fight. With Clearlist false the present
// monsterlist is kept instead of being rebuilt from the stage. Every refusal returns before
// energy, respawn time or attempts are touched.
void StartBattle::EnterFight(bool Clearlist) {
    StopAllCoroutines();
    if (!cMap) return;
    core::Map& map = *cMap;
    SetText(At("BGClick/BG/Text"), map.introduce);
    SetActive(At("Tip"), false);
    if (Clearlist) GetMonsters();
    if (monsterlist.empty()) {
        Dialog("你已经完成了当前关卡");
        return;
    }
    monster = monsterlist.front();
    map.currentIndex = 0;
    // Index of the last monster, not the count: a run of 102 gives 101.
    map.maxIndex = static_cast<float>(monsterlist.size()) - 1;
    core::Player& p = *player;
    const char* hide = "NormalLevel";
    if (map.maptype == 1) {
        // Works on the copy held in monster; the entry in monsterlist keeps its plain numbers.
        RollElite(monster);
        maxRoundNum = 30;
    } else {
        Toast("即将挑战:<color=red>" + map.nickName + "</color>");
        core::LogCopy* rec = FindCopy(p, map.id);
        // The first entry creates the record. The pointer is taken from back() after the push,
        // since growing the vector may move its elements.
        if (!rec) {
            core::LogCopy fresh;
            fresh.id = map.id;
            fresh.addcount = 0;
            fresh.clear = true;
            fresh.maptype = map.maptype;
            fresh.AlreadyCount(0);
            fresh.LimitCount(map.maptype == 3 ? 1.0f : map.LimitCount());
            p.logCopy.push_back(fresh);
            rec = &p.logCopy.back();
        }
        if ((map.maptype == 2 || map.maptype == 3) && rec->AlreadyCount() >= rec->LimitCount()) {
            Dialog("次数不足");
            return;
        }
        if (map.maptype == 4) {
            // Refuses without a message; the list shows the remaining time on the disabled row. A
            // record without a readable time passes.
            if (std::optional<combat::Clock> back = RespawnTime(*rec); back && Now() < *back)
                return;
        }
        float cost = map.maptype == 4 ? 1500.23f : 1200.12f;
        maxRoundNum = 30;
        // Floors and the level 1 BOSS are free. Level 1 also raises the round limit from 30 to 50,
        // which matches the 20 extra rounds promised in the panel.
        if (map.maptype == 3 || (map.maptype == 4 && map.level == 1)) {
            cost = 0;
            maxRoundNum = map.level == 1 ? 50 : 30;
        }
        // The comparison is strict and the costs carry a fraction: exactly 1200 energy does not
        // pay 1200.12, though the message names the whole number. A free stage still needs energy
        // above 0.
        if (!(p.Energy() > cost)) {
            Dialog("挑战需要" + std::to_string(Whole64(cost)) + "点精力");
            return;
        }
        p.AddEnergy(-cost, 126);
        if (map.maptype == 4) {
            const combat::Clock now = Now();
            // The BOSS timer starts at entry, not at victory, so a lost fight also closes it for
            // 60 minutes.
            rec->dietime = StoredTime(now);
            rec->birthtime = StoredTime(now + std::chrono::minutes(60));
        }
        // Counted and, with sav set, saved before the fight starts, so leaving the fight does not
        // give the attempt back.
        rec->AlreadyCount(rec->AlreadyCount() + 1);
        if (sav) Save();
        hide = "Copy";
    }
    SetActive(At(hide), false);
    StartFight(true);
}

// One draw decides everything: 1 to 199 strengthens a single quality, four separate values make a
// lord, and the rest leave the monster plain. The thresholds are the same for both ranges, so
// above level 30 special monsters come about 3.3 times as often.
void StartBattle::RollElite(core::Monster& m) {
    const int r = player->level > 30 ? Rng().Range(1, 1458) : Rng().Range(1, 4860);
    // Five strength kinds in the order attack, defence, hit points, gold, experience.
    auto apply = [&m](int which, core::MonsterStrength tier) {
        switch (which) {
            case 0:
                m.StrengthenAttack(tier, true);
                break;
            case 1:
                m.StrengthenDefence(tier, true);
                break;
            case 2:
                m.StrengthenHp(tier, true);
                break;
            case 3:
                m.StrengthenGold(tier, true);
                break;
            default:
                m.StrengthenExp(tier);
                break;
        }
    };
    if (r >= 1 && r <= 26) {
        apply(0, core::MonsterStrength::Normal);
        return;
    }
    if (r >= 27 && r <= 134) {
        // Blocks of 27 values for kinds 1 to 4, as attack has its own block above: 27 gives 0 + 1
        // = 1, defence, and 134 gives 107 / 27 + 1 = 4, experience.
        apply((r - 27) / 27 + 1, core::MonsterStrength::Normal);
        return;
    }
    if (r >= 135 && r <= 179) {
        // Five blocks of 9 values: 135 gives 0, attack, and 179 gives 44 / 9 = 4, experience. The
        // next two tiers work alike with blocks of 3 and 1, so a higher tier is rarer.
        apply((r - 135) / 9, core::MonsterStrength::Commonly);
        return;
    }
    if (r >= 180 && r <= 194) {
        apply((r - 180) / 3, core::MonsterStrength::SmallHead);
        return;
    }
    if (r >= 195 && r <= 199) {
        apply(r - 195, core::MonsterStrength::Lord);
        return;
    }
    if (r != 240 && r != 300 && r != 390 && r != 466) return;
    // A second draw picks the lord's tier. Values in the gaps, such as 10 to 15 or 35 to 50, keep
    // the Normal tier and its mark.
    const int b = Rng().Range(1, 100);
    core::MonsterStrength tier = core::MonsterStrength::Normal;
    const char* mark = "[精英]";
    if (b <= 9) {
        tier = core::MonsterStrength::Lord;
        mark = "【神赐】";
    } else if (b >= 16 && b <= 34) {
        tier = core::MonsterStrength::SmallHead;
        mark = "[神赐]";
    } else if (b >= 51 && b <= 79) {
        tier = core::MonsterStrength::Commonly;
        mark = "【精英】";
    }
    // The name is kept and set again after the strengthening, so the lord carries its original
    // name with one mark, whatever those calls did to it.
    const std::string before = m.nickName;
    m.StrengthenAttack(tier, false);
    m.StrengthenDefence(tier, true);
    m.StrengthenHp(tier, true);
    m.StrengthenGold(tier, true);
    m.StrengthenExp(tier);
    m.nickName = before + mark;
    Toast("即将挑战领主:" + m.nickName);
}

// Rebuilds monsterlist from cMap. A monsterID with "+" lists waves as id/count pairs; otherwise
// the stage id decides between a computed run of monsters and the single one named. Monsters the
// tables cannot supply are left out, so the list may be short or empty, and callers must check.
void StartBattle::GetMonsters() {
    monsterlist.clear();
    if (!cMap) return;
    const core::Map& map = *cMap;
    const std::string& waves = map.monsterID;
    if (waves.find('+') != std::string::npos) {
        std::size_t pos = 0;
        while (pos <= waves.size()) {
            std::size_t next = waves.find('+', pos);
            if (next == std::string::npos) next = waves.size();
            const std::string part = waves.substr(pos, next - pos);
            pos = next + 1;
            const std::size_t slash = part.find('/');
            // An entry without a slash or a readable count is reported and skipped, while the
            // other entries still count.
            std::optional<int64_t> count =
                slash == std::string::npos ? std::nullopt
                                           : ParseWhole(std::string_view(part).substr(slash + 1));
            if (!count) {
                engine::Log::Warn("stage " + map.id + ": monsterID entry \"" + part +
                                  "\" is not a monster id and a count joined by \"/\"");
                continue;
            }
            if (*count > kMaxWaveCount) {
                engine::Log::Warn("stage " + map.id + ": monsterID entry \"" + part +
                                  "\" asks for more than " + std::to_string(kMaxWaveCount) +
                                  " monsters; cut there");
                count = kMaxWaveCount;
            }
            std::optional<core::Monster> m = MakeMonster(std::string_view(part).substr(0, slash));
            if (!m) continue;
            for (int64_t k = 0; k < *count; ++k) monsterlist.push_back(*m);
        }
        if (map.maptype == 1 && !monsterlist.empty()) {
            // On a normal stage the waves are a pool for one monster, weighted by the counts: with
            // a/3+b/1, a is drawn three times in four.
            const int pick = Rng().Range(0, static_cast<int>(monsterlist.size()));
            core::Monster chosen = monsterlist[static_cast<std::size_t>(pick)];
            monsterlist.clear();
            monsterlist.push_back(std::move(chosen));
        }
        return;
    }
    const core::Player& p = *player;
    const std::optional<int64_t> F = ParseWhole(map.id);
    // Adds monsters with consecutive ids and skips ids the table lacks.
    auto run = [this](int64_t first, int count) {
        for (int k = 0; k < count; ++k)
            if (std::optional<core::Monster> m = MakeMonster(std::to_string(first + k)))
                monsterlist.push_back(std::move(*m));
    };
    if (F && *F == 5070095) {
        // This test must come before the range below, which may also contain the id and would give
        // it a different run.
        run(5020179, 101);
    } else if (F && *F >= p.startfloor && *F <= 5070133) {
        // Each floor owns 102 consecutive ids: the start floor begins at 5025000, the next at
        // 5025102.
        run((*F - p.startfloor) * 102 + 5025000, 102);
    } else if (F && *F >= p.startfloor && *F >= 5070191 && *F <= 5070229) {
        // The smaller base makes up for the gap in floor ids. It is 57 * 102 = 5814 lower, so
        // floor 5070191 takes the 102 ids right after those of floor 5070133.
        run((*F - p.startfloor) * 102 + 5019186, 102);
    } else {
        // Without a slash the whole text is the id; with one, the count behind it is ignored and a
        // single monster is added.
        if (std::optional<core::Monster> m = MakeMonster(waves.substr(0, waves.find('/'))))
            monsterlist.push_back(std::move(*m));
    }
}

// --- Buying attempts and food ---------------------------------------------------------------

float StartBattle::ShowBuyTip(core::LogCopy* mc, bool all) {
    // Writes the dialog text and returns the price it names. ConfirmPurchase charges this return
    // value, so text and charge come from one calculation.
    core::Player& p = *player;
    const int kind = cMap ? cMap->maptype : 1;
    // Steps of the price. For a dungeon it is the attempt limit minus 2, so a limit of 3 gives 1
    // and 800 * 1.6 = 1280. For food it is the count bought so far, starting at 800, and the text
    // adds 1 to it.
    const int n = mc ? static_cast<int>(Whole64(mc->LimitCount() - 2))
                     : static_cast<int>(Whole64(p.log.Maxbuyfood()));
    float price = 800.0f * std::pow(1.6f, static_cast<float>(n));
    if (n >= 20) price *= 3.0f;
    std::string text = "第" + std::to_string(kind == 1 ? n + 1 : n) + "次购买需要花费" +
                       std::to_string(Whole64(price)) + "元宝";
    if (kind == 1) {
        std::optional<core::Item> food = ui::UIManager::GetItem("咖喱饭", 0);
        text += "\n刚出炉的" +
                (food ? ui::ScreenHub::GetQualityColor(*food) : std::string("咖喱饭")) + "！";
    }
    if (kind == 2 && all && cMap) {
        // Sums the price of one more attempt for each recorded dungeon at or above this stage's
        // level: limits of 3 and 4 give 1280 + 2048 = 3328. The filter must stay the same as in
        // ConfirmPurchase, or the player would pay for other dungeons than those raised.
        float sum = 0;
        int lastN = n;
        for (const core::LogCopy& c : p.logCopy) {
            if (c.maptype != 2 || c.addcount < 1) continue;
            const core::Map* stage = StageById(c.id);
            if (!stage || stage->level < cMap->level) continue;
            sum += 800.0f * std::pow(1.6f, c.LimitCount() - 2);
            lastN = static_cast<int>(Whole64(c.LimitCount() - 2));
        }
        price = sum;
        text = "<color=yellow>是否要购买所有大于" + FloatText(cMap->level) +
               "级的副本\n通关3次才能购买\n</color>\n第" + std::to_string(lastN) +
               "次购买需要花费" + std::to_string(Whole64(sum)) + "元宝";
    }
    SetText(At("CopyDialog/Image/Text"), text);
    return price;
}

void StartBattle::OpenPurchase() {
    if (!cMap) return;
    // A dungeon never entered has no record whose limit could be raised, so the purchase is
    // refused here.
    if (cMap->maptype == 2 && !FindCopy(*player, cMap->id)) {
        Dialog("次数还有很多呢(・-・*)");
        return;
    }
    bool all = false;
    if (auto* toggle =
            Widget<engine::Toggle>(Canvas("Other/Set/Viewport/Content/AddALLCount/Toggle")))
        all = toggle->isOn();
    ShowBuyTip(cMap->maptype == 2 ? FindCopy(*player, cMap->id) : nullptr, all);
    SetActive(At("CopyDialog"), true);
    // The toggle's state is captured when the dialog opens; switching it later does not change
    // this purchase.
    Rebind(At("CopyDialog/Sure"), [this, all] { ConfirmPurchase(all); });
}

void StartBattle::ConfirmPurchase(bool all) {
    if (!cMap) return;
    core::Player& p = *player;
    const bool dungeon = cMap->maptype == 2;
    core::LogCopy* rec = dungeon ? FindCopy(p, cMap->id) : nullptr;
    // Also protects the single purchase below, which uses rec without another test.
    if (dungeon && !rec) return;
    // Worked out anew on each confirmation, because the previous purchase raised the limit or the
    // food count and with it the price.
    const float price = ShowBuyTip(rec, all);
    // Strict: a balance equal to the price is not enough.
    if (price < static_cast<float>(Whole64(p.yB()))) {
        p.AddYB(-price, 104);
        if (!dungeon) {
            p.log.Maxbuyfood(p.log.Maxbuyfood() + 1);
            std::optional<core::Item> food = ui::UIManager::GetItem("咖喱饭", 0);
            if (food) services::Services().bag().AddItem(&*food, true, 1, 6);
            Toast("消耗" + FloatText(price) + "元宝，" + "得到" +
                  (food ? ui::ScreenHub::GetQualityColor(*food) : std::string("咖喱饭")) + "*1");
        } else if (all) {
            for (core::LogCopy& c : p.logCopy) {
                if (c.maptype != 2 || c.addcount < 1) continue;
                const core::Map* stage = StageById(c.id);
                if (!stage || stage->level < cMap->level) continue;
                c.LimitCount(c.LimitCount() + 1);
            }
            Dialog("使用成功\n所有副本次数+1\n副本次数大于0的不会增加");
            Toast("消耗" + FloatText(price) + "元宝，" + "副本次数+1");
        } else {
            rec->LimitCount(rec->LimitCount() + 1);
            Toast("消耗" + FloatText(price) + "元宝，" + "副本次数+1");
        }
    } else {
        Toast("元宝不足");
    }
    // The dialog stays open, so its text is refreshed with the price of the next purchase.
    ShowBuyTip(dungeon ? FindCopy(p, cMap->id) : nullptr, all);
    Save();
}

}  // namespace combat
