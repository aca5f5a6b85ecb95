/*
 * Rebuilds four special pieces of worn gear from table rows and puts them on the player. The
 * treasure takes its row from the player's level and a factor from stars and plus level; the other
 * three share one builder that differs by a small record per kind. Both paths fill a fresh piece
 * and end in Wear, which stores it in its slot and then runs GetCe on it. When the tables are not
 * available, the error is logged and the worn gear stays as it was.
 */
#include "items/unique_gear.hpp"

#include <string>

#include "core/records/player.hpp"
#include "engine/services/log.hpp"
#include "items/equipment_make.hpp"
#include "items/equipment_tables.hpp"
#include "data/services/game_services.hpp"

namespace items {

namespace {

// A null result means the failure is already logged, so callers just return without reporting it
// again.
const EquipmentTables* Tables() {
    std::string error;
    const EquipmentTables* tables = EquipmentTables::Current(&error);
    if (tables == nullptr) engine::Log::Error("special piece not rebuilt: " + error);
    return tables;
}

enum class Special { HiddenWeapon, Fashion, Mount };

// What sets one kind apart in BuildSpecial. Each kind has its own block of ten rows for both stats
// and names: 2 to 11 for the hidden weapon, 12 to 21 for fashion and 22 to 31 for the mount.
struct SpecialInfo {
    int32_t slot;
    const char* type;
    int32_t rowBase;           // stat row lv / 10 + rowBase up to level 100
    int32_t rowCap;            // stat row above level 100
    int32_t nameBase;          // name row lv / 100 + nameBase below level 1000
    const char* bandNames[9];  // names from level 1000, one per thousand
};

// The records are static, so the returned reference stays valid after the call. The return after
// the switch covers a value outside the enumerators.
const SpecialInfo& Info(Special kind) {
    static const SpecialInfo kHidden{11,
                                     "暗器",
                                     1,
                                     11,
                                     2,
                                     {"火龙镖", "飞蝗石", "龙须针", "飞天神爪", "诸葛神弩",
                                      "阎王贴", "佛怒唐莲", "菩提血", "观音泪"}};
    static const SpecialInfo kFashion{8,
                                      "时装",
                                      11,
                                      21,
                                      12,
                                      {"仙羽凝月", "翠竹悠悠", "紫陌红尘", "春风余雪", "雪羽霜衣",
                                       "才子佳人", "仙侣情缘", "清风怡江", "骷髅战甲"}};
    static const SpecialInfo kMount{9,
                                    "坐骑",
                                    21,
                                    31,
                                    22,
                                    {"天河灵鹊", "烈火金刚", "沧海龙驹", "碧甲玄龟", "紫玉灵猫",
                                     "鬼马龙舟", "旋转木马", "应龙幻魂", "九州神龙"}};
    switch (kind) {
        case Special::HiddenWeapon:
            return kHidden;
        case Special::Fashion:
            return kFashion;
        case Special::Mount:
            return kMount;
    }
    return kHidden;
}

void Wear(core::Player& player, int32_t slot, core::Equipment piece) {
    // Grows a short list so that the slot index is valid and keeps the pieces already there. It
    // has to come before the reference is taken, since a resize can move the elements.
    if (player.equipmentlist.size() < 13) player.equipmentlist.resize(13);
    core::Equipment& worn = player.equipmentlist[static_cast<std::size_t>(slot)];
    worn = std::move(piece);
    // Works on the piece stored in the list, because the local one has been moved from by now.
    GetCe(worn, ItemState::OnBody, &player);
}

void BuildSpecial(core::Player& player, int32_t lv, Special kind) {
    if (lv < 10) return;
    const EquipmentTables* tables = Tables();
    if (tables == nullptr) return;
    const SpecialInfo& info = Info(kind);

    // Level 10 of the hidden weapon reads row 2 and level 100 reads row 11, which is also the cap,
    // so higher levels stay on that row and grow by the factor alone.
    const int32_t statRow = lv <= 100 ? lv / 10 + info.rowBase : info.rowCap;
    const GearRow& t = tables->SpecialBase2Row(statRow);
    // The factor is 1 up to level 100 and then follows the level: 1.21 at 110 and 11 at 1000.
    const float g = lv <= 100 ? 1.0f : 0.011f * static_cast<float>(lv);

    core::Equipment p;
    if (lv < 1000) {
        p.nickName = tables->SpecialBase2Row(lv / 100 + info.nameBase).Text(2);
        // The tens digit of the level becomes the plus number: a hidden weapon of level 250 takes
        // its name from row 4 with "+5" in front. Levels up to 90 show no plus.
        if (lv >= 91) p.nickName = "+" + std::to_string((lv / 10) % 10) + p.nickName;
    } else {
        int32_t band = lv / 1000;
        // Levels 1000 to 1999 take the first name, and from 9000 on the ninth is kept, so the
        // index stays inside the nine names.
        if (band > 9) band = 9;
        p.nickName = info.bandNames[band - 1];
    }

    // Terms without the factor are fixed amounts from the row; only the multiplied ones grow past
    // level 100. Stats a kind does not set keep the defaults of a new piece.
    switch (kind) {
        case Special::HiddenWeapon:
            p.attack2 = g * t[3];
            p.hitRate = t[7] + g * t[9];
            p.defence2 = g * t[11];
            p.maxHp2 = g * t[12];
            p.dodge = t[6] + g * t[13];
            break;
        case Special::Fashion:
            p.defence2 = t[4] + g * t[11];
            p.maxHp2 = t[5] + g * t[12];
            p.dodge = g * t[13];
            p.critRisistance = g * t[33];
            break;
        case Special::Mount:
            p.attack2 = t[3] + g * t[8];
            p.hitRate = g * t[9];
            p.crit = g * t[10];
            p.critRisistance = g * t[33];
            break;
    }
    p.strongPoint = g * t[14];
    p.healthPoint = g * t[15];
    p.staminaPoint = g * t[16];
    p.bodyPoint = g * t[17];
    p.allPoint = g * t[18];

    // Uses the same tens digit as the plus number, so level 250 passes 5.
    p.GetQualityName((lv / 10) % 10);
    p.level = static_cast<float>(lv);
    p.madeType = static_cast<float>(info.slot);
    p.type = info.type;
    p.bigtype = 1;
    p.id = services::Services().screen().GetID();
    p.use = true;
    Wear(player, info.slot, std::move(p));
}

}  // namespace

void BaseEquipmentInit(core::Player& player, bool clear) {
    const EquipmentTables* tables = Tables();
    if (tables == nullptr) return;
    // The row lies one past the level, so level 25 reads row 26.
    const GearRow& t = tables->SpecialBaseRow(static_cast<int32_t>(player.level) + 1);
    // Comes after the table check, so a failed load empties nothing. Only the treasure is put back
    // here, so the other pieces have to be rebuilt after this call, not before.
    if (clear) {
        player.equipmentlist.assign(13, core::Equipment());
    }

    static constexpr float kStarFactor[10] = {1,    1.1f, 1.2f, 1.35f, 1.5f,
                                              1.7f, 1.9f, 2.2f, 2.5f,  2.9f};
    const auto stars = static_cast<int32_t>(player.artifact);
    const auto plus = static_cast<int32_t>(player.artifact2);
    // The star number is the index: 3 stars give 1.35. No stars, or a number outside 1 to 9, give
    // a factor of 1.
    float b = stars >= 1 && stars <= 9 ? kStarFactor[stars] : 1.0f;
    std::string prefix;
    if (plus > 0) {
        prefix = "+" + std::to_string(plus);
        // A plus level replaces the star factor instead of adding to it: 4 stars at +2 give 1.16 +
        // 5.8 = 6.96. At +1 with no stars the result is 2.9, the same as nine stars without a
        // plus.
        b = 0.29f * static_cast<float>(stars) + 2.9f * static_cast<float>(plus);
    }

    core::Equipment p;
    // The level comes from the table row, not from the player.
    p.level = t[0];
    p.nickName = prefix + t.Text(2);
    p.attack2 = b * t[8];
    p.hitRate = b * t[9];
    p.crit = b * t[10];
    p.defence2 = b * t[11];
    p.maxHp2 = b * t[12];
    p.dodge = b * t[13];
    p.strongPoint = b * t[14];
    p.healthPoint = b * t[15];
    p.bodyPoint = b * t[17];
    p.staminaPoint = b * t[16];
    p.allPoint = b * t[18];
    p.critTime = b * t[19];
    p.hpPercent = b * t[21];
    p.critRisistance = b * t[33];
    p.GetQualityName(stars);
    p.madeType = 10;
    p.type = "法宝";
    p.bigtype = 1;
    p.id = services::Services().screen().GetID();
    p.use = true;
    Wear(player, 10, std::move(p));
}

void BaseHiddenWeapon(core::Player& player, int32_t lv) {
    BuildSpecial(player, lv, Special::HiddenWeapon);
}

void BaseArmor(core::Player& player, int32_t lv) { BuildSpecial(player, lv, Special::Fashion); }

void BaseMounts(core::Player& player, int32_t lv) { BuildSpecial(player, lv, Special::Mount); }

}  // namespace items
