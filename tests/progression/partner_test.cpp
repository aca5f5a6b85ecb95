// The partner's growth: a fresh partner, its attribute sheet, experience with one level
// per gain, the milestones, its currency, labels and titles; and the two item rules that
// reach the catalogue and the bag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/progression/attribute_tables.hpp"
#include "data/services/not_built.hpp"
#include "tests/progression/role_fixture.hpp"

namespace progressiontest {
namespace {

// Expected values are read from the loaded tables, so a change of a table's numbers does not break
// the tests. An unreadable cell fails here with its row and column and the test goes on; a row
// past the end throws from at().
float Column(const std::vector<std::string>& rows, std::size_t row, std::size_t column) {
    float value = -1;
    EXPECT_TRUE(data::progression::RowColumn(rows.at(row), '^', column, value))
        << row << "/" << column;
    return value;
}

class Partner : public RoleFixture {
protected:
    // Bound while the fixture is constructed, before SetUp runs, so role must already exist by
    // then and must not be replaced later, or this reference would dangle.
    core::PlayerCopy& pc = role->pc;
    void SetUp() override {
        RoleFixture::SetUp();
        role->nickName = "李四";
        // The account of the login the partner takes its id from.
        class Account : public services::NotBuiltCloud {
        public:
            // FreshPartner expects this number as the partner's id after Init.
            int32_t roleId() override { return 4711; }
        };
        context->Install(std::make_shared<Account>());
    }
};

TEST_F(Partner, FreshPartner) {
    pc.Init();
    EXPECT_EQ(pc.id, 4711);
    EXPECT_EQ(pc.nick, "李四");
    EXPECT_EQ(pc.nicklist, "_李四_");
    // A level 1 partner takes its experience need from row 1, column 1 and its levelAttack from
    // column 2 of the same row, cut to a whole number.
    EXPECT_EQ(pc.maxExp, Column(Tables().explist, 1, 1));
    EXPECT_EQ(pc.levelAttack, static_cast<int>(Column(Tables().explist, 1, 2)));
    EXPECT_EQ(pc.hp, pc.maxHp);
    ASSERT_EQ(pc.equipList.size(), 12u);
    ASSERT_EQ(pc.gemList.size(), 12u);
    for (core::GemStone2& g : pc.gemList) {
        // Gem positions are numbered from 1 to 9, and the text "0", not an empty text, marks a
        // free one.
        for (int s = 1; s <= 9; ++s) EXPECT_EQ(g.GemId(s), "0");
    }
    EXPECT_EQ(pc.strongList, std::vector<int32_t>(12, 0));
    ASSERT_EQ(pc.skilllist.size(), 5u);
    for (const core::SkillInfo& s : pc.skilllist) EXPECT_EQ(s.id, "0");
}

// With no gear, level 1, job row factor j, no VIP and no membership:
// allPoint = row 0 column 2 + 9, attack = 2 allPoint (j + 1), defence = allPoint (j + 1),
// maxHp = 10 allPoint (j + 1 + g), g being column 5 of enhancement row 0.
TEST_F(Partner, SheetWithoutGear) {
    pc.Init();
    // Picks row 3 of the job table, whose column 2 is the factor j below.
    pc.joblv = 3;
    pc.UpdateATT();
    const float all = Column(Tables().explist, 0, 2) + 9;
    const float j = Column(Tables().joblist, 3, 2);
    const float g = Column(Tables().ratelist, 0, 5);
    EXPECT_EQ(pc.allPoint, all);
    // The zero terms and the brackets follow the shape of the formula. EXPECT_EQ compares floats
    // exactly, and a regrouped sum could round differently in the last bit.
    EXPECT_EQ(pc.attack, (0 + (all + 0) * 2) * (j + 0 + 0 + 1));
    EXPECT_EQ(pc.defence, (0 + (all + 0)) * (j + 0 + 0 + 1));
    EXPECT_EQ(pc.maxHp, (0 + (all + 0) * 10) * ((j + 0 + 0 + 1) + g));
    EXPECT_EQ(pc.moreExp, 1 + Column(Tables().ratelist, 0, 4));
    EXPECT_EQ(pc.finalHit, 1.0f);
    EXPECT_EQ(pc.reduceHit, 0.0f);
    EXPECT_EQ(pc.log.drop, 500);
    EXPECT_EQ(pc.log.maxClosed2, 600);
    // Each value is raised to the power 0.61 before adding; raising the sum of the three would
    // give another result.
    EXPECT_EQ(pc.CE3,
              std::pow(pc.attack, 0.61f) + std::pow(pc.defence, 0.61f) + std::pow(pc.maxHp, 0.61f));
}

TEST_F(Partner, GearEnhancementGemsJobAndVip) {
    pc.Init();
    core::Equipment2& sword = pc.equipList[0];
    sword.baseAttack = 100;
    sword.baseDefence = -5;  // a base value of 0 or less is not enhanced
    sword.attack = 40;
    sword.attackPoint = 7;
    sword.allPoint = 3;
    sword.skillHit = 0.2f;
    sword.finalHit = 0.1f;
    sword.reduce = 0.05f;
    // Enhancement 4 selects row 4 of the rate table, whose column 3 multiplies the sword's base
    // attack of 100. The flat 40 is added afterwards and is not multiplied.
    pc.strongList[0] = 4;
    // Ids are tested 901, 902, 903, 907 in this order.
    pc.gemList[0].GemId(1) = "9031";
    pc.gemList[0].GemAtt(1) = 50;
    // This id contains both 901 and 903, so the test order decides: its 11 goes to attack, and
    // maxHp receives only the 50 of the first gem.
    pc.gemList[0].GemId(2) = "901903";
    pc.gemList[0].GemAtt(2) = 11;
    pc.gemList[0].GemId(3) = "907";
    pc.gemList[0].GemAtt(3) = 2;
    pc.jobs = "法师";
    pc.jobQuality = 5;
    pc.vip = 6;
    role->xo.vip = 2;
    pc.UpdateATT();

    const auto& rate = Tables().ratelist;
    const float r = Column(rate, 4, 3);
    // The 3 comes from the sword and the 2 from the 907 gem; the rest is the level 1 amount plus
    // 9.
    const float all = 3 + 2 + Column(Tables().explist, 0, 2) + 9;
    EXPECT_EQ(pc.allPoint, all);
    // The two VIP shares, 0.08 and 0.02, are added to the job factor instead of multiplying it one
    // after the other.
    const float b = Column(Tables().joblist, 0, 2) + 0.08f + 0.02f + 1;
    // The lowest enhancement of slots 0-7 is 0 (slots 1-7).
    const float g = Column(rate, 0, 5);
    // The sword's attackPoint joins allPoint before the doubling, so its 7 points are worth 14
    // attack. The job bonus, 5 * 0.1 + 1 = 1.5, multiplies the finished sum and touches attack
    // only.
    const float attack = ((r * 100 + 40 + 11) + (all + 7) * 2) * b * (5 * 0.1f + 1);
    EXPECT_EQ(pc.attack, attack);
    EXPECT_EQ(pc.defence, (0 + (all + 0)) * b);
    // The enhancement share g is added to the factor for maxHp alone; attack and defence use b
    // without it.
    EXPECT_EQ(pc.maxHp, (50 + (all + 0) * 10) * (b + g));
    EXPECT_EQ(pc.moreSkill, 1 + 0.2f);
    EXPECT_EQ(pc.finalHit, 1 + 0.1f);
    EXPECT_EQ(pc.reduceHit, 0.05f);
    // The product is about 780 and the cast drops any fraction, so the expected number goes
    // through the same float sum; a result just under 780 would become 779.
    EXPECT_EQ(pc.log.drop, static_cast<int>((0.11f + 1 + 0.45f) * 500));
    EXPECT_EQ(pc.log.maxClosed2, 1260);
}

TEST_F(Partner, JobBonuses) {
    struct Row {
        const char* job;
        float attack, defence, hp;
    };
    // At quality 10 a single-stat job doubles its stat, while 龙语者 raises all three by 0.8 of that,
    // to 1.8 times. The empty job keeps factor 1 although its quality is 10 too.
    const Row rows[] = {
        {"龙语者", 10 * 0.1f * 0.8f + 1, 10 * 0.1f * 0.8f + 1, 10 * 0.1f * 0.8f + 1},
        {"法师", 10 * 0.1f + 1, 1, 1},
        {"战士", 1, 10 * 0.1f + 1, 1},
        {"骑士", 1, 1, 10 * 0.1f + 1},
        {"", 1, 1, 1},
    };
    pc.Init();
    pc.UpdateATT();
    // A copy by value, so later calls to UpdateATT do not change the figures that each row is
    // measured against.
    const core::PlayerCopy plain = pc;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.job);
        pc.jobs = row.job;
        pc.jobQuality = 10;
        // The sheet has to be rebuilt from its sources on each call. If it multiplied the previous
        // result, the bonus of one row would carry over into the next.
        pc.UpdateATT();
        EXPECT_EQ(pc.attack, plain.attack * row.attack);
        EXPECT_EQ(pc.defence, plain.defence * row.defence);
        EXPECT_EQ(pc.maxHp, plain.maxHp * row.hp);
    }
}

TEST_F(Partner, ExperienceRaisesOneLevel) {
    pc.Init();
    const auto& rows = Tables().explist;
    // Enough for the needs of level 1 and level 2 together. With one more point added, a loop over
    // levels would reach 3, yet a single gain must stop at 2.
    const float two = Column(rows, 1, 1) + Column(rows, 2, 1);
    // Init leaves a gain factor that depends on the rate table; 1 makes the credited amount equal
    // to the amount given.
    pc.moreExp = 1;
    EXPECT_EQ(pc.AddExp(two + 1), two + 1);
    EXPECT_EQ(pc.level, 2);
    EXPECT_EQ(pc.lvv, 1 + 2);
    EXPECT_EQ(pc.exp, two + 1 - Column(rows, 1, 1));
    EXPECT_GE(pc.exp, pc.maxExp) << "the rest waits above the new need";
    EXPECT_EQ(pc.maxExp, Column(rows, 2, 1));
    // At level 2 this comes from row 1, one row above the one that supplies maxExp.
    EXPECT_EQ(pc.levelAttack, static_cast<int>(Column(rows, 1, 2)));
    EXPECT_EQ(pc.log.allexp, two + 1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "partner save cloud"), calls.end());
    EXPECT_EQ(Shown("tip2:").back(), "<color=red>恭喜你升到 2 级</color>");
    // The level-2 advice came first, then the level text.
    EXPECT_EQ(Shown("tip2:").size(), 2u);

    // A loss lowers the experience and never the level.
    const float before = pc.exp;
    // The loss is logged in reduceexp with its minus sign, apart from the gains in allexp.
    EXPECT_EQ(pc.AddExp(-500), -500.0f);
    EXPECT_EQ(pc.exp, before - 500);
    EXPECT_EQ(pc.log.reduceexp, -500.0f);
    EXPECT_EQ(pc.level, 2);

    // The gain factor scales a gain.
    pc.moreExp = 2;
    pc.exp = 0;
    // The return value is the amount after scaling, 3 * 2 = 6, not the amount passed in.
    EXPECT_EQ(pc.AddExp(3), 6.0f);
}

// LevelUp is called directly with the level set by hand, so no experience is needed to reach a
// milestone. The recorded calls or messages are cleared between steps, since a match left from an
// earlier level would satisfy a later search.
TEST_F(Partner, Milestones) {
    pc.Init();
    pc.level = 15;
    pc.LevelUp();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "partner add 90101 1"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "partner add 90301 1"), calls.end());
    ASSERT_EQ(Shown("tip2 confirm:").size(), 1u);
    EXPECT_EQ(Shown("chat:").size(), 1u);

    shown.clear();
    pc.level = 25;
    pc.LevelUp();
    EXPECT_EQ(Shown("chat:").size(), 2u);

    calls.clear();
    pc.level = 60;
    pc.LevelUp();
    // Level 60 opens the last of the twelve equipment slots: its area is set and its node on the
    // role panel is shown.
    EXPECT_EQ(pc.equipList[11].area, "法宝");
    EXPECT_NE(
        std::find(calls.begin(), calls.end(), "partner show Role/RolePanle/Equipment/Equipment_11"),
        calls.end());

    calls.clear();
    pc.level = 80;
    pc.LevelUp();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "partner add 50101 8"), calls.end());

    shown.clear();
    // The order of the levels does not matter, as each one is set outright; the five calls
    // together must give five confirm dialogs.
    for (int level : {150, 350, 500, 180, 201}) {
        pc.level = level;
        pc.LevelUp();
    }
    EXPECT_EQ(Shown("tip2 confirm:").size(), 5u);
    shown.clear();
    // The silent case: at 550 no message of any kind may appear.
    pc.level = 550;
    pc.LevelUp();
    EXPECT_TRUE(shown.empty());
}

TEST_F(Partner, CurrencyLabelsAndTitles) {
    EXPECT_EQ(pc.AddLingshi(0), 0.0f);
    EXPECT_EQ(pc.AddLingshi(10), 10.0f);
    // A spend larger than the balance goes through in full, 10 - 15 = -5, and returns the whole
    // amount.
    EXPECT_EQ(pc.AddLingshi(-15), -15.0f);
    EXPECT_EQ(pc.lingshi, -5.0f) << "no lower bound";
    EXPECT_EQ(pc.log.alllingshi, 10.0f);
    EXPECT_EQ(pc.log.reducelingshi, -15.0f);

    // The rows cover the edges of the colour bands, and the text is compared exactly, including
    // the change between "V" and "v". Value 13 has a text of its own, and 14 falls back to the
    // green of the lowest band.
    const std::pair<int, const char*> labels[] = {
        {0, "<color=#00ff00ff>V0</color>"},   {3, "<color=#00ff00ff>V3</color>"},
        {4, "<color=#FFFF00ff>v4</color>"},   {8, "<color=#ff00ffff>v8</color>"},
        {12, "<color=#FF6103ff>V12</color>"}, {13, "<color=#ff0000ff><size=30>神壕</size></color>"},
        {14, "<color=#00ff00ff>V14</color>"},
    };
    for (const auto& [vip, label] : labels) {
        pc.vip = vip;
        EXPECT_EQ(pc.GetVIP(), label);
    }

    struct Row {
        const char* job;
        int quality;
        bool prefix;
        const char* title;
    };
    // Quality 21 has no title for 骑士, so only the prefix is left, and quality 0 without a prefix
    // gives an empty text. A job that is not known gives an empty text even when the prefix is
    // asked for.
    const Row rows[] = {
        {"战士", 1, false, "战士"},      {"战士", 20, true, "战：驭光骑士"},
        {"法师", 19, false, "夜之女皇"}, {"骑士", 21, true, "骑："},
        {"骑士", 0, false, ""},          {"龙语者", 20, true, "龙：神谕者"},
        {"龙语者", 3, false, "游侠"},    {"弓手", 5, true, ""},
    };
    for (const Row& row : rows) {
        pc.jobs = row.job;
        pc.jobQuality = row.quality;
        EXPECT_EQ(pc.GetJobStr(row.prefix), row.title) << row.job << " " << row.quality;
    }
}

TEST_F(Partner, FactorTables) {
    pc.vip = 8;
    EXPECT_EQ(pc.GetVIPATT(), 0.12f);
    EXPECT_EQ(pc.GetVIPATT2(), 0.68f);
    // Past the end of the list the bonus drops to 0 instead of staying at the 0.12 of level 8. The
    // role's own factor does the same after 5.
    pc.vip = 9;
    EXPECT_EQ(pc.GetVIPATT(), 0.0f);
    role->xo.vip = 5;
    EXPECT_EQ(pc.GetGMATT(), 0.06f);
    EXPECT_EQ(pc.GetGMATT2(), 0.39f);
    role->xo.vip = 6;
    EXPECT_EQ(pc.GetGMATT(), 0.0f);
    // The zeros in slots 8-11 would make the minimum 0 if they were included; among the first
    // eight the lowest is 3.
    pc.strongList = {5, 3, 9, 4, 4, 4, 4, 4, 0, 0, 0, 0};
    EXPECT_EQ(pc.GetStrongMin(), 3) << "slots 8-11 do not count";
}

// A damaged job row index is reported and counts as 0.
TEST_F(Partner, MissingTableRow) {
    pc.Init();
    pc.joblv = 999;
    // Must exist before UpdateATT runs, since the message is written during that call.
    engine::LogCapture log;
    pc.UpdateATT();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "A_New_Config/JobPanel has no row 999"))
        << log.Text();
    // The missing factor counts as 0 inside (j + 1), so attack is multiplied by 1 and not wiped
    // out.
    EXPECT_GT(pc.attack, 0.0f);
}

class ItemRules : public RoleFixture {};

TEST_F(ItemRules, SynChronizationKeepsCountAndLock) {
    core::Item stack = Catalogue("面包");
    stack.count = 5;
    stack.lockItem = true;
    stack.nickName = "旧名字";
    stack.introduce = "旧介绍";
    stack.yBprice = 1;
    stack.price = 77;
    stack.SynChronization();
    // Fetched after the edits above, to compare the refreshed stack with the catalogue's own texts
    // and price.
    const core::Item entry = Catalogue("面包");
    EXPECT_EQ(stack.count, 5.0f);
    EXPECT_TRUE(stack.lockItem);
    EXPECT_EQ(stack.nickName, "面包");
    EXPECT_EQ(stack.introduce, entry.introduce);
    EXPECT_EQ(stack.yBprice, entry.yBprice);
    EXPECT_EQ(stack.price, 77.0f) << "the gold price stays";

    // An id that the catalogue lacks leaves the item as it was, old name included.
    core::Item gone;
    gone.id = "no-such-id";
    gone.nickName = "旧";
    gone.SynChronization();
    EXPECT_EQ(gone.nickName, "旧");
}

TEST_F(ItemRules, RecoveryGemCreditsWhatTheBagRemoved) {
    core::Item gem = Catalogue("五级攻击宝石");
    gem.yBprice = 2000;
    gem.count = 3;
    bag.push_back(gem);
    // RecoveryGem runs on a separate item, so its count can be made to differ from what the bag
    // holds, as the later steps do.
    core::Item copy = gem;
    role->log.gemstoneScore = 10;
    copy.RecoveryGem();
    EXPECT_EQ(BagCount("五级攻击宝石"), 0.0f);
    // The credit is yBprice times the number removed, 2000 * 3 = 6000, added to the 10 already
    // there.
    EXPECT_EQ(role->log.gemstoneScore, 10 + 6000.0f);
    EXPECT_EQ(Shown("roll:"),
              std::vector<std::string>{"清理<五级攻击宝石>共3件获得宝石积分[6000]"});
    EXPECT_EQ(calls.back(), "take 五级攻击宝石 3 #55");

    // The bag holds fewer than the copy says: the removal is refused, nothing credited.
    shown.clear();
    gem.count = 2;
    bag.push_back(gem);
    copy.count = 3;
    copy.RecoveryGem();
    EXPECT_EQ(role->log.gemstoneScore, 10 + 6000.0f);
    EXPECT_TRUE(shown.empty());

    // A bag that trims a large removal: only what it took is credited.
    class TrimmingBag : public RecordingBag {
    public:
        using RecordingBag::RecordingBag;
        // Takes 100000 fewer than asked and still returns true, so the return value alone cannot
        // tell how many were removed.
        bool AddItem(const core::Item* item, bool, int32_t count, int32_t) override {
            for (core::Item& s : *itemList()) {
                if (s.id == item->id) s.count -= static_cast<float>(count) - 100000;
            }
            return true;
        }
    };
    context->Install(std::make_shared<TrimmingBag>(*this));
    // This is the stack of 2 that the refused removal left in the bag, now raised to match the
    // copy.
    bag.back().count = 10000000;
    copy.count = 10000000;
    copy.yBprice = 1;
    copy.RecoveryGem();
    // At a price of 1 the credit equals the pieces gone: 10000000 - 100000 = 9900000. All these
    // whole numbers are below 2^24, so the float comparison is exact.
    EXPECT_EQ(role->log.gemstoneScore, 10 + 6000.0f + 9900000);
}

}  // namespace
}  // namespace progressiontest
