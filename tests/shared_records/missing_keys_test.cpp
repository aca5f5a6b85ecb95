// Documents and saves written by older clients lack the newer keys: every key a text
// lacks keeps the default of a new record, also inside nested records and list rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/equipment.hpp"
#include "core/records/equipment2.hpp"
#include "core/records/heart.hpp"
#include "core/records/player_copy.hpp"
#include "core/records/shared_world.hpp"

namespace {

// The role keeps its manuals as Heart(1) ... Heart(9); a manual's index must survive a
// save that lacks it, or the skill chooser finds no owning manual.
struct ManualHolder {
    core::Heart heart3{3};
    core::Heart heart7{7};
    template <class V>
    void Fields(V& v) {
        v("heart3", heart3);
        v("heart7", heart7);
    }
};

TEST(MissingKeys, HeartKeepsItsIndexAndSkillDefaults) {
    ManualHolder holder;
    core::JsonResult r =
        core::FromJson(R"({"heart3":{"use":true,"skill2":{"level":5}},"heart7":{}})", holder);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(holder.heart3.heartIndex, 3);
    EXPECT_TRUE(holder.heart3.use);
    EXPECT_EQ(holder.heart3.CurrentLevel(), 1.0f);
    EXPECT_EQ(holder.heart3.skill2.level, 5);
    EXPECT_EQ(holder.heart3.skill2.nickName, core::Skill{}.nickName);
    EXPECT_EQ(core::ToJson(holder.heart3.skill1), core::ToJson(core::Skill{}));
    EXPECT_EQ(core::ToJson(holder.heart7), core::ToJson(core::Heart(7)));
}

TEST(MissingKeys, PartnerFixedListsArePaddedToTheirLength) {
    core::PlayerCopy pc;
    core::JsonResult r = core::FromJson(
        R"({"strongList":[3],"skilllist":[{"id":"62101"}],"log":{"drop":7,"clearlist":[true]}})",
        pc);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(pc.strongList, (std::vector<int32_t>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(pc.skilllist.size(), 5u);
    EXPECT_EQ(pc.skilllist[0].id, "62101");
    EXPECT_EQ(pc.skilllist[0].level, 1);  // the row's own missing key
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(pc.skilllist[i].id, "0") << i;
        EXPECT_EQ(pc.skilllist[i].level, 1) << i;
    }
    EXPECT_EQ(pc.log.drop, 7);
    EXPECT_EQ(pc.log.maxClosed2, 600);
    EXPECT_EQ(pc.log.equipReduce, 50);
    EXPECT_EQ(pc.log.clearlist, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(pc.mijingLV, 3000001);
    EXPECT_EQ(pc.reduceHit, 1.0f);
    EXPECT_TRUE(pc.plant.oldK);
    // The worn pieces and sockets are made when the partner starts, never by padding.
    EXPECT_TRUE(pc.equipList.empty());
    EXPECT_TRUE(pc.gemList.empty());
}

TEST(MissingKeys, PartnerRowsStartFromTheirDefaults) {
    core::PlayerCopy pc;
    core::JsonResult r = core::FromJson(
        R"({"equipList":[{"nick":"长剑"},{}],"gemList":[{"gem4id":"90101","gem4att":30}]})", pc);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(pc.equipList.size(), 2u);
    EXPECT_EQ(pc.equipList[0].nick, "长剑");
    EXPECT_EQ(pc.equipList[0].id, "0");
    EXPECT_EQ(pc.equipList[1].area, "");
    ASSERT_EQ(pc.gemList.size(), 1u);
    EXPECT_EQ(pc.gemList[0].GemId(4), "90101");
    EXPECT_EQ(pc.gemList[0].GemAtt(4), 30);
    EXPECT_EQ(pc.gemList[0].GemId(9), "0");
}

TEST(MissingKeys, GuildDocumentKeepsNestedDefaults) {
    core::Gang gang;
    core::JsonResult r = core::FromJson(
        R"({"gangNickname":"青云","gangBuild":{"Level":5},"gangNumberList":[{"id":"9"}]})", gang);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(gang.gangNickname, "青云");
    EXPECT_EQ(gang.gangBuild.Level, 5);
    EXPECT_EQ(gang.gangBuild.Gold, 1);
    EXPECT_EQ(gang.gangBuild.BattleCry, 1);
    EXPECT_EQ(gang.gangBuild.goldAttack, 0);
    EXPECT_EQ(gang.gangNotice, "帮主很懒");
    EXPECT_EQ(gang.gangJoinLimit, 130);
    EXPECT_TRUE(gang.demotion);
    ASSERT_EQ(gang.gangNumberList.size(), 1u);
    const core::GangGroup& row = gang.gangNumberList[0];
    EXPECT_EQ(row.id, "9");
    EXPECT_EQ(row.nickname, "");
    EXPECT_EQ(row.level, 1.0f);
    EXPECT_EQ(row.art, "天山");
    EXPECT_EQ(row.idt, 1);
    EXPECT_EQ(row.aAttack, "2019-05-23");
}

TEST(MissingKeys, WorldBossWithoutNewerKeysUsesTheDefaults) {
    core::WorldBoss boss;
    core::JsonResult r = core::FromJson(R"({"copyLV":12,"numberOfWIN":["0_11"],"sw":false})", boss);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(boss.copyLV, 12);
    EXPECT_FALSE(boss.sw);
    EXPECT_EQ(boss.resetcd, 21600);  // a participant still waits 6 hours between attacks
    EXPECT_EQ(boss.limitAttack, 60);
    EXPECT_EQ(boss.maxhp, 70);
    EXPECT_TRUE(boss.output);
    EXPECT_EQ(boss.reset, 0);
}

TEST(MissingKeys, BrawlCampsKeepTheirLineUpOrder) {
    core::ZhaTianBang brawl;
    core::JsonResult r =
        core::FromJson(R"({"zha":{"numberlist":[{"id":"1","ce":2.5e30}]},"num":4})", brawl);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(brawl.num, 4);
    EXPECT_EQ(brawl.zha.sortType, "rand");
    ASSERT_EQ(brawl.zha.numberlist.size(), 1u);
    EXPECT_EQ(brawl.zha.numberlist[0].ce, 2.5e30);
    EXPECT_EQ(brawl.zha.numberlist[0].level, 0);
    EXPECT_EQ(brawl.yun.sortType, "rand");
    EXPECT_FALSE(brawl.error);
}

TEST(MissingKeys, EquipmentKeepsBaseAndOwnDefaults) {
    core::Equipment piece;
    ASSERT_TRUE(core::FromJson(R"({"nickName":"屠龙宝剑","organ":40})", piece).ok);
    EXPECT_EQ(piece.nickName, "屠龙宝剑");
    EXPECT_EQ(piece.Organ(), 40);
    EXPECT_EQ(piece.level, 1.0f);
    EXPECT_EQ(piece.count, 1.0f);
    EXPECT_EQ(piece.durability, 100.0f);
    EXPECT_EQ(piece.sellingPrice, 100.0f);
    EXPECT_EQ(piece.ad, 1);
}

// A broken row in a shared document is refused with the place named, and the copy the
// client holds stays as it was, so a bad download never turns into a bad upload.
TEST(MissingKeys, BrokenRowIsRefusedWithItsPath) {
    core::Gang gang;
    gang.gangNickname = "旧";
    core::JsonResult r =
        core::FromJson(R"({"gangNickname":"新","gangNumberList":[{},{"level":"x"}]})", gang);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "gangNumberList[1].level: expected a number");
    EXPECT_EQ(gang.gangNickname, "旧");
    core::ZhaTianBang brawl;
    r = core::FromJson(R"({"tang":{"numberlist":[{"score":1.5}]}})", brawl);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "tang.numberlist[0].score: expected a whole number");
}

}  // namespace

namespace {

// The partner views walk the sockets by number; socket i must be the i-th id and the
// i-th value key, and a number outside 1-9 must stop rather than read another field.
TEST(GemSockets, NumberedAccessMatchesTheKeys) {
    core::GemStone2 gems;
    for (int i = 1; i <= 9; ++i) {
        gems.GemId(i) = "90" + std::to_string(i);
        gems.GemAtt(i) = 100 + i;
    }
    nlohmann::json j = nlohmann::json::parse(core::ToJson(gems));
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(j["gem" + std::to_string(i) + "id"], "90" + std::to_string(i)) << i;
        EXPECT_EQ(j["gem" + std::to_string(i) + "att"], 100 + i) << i;
    }
}

TEST(GemSocketsDeathTest, SocketOutsideOneToNineStops) {
    core::GemStone2 gems;
    EXPECT_DEATH(gems.GemId(0), "no socket 0");
    EXPECT_DEATH(gems.GemAtt(10), "no socket 10");
}

}  // namespace
