/*
 * Builds gear pieces in memory and turns their stats into one combat power number. Both makers
 * follow the same path: check the slot, fetch the level's table row, write base stats and affixes,
 * build the name, call GetCe, then take an id. GetCe reads the finished stats, so it has to run
 * after them. CreatEquipment scales the row by a rolled quality and keeps a random part of the
 * affixes, while Customized copies the row without a draw and hands the piece to the bag. The
 * random helpers share the engine's source, so adding, dropping or moving a draw changes the
 * results of the draws after it.
 */
#include "items/equipment_make.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/records/base_player.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "items/equipment_tables.hpp"
#include "items/knapsack.hpp"
#include "data/services/game_services.hpp"

namespace items {

namespace {

struct SlotInfo {
    const char* word;       // slot word of a generated piece
    const char* godWord;    // of a generated god-gear piece
    const char* fixedWord;  // of a fixed reward piece
    // Added to the piece's level: a necklace made at level 57 gets 50 + 8 = 58.
    int32_t levelOffset;
    float factor;       // armour: defence and hit-point factor of a generated piece
    float fixedFactor;  // armour: defence factor of a fixed piece
};

// Indexed by _madeType, so the order of the entries is the slot numbering. The first four have
// zero factors because the weapon branches never read them.
constexpr SlotInfo kSlots[8] = {
    {"戒指", "戒指", "戒指", 5, 0, 0},       {"护符", "护符", "护符", 5, 0, 0},
    {"长剑", "长剑", "宝剑", 0, 0, 0},       {"项链", "项链", "项链", 8, 0, 0},
    {"裤", "短裤", "裤子", 6, 1.26f, 1.61f}, {"衣", "铠甲", "衣服", 8, 1.75f, 2.57f},
    {"帽", "战盔", "头盔", 2, 1.15f, 1.35f}, {"鞋", "战靴", "鞋子", 4, 1.0f, 1.0f},
};

// The rule source of the running engine. Drawing without one is a fault of the caller.
engine::Random& RuleRandom() {
    // The function returns a reference and so has no way to report failure, which is why a missing
    // source ends the process.
    engine::Runtime* rt = engine::Runtime::Current();
    if (rt == nullptr || rt->services().random == nullptr) {
        std::fputs("equipment: no random source in the running engine\n", stderr);
        std::abort();
    }
    return *rt->services().random;
}

// Returns null after logging the reason; the makers then return before they have changed the
// piece.
const EquipmentTables* Tables() {
    std::string error;
    const EquipmentTables* tables = EquipmentTables::Current(&error);
    if (tables == nullptr) engine::Log::Error("equipment piece not made: " + error);
    return tables;
}

struct StarTier {
    float below;  // the roll is below this bound
    int32_t stars;
    float factor;
};

// Bounds must rise, since the first one above the roll wins. A roll of 30 passes 16 and 24 and
// stops at 40, which gives seven stars and factor 1.01. A roll of 5000 or more matches no tier and
// keeps the caller's default of one star and 0.65.
constexpr StarTier kTiers[] = {
    {16, 9, 1.28f},  {24, 8, 1.13f},   {40, 7, 1.01f},   {200, 6, 0.89f},
    {500, 5, 0.83f}, {1100, 4, 0.77f}, {3000, 3, 0.71f}, {5000, 2, 0.68f},
};

}  // namespace

int StarCount(std::string_view qualityName) {
    static constexpr std::string_view kStar = "\u2605";
    int n = 0;
    // The search resumes after the whole multi-byte star, so "★★☆" counts 2.
    for (auto at = qualityName.find(kStar); at != std::string_view::npos;
         at = qualityName.find(kStar, at + kStar.size())) {
        ++n;
    }
    return n;
}

// The slot words do not contain the mark, so on a piece named by the makers here it comes from the
// name text of the table row.
bool IsGodGear(const core::Equipment& e) { return e.nickName.find("の") != std::string::npos; }

// The full set is 13 codes: five in up, three in center and five in down. A draw of 100 lies in 51
// to 149 and keeps 4; a draw that no band holds, such as 0 or 10000, keeps all 13.
int32_t KeptAffixCount(int32_t n) {
    struct Band {
        int32_t from, to, kept;
    };
    static constexpr Band kBands[] = {
        {1, 49, 3},      {51, 149, 4},    {151, 449, 5},    {451, 1449, 6},   {1451, 3449, 7},
        {3451, 6549, 8}, {6551, 8549, 9}, {8551, 9549, 10}, {9551, 9849, 11}, {9851, 9999, 12},
    };
    for (const Band& b : kBands) {
        if (n >= b.from && n <= b.to) return b.kept;
    }
    return 13;
}

void ReduceListElement(std::vector<int32_t>& list, int32_t num) {
    engine::Random& random = RuleRandom();
    for (int32_t i = 0; i < num; ++i) {
        // Tested before the draw, so a list that is already down to one code uses up no random
        // numbers.
        if (list.size() < 2) return;
        int index = random.Range(0, static_cast<int>(list.size()));
        list.erase(list.begin() + index);
    }
}

// The kept count covers all three lists together, so a removal that falls on up counts as much as
// one on center or down. Each list keeps at least one code, which makes 3 the lowest possible
// count.
int32_t AssignAtt(bool attack, std::vector<int32_t>& up, std::vector<int32_t>& center,
                  std::vector<int32_t>& down, bool god) {
    engine::Random& random = RuleRandom();
    if (attack) {
        up = {23, 25, 27, 29, 31};
        center = {8, 9, 10};
    } else {
        up = {24, 26, 28, 30, 32};
        center = {11, 12, 13};
    }
    // Drawn for god gear too, although the next line overrides it, so this step takes one random
    // number either way.
    int32_t kept = KeptAffixCount(random.Range(0, 10015));
    if (god) kept = 13;
    if (kept == 13) return kept;
    // Removing 4 + 2 + 4 = 10 of 13 codes leaves exactly one in each list. This relies on down
    // holding five codes on entry.
    if (kept == 3) {
        ReduceListElement(up, 4);
        ReduceListElement(center, 2);
        ReduceListElement(down, 4);
        return kept;
    }
    int32_t removals = 0;
    // For a kept count of 9, four removals are needed. A pick that lands on a list with one code
    // left removes nothing and is tried again, and the limit on tries ends the loop if the lists
    // cannot give up enough codes.
    for (int tries = 0; tries < 1000 && removals < 13 - kept; ++tries) {
        int which = random.Range(0, 3);
        // The list is picked first and the code second, so a code in the three-entry center list
        // is more exposed than one in a list of five.
        std::vector<int32_t>& list = which == 0 ? up : which == 1 ? center : down;
        if (list.size() > 1) {
            list.erase(list.begin() + random.Range(0, static_cast<int>(list.size())));
            ++removals;
        }
    }
    return kept;
}

// The replaced quality is stored in the piece, so later calls find it in range and do not draw
// again. Rolled qualities in CreatEquipment lie between about 0.65 and 1.344, so there only a
// factor passed in as qq can trigger the replacement.
void Monitor(core::Equipment& e, float& att, float num) {
    if (e.quality > 1.5f || e.quality < 0.6f) e.quality = RuleRandom().Range(0.61f, 0.7f);
    att = num * e.quality;
}

// The early returns come before the first write to the piece. Only the affixes that survive the
// draw are written, so a piece that is not blank would keep old values in the other affix fields.
void CreatEquipment(core::Equipment& e, int32_t _madeType, int32_t lv, const std::string& made,
                    int32_t mq, bool god, int32_t star, float qq) {
    if (lv < 10) return;
    if (_madeType < 0 || _madeType > 7) {
        engine::Log::Error("equipment piece not made: slot " + std::to_string(_madeType) +
                           " is not a gear slot");
        return;
    }
    const EquipmentTables* tables = Tables();
    if (tables == nullptr) return;
    engine::Random& random = RuleRandom();
    const SlotInfo& slot = kSlots[_madeType];

    // Stars and quality.
    if (!made.empty()) e.madein = made;
    // The bounds match the star tiers, so an mq of 2 to 5 also sets the lowest star count: with mq
    // 4 a roll below 1100 gives four stars or more. The god bound is applied last and overrides
    // mq.
    float bound = 10000;
    if (mq == 2) bound = 5000;
    if (mq == 3) bound = 3000;
    if (mq == 4) bound = 1100;
    if (mq == 5) bound = 500;
    if (god) bound = 16;
    // Rolled even when star is given, so a reforge takes the same number of draws here as a new
    // piece.
    float r = random.Range(0.0f, bound);
    int32_t stars = 1;
    float factor = 0.65f;
    if (star == -1) {
        for (const StarTier& tier : kTiers) {
            if (r < tier.below) {
                stars = tier.stars;
                factor = tier.factor;
                break;
            }
        }
    } else {
        // qq is taken as it is; the Monitor calls below replace a quality that falls outside the
        // range.
        stars = star;
        factor = qq;
    }
    e.GetQualityName(stars);
    // Seven stars give 1.01 and, after the jitter, 1.0095 to 1.0105. God gear gets exactly 1.28 *
    // 1.05 = 1.344 when its stars are rolled.
    e.quality = god ? factor * 1.05f : factor * random.Range(0.9995f, 1.0005f);

    // Affixes.
    const bool weapon = _madeType <= 3;
    std::vector<int32_t> up;
    std::vector<int32_t> center;
    std::vector<int32_t> down{14, 15, 16, 17, 18};
    AssignAtt(weapon, up, center, down, god);

    // Stats of the level's row.
    const GearRow& t = tables->EquipmentRow(lv);
    const int32_t base = lv / 10 * 10;
    // Copied before any Monitor call, so a quality replaced there changes the affixes but not the
    // base stats.
    const float q = e.quality;
    if (weapon) {
        // With t[3] = 100 and q = 1.01 a ring or amulet gets 168.67, and a sword four times that,
        // 674.68.
        if (_madeType == 0 || _madeType == 1) e.baseAttack = t[3] * q * 1.67f;
        if (_madeType == 2) e.baseAttack = t[3] * 4.0f * q * 1.67f;
        if (_madeType == 3) {
            e.baseHitrate = t[7] * q * 1.67f;
            e.baseDodge = t[6];
        }
        // Each code here is also the column of the row that holds its value.
        for (int32_t code : center) {
            if (code == 8) Monitor(e, e.attack2, t[8]);
            if (code == 9) Monitor(e, e.hitRate, t[9]);
            if (code == 10) Monitor(e, e.crit, t[10]);
        }
        // These calls take the base values as arguments, so the base stats must be final by now.
        e.IntensifyAttack(e.baseAttack);
        e.IntensifyHitrate(e.baseHitrate);
        e.IntensifyDodge(e.baseDodge);
        e.intensifyCrit = e.baseCrit;
    } else {
        const float f = slot.factor;
        // The defence column loses its fraction before scaling: 120.7 counts as 120, so clothes at
        // quality 1.01 get 1.01 * 1.75 * 120 * 1.67 = 354.2.
        e.baseDefence = q * f * std::trunc(t[4]) * 1.67f;
        e.baseHp = f * t[5] * q * 1.67f;
        for (int32_t code : center) {
            if (code == 11) Monitor(e, e.defence2, t[11]);
            if (code == 12) Monitor(e, e.maxHp2, t[12]);
            if (code == 13) Monitor(e, e.dodge, t[13]);
        }
        e.IntensifyDefence(e.baseDefence);
        e.intensifyHp = e.baseHp;
    }
    // Codes 14, 15 and 16 share column 14, so their value is worked out once. The call runs
    // whichever codes were kept.
    float v = 0;
    Monitor(e, v, t[14]);
    for (int32_t code : down) {
        if (code == 14) e.strongPoint = v;
        if (code == 15) e.staminaPoint = v;
        if (code == 16) e.healthPoint = v;
        if (code == 17) Monitor(e, e.bodyPoint, t[17]);
        if (code == 18) Monitor(e, e.allPoint, t[18]);
    }

    // Name, level and identity.
    e.level = static_cast<float>(base + slot.levelOffset);
    // Must be set before the name, which ends with this word.
    e.type = mq >= 6 ? slot.godWord : slot.word;
    e.madeType = static_cast<float>(_madeType);
    e.nickName = t.Text(2) + e.type;
    e.oldName = e.nickName;
    e.bigtype = 1;
    // Replaces the level set above, slot offset included.
    if (mq >= 6) e.level = static_cast<float>(mq);
    // A state other than OnBody leaves gems out, so the new piece is rated on its own stats.
    GetCe(e, ItemState::MBShop);
    e.id = services::Services().screen().GetID();
    e.use = false;
}

// With quality 1 the row values are used unscaled and every affix of the slot kind is written. On
// an early return nothing reaches the bag.
void Customized(core::Equipment& e, int32_t _madeType, int32_t lv, int32_t made, int32_t suit) {
    (void)suit;
    if (_madeType < 0 || _madeType > 7) {
        engine::Log::Error("reward piece not made: slot " + std::to_string(_madeType) +
                           " is not a gear slot");
        return;
    }
    const EquipmentTables* tables = Tables();
    if (tables == nullptr) return;
    const SlotInfo& slot = kSlots[_madeType];

    if (made == 0) {
        // Without a live role the piece keeps the maker it came with.
        if (core::Player* player = core::LiveRole::Find()) e.madein = player->nickName;
    }
    e.GetQualityName(5);
    e.quality = 1;
    e.ce = 0;
    const GearRow& t = tables->EquipmentRow(lv);
    e.type = slot.fixedWord;
    // Uses lv unrounded, unlike CreatEquipment. For a necklace at 260 this gives 268, and the
    // subtraction near the end leaves 8.
    e.level = static_cast<float>(lv + slot.levelOffset);
    if (_madeType <= 3) {
        if (_madeType == 0 || _madeType == 1) e.baseAttack = t[3];
        if (_madeType == 2) e.baseAttack = t[3] * 4.0f;
        if (_madeType == 3) {
            e.baseHitrate = t[7];
            e.baseDodge = t[6];
        }
        e.attack2 = t[8];
        e.hitRate = t[9];
        e.crit = t[10];
        e.IntensifyAttack(e.baseAttack);
        e.IntensifyHitrate(e.baseHitrate);
        e.IntensifyDodge(e.baseDodge);
        e.intensifyCrit = e.baseCrit;
    } else {
        // For clothes with t[4] = 120.7 the base is 120, and the enhanced defence below is worked
        // out from 2.57 * 120 = 308.4.
        e.baseDefence = std::trunc(t[4]);
        e.baseHp = t[5];
        e.defence2 = t[11];
        e.maxHp2 = t[12];
        e.dodge = t[13];
        // The fixed piece's factor raises its enhanced defence only.
        e.IntensifyDefence(slot.fixedFactor * e.baseDefence);
        e.intensifyHp = e.baseHp;
    }
    e.strongPoint = t[14];
    e.staminaPoint = t[14];
    e.healthPoint = t[14];
    e.bodyPoint = t[17];
    e.allPoint = t[18];
    e.madeType = static_cast<float>(_madeType);
    e.nickName = t.Text(2) + e.type;
    e.oldName = e.nickName;
    e.bigtype = 1;
    GetCe(e, ItemState::MBShop);
    // Every caller passes level 260 for the stats of that row, worn from level 0 to 8.
    e.level -= 260;
    e.id = services::Services().screen().GetID();
    e.use = false;
    // The piece must be complete, id included, before it is handed over. Without a live bag it is
    // still filled in for the caller.
    if (Knapsack* bag = services::Services().Live<Knapsack>()) bag->AddEquipment(e, true);
}

// Slots count from 0 and the fields from 1, so slot 4 gives E5hole. The pointer refers into the
// player record and is valid only as long as that record.
const std::vector<core::Item>* SlotHoles(const core::BasePlayer& player, int32_t slot) {
    switch (slot) {
        case 0:
            return &player.E1hole;
        case 1:
            return &player.E2hole;
        case 2:
            return &player.E3hole;
        case 3:
            return &player.E4hole;
        case 4:
            return &player.E5hole;
        case 5:
            return &player.E6hole;
        case 6:
            return &player.E7hole;
        case 7:
            return &player.E8hole;
        case 8:
            return &player.E9hole;
        case 9:
            return &player.E10hole;
        case 10:
            return &player.E11hole;
        case 11:
            return &player.E12hole;
        default:
            return nullptr;
    }
}

void GetCe(core::Equipment& e, ItemState itemstate) { GetCe(e, itemstate, core::LiveRole::Find()); }

// Starts from zero each time, so repeated calls do not add up. allPoint enters all four point
// terms, which makes one point of it worth 3 * 2.22 + 5 = 11.66.
void GetCe(core::Equipment& e, ItemState itemstate, const core::BasePlayer* owner) {
    float ce = 0.05f * (e.intensifyHp + e.maxHp2);
    ce += 2.22f * (e.allPoint + e.healthPoint);
    ce += 5.0f * (e.allPoint + e.bodyPoint);
    ce += 2.22f * (e.allPoint + e.strongPoint);
    ce += 2.22f * (e.allPoint + e.staminaPoint);
    ce += 0.27f * (e.IntensifyAttack() + e.attack2);
    ce += 0.27f * (e.IntensifyDefence() + e.defence2);
    ce += 0.25f * (e.IntensifyHitrate() + e.hitRate);
    ce += 33.33f * (e.intensifyCrit + e.crit);
    ce += 0.74f * (e.IntensifyDodge() + e.dodge);
    // Stored before the gem loop because GetGemCe adds to this field.
    e.ce = ce;
    // madeType is a float, and converting NaN to an integer is undefined, so it is ruled out
    // before the cast below.
    if (itemstate != ItemState::OnBody || owner == nullptr || std::isnan(e.madeType)) return;
    const std::vector<core::Item>* holes = SlotHoles(*owner, static_cast<int32_t>(e.madeType));
    if (holes == nullptr) return;
    // Only the first four holes count, even if the list is longer.
    for (std::size_t i = 0; i < holes->size() && i < 4; ++i) {
        GetGemCe(e, (*holes)[i].nickName, (*holes)[i].hole1, owner);
    }
}

// Adds to the current ce, so it belongs after the base sum, once per gem. A name that matches no
// kind has factor 0 and adds nothing.
void GetGemCe(core::Equipment& e, std::string_view nick, float value,
              const core::BasePlayer* owner) {
    struct Kind {
        std::vector<std::string_view> names;
        float factor;
    };
    // Names are matched as substrings, so a gem's name may carry other text around them. The first
    // matching kind wins.
    static const Kind kKinds[] = {
        {{"生命宝"}, 0.05f},
        {{"体力宝"}, 2.22f},
        {{"身法宝"}, 5.0f},
        {{"力量宝", "耐力宝"}, 2.22f},
        {{"攻击宝", "防御宝"}, 0.27f},
        {{"金攻石", "木攻石", "水攻石", "火攻石", "土攻石"}, 2.22f},
        {{"金防石", "木防石", "水防石", "火防石", "土防石"}, 3.04f},
        {{"命中宝"}, 0.25f},
        {{"暴击宝"}, 33.33f},
        {{"闪避宝"}, 0.74f},
        {{"金晶石", "木晶石", "水晶石", "火晶石", "土晶石"}, 2.86f},
    };
    float factor = 0;
    for (const Kind& kind : kKinds) {
        bool hit = std::any_of(kind.names.begin(), kind.names.end(), [&](std::string_view n) {
            return nick.find(n) != std::string_view::npos;
        });
        if (hit) {
            factor = kind.factor;
            break;
        }
    }
    float manual = owner != nullptr ? owner->heart9.CurrentLevel() : 0.0f;
    // A 攻击宝 of value 100 with the manual at level 20 adds 100 * 0.27 * 1.2 = 32.4; without an
    // owner it adds 27.
    e.ce += value * factor * (1.0f + 0.01f * manual);
}

}  // namespace items
