// The partner's equipment actions over its record and bag: selling and recycling with the
// red pieces' stones, the decompose flags, the star-up's cost (never below the base) and
// payment, the reforge by partner level with the table's last band, wearing, the lock and
// the two gates.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/text.hpp"
#include "engine/services/random.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "partner/equipment_actions.hpp"

namespace {

using Kind = partner::Told::Kind;

std::vector<std::string> PackagedRows(const char* table) {
    // A table that cannot be opened raises no error here. The text stays empty, and the tests that
    // index the rows are the first to notice.
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + table + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    // '&' parts the rows. The fields within a row are parted by '^', which the tests split where
    // they need one.
    return core::SplitCopies(text.str(), '&');
}

core::Item2 Stack(const std::string& id, const std::string& nick, int64_t count, int q = 4) {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = q;
    return s;
}

core::Equipment2 Piece(const std::string& id, const std::string& area, int32_t level, int quality,
                       const std::string& nick = "精钢") {
    core::Equipment2 e;
    e.id = id;
    e.area = area;
    e.level = level;
    e.quality = quality;
    // The area is appended to the name, so a default sword is called "精钢长剑".
    e.nick = nick + area;
    return e;
}

// A partner of `level` with twelve empty slots, a bag and the packaged equipment table.
struct World {
    explicit World(int32_t level) {
        partner.level = level;
        // Twelve default pieces stand for empty slots. An empty slot is recognised by its empty
        // `nick`, as the wearing test checks.
        partner.equipList.resize(12);
        partner.strongList.assign(12, 0);
    }
    services::PartnerBag bag;
    core::PlayerCopy partner;
    std::vector<std::string> rows = PackagedRows("A_New_Config/Equipment");
    // The fixed seed keeps the rolls of the reforge repeatable from run to run.
    engine::SeededRandom random{7};
    // Declared last because it is built from the members above. It works on this object's own bag
    // and partner, so the level set later in the constructor is seen through it, and a copied
    // `World` would still act on the first one's data.
    partner::PieceWorld world{bag,
                              partner,
                              rows,
                              [](std::string_view id) -> std::optional<core::Item2> {
                                  // A pattern for a new stack: the name and quality matter, and
                                  // the count is left at 0. When the bag holds no such stone, the
                                  // toast about added items takes its name and colour from here.
                                  if (id == "70205") return Stack("70205", "升星石", 0);
                                  if (id == "70202") return Stack("70202", "重铸石", 0, 3);
                                  return std::nullopt;
                              },
                              &random,
                              0};
    int64_t Held(const std::string& id) {
        const core::Item2* s = partner::GetBagItem(bag, id);
        return s ? s->count : 0;
    }
};

TEST(PartnerEquipmentActions, SellingPaysQualityTimesLevelAndRedPiecesStones) {
    // The pay is level times quality, 294 * 5 = 1470. Quality 5 also gives a star stone for each
    // full hundred strictly below the level: 294 has 100 and 200 below it and gives 2, while 200
    // has just 100 and gives 1.
    const struct {
        int32_t level;
        int quality;
        float lingshi;
        int64_t stones;
    } kCases[] = {{150, 5, 750, 1}, {294, 5, 1470, 2}, {980, 5, 4900, 9},
                  {199, 5, 995, 1}, {200, 5, 1000, 1}, {300, 4, 1200, 0}};
    for (const auto& c : kCases) {
        // A fresh world for each case keeps the pay and stones of one sale out of the next.
        World w(100);
        const core::Equipment2 e = Piece("E1", "长剑", c.level, c.quality);
        // The piece to sell stands second, so removing by position instead of by id would take the
        // wrong one.
        w.bag.equipmentlist = {Piece("E0", "战靴", 10, 1), e};
        const partner::Told told = partner::Sell(w.world, e);
        EXPECT_TRUE(told.done) << c.level;
        EXPECT_FLOAT_EQ(w.partner.lingshi, c.lingshi) << c.level;
        EXPECT_EQ(w.Held("70205"), c.stones) << c.level;
        ASSERT_EQ(w.bag.equipmentlist.size(), 1u);
        EXPECT_EQ(w.bag.equipmentlist[0].id, "E0");
        const std::vector<std::string> toasts = told.Of(Kind::Toast);
        ASSERT_FALSE(toasts.empty());
        std::string expected = partner::GetQualityColor(e) + "已经被回收，获得" +
                               std::to_string(static_cast<int>(c.lingshi)) + "V币";
        // The clause about stones is left out when there are none, as for the piece of quality 4.
        if (c.stones)
            expected +=
                "，红色装备额外获得" + std::to_string(c.stones) + "个<color=#3DFF00>升星石</color>";
        EXPECT_EQ(toasts.back(), expected);
    }
}

TEST(PartnerEquipmentActions, SellingRefusesLockedAndMissingPieces) {
    World w(100);
    core::Equipment2 locked = Piece("E1", "长剑", 150, 5);
    locked.lockItem = true;
    w.bag.equipmentlist = {locked};
    // The refusals must come before any change. The checks below find the bag, the money and the
    // stones as they were.
    EXPECT_EQ(partner::Sell(w.world, locked).LastTip(), "此装备已经上锁，无法出售");
    EXPECT_EQ(partner::Sell(w.world, Piece("E9", "长剑", 150, 5)).LastTip(), "不存在的装备");
    EXPECT_EQ(w.bag.equipmentlist.size(), 1u);
    EXPECT_EQ(w.partner.lingshi, 0);
    EXPECT_TRUE(w.bag.itemlist.empty());
}

TEST(PartnerEquipmentActions, RecyclingAQuality) {
    World w(100);
    core::Equipment2 kept = Piece("E3", "战盔", 500, 5);
    // A locked piece survives although its quality matches.
    kept.lockItem = true;
    w.bag.equipmentlist = {Piece("E1", "长剑", 150, 5), Piece("E2", "戒指", 300, 5), kept,
                           Piece("E4", "铠甲", 300, 4)};
    partner::Told told = partner::Clear(w.world, 5);
    // E1 pays 150 * 5 = 750 and E2 300 * 5 = 1500, together 2250. Their stones are 1 + 2 = 3, by
    // the same rule as a single sale.
    EXPECT_FLOAT_EQ(w.partner.lingshi, 2250);
    EXPECT_EQ(w.Held("70205"), 3);
    ASSERT_EQ(w.bag.equipmentlist.size(), 2u);
    EXPECT_EQ(w.bag.equipmentlist[0].id, "E3");
    EXPECT_EQ(w.bag.equipmentlist[1].id, "E4");
    std::vector<std::string> toasts = told.Of(Kind::Toast);
    // The stones are added once for the whole lot, so there is one toast for them and not one for
    // each piece.
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[0], "增加了 3 个 <color=#FFFF00>升星石</color>");
    EXPECT_EQ(toasts[1], "红色装备额外获得3个<color=#3DFF00>升星石</color>");
    EXPECT_EQ(toasts[2], "共回收2件装备，获得V币*2250");

    // Nothing of that quality: still paid (0) and told.
    told = partner::Clear(w.world, 2);
    // With no stones to give, both of the toasts about them are left out.
    EXPECT_EQ(told.Of(Kind::Toast), std::vector<std::string>{"共回收0件装备，获得V币*0"});
    EXPECT_EQ(w.bag.equipmentlist.size(), 2u);
    EXPECT_FLOAT_EQ(w.partner.lingshi, 2250);

    // A number that is no quality is refused with a tip and nothing is sold.
    told = partner::Clear(w.world, 999);
    EXPECT_EQ(told.LastTip(), "暂未开放");
    EXPECT_FALSE(told.done);
}

TEST(PartnerEquipmentActions, DecomposeFlags) {
    core::PlayerCopy p;
    // The index is one below the quality: 4 stands for red, which is quality 5 in the selling
    // tests.
    partner::Told on = partner::SetClearEquipment(p, 4, true);
    EXPECT_TRUE(p.log.clearlist[4]);
    EXPECT_EQ(on.Of(Kind::Toast)[0], "设置成功，系统将会自动分解所有红色品质的装备");
    partner::Told off = partner::SetClearEquipment(p, 0, false);
    EXPECT_FALSE(p.log.clearlist[0]);
    EXPECT_EQ(off.Of(Kind::Toast)[0], "取消成功，系统将不会自动分解所有绿色品质的装备");
    // There are five flags, 0 to 4. An index of 5 is refused and does not lengthen the list.
    EXPECT_FALSE(partner::SetClearEquipment(p, 5, true).done);
    EXPECT_EQ(p.log.clearlist.size(), 5u);
}

TEST(PartnerEquipmentActions, StarUpCostIsNeverBelowTheBase) {
    // The base is 10 + 5 * star and the factor is level / 100 - 1 in whole numbers. Star 3 at
    // level 300 gives 25 * 2 = 50, and star 5 at level 450 gives 35 * 3 = 105. At level 199 the
    // factor is 0, so the base of 10 is charged.
    const struct {
        int32_t star, level;
        int64_t cost;
    } kCases[] = {{3, 300, 50},
                  {0, 200, 10},
                  {0, 299, 10},
                  {5, 450, 105},
                  {1, 1000, 135},
                  // Below level 200 the level factor would be 0 or negative.
                  {0, 199, 10},
                  {2, 100, 20},
                  {4, 50, 30},
                  {0, 0, 10}};
    for (const auto& c : kCases)
        EXPECT_EQ(partner::StarCost(c.star, c.level), c.cost) << c.star << " " << c.level;

    core::PlayerCopy p;
    // The gate looks at the partner's level. The piece's own level of 300 does not help.
    p.level = 199;
    EXPECT_EQ(partner::AskUpStar(p, Piece("E1", "长剑", 300, 5)).refusal, "200级开放装备升星");
    p.level = 200;
    core::Equipment2 e = Piece("E1", "长剑", 300, 5);
    e.star = 3;
    partner::StarAsk ask = partner::AskUpStar(p, e);
    EXPECT_EQ(ask.cost, 50);
    EXPECT_EQ(ask.question,
              "是否消耗 50 颗升星石提升装备星级，更换装备后，星级不会继承，也不会返还材料");
    // Six is the highest star and has a text of its own. A number above it is reported as an
    // unexpected value.
    e.star = 6;
    EXPECT_EQ(partner::AskUpStar(p, e).refusal, "星级已经升至最高！");
    e.star = 7;
    EXPECT_EQ(partner::AskUpStar(p, e).refusal, "意外的参数7");
}

TEST(PartnerEquipmentActions, StarUpPaysOnlyForAStar) {
    World w(250);
    const core::Equipment2 bagPiece = Piece("E1", "长剑", 300, 5);
    w.bag.equipmentlist = {bagPiece};
    w.bag.itemlist = {Stack("70205", "升星石", 25)};

    // Too few stones: told, nothing paid.
    partner::Told told = partner::UpStar(w.world, bagPiece, 30);
    // `UpStar` charges the cost it is handed and does not work it out again: `StarCost(0, 300)`
    // would be 20, yet 30 is demanded here and 10 is accepted further down.
    EXPECT_EQ(told.LastTip(), "需要消耗 30 颗升星石提升此装备星级");
    EXPECT_EQ(w.Held("70205"), 25);

    told = partner::UpStar(w.world, bagPiece, 20);
    EXPECT_TRUE(told.done);
    EXPECT_EQ(w.Held("70205"), 5);
    // The star goes to the piece in the bag. `bagPiece` is a separate copy that just tells which
    // piece is meant.
    EXPECT_EQ(w.bag.equipmentlist[0].star, 1);
    // A piece of level 300 takes row 300 / 10 = 30, and field 8 of that row is the attack a sword
    // gains.
    const std::string attack = core::SplitCopies(w.rows[30], '^')[8];
    EXPECT_EQ(told.Of(Kind::Toast).back(),
              "升星成功，当前星级为<color=red>1星</color>\n<color=red>成功增加一条词缀：攻击+" +
                  attack + "</color>");

    // A worn piece is found first; the special slots are refused.
    w.bag.itemlist = {Stack("70205", "升星石", 100)};
    w.partner.equipList[0] = Piece("W1", "长剑", 300, 5);
    w.partner.equipList[10] = Piece("W11", "暗器", 300, 5);
    // The piece is worn and not in the bag, so the lookup has to cover the slots as well.
    EXPECT_TRUE(partner::UpStar(w.world, w.partner.equipList[0], 10).done);
    EXPECT_EQ(w.partner.equipList[0].star, 1);
    EXPECT_EQ(partner::UpStar(w.world, w.partner.equipList[10], 10).LastTip(),
              "特殊装备暂时不支持升星");
    // 100 less the 10 for the worn sword: the refused special piece cost nothing.
    EXPECT_EQ(w.Held("70205"), 90);

    // Gone, or six stars by now though the view showed five: nothing paid.
    EXPECT_FALSE(partner::UpStar(w.world, Piece("E9", "长剑", 300, 5), 10).done);
    // The piece in the bag has six stars while the copy passed in says five. The check must read
    // the one in the bag, or a seventh star would be paid for.
    w.bag.equipmentlist[0].star = 6;
    core::Equipment2 shown = w.bag.equipmentlist[0];
    shown.star = 5;
    EXPECT_EQ(partner::UpStar(w.world, shown, 10).LastTip(), "星级已经升至最高！");
    EXPECT_EQ(w.Held("70205"), 90);
}

TEST(PartnerEquipmentActions, StarsOfAPieceAboveTheTableTakeItsLastRow) {
    const std::vector<std::string> rows = PackagedRows("A_New_Config/Equipment");
    // A level of 10 * rows + 70 leads to an index seven past the row count, so reading it directly
    // would run off the table.
    core::Equipment2 e = Piece("E1", "长剑", static_cast<int32_t>(rows.size()) * 10 + 70, 5);
    const partner::StarResult star = partner::AddStar(e, rows);
    ASSERT_FALSE(star.refused) << star.text;
    EXPECT_EQ(e.star, 1);
    // The piece starts without attack, so its new value is exactly what the last row gives.
    EXPECT_EQ(e.attack, std::stof(core::SplitCopies(rows.back(), '^')[8]));
}

TEST(PartnerEquipmentActions, ReforgeByPartnerLevel) {
    // `stones` is what the bag holds and `spent` what the reforge takes. The two differ in the
    // cases at 150 and 199, where one must be held and none is used.
    const struct {
        int32_t partnerLevel, pieceLevel;
        int64_t stones, spent;
        int32_t newLevel;
    } kCases[] = {
        {250, 260, 3, 1, 260},    // one stone, the piece ten levels above
        {285, 300, 3, 1, 300},    // the band 280-299 adds ten more
        {150, 150, 1, 0, 150},    // the stone held, none spent
        {199, 200, 1, 0, 190},    // up to 199 no stone and no margin
        {999, 1200, 9, 8, 1000},  // past the table's last row: its last band
    };
    for (const auto& c : kCases) {
        World w(c.partnerLevel);
        const core::Equipment2 old = Piece("E1", "戒指", c.pieceLevel, 2);
        // The old piece stands last, so the new one is found at index 1 and E0 must stay untouched
        // before it.
        w.bag.equipmentlist = {Piece("E0", "长剑", 10, 1), old};
        w.bag.itemlist = {Stack("70202", "重铸石", c.stones, 3)};
        const partner::Told told = partner::Reforge(w.world, old);
        ASSERT_TRUE(told.done) << c.partnerLevel << ": " << told.LastTip();
        EXPECT_EQ(w.Held("70202"), c.stones - c.spent) << c.partnerLevel;
        ASSERT_EQ(w.bag.equipmentlist.size(), 2u);
        const core::Equipment2& fresh = w.bag.equipmentlist[1];
        EXPECT_EQ(fresh.level, c.newLevel) << c.partnerLevel;
        EXPECT_EQ(fresh.area, "戒指");
        // The old piece has quality 2: the new one is red and does not inherit it.
        EXPECT_EQ(fresh.quality, 5);
        // The mark records the level of the piece that was given up, not that of the new one.
        EXPECT_EQ(fresh.made, "重铸" + std::to_string(c.pieceLevel));
        EXPECT_NE(fresh.id, old.id);
        EXPECT_EQ(told.LastTip(), "重铸成功！" + partner::GetQualityColor(old) + "重铸为" +
                                      partner::GetQualityColor(fresh));
    }
    // 285 is cut down to 280, then gains ten, and its band adds ten more. At 279 the band does not
    // apply, so 270 + 10 = 280.
    EXPECT_EQ(partner::ReforgeLevel(285), 300);
    EXPECT_EQ(partner::ReforgeLevel(279), 280);
    EXPECT_EQ(partner::ReforgeLevel(910), 1000);
}

TEST(PartnerEquipmentActions, ReforgeRefusals) {
    World w(250);
    // The two pieces fail for different reasons: 50 is below the least level of 60, and 259 is one
    // short of the partner's 250 plus ten.
    const core::Equipment2 low = Piece("E1", "戒指", 50, 2);
    const core::Equipment2 near = Piece("E2", "戒指", 259, 2);
    w.bag.equipmentlist = {low, near};
    EXPECT_NE(partner::Reforge(w.world, low).LastTip().find("60级以上的装备可重铸"),
              std::string::npos);
    // The missing stone is reported first, although this piece would also fail on its level. That
    // second reason appears once a stone is in the bag.
    EXPECT_EQ(partner::Reforge(w.world, near).LastTip(),
              "重铸需要1个重铸石，装备每100级增加1个消耗");
    w.bag.itemlist = {Stack("70202", "重铸石", 1, 3)};
    EXPECT_EQ(partner::Reforge(w.world, near).LastTip(), "被重铸的装备至少要超过角色等级10级");
    // A piece that is no longer in the bag: silently nothing.
    const partner::Told gone = partner::Reforge(w.world, Piece("E9", "戒指", 400, 2));
    EXPECT_FALSE(gone.done);
    EXPECT_TRUE(gone.said.empty());
    // At level 150 the stone must be held though none is spent.
    World none(150);
    none.bag.equipmentlist = {Piece("E1", "戒指", 160, 2)};
    EXPECT_EQ(partner::Reforge(none.world, none.bag.equipmentlist[0]).LastTip(),
              "重铸需要0个重铸石，装备每100级增加1个消耗");
    EXPECT_EQ(w.bag.equipmentlist.size(), 2u);
    EXPECT_EQ(w.Held("70202"), 1);
    // None of the refusals counts as a piece made.
    EXPECT_EQ(w.partner.log.makeECount, 0);
}

TEST(PartnerEquipmentActions, Wearing) {
    World w(100);
    const core::Equipment2 sword = Piece("E1", "长剑", 100, 3);
    core::Equipment2 relieved = Piece("E2", "长剑", 120, 4, "玄铁");
    // The relief lowers the level asked for: 120 - 20 = 100, which a partner of level 100 just
    // meets.
    relieved.lvReduce = 20;
    const core::Equipment2 heavy = Piece("E3", "战靴", 120, 4);
    w.bag.equipmentlist = {sword, relieved, heavy};

    // Into the empty slot: the placeholder goes, nothing comes back.
    partner::Told told = partner::Wear(w.world, sword);
    EXPECT_TRUE(told.done);
    EXPECT_TRUE(told.said.empty());
    // A sword goes to slot 0. The slot follows from the piece's area, as the boots' slot 7 further
    // down does.
    EXPECT_EQ(w.partner.equipList[0].id, "E1");
    EXPECT_EQ(w.bag.equipmentlist.size(), 2u);
    EXPECT_EQ(partner::BagCounter(w.bag, w.partner), "背包：2/100");

    // Over the worn sword (level 120 less its relief of 20): the sword returns.
    told = partner::Wear(w.world, relieved);
    EXPECT_EQ(w.partner.equipList[0].id, "E2");
    ASSERT_EQ(w.bag.equipmentlist.size(), 2u);
    // The piece taken off is appended to the end of the bag, behind the boots.
    EXPECT_EQ(w.bag.equipmentlist[1].id, "E1");
    EXPECT_EQ(
        told.Of(Kind::Chat),
        std::vector<std::string>{"已将替换下来的" + partner::GetQualityColor(sword) + "放至背包"});

    // Above the partner's level: refused with the piece's own level.
    told = partner::Wear(w.world, heavy);
    // The level check comes before any move, so the boots stay in the bag and their slot stays
    // empty.
    EXPECT_EQ(told.LastTip(), "角色需要120才能穿戴此装备");
    EXPECT_EQ(w.partner.equipList[7].nick, "");
    // No longer in the bag: silently nothing.
    EXPECT_TRUE(partner::Wear(w.world, relieved).said.empty());
    EXPECT_EQ(w.bag.equipmentlist.size(), 2u);
}

TEST(PartnerEquipmentActions, LockAndGates) {
    services::PartnerBag bag;
    bag.equipmentlist = {Piece("E1", "长剑", 100, 3)};
    // The text returned is the label for the next action: once the piece is locked the button
    // offers to unlock it.
    EXPECT_EQ(partner::Lock(bag, bag.equipmentlist[0]), "解锁");
    EXPECT_TRUE(bag.equipmentlist[0].lockItem);
    EXPECT_EQ(partner::Lock(bag, bag.equipmentlist[0]), "上锁");
    EXPECT_FALSE(bag.equipmentlist[0].lockItem);
    // A piece that is not in the bag gives no label, which tells the caller that nothing was
    // switched.
    EXPECT_EQ(partner::Lock(bag, Piece("W1", "长剑", 100, 3)), std::nullopt);

    core::PlayerCopy p;
    p.strongList.assign(12, 0);
    const core::Equipment2 helm = Piece("W2", "战盔", 100, 3);
    p.level = 79;
    EXPECT_EQ(partner::StrongGate(p, helm).refusal, "80级开启装备强化功能");
    p.level = 80;
    EXPECT_TRUE(partner::StrongGate(p, helm).refusal.empty());
    // The gate reads the level of the slot that belongs to the given piece, and index 1 is the
    // helm's.
    p.strongList[1] = 30;
    const partner::Gate top = partner::StrongGate(p, helm);
    EXPECT_EQ(top.refusal, "<color=red>强化等级已达上限</color>");
    // This refusal is to be shown as a toast, which the caller learns from the flag.
    EXPECT_TRUE(top.toast);
    p.level = 14;
    EXPECT_EQ(partner::GemGate(p).refusal, "15级开启宝石功能");
    p.level = 15;
    EXPECT_TRUE(partner::GemGate(p).refusal.empty());
}

}  // namespace
