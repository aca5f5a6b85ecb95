/*
 * Prices and carries out level steps of a role's manuals, and decides which skills may enter the
 * active slots or the second set. LevelStep drives the first half: it loads the cost row, scales
 * the cost from level 1024 on, takes a scroll or experience and gold, then raises the manual with
 * its skills and copies them over the active slots. That copy is needed because slots hold skills
 * by value and would otherwise keep the old level. The skill rules answer with Refusal values and
 * leave showing them to the caller; among them only SelectSkillRule changes the role.
 */
#include "combat/heart_rules.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "combat/batch_hold.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/player.hpp"
#include "ui/screen_hub.hpp"

namespace combat {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The one skill exempt from the duplicate rules: ChooseChecks lets it sit in several active slots,
// and SecondSetRule accepts it at once.
constexpr const char* kBasicSword = "基本剑术";

}  // namespace

core::Heart* HeartAt(core::Player& role, int32_t index) {
    switch (index) {
        case 1:
            return &role.heart1;
        case 2:
            return &role.heart2;
        case 3:
            return &role.heart3;
        case 4:
            return &role.heart4;
        case 5:
            return &role.heart5;
        case 6:
            return &role.heart6;
        case 7:
            return &role.heart7;
        case 8:
            return &role.heart8;
        case 9:
            return &role.heart9;
        default:
            return nullptr;
    }
}

// The cast lets both overloads share one switch, which only takes addresses and writes nothing;
// the result becomes const again on return.
const core::Heart* HeartAt(const core::Player& role, int32_t index) {
    return HeartAt(const_cast<core::Player&>(role), index);
}

// Matches by id with the first hit winning, so the order of the tests counts if two manuals share
// an id. With distinct ids, heart1, heart4 and heart7 fall through to Book789.
CostGroup GroupOf(const core::Player& role, const core::Heart& h) {
    if (h.id == role.heart2.id || h.id == role.heart5.id) return CostGroup::Book135;
    if (h.id == role.heart3.id || h.id == role.heart8.id || h.id == role.heart6.id)
        return CostGroup::Book246;
    if (h.id == role.heart9.id) return CostGroup::Book9;
    return CostGroup::Book789;
}

// The cap at cMin keeps high manuals on one last row: with cMin 1024, level 10 gives "12" while
// level 5000 gives "1026".
std::string CostRowKey(const core::Heart& h, int32_t cMin) {
    const float level = std::min(h.CurrentLevel(), static_cast<float>(cMin));
    // Levels are small whole numbers in practice; a damaged level far outside any row
    // simply names no row.
    const double whole = std::trunc(static_cast<double>(level));
    if (!std::isfinite(whole) || whole < -1e15 || whole > 1e15) return "none";
    return std::to_string(static_cast<int64_t>(whole) + 2);
}

bool GetHeartExp(const core::Player& role, core::Heart& h, const LevelTable& table, int32_t cMin) {
    auto row = table.find(CostRowKey(h, cMin));
    if (row == table.end()) return false;
    const core::LevelUp& r = row->second;
    switch (GroupOf(role, h)) {
        case CostGroup::Book135:
            h.exp = r.book135;
            h.gold = r.book135gold;
            break;
        case CostGroup::Book246:
            h.exp = r.book246;
            h.gold = r.book246gold;
            break;
        case CostGroup::Book9:
            h.exp = r.book9;
            h.gold = r.book9gold;
            break;
        case CostGroup::Book789:
            h.exp = r.book789;
            h.gold = r.book789gold;
            break;
    }
    return true;
}

// Level 1024 gives 1.0 and level 2048 gives 1 + 1024 x 0.005 = 6.12. The extra factor starts just
// past 4096: level 5000 gives 20.88 x 3.84, about 80.18.
float GrowthFactor(float level) {
    float f = 1.0f + (level - 1024.0f) * 0.005f;
    if (level > 4096.0f) f *= 3.84f;
    return f;
}

// Multiplies the stored costs in place, so it has to follow a fresh GetHeartExp; a second run on
// the same costs would compound the factor.
void UpGrateHeart(core::Heart& h) {
    if (h.CurrentLevel() < static_cast<float>(kRuleLevel) || h.CurrentLevel() >= h.maxLevel) return;
    const float f = GrowthFactor(h.CurrentLevel());
    h.exp *= f;
    h.gold *= f;
}

int32_t SkillLevelFor(float manualLevel) {
    const double whole = std::trunc(static_cast<double>(manualLevel));
    // The negated comparison also catches NaN, which fails every ordered comparison, and gives it
    // level 1 like a negative level.
    if (!(whole >= 0)) return 1;
    // Keeps the narrowing below in range: 2.0e10 / 10 + 1 = 2000000001 still fits 32 bits, and
    // higher levels are pinned there.
    if (whole > 2.0e10) return 2000000001;  // beyond any real manual level
    return static_cast<int32_t>(static_cast<int64_t>(whole) / 10 + 1);
}

// Replaces the whole slot, not just its level. The match is by name, and the first of the four own
// skills with that name wins.
void RefreshActiveSlots(core::Player& role, const core::Heart& h) {
    for (core::Skill& slot : role.skill) {
        for (const core::Skill* own : {&h.skill1, &h.skill2, &h.skill3, &h.skill4}) {
            if (slot.nickName == own->nickName) {
                slot = *own;
                break;
            }
        }
    }
}

StepResult LevelStep(core::Player& role, core::Heart& h, const LevelTable& table, int32_t cMin) {
    // Tested before the cap and any payment, so even a scroll cannot buy a level that has no row.
    // The costs on the manual are rewritten here even when the step is refused later.
    if (!GetHeartExp(role, h, table, cMin)) {
        CultivationTip("此等级尚未开放");
        return StepResult::NoRow;
    }
    if (h.CurrentLevel() >= static_cast<float>(kRuleLevel)) {
        if (h.CurrentLevel() >= h.maxLevel) {
            CultivationTip("已经是最高等级！276级开放上限\n已经升级了的可以重启游戏试试");
            return StepResult::AtCap;
        }
        UpGrateHeart(h);
    }

    core::Item* scroll = services::Services().bag().GetBagItem(kScroll);
    // A locked or empty scroll stack falls through to experience and gold, whereas a refused spend
    // ends the step without trying them.
    if (scroll && !scroll->lockItem && scroll->count > 0) {
        // The stack may leave the bag with its last unit: keep what the dialog needs.
        const core::Item taken = *scroll;
        if (!services::Services().bag().AddItem(&taken, false, 1, -1)) {
            // A scroll the bag would not give up pays for nothing.
            return StepResult::ScrollRefused;
        }
        core::Item* left = services::Services().bag().GetBagItem(kScroll);
        const float remaining = left ? left->count : 0.0f;
        CultivationTip("升级成功！\n" + ui::ScreenHub::GetQualityColor(taken) + "剩余*" +
                       core::progression::FloatText(remaining));
    } else {
        // Both balances are tested before either is charged, so a refusal takes nothing.
        if (role.gold < h.gold) {
            CultivationTip("金币不足");
            return StepResult::NoGold;
        }
        if (role.exp < h.exp) {
            CultivationTip("经验不足");
            return StepResult::NoExp;
        }
        // Whole costs, kept as floats: a late manual's cost is far past 32-bit integers.
        role.AddExp(-std::trunc(h.exp), 124);
        role.AddGold(-std::trunc(h.gold), 149);
    }

    h.CurrentLevel(h.CurrentLevel() + 1);
    // Derived from the level just raised: a step from 19 to 20 moves the four skills from 2 to 3.
    const int32_t skillLevel = SkillLevelFor(h.CurrentLevel());
    for (core::Skill* s : {&h.skill1, &h.skill2, &h.skill3, &h.skill4}) s->Level(skillLevel);
    role.SetArtivalMax();
    // The line above rewrites skill levels on each step, so this cap must be applied again each
    // time, and before the slots are refreshed, or they would copy the uncapped level.
    if (h.skill4.Level() >= 20 && h.skill4.nickName == "浮舟一掷") h.skill4.Level(19);
    RefreshActiveSlots(role, h);
    return StepResult::Raised;
}

// --- Choosing skills -------------------------------------------------------------------

std::vector<Refusal> ChooseChecks(const core::Player& role, const core::Skill& s) {
    std::vector<Refusal> out;
    // For skills with this phrase in their introduction, targetCount is compared with the role's
    // sect number. The first skill of heart1 is exempt by id.
    if (s.id != role.heart1.skill1.id && Contains(s.introduce, "弟子可以学习") &&
        s.targetCount != static_cast<int32_t>(role.art)) {
        out.push_back({"无法使用其他门派的技能", false});
    }
    if (s.nickName != kBasicSword) {
        for (const core::Skill& slot : role.skill) {
            if (slot.nickName == s.nickName) {
                out.push_back({"技能列表已经有这个技能了", false});
                break;
            }
        }
    }
    if (Contains(s.nickName, "即死魔法") && role.artstr != "慕容" && role.artstr != "少林") {
        out.push_back(
            {"此技能根据全区全服职业最少的2个门派独有，会不定期根据情况变更为其他门派，当前为慕容和"
             "少林专属特技",
             true});
    }
    // Matches part of the name, so "仙法·天罚" is refused while "仙法·真天罚" is held, which the exact
    // comparison above would let through.
    if (Contains(s.nickName, "天罚")) {
        for (const core::Skill& slot : role.skill) {
            if (Contains(slot.nickName, "天罚")) {
                out.push_back({"技能列表已经有这个技能了", false});
                break;
            }
        }
    }
    return out;
}

bool CanChoose(const core::Player& role, const core::Skill& s) {
    // A passive skill adds no Refusal, so the choice can be barred while ChooseChecks returns an
    // empty list.
    return ChooseChecks(role, s).empty() && !Contains(s.introduce, "被动");
}

Refusal SelectSkillRule(core::Player& role, int32_t index, const core::Skill& s,
                        bool interactable) {
    core::Heart* owner = nullptr;
    for (int32_t i = 1; i <= 9; ++i) {
        core::Heart* h = HeartAt(role, i);
        // The skill is tied to its manual by heartIndex, and the lowest-numbered manual with that
        // index is taken as owner.
        if (h->heartIndex == s.heartIndex) {
            owner = h;
            break;
        }
    }
    if (!owner) return {"此技能书暂未开放", false};
    if (!owner->use) return {"只有学习了" + owner->nickName + "才可使用该技能", true};
    if (!interactable) return {"你还没有学会这个技能", true};
    // The five slots always exist in a loaded role; a damaged save may have lost some.
    if (role.skill.size() < 5) role.skill.resize(5);
    if (index < 0 || index >= 5) return {"此技能书暂未开放", false};
    // Stores a copy, so later level steps reach it through RefreshActiveSlots. ChooseChecks is not
    // run here; a caller that wants those checks must make them first.
    role.skill[static_cast<std::size_t>(index)] = s;
    return {};
}

Refusal SecondSetRule(const core::Player& role, const core::Skill& s) {
    if (s.nickName == kBasicSword) return {};
    static const std::pair<const char*, const char*> kPairs[] = {
        {"仙法·圣疗术", "仙法·治疗术"},
        {"仙法·真天罚", "仙法·天罚"},
    };
    for (const core::Skill& held : role.mo.alreadySkill) {
        if (held.nickName == s.nickName) return {"不能装备相同的技能", true};
    }
    // Pairs are tested in both directions, and only after no held skill has the same name, so an
    // exact duplicate gets its own message first.
    for (const core::Skill& held : role.mo.alreadySkill) {
        for (const auto& [a, b] : kPairs) {
            if ((s.nickName == a && held.nickName == b) ||
                (s.nickName == b && held.nickName == a)) {
                return {"不能装备同类型的技能", true};
            }
        }
    }
    return {};
}

std::vector<int32_t> SectEntries(int32_t art) {
    switch (art) {
        case 0:
            return {5, 11, 17};
        case 1:
            return {6, 30, 12};
        case 2:
            return {25, 13, 7};
        case 3:
            return {8, 14, 21};
        case 4:
            return {9, 15, 31};
        case 5:
            return {16, 10, 32};
        default:
            return {};
    }
}

bool IsSectEntry(int32_t entry) {
    // The bound repeats the sect numbers of the switch in SectEntries; a sect added there must be
    // added here too.
    for (int32_t art = 0; art <= 5; ++art) {
        for (int32_t e : SectEntries(art)) {
            if (e == entry) return true;
        }
    }
    return false;
}

}  // namespace combat
