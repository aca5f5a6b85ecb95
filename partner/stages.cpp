/*
 * Turns the partner's progress counters into display slots and pays out sweeps. On normal maps one
 * counter, normalLV less 5000000, numbers the monsters five to a map, and both NormalList and
 * MapMonsters decode it. Copies and bosses share StageList and Sweep, which reach what differs
 * through the pointers in a StageKind. StageList offers the current number as a challenge and
 * gathers lower ones for sweeping; Sweep records a paid number in the cleared list, which the next
 * StageList reads to disable that slot.
 */
#include "partner/stages.hpp"

#include <algorithm>
#include <string>

#include "partner/equipment.hpp"

namespace partner {

namespace {

bool Holds(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The result points into the caller's vector, so it must not outlive a change to it; StageList
// copies the row into its slot.
const core::MapNormal* MapRow(const std::vector<core::MapNormal>& maps, int32_t id) {
    for (const core::MapNormal& m : maps)
        if (m.id == id) return &m;
    return nullptr;
}

std::string Title(const StageKind& kind, const core::MapNormal& map, const core::Monster2& foe,
                  RewardWorld& world) {
    const std::string head = "<size=32>Lv.";
    // The kind is told by address, so a copy of kCopies would fall through to the boss text. The
    // gem count is an integer division: a level 37 foe shows 3, a level 9 foe 0.
    if (&kind == &kCopies) {
        return head + std::to_string(map.level) + map.nick + "</size>\n守卫：" + foe.nick +
               "\n经验*" + std::to_string(foe.exp) + "、V币*" + std::to_string(foe.lingshi) +
               "、一级宝石*" + std::to_string(foe.level / 10);
    }
    const BossItems items = NewMethod(foe, world);
    // A missing item prints an empty name, yet its count still follows.
    const auto name = [&](const std::optional<core::Item2>& it) {
        return it ? world.coloredItem(*it) : std::string();
    };
    return head + std::to_string(foe.level) + " " + foe.nick + "</size>\n经验*" +
           std::to_string(foe.exp) + "、V币*" + std::to_string(foe.lingshi) + "、" + name(items.a) +
           "*" + std::to_string(items.n) + "、" + name(items.b) + "*" + std::to_string(items.n);
}

}  // namespace

// The initialisers are positional and must keep the field order of StageKind.
const StageKind kCopies{&core::PlayerCopy::copyLV,
                        &core::LogSetting2::clearCopy,
                        1000001,
                        kCopyFight,
                        &CopyMonsterId,
                        &ChangeToCopy,
                        "该副本已经扫荡过了",
                        "没有可扫荡的副本"};
const StageKind kBosses{&core::PlayerCopy::bossLV,
                        &core::LogSetting2::clearBOSS,
                        2000001,
                        kBossFight,
                        &BossMonsterId,
                        &ChangeToBOSS,
                        "该BOSS已经扫荡过了",
                        "没有可扫荡的BOSS"};

std::vector<NormalSlot> NormalList(const core::PlayerCopy& p,
                                   const std::vector<core::MapNormal>& maps) {
    // pn is the 1-based number of the next monster to beat and E the count of open maps. With
    // normalLV 5000007, pn is 7 and E is 11 / 5 = 2: row 0 is finished and row 1 shows (7 - 1) % 5
    // * 20 = 20%.
    const int pn = p.normalLV - 5000000;
    const int E = (pn + 4) / 5;
    const int first = E >= kNormalSlots ? E - kNormalSlots : 0;
    std::vector<NormalSlot> out;
    for (int i = first; i < E; ++i) {
        // Progress past the table's end cuts the list short instead of reading beyond it.
        if (i < 0 || static_cast<std::size_t>(i) >= maps.size()) break;
        const core::MapNormal& map = maps[static_cast<std::size_t>(i)];
        NormalSlot s;
        s.mapIndex = i;
        s.title = "Lv." + std::to_string(map.level) + map.nick;
        s.finished = i < E - 1;
        s.count = s.finished ? "已通关" : "已通关" + std::to_string((pn - 1) % 5 * 20) + "%";
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<MonsterSlot> MapMonsters(const core::PlayerCopy& p, const core::MapNormal& map,
                                     const std::vector<core::Monster2>& monsters) {
    const int pn = p.normalLV - 5000000;
    // A remainder of 0 means the fifth monster: pn 7 shows 2 slots, pn 10 shows 5. The count comes
    // from progress and not from the map passed, so that map has to be the current one.
    const int k = pn % 5 == 0 ? 5 : pn % 5;
    std::vector<MonsterSlot> out;
    for (int q = 0; q < k; ++q) {
        std::optional<core::Monster2> m = GetMonster(monsters, map.id + q);
        if (!m) break;
        MonsterSlot s;
        s.title = "Lv." + std::to_string(m->level) + m->nick;
        if (m->id + 1 == p.normalLV) {
            s.state = MonsterState::LastBeaten;
            s.hangUpText = p.log.closedTime > 0 ? "修炼中" : "已经通关";
        } else if (m->id == p.normalLV) {
            s.state = MonsterState::Next;
        } else {
            s.state = MonsterState::Passed;
            s.hangUpText = "已经通关";
        }
        // Moved last, because the title and the state above still read m.
        s.monster = std::move(*m);
        out.push_back(std::move(s));
    }
    return out;
}

std::array<StageSlot, kStageSlots> StageList(const StageKind& kind, const core::PlayerCopy& p,
                                             const std::vector<core::MapNormal>& maps,
                                             const std::vector<core::Monster2>& monsters,
                                             RewardWorld& world, std::vector<int32_t>& sweepable) {
    sweepable.clear();
    std::array<StageSlot, kStageSlots> out;
    const int32_t current = p.*kind.level;
    // The window ends at the current number but never starts below the first. For copies, 1000003
    // gives 1000001 to 1000007 with the last four hidden; 1000010 gives 1000004 to 1000010.
    const int32_t top = std::max(current, kind.first + kStageSlots - 1);
    const std::vector<int32_t>& cleared = p.log.*kind.cleared;
    for (int slot = 0; slot < kStageSlots; ++slot) {
        StageSlot& s = out[static_cast<std::size_t>(slot)];
        s.number = top - (kStageSlots - 1) + slot;
        if (s.number > current) continue;
        const core::MapNormal* map = MapRow(maps, s.number);
        std::optional<core::Monster2> foe = GetMonster(monsters, kind.monsterId(s.number));
        if (!map || !foe) continue;
        // The variant goes on before the title is built, and Sweep applies it too, so the figures
        // shown and paid come from the same altered foe.
        kind.variant(*foe);
        s.map = *map;
        s.foe = std::move(*foe);
        s.title = Title(kind, s.map, s.foe, world);
        s.interactable = !Holds(cleared, s.number);
        if (s.number == current) {
            s.button = StageButton::Challenge;
            s.buttonText = "挑战";
        } else {
            // Numbers already swept today are listed as well; Sweep itself turns them away.
            sweepable.push_back(s.number);
            s.button = StageButton::Sweep;
            s.buttonText = s.interactable ? "扫荡" : "已扫荡";
        }
    }
    return out;
}

SweepResult Sweep(const StageKind& kind, int32_t c, bool toast, core::PlayerCopy& p,
                  const std::vector<core::Monster2>& monsters, RewardWorld& world, int& count) {
    std::vector<int32_t>& cleared = p.log.*kind.cleared;
    if (Holds(cleared, c)) return {false, toast ? "" : kind.alreadySwept};
    std::optional<core::Monster2> foe = GetMonster(monsters, kind.monsterId(c));
    // A number past the table's rows pays nothing and is not marked.
    if (!foe) return {false, toast ? "" : "没有这一关的怪物"};
    kind.variant(*foe);
    // Count and mark change after both refusals, so a refused call leaves the record and the tally
    // as they were.
    count += 1;
    cleared.push_back(c);
    if (&kind == &kCopies) {
        GetCopyGem(*foe, world);
    } else {
        GetBOSSProp(*foe, p, world);
    }
    // The message reports what the two Add calls return, not the foe's own figures.
    const float v = p.AddLingshi(static_cast<float>(foe->lingshi));
    const float x = p.AddExp(static_cast<float>(foe->exp));
    std::string text = (&kind == &kCopies ? "副本扫荡成功\n获得V币*" : "BOSS扫荡成功\n获得V币*") +
                       ConvertNum2(v) + "，经验*" + ConvertNum2(x);
    if (&kind == &kCopies) text += "\n一级宝石*" + std::to_string(foe->level / 10);
    return {true, text};
}

}  // namespace partner
