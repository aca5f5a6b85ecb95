// The partner's rules over its records: the bag's one grant and spend path with its logs
// and refusals, the two bag strings through the role save (a "#" in a text, a piece that
// does not read among good ones, a string that does not decode), the new-partner marker,
// and the equipment pieces: rolls at their bounds, the magic treasure from the packaged
// table, combat power and the star upgrade.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/player.hpp"
#include "core/save/save_strings.hpp"
#include "core/text/text.hpp"
#include "engine/services/random.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "tests/partner/partner_test_support.hpp"

namespace {

using partnertest::PackagedRows;
using partnertest::Stack;

// --- The bag's grant and spend path ----------------------------------------------------

TEST(PartnerBag, GrantsAndSpends) {
    services::PartnerBag bag;
    core::PlayerCopy pc;
    const core::Item2 stone = Stack("70101", "九天魔晶");

    partner::Change c = partner::AddItem(bag, pc, stone, 30, "魔晶");
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.toast, "增加了 30 个 魔晶");
    ASSERT_EQ(bag.itemlist.size(), 1u);
    EXPECT_EQ(bag.itemlist[0].count, 30);
    EXPECT_EQ(bag.itemlist[0].bigType, "材料");

    // A grant into the stack keeps the stack's own fields.
    core::Item2 renamed = stone;
    renamed.bigType = "其他";
    c = partner::AddItem(bag, pc, renamed, 5, "魔晶");
    EXPECT_EQ(c.toast, "获得了 5 个 魔晶");
    EXPECT_EQ(bag.itemlist[0].count, 35);
    EXPECT_EQ(bag.itemlist[0].bigType, "材料");

    c = partner::AddItem(bag, pc, stone, -15, "魔晶");
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.toast, "消耗了 15 个 魔晶");
    EXPECT_EQ(bag.itemlist[0].count, 20);

    // A zero on a held stack changes no count and logs the name as spent.
    c = partner::AddItem(bag, pc, stone, 0, "魔晶");
    EXPECT_EQ(c.toast, "获得了 0 个 魔晶");
    EXPECT_EQ(bag.itemlist[0].count, 20);

    ASSERT_EQ(pc.logadd.size(), 1u);
    EXPECT_EQ(pc.logadd[0].count, 35);
    ASSERT_EQ(pc.logreduce.size(), 1u);
    EXPECT_EQ(pc.logreduce[0].count, -15);

    // Spending exactly what is held empties the stack: it leaves the list.
    c = partner::AddItem(bag, pc, stone, -20, "魔晶");
    EXPECT_TRUE(c.done);
    EXPECT_TRUE(bag.itemlist.empty());
    EXPECT_EQ(partner::GetBagItem(bag, "70101"), nullptr);
}

TEST(PartnerBag, SpendingMoreThanHeldIsRefusedAndChangesNothing) {
    services::PartnerBag bag;
    core::PlayerCopy pc;
    const core::Item2 stone = Stack("70101", "九天魔晶");
    partner::AddItem(bag, pc, stone, 10, "魔晶");
    const auto logsBefore = pc.logreduce.size();

    const partner::Change c = partner::AddItem(bag, pc, stone, -11, "魔晶");
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "数量不足");
    EXPECT_EQ(c.toast, "");
    ASSERT_EQ(bag.itemlist.size(), 1u);
    EXPECT_EQ(bag.itemlist[0].count, 10);
    EXPECT_EQ(pc.logreduce.size(), logsBefore);
    EXPECT_EQ(pc.log.logerro, "九天魔晶70101\n");
}

TEST(PartnerBag, SpendingWhatIsNotHeld) {
    services::PartnerBag bag;
    core::PlayerCopy pc;
    for (int64_t count : {0, -1}) {
        const partner::Change c = partner::AddItem(bag, pc, Stack("50101", "强化石"), count, "x");
        EXPECT_FALSE(c.done);
        EXPECT_EQ(c.tip, "物品异常");
    }
    EXPECT_TRUE(bag.itemlist.empty());
    EXPECT_EQ(pc.log.logerro, "强化石50101\n强化石50101\n");
    EXPECT_TRUE(pc.logreduce.empty());
}

TEST(PartnerBag, TheCallersRecordIsNeverStored) {
    services::PartnerBag bag;
    core::PlayerCopy pc;
    core::Item2 mine = Stack("70101", "九天魔晶", 999);
    partner::AddItem(bag, pc, mine, 3, "魔晶");
    mine.nick = "changed";
    EXPECT_EQ(bag.itemlist[0].nick, "九天魔晶");
    EXPECT_EQ(mine.count, 999);
    // The bag's own stack as the argument: a spend of all of it.
    partner::AddItem(bag, pc, bag.itemlist[0], -3, "魔晶");
    EXPECT_TRUE(bag.itemlist.empty());
}

TEST(PartnerBag, StoredStacksOfOtherSaves) {
    services::PartnerBag bag;
    core::PlayerCopy pc;
    // Two stacks of one id: the first receives every change. A stack stored at a count
    // below zero that a grant leaves at 0 or less leaves the list like a spent one.
    bag.itemlist = {Stack("70101", "九天魔晶", 4), Stack("70101", "九天魔晶", 9),
                    Stack("50101", "强化石", -5)};
    EXPECT_TRUE(partner::AddItem(bag, pc, Stack("70101", "九天魔晶"), -4, "魔晶").done);
    ASSERT_EQ(bag.itemlist.size(), 2u);
    EXPECT_EQ(bag.itemlist[0].count, 9);
    const partner::Change c = partner::AddItem(bag, pc, Stack("50101", "强化石"), 3, "石");
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.toast, "获得了 3 个 石");
    ASSERT_EQ(bag.itemlist.size(), 1u);
    EXPECT_EQ(bag.itemlist[0].id, "70101");
}

// --- The two save strings through the role save ----------------------------------------

core::Equipment2 Piece(const std::string& area, const std::string& nick) {
    core::Equipment2 e;
    e.id = "638000000000000000-" + nick;
    e.area = area;
    e.nick = nick;
    e.level = 100;
    e.baseAttack = 123.25f;
    e.finalHit = 0.05f;
    e.quality = 5;
    e.star = 2;
    return e;
}

TEST(PartnerStrings, TheBagRoundTripsThroughTheRoleSave) {
    services::PartnerBag bag;
    bag.equipmentlist = {Piece("长剑", "精钢长剑"), Piece("战盔", "含#的战盔"),
                         Piece("玉佩", "黄金玉佩")};
    bag.itemlist = {Stack("70101", "九天魔晶", 7), Stack("50101", "强化#石", 1234567890123)};
    core::Player role;
    partner::PackInto(bag, role);

    // The whole role through its own save string and back.
    core::CodecResult<std::shared_ptr<core::Player>> read =
        core::ReadRoleString(core::BuildRoleString(role));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_TRUE(read.value);
    services::PartnerBag back;
    EXPECT_TRUE(partner::LoadFrom(back, *read.value).empty());

    ASSERT_EQ(back.equipmentlist.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(core::ToJson(back.equipmentlist[i]), core::ToJson(bag.equipmentlist[i])) << i;
    // A "#" inside a record does not split it.
    EXPECT_EQ(back.equipmentlist[1].nick, "含#的战盔");
    ASSERT_EQ(back.itemlist.size(), 2u);
    EXPECT_EQ(back.itemlist[1].nick, "强化#石");
    EXPECT_EQ(back.itemlist[1].count, 1234567890123);

    // Each text ends with "#" after its last record.
    const std::string text = core::EncryptionCode::DecompressString(role.bagLoad);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '#');
}

// Strings as a save of an earlier build stored them (written by another compressor,
// with only some of the fields): they read as they always did, and a save writes back
// what reads again as the same lists.
TEST(PartnerStrings, AStoredSaveOfAnEarlierBuildReadsAndRoundTrips) {
    core::Player role;
    role.bagLoad =
        "H4sIAAAAAAACA6tWykxRslIyNzA0MFTSUcrLTM4Gcp/snPt0ycqXa6c8m7kNKJqcX5pXomRlYqCjVFiamJNZUgnk6"
        "CglZaaHVBakAtU/mzvh2bSZSrXK1RDjTFGNe7pn19Oeac/nb0aYZV6rDACg1M2YewAAAA==";
    role.equipmentLoad =
        "H4sIAAAAAAACA6tWykxRslJyNVTSUUosSk0Esl9O3f+0cyKQn5eZnA3kP9+07+WkRXDRnNSy1BwlK0MDHaXC0sSc"
        "zJJKJStjHaXiksQiJSujWmUAF+DB8lIAAAA=";
    services::PartnerBag bag;
    EXPECT_TRUE(partner::LoadFrom(bag, role).empty());
    ASSERT_EQ(bag.itemlist.size(), 2u);
    EXPECT_EQ(bag.itemlist[0].id, "70101");
    EXPECT_EQ(bag.itemlist[0].nick, "九天魔晶");
    EXPECT_EQ(bag.itemlist[0].count, 40);
    EXPECT_EQ(bag.itemlist[0].quality, 4);
    EXPECT_EQ(bag.itemlist[0].bigType, "材料");
    EXPECT_EQ(bag.itemlist[1].nick, "强化石");
    EXPECT_EQ(bag.itemlist[1].count, 7);
    EXPECT_EQ(bag.itemlist[1].quality, 0);
    ASSERT_EQ(bag.equipmentlist.size(), 1u);
    EXPECT_EQ(bag.equipmentlist[0].area, "长剑");
    EXPECT_EQ(bag.equipmentlist[0].level, 10);
    EXPECT_EQ(bag.equipmentlist[0].star, 2);

    core::Player saved;
    partner::PackInto(bag, saved);
    services::PartnerBag again;
    EXPECT_TRUE(partner::LoadFrom(again, saved).empty());
    EXPECT_EQ(core::BuildPartnerItemString(again.itemlist),
              core::BuildPartnerItemString(bag.itemlist));
    EXPECT_EQ(core::BuildPartnerEquipmentString(again.equipmentlist),
              core::BuildPartnerEquipmentString(bag.equipmentlist));
    // The keys of the written entries, in their order, all present.
    const core::CodecResult<std::string> text =
        core::EncryptionCode::TryDecompressString(saved.bagLoad);
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.value.rfind(R"({"id":"70101","nick":"九天魔晶","count":40,"LSprice":0,)", 0), 0u)
        << text.value;
    EXPECT_EQ(text.value.back(), '#');
}

TEST(PartnerStrings, EmptyListsAndEmptyStrings) {
    core::Player role;
    services::PartnerBag bag;
    bag.itemlist.push_back(Stack("1", "x", 1));
    EXPECT_TRUE(partner::LoadFrom(bag, role).empty());
    EXPECT_TRUE(bag.itemlist.empty());
    partner::PackInto(bag, role);
    EXPECT_FALSE(role.bagLoad.empty());
    EXPECT_EQ(core::EncryptionCode::DecompressString(role.bagLoad), "");
    EXPECT_TRUE(partner::LoadFrom(bag, role).empty());
    EXPECT_TRUE(bag.itemlist.empty());
}

TEST(PartnerStrings, ShortPiecesEmptySlotsAndMissingFields) {
    core::Player role;
    role.equipmentLoad = core::EncryptionCode::CompressString(
        R"({"id":"1","area":"长剑","nick":"a"}#{}#{"id":"2","area":"","nick":"empty"}#)"
        R"({"id":"3","area":"战靴","nick":"b","unknown":5}#)");
    role.bagLoad = core::EncryptionCode::CompressString(R"({"id":"70101","nick":"九天魔晶"}#)");
    services::PartnerBag bag;
    EXPECT_TRUE(partner::LoadFrom(bag, role).empty());
    ASSERT_EQ(bag.equipmentlist.size(), 2u);
    EXPECT_EQ(bag.equipmentlist[0].id, "1");
    EXPECT_EQ(bag.equipmentlist[1].id, "3");
    // Fields the piece lacks read as a new record's.
    EXPECT_EQ(bag.equipmentlist[1].star, 0);
    ASSERT_EQ(bag.itemlist.size(), 1u);
    EXPECT_EQ(bag.itemlist[0].count, 0);
}

TEST(PartnerStrings, APieceThatDoesNotReadIsSkippedReportedAndKept) {
    core::Player role;
    const std::string bad = R"({"id":"2","area":"战盔","level":"high"})";
    const std::string broken = R"({"id":"4","area":"短裤")";
    role.equipmentLoad = core::EncryptionCode::CompressString(
        R"({"id":"1","area":"长剑","nick":"a"}#)" + bad + "#" +
        R"({"id":"3","area":"铠甲","nick":"c"}#)" + broken + "#");
    role.bagLoad =
        core::EncryptionCode::CompressString(R"({"id":"70101","nick":"九天魔晶","count":5}#)");

    services::PartnerBag bag;
    const std::vector<std::string> report = partner::LoadFrom(bag, role);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_NE(report[0].find("equipmentLoad: piece 2"), std::string::npos) << report[0];
    EXPECT_NE(report[1].find("equipmentLoad: piece 4"), std::string::npos) << report[1];
    ASSERT_EQ(bag.equipmentlist.size(), 2u);
    EXPECT_EQ(bag.equipmentlist[0].id, "1");
    EXPECT_EQ(bag.equipmentlist[1].id, "3");
    ASSERT_EQ(bag.itemlist.size(), 1u);
    EXPECT_EQ(bag.itemlist[0].count, 5);

    // The next save writes the unread pieces back as they were: nothing is lost.
    partner::PackInto(bag, role);
    const std::string text = core::EncryptionCode::DecompressString(role.equipmentLoad);
    EXPECT_NE(text.find(bad + "#"), std::string::npos);
    EXPECT_NE(text.find(broken + "#"), std::string::npos);
    services::PartnerBag again;
    EXPECT_EQ(partner::LoadFrom(again, role).size(), 2u);
    EXPECT_EQ(again.equipmentlist.size(), 2u);
}

TEST(PartnerStrings, AStringThatDoesNotDecodeLeavesTheOtherAndIsKept) {
    core::Player role;
    role.equipmentLoad = "this is no packed text";
    role.bagLoad =
        core::EncryptionCode::CompressString(R"({"id":"70101","nick":"九天魔晶","count":5}#)");
    services::PartnerBag bag;
    const std::vector<std::string> report = partner::LoadFrom(bag, role);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].rfind("equipmentLoad: the string does not decode", 0), 0u) << report[0];
    EXPECT_TRUE(bag.equipmentlist.empty());
    ASSERT_EQ(bag.itemlist.size(), 1u);

    // A piece won later is saved beside the kept text, which stays readable by hand.
    bag.equipmentlist.push_back(Piece("长剑", "新剑"));
    partner::PackInto(bag, role);
    const std::string text = core::EncryptionCode::DecompressString(role.equipmentLoad);
    EXPECT_NE(text.find("this is no packed text#"), std::string::npos);
    services::PartnerBag again;
    EXPECT_EQ(partner::LoadFrom(again, role).size(), 1u);
    ASSERT_EQ(again.equipmentlist.size(), 1u);
    EXPECT_EQ(again.equipmentlist[0].nick, "新剑");
}

// --- The new-partner marker --------------------------------------------------------------

TEST(PartnerRecord, NewOnlyByTheMarker) {
    core::PlayerCopy fresh;
    EXPECT_TRUE(partner::IsNewPartner(fresh));

    // A partner made before the marker existed, whose name is empty: not new, and
    // marked from now on.
    core::PlayerCopy made;
    made.equipList.resize(12);
    made.nick = "";
    EXPECT_FALSE(partner::IsNewPartner(made));
    EXPECT_TRUE(made.created);

    core::PlayerCopy marked;
    marked.created = true;
    EXPECT_FALSE(partner::IsNewPartner(marked));

    // The marker goes through the role save.
    core::Player role;
    role.pc.created = true;
    auto read = core::ReadRoleString(core::BuildRoleString(role));
    ASSERT_TRUE(read.ok && read.value);
    EXPECT_TRUE(read.value->pc.created);
}

// --- Equipment pieces -------------------------------------------------------------------

// A small equipment table: rows 0 to 51 (drop levels to 519), column c of row r is
// r * 100 + c, the name prefix "P" + r.
std::vector<std::string> EquipRows() {
    std::vector<std::string> rows;
    for (int r = 0; r <= 51; ++r) {
        std::string row;
        for (int c = 0; c <= 15; ++c) {
            if (c) row += "^";
            row += c == 3 ? "P" + std::to_string(r) : std::to_string(r * 100 + c);
        }
        rows.push_back(row);
    }
    return rows;
}

struct Rolled {
    core::Equipment2 e;
    partner::RollResult result;
};

Rolled Roll(int level, int ar, std::initializer_list<int> draws,
            core::PlayerCopy* owner = nullptr) {
    engine::ScriptedRandom random(draws);
    core::PlayerCopy own;
    Rolled r;
    r.e.level = level;
    r.result =
        partner::CreatEquipment(r.e, "怪物掉落", ar, EquipRows(), random, owner ? *owner : own, 0);
    EXPECT_EQ(random.Remaining(), 0u);
    return r;
}

int SetAffixes(const core::Equipment2& e) {
    int n = 0;
    for (float v : {e.attack, e.defence, e.maxHp, e.attackPoint, e.defencePoint, e.hpPoint,
                    e.allPoint, e.finalHit})
        n += v > 0;
    return n + (e.lvReduce > 0);
}

TEST(PartnerEquipment, QualityBounds) {
    const struct {
        int a, quality;
    } kCases[] = {{3601, 1}, {3600, 2}, {1601, 2}, {1600, 3}, {601, 3},
                  {600, 4},  {101, 4},  {100, 5},  {1, 5}};
    for (const auto& c : kCases) {
        // Slot roll 3000: "长剑"; then the extras draw and one pick per affix.
        const int affixes = c.quality == 5 ? 6 : c.quality;
        std::vector<int> draws = {c.a, 3000, 50};
        for (int i = 0; i < affixes; ++i) draws.push_back(0);
        engine::ScriptedRandom random;
        for (int d : draws) random.Int(d);
        core::PlayerCopy pc;
        core::Equipment2 e;
        e.level = 100;
        ASSERT_TRUE(partner::CreatEquipment(e, "怪物掉落", 0, EquipRows(), random, pc, 0).ok);
        EXPECT_EQ(e.quality, c.quality) << "a = " << c.a;
        EXPECT_EQ(SetAffixes(e), affixes) << "a = " << c.a;
    }
}

TEST(PartnerEquipment, SlotBounds) {
    const struct {
        int r;
        const char* area;
    } kCases[] = {{9999, "战盔"}, {8855, "战盔"}, {8854, "项链"}, {7709, "项链"},
                  {7708, "戒指"}, {6563, "戒指"}, {6562, "玉佩"}, {5417, "玉佩"},
                  {5416, "战靴"}, {4271, "战靴"}, {4270, "长剑"}, {2848, "长剑"},
                  {2847, "铠甲"}, {1425, "铠甲"}, {1424, "短裤"}, {1, "短裤"}};
    for (const auto& c : kCases) {
        const Rolled r = Roll(100, 0, {5000, c.r, 99, 0});
        ASSERT_TRUE(r.result.ok);
        EXPECT_EQ(r.e.area, c.area) << "r = " << c.r;
    }
}

TEST(PartnerEquipment, RedPiecesForcedBySlotRoll) {
    // "战盔" (a defence slot) draws its six affixes from the full pool of nine.
    Rolled helm = Roll(100, 8856, {1, 1, 50, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(helm.result.ok);
    EXPECT_EQ(helm.e.quality, 5);
    EXPECT_EQ(helm.e.area, "战盔");
    // The first six of the full pool: attack, final damage and the four points.
    EXPECT_EQ(helm.e.attack, 1008);
    EXPECT_FLOAT_EQ(helm.e.finalHit, 1011);
    EXPECT_EQ(helm.e.allPoint, 1007);
    EXPECT_EQ(helm.e.lvReduce, 0);
    EXPECT_EQ(helm.e.defence, 0);
    EXPECT_FLOAT_EQ(helm.e.baseDefence, 2.33f * (1.61f * 1009));
    EXPECT_EQ(helm.e.nick, "P10战盔");
    EXPECT_EQ(helm.e.level, 1002);  // the row's wear level
    EXPECT_EQ(helm.e.made, "怪物掉落");

    // Picking the last entry each time draws lvReduce, defence, hit points first.
    Rolled last = Roll(100, 8856, {1, 1, 50, 8, 7, 6, 5, 4, 3});
    EXPECT_EQ(last.e.maxHp, 1010);
    EXPECT_EQ(last.e.defence, 1009);
    EXPECT_EQ(last.e.lvReduce, 1015);
    EXPECT_EQ(SetAffixes(last.e), 6);

    // "长剑" holds exactly attack, final damage and the four points.
    Rolled sword = Roll(100, 2849, {1, 1, 50, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(sword.e.area, "长剑");
    EXPECT_EQ(SetAffixes(sword.e), 6);
    EXPECT_EQ(sword.e.defence, 0);
    EXPECT_EQ(sword.e.maxHp, 0);
    EXPECT_EQ(sword.e.lvReduce, 0);
    EXPECT_FLOAT_EQ(sword.e.baseAttack, 2.33f * (2.0f * 1008));
}

TEST(PartnerEquipment, IconsExtrasIdsAndRefusals) {
    EXPECT_EQ(Roll(100, 3000, {1, 1, 50, 0, 0, 0, 0, 0, 0}).e.icon, "1100");
    EXPECT_EQ(Roll(510, 3000, {1, 1, 50, 0, 0, 0, 0, 0, 0}).e.icon, "1110");
    // "玉佩" always has skill damage; "项链" only with u up to 29.
    EXPECT_EQ(Roll(100, 0, {5000, 6000, 99, 0}).e.skillHit, 1001);
    EXPECT_EQ(Roll(100, 0, {5000, 8000, 29, 0}).e.skillHit, 1001);
    EXPECT_EQ(Roll(100, 0, {5000, 8000, 30, 0}).e.skillHit, 0);

    core::PlayerCopy pc;
    const Rolled a = Roll(100, 0, {5000, 3000, 50, 0}, &pc);
    const Rolled b = Roll(100, 0, {5000, 3000, 50, 0}, &pc);
    EXPECT_EQ(a.e.id, "621355968000000000-0");
    EXPECT_EQ(b.e.id, "621355968000000000-1");
    EXPECT_EQ(pc.log.makeECount, 2);

    // A drop level beyond the table: refused, the piece unchanged, nothing drawn.
    engine::ScriptedRandom none;
    core::Equipment2 e;
    e.level = 520;
    const partner::RollResult refused =
        partner::CreatEquipment(e, "怪物掉落", 0, EquipRows(), none, pc, 0);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "A_New_Config/Equipment has no row 52");
    EXPECT_EQ(e.area, "");
    EXPECT_EQ(pc.log.makeECount, 2);
}

TEST(PartnerEquipment, SlotNumbersAndCombatPower) {
    EXPECT_EQ(partner::GetEquipIndex(""), -1);
    EXPECT_EQ(partner::GetEquipIndex("长剑"), 1);
    EXPECT_EQ(partner::GetEquipIndex("法宝"), 12);
    EXPECT_EQ(partner::GetEquipIndex("宝剑"), -1);
    core::Equipment2 e;
    partner::GetCE(e);
    EXPECT_EQ(e.ce, 0);
    e.baseHP = 1000;
    partner::GetCE(e);
    EXPECT_FLOAT_EQ(e.ce, std::pow(1000.0f, 0.61f));
    EXPECT_NEAR(e.ce, 67.6, 0.1);
}

TEST(PartnerEquipment, TheMagicTreasureFromThePackagedTable) {
    const std::vector<std::string> rows = PackagedRows("A_New_Config/Artifact");
    ASSERT_GT(rows.size(), 2u);
    core::PlayerCopy pc;
    core::Equipment2 treasure;
    ASSERT_TRUE(partner::MakeArtifact(treasure, rows, pc, 0).ok);
    const std::vector<std::string> row1 = core::SplitCopies(rows[1], '^');
    EXPECT_EQ(treasure.area, "法宝");
    EXPECT_EQ(treasure.made, "系统");
    EXPECT_EQ(treasure.level, 1);
    EXPECT_EQ(treasure.quality, 1);
    EXPECT_EQ(treasure.icon, "F110");
    EXPECT_EQ(treasure.nick, row1[1]);
    EXPECT_EQ(treasure.baseAttack, std::stof(row1[2]));
    EXPECT_EQ(treasure.allPoint, std::stof(row1[8]));
    EXPECT_EQ(pc.log.makeECount, 1);
    EXPECT_EQ(partner::ArtifactLevelCost(treasure, rows), std::stoll(row1[10]));
    // The last row has no level beyond it.
    treasure.level = static_cast<int32_t>(rows.size()) - 1;
    EXPECT_EQ(partner::ArtifactLevelCost(treasure, rows), -1);
}

TEST(PartnerEquipment, TheMagicTreasureLevelsUpForMaterial) {
    const std::vector<std::string> rows = PackagedRows("A_New_Config/Artifact");
    ASSERT_GT(rows.size(), 3u);
    const int64_t need = std::stoll(core::SplitCopies(rows[1], '^')[10]);
    core::PlayerCopy pc;
    core::Equipment2 treasure;
    ASSERT_TRUE(partner::MakeArtifact(treasure, rows, pc, 0).ok);
    services::PartnerBag bag;
    const core::Item2 stone = Stack("70101", "九天魔晶");

    // None held: the catalogue's name and a count of 0.
    partner::Change c = partner::LevelUpArtifact(bag, pc, treasure, rows, stone);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "材料不足，需要<color=red>0/" + std::to_string(need) +
                         "</color>个<color=#FFFF00>九天魔晶</color>");
    partner::AddItem(bag, pc, stone, need - 1, "");
    c = partner::LevelUpArtifact(bag, pc, treasure, rows, stone);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(treasure.level, 1);
    EXPECT_EQ(bag.itemlist[0].count, need - 1);

    partner::AddItem(bag, pc, stone, 1, "");
    c = partner::LevelUpArtifact(bag, pc, treasure, rows, stone);
    EXPECT_TRUE(c.done);
    EXPECT_EQ(treasure.level, 2);
    EXPECT_EQ(treasure.nick, core::SplitCopies(rows[2], '^')[1]);
    EXPECT_TRUE(bag.itemlist.empty());
    EXPECT_EQ(c.toast, "消耗了 " + std::to_string(need) + " 个 <color=#FFFF00>九天魔晶</color>");

    // The last row has no level beyond it.
    treasure.level = static_cast<int32_t>(rows.size()) - 1;
    partner::AddItem(bag, pc, stone, 1000000, "");
    c = partner::LevelUpArtifact(bag, pc, treasure, rows, stone);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(treasure.level, static_cast<int32_t>(rows.size()) - 1);
}

TEST(PartnerNumbers, TheTwoFormats) {
    EXPECT_EQ(partner::ConvertNum2(999999), "999999");
    EXPECT_EQ(partner::ConvertNum2(1000000), "1000000");
    EXPECT_EQ(partner::ConvertNum2(1234567), "123.46万");
    EXPECT_EQ(partner::ConvertNum2(1.5e8), "1.50亿");
    EXPECT_EQ(partner::ConvertNum2(3e12), "3.00兆");
    EXPECT_EQ(partner::ConvertNum0(9999), "9999");
    EXPECT_EQ(partner::ConvertNum0(123456), "12万");
}

TEST(PartnerEquipment, Descriptions) {
    const std::vector<std::string> rates = {"0^10000^1^1^0^0", "1^9600^1^1.5^0.01^0.02"};
    core::PlayerCopy pc;
    pc.log.contrast = false;
    pc.equipList.resize(12);
    pc.gemList.resize(12);
    core::Equipment2 boots;
    boots.area = "战靴";
    boots.nick = "黄金战靴";
    boots.quality = 3;
    boots.level = 50;
    boots.baseDefence = 100;
    boots.defence = 20;
    boots.allPoint = 5;
    boots.finalHit = 0.05f;
    auto noGems = [](const std::string&) { return std::string("?"); };
    const std::string bagText = partner::DescriptionText(boots, -1, pc, rates, noGems);
    EXPECT_EQ(bagText, "<color=#A100A1>黄金战靴</color></size>\n战力：" +
                           partner::ConvertNum2(boots.ce) +
                           "</size>\n穿戴等级：50\n类别：战靴[防御]\n<color=#ee0099>基础防御:100"
                           "</color>\n<color=green>防御 +20</color>\n<color=#ccff00ff>所有属性 +5"
                           "</color>\n<color=#ccff00ff>最终伤害 +5.0%</color>");

    // Compared with the worn piece of its slot while the comparison is on.
    pc.log.contrast = true;
    core::Equipment2 worn = boots;
    worn.defence = 0;
    worn.allPoint = 0;
    pc.equipList[7] = worn;
    const std::string compared = partner::DescriptionText(boots, -1, pc, rates, noGems);
    EXPECT_NE(compared.find("<color=red>↑"), std::string::npos) << compared;

    // Worn, enhanced once, with one gem socketed.
    pc.strongList[7] = 1;
    pc.gemList[7].GemId(1) = "90203";
    pc.gemList[7].GemAtt(1) = 60;
    auto gems = [](const std::string& id) { return "gem " + id; };
    const std::string wornText = partner::DescriptionText(pc.equipList[7], 7, pc, rates, gems);
    EXPECT_EQ(wornText.rfind("+1 <size=30><color=#A100A1>黄金战靴</color>", 0), 0u) << wornText;
    EXPECT_NE(wornText.find("基础防御:150</color><color=#66ccff> +50%"), std::string::npos);
    EXPECT_NE(wornText.find("\n孔1: gem 90203"), std::string::npos);
    EXPECT_EQ(wornText.find("↑"), std::string::npos);
}

TEST(PartnerColours, QualityTags) {
    EXPECT_EQ(partner::GetColor(0, "剑"), "<color=white>");
    EXPECT_EQ(partner::GetColor(11, "剑"), "<color=white>");
    EXPECT_EQ(partner::GetColor(5, "剑"), "<color=#FF0000>");
    for (int q : {0, 1, 5, 11}) EXPECT_EQ(partner::GetColor(q, "剣の魂"), "<color=#ee0099>");
    core::Item2 red = Stack("1", "红刃");
    red.quality = 5;
    EXPECT_EQ(partner::GetQualityColor(red), "<color=#FF0000>红刃</color>");
    EXPECT_EQ(partner::GetColorPrefix("13", "x"), "<color=#00ffff>");
    EXPECT_EQ(partner::GetColorPrefix("20", "x"), "<color=#ee0099>");
    EXPECT_EQ(partner::GetColorPrefix("21", "x"), "<color=white>");
    EXPECT_EQ(partner::GetColorPrefix("abc", "x"), "<color=white>");
}

TEST(PartnerEquipment, Stars) {
    core::Equipment2 e;
    e.area = "铠甲";
    e.level = 100;
    e.baseHP = 1000;
    partner::StarResult s = partner::AddStar(e, EquipRows());
    EXPECT_EQ(s.text, "成功增加一条词缀：攻击+1008");
    s = partner::AddStar(e, EquipRows());
    EXPECT_EQ(s.text, "基础生命+25%");
    partner::AddStar(e, EquipRows());
    EXPECT_EQ(partner::AddStar(e, EquipRows()).text, "基础生命+31%");
    partner::AddStar(e, EquipRows());
    EXPECT_EQ(partner::AddStar(e, EquipRows()).text, "基础生命+39%");
    EXPECT_EQ(e.star, 6);
    EXPECT_FLOAT_EQ(e.baseHP, 1000 * 1.953125f);
    s = partner::AddStar(e, EquipRows());
    EXPECT_TRUE(s.refused);
    EXPECT_EQ(s.text, "星级已经升至最高！");
    EXPECT_EQ(e.star, 6);

    // Every affix already set: the star rises and nothing else changes.
    core::Equipment2 full;
    full.area = "长剑";
    full.level = 100;
    full.star = 4;
    full.attack = full.attackPoint = full.hpPoint = full.defencePoint = full.defence = 1;
    full.maxHp = full.finalHit = full.allPoint = 1;
    full.lvReduce = 1;
    const core::Equipment2 before = full;
    s = partner::AddStar(full, EquipRows());
    EXPECT_EQ(s.text, "成功增加一条词缀：");
    EXPECT_EQ(full.star, 5);
    full.star = 4;
    EXPECT_EQ(core::ToJson(full), core::ToJson(before));
}

}  // namespace
