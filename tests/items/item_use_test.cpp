// Using bag items: the count rules, the gates, the per-unit, single-use and bulk
// effects, and that no refusal costs a unit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/items/bag_fixture.hpp"

namespace itemstest {
namespace {

// The cultivation rules' essence limit, answered by the test.
class EssenceFight : public services::NotBuiltFight {
public:
    // The answer for each essence check, whatever player and number are passed in. It starts as
    // true so that the effect's own limits, such as the 160 gate, decide the outcome.
    bool allow = true;
    // Counts the SetFightSpeed calls, so a test can tell that a speed change reached the fight
    // rules, and how many times.
    int speedRebuilds = 0;
    bool CheckMaxOri(const core::Player&, int32_t) override { return allow; }
    void SetFightSpeed() override { ++speedRebuilds; }
};

// Each test stacks an item, uses it through the bag, then compares what is left of the stack, the
// player's fields and the recorded messages. The effects run against a library in which every
// effect name has an item.
class ItemUseTest : public BagFixture {
public:
    // Shared with the context, so the test can still read the counter after the bag has called
    // through the installed service.
    std::shared_ptr<EssenceFight> fight = std::make_shared<EssenceFight>();

    // The base set-up runs first: the library is extended here, and its entry 0 must already exist
    // for the food line below.
    void SetUp() override {
        BagFixture::SetUp();
        Context().Install(std::shared_ptr<services::Fight>(fight));
        int id = 6100000;
        // Ids run from 6100001 because the counter is raised before use. A name the base library
        // already has is skipped, so that lookups by name stay unambiguous.
        for (const std::string& name : items::Knapsack::EffectNames()) {
            if (!HasLib(name)) library.push_back(LibraryItem(std::to_string(++id), name));
        }
        // The items a dungeon harvest grants. Each nickname carries its id, so a test can ask for
        // "收获6001565" without knowing the real name.
        for (const char* hid : {"6001565", "6001229", "6001230", "6001333", "6001334", "6001335",
                                "6001336", "6001337", "6001263", "6001262", "6001292", "6001283",
                                "6001257", "6001256", "6001255", "6001254", "6001400"}) {
            library.push_back(LibraryItem(hid, std::string("收获") + hid));
        }
        // The gems a raw stone can turn into, two levels for each of the 25 kinds. Kind 10 at
        // level 9 gets id 9000000 + 10000 + 9 = 9010009 and the name "宝石10-9".
        for (int k = 1; k <= 25; ++k) {
            for (int lv : {9, 10}) {
                library.push_back(LibraryItem(std::to_string(9000000 + 1000 * k + lv),
                                              "宝石" + std::to_string(k) + "-" + std::to_string(lv),
                                              0, 3));
            }
        }
        // This goes by position, so 面包 has to stay the first entry of the base library.
        library[0].madeType = 26;  // 面包 is food
        player->level = 300;
    }
    bool HasLib(const std::string& name) const {
        for (const core::Item& item : library) {
            if (item.nickName == name) return true;
        }
        return false;
    }
    // A stack that was used up and one that was never there both read as 0.
    float Left(const std::string& name) const {
        const core::Item* s = Find(name);
        return s ? s->count : 0;
    }
    // The item must be in the bag, since the result of FindItem is dereferenced unchecked. Call
    // Stack first.
    void Use(const std::string& name, int32_t count) {
        bag->UseItem(true, *bag->FindItem(name), count);
    }
    // Looks through all recorded calls, so one save keeps this true until panelCalls is cleared.
    bool Saved() const {
        return std::find(panelCalls.begin(), panelCalls.end(), "save local") != panelCalls.end();
    }
    // Matches a whole line, including its "roll:" or "tip:" prefix, at any position. Tests that
    // care about the order look at shown.back() instead.
    bool ShownLine(const std::string& line) const {
        return std::find(shown.begin(), shown.end(), line) != shown.end();
    }
};

TEST_F(ItemUseTest, EveryNamedEffectGrantsCostsOrRefuses) {
    // One row is one use: `units` is the stack put in the bag and `use` the count asked for. A
    // null `before` or `check` is skipped. `check` receives the test itself, so that it can call
    // Left for granted items.
    struct Case {
        const char* label;
        const char* name;
        float units;
        int32_t use;
        std::function<void(core::Player&)> before;
        float left;  // units of the stack left after the use
        std::function<void(ItemUseTest&, core::Player&)> check;
        const char* lastShown;  // the last message, "" for none
    };
    // The expected numbers follow from the grants. 2147 million-ingot notes make 2147000000, and
    // one more would pass the 32-bit maximum of 2147483647, so 3000 - 2147 = 853 stay. Two cap
    // pills lift 49.85 to at least 50 and the third is refused, leaving 3 of 5. Three rings add 5
    // places each to 100, giving 115.
    const Case cases[] = {
        {"ingot notes add face value times count", "1000元宝", 5, 3, nullptr, 2,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.yB(), 3000); }, "roll:消耗了 1000元宝*3"},
        {"a million-ingot note use stops where one grant is full", "1000000元宝", 3000, 3000,
         nullptr, 853, [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.yB(), 2147000000.0f); },
         "roll:消耗了 1000000元宝*2147"},
        {"one score card of a big stack adds one point", "vip积分卡", 250000, 1, nullptr, 249999,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.Vipscore2(), 1); },
         "roll:使用成功，VIP积分增加"},
        {"score cards use exactly the count asked", "VIP积分卡", 250000, 100000, nullptr, 150000,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.Vipscore2(), 10000000); },
         "roll:消耗了 VIP积分卡*100000"},
        {"a year buff is single use", "兔年专属[稀有]", 5, 5, nullptr, 4,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.mo.TN2, 1); },
         "roll:使用成功，获得兔年专属[稀有]BUFF，兔年专属[稀有]增加角色攻防血15%"},
        {"the god-gear exchange pill", "藏天丹", 2, 2, [](core::Player& p) { p.exchangeE = false; },
         1, [](ItemUseTest&, core::Player& p) { EXPECT_TRUE(p.exchangeE); },
         "roll:神装兑换次数已经重置"},
        {"the speed powder", "神行の散", 1, 2, nullptr, 0,
         [](ItemUseTest&, core::Player& p) { EXPECT_TRUE(p.quickFight); },
         "roll:使用成功，战斗速度大幅提升"},
        {"the boss card resets the bosses", "BOSS刷新卡", 3, 1,
         [](core::Player& p) {
             // A boss with a recorded birthtime. The reset shows as that text becoming empty, and
             // back() finds this entry because it was pushed last.
             core::LogCopy boss;
             boss.id = "9001";
             boss.maptype = 4;
             boss.birthtime = "2024-06-01 12:00:00";
             p.logCopy.push_back(boss);
         },
         2, [](ItemUseTest&, core::Player& p) { EXPECT_TRUE(p.logCopy.back().birthtime.empty()); },
         "roll:BOSS刷新时间已经重置"},
        {"bag rings, per unit", "纳戒", 4, 3, nullptr, 1,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.log.maxBagCount, 115); },
         "roll:消耗了 纳戒*3"},
        {"the illusion pill", "玄灵丹", 1, 1, nullptr, 0,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.mo.HJRound, 31); },
         "roll:使用成功，当前幻境战斗回合数为:31"},
        {"the experience-cap pill stops at the cap on every unit", "三纹清灵丹", 5, 5,
         [](core::Player& p) { p.mo.maxExp = 49.85f; }, 3,
         [](ItemUseTest&, core::Player& p) { EXPECT_GE(p.mo.maxExp, 50.0f); },
         "tip:最多可使用500颗"},
        {"the experience-cap pill refused in its gate", "三纹清灵丹", 5, 5,
         [](core::Player& p) { p.mo.maxExp = 50; }, 5, nullptr, "tip:最多可使用500颗"},
        {"ten meridian pills", "10颗阴阳玄龙丹", 2, 2, nullptr, 0,
         [](ItemUseTest& t, core::Player&) { EXPECT_EQ(t.Left("阴阳玄龙丹"), 20); },
         "roll:消耗了 10颗阴阳玄龙丹*2"},
        {"a fifth element pill is refused at 70", "五行潜能丹", 3, 1,
         [](core::Player& p) { p.fiveP = 70; }, 3, nullptr, "tip:最多只能使用70个"},
        {"an essence, single use", "力量の本质", 5, 5, nullptr, 4,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.strongOrigin, 1); },
         "roll:使用成功，力量素质得到提高"},
        {"an essence at 160 needs the origin", "力量の本质", 5, 5,
         [](core::Player& p) { p.strongOrigin = 160; }, 5, nullptr,
         "tip:本质160以上需要在仙界商店购买本源才能使用"},
        {"an origin below 160 is refused", "力量の本源", 1, 1, nullptr, 1, nullptr,
         "tip:力量本质吃满160个才能吃本源"},
        {"an origin at 160 takes its allowance", "生命の本源", 2, 1,
         [](core::Player& p) { p.heathOrigin = 160; }, 1,
         [](ItemUseTest&, core::Player& p) {
             // The origin raises the value past 160 and takes one from the allowance, which stands
             // at 20 for a new player.
             EXPECT_EQ(p.heathOrigin, 161);
             EXPECT_EQ(p.mo.lb2, 19);
         },
         "roll:使用成功，生命素质得到提高"},
        {"origins at level 549 stop when the allowance is used up", "身法の本源", 2, 1,
         [](core::Player& p) {
             // 170 is past the 160 gate, so the refusal can only come from the spent allowance. At
             // level 550 the counter could still go down to -20; at 549 it stops at 0.
             p.level = 549;
             p.bodyOrigin = 170;
             p.mo.lb3 = 0;
         },
         2, nullptr, "tip:每次突破可使用20个本源"},
        {"a spell book needs its first spell", "仙法·真天罚", 1, 1, nullptr, 1, nullptr,
         "tip:需要先学习 仙法·天罚"},
        {"two spell books give two entries", "仙法·麻痹", 2, 2, nullptr, 0,
         [](ItemUseTest&, core::Player& p) { EXPECT_EQ(p.mo.skillList.size(), 2u); },
         "roll:消耗了 仙法·麻痹*2"},
        {"a second skill book of a learned skill stays", "技能·破坏", 3, 3,
         [](core::Player& p) { p.heart2.skill1.targetCount = -1; }, 2,
         [](ItemUseTest&, core::Player& p) {
             // The slot's name is the book's name without the "技能·" prefix. The first of three
             // books is learned and the second refused, so two stay.
             EXPECT_TRUE(p.heart2.skill1.use);
             EXPECT_EQ(p.heart2.skill1.nickName, "破坏");
         },
         "roll:无需重复学习"},
        {"a skill book of another sect", "技能·破坏", 1, 1,
         [](core::Player& p) { p.heart2.skill1.targetCount = 3; }, 1, nullptr,
         "roll:无法学习其他门派的技能"},
        {"a name without an effect takes nothing", "玄星石", 4, 2, nullptr, 4, nullptr,
         "Q015 不能直接使用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All rows share one fixture, so leftovers of the previous row would spoil the stack count
        // and the last message.
        bag->itemList.clear();
        shown.clear();
        panelCalls.clear();
        *player = core::Player();
        // Assigning a new player over the old one also wipes the level from SetUp, so it is set
        // again here.
        player->level = 300;
        player->log.maxItemBagCount = 500;
        // Runs after the defaults so that a row can override them, as the origin row does with
        // level 549.
        if (c.before) c.before(*player);
        Stack(c.name, c.units);
        Use(c.name, c.use);
        EXPECT_EQ(Left(c.name), c.left) << Shown();
        if (c.check) c.check(*this, *player);
        // Stops the test here if nothing was shown, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.lastShown) << Shown();
        // The flag that silences messages during a batch must be down again after every use,
        // refused ones included, or later messages would be lost.
        EXPECT_FALSE(hub->noshowtip());
    }
}

// Ten loaves are asked for, but two fill the energy from 7000 to its limit. The refusal of the
// third ends the use, and the two already eaten stay spent.
TEST_F(ItemUseTest, FoodStopsWhenEnergyIsFull) {
    player->Maxenergy(10000);
    player->Energy(7000);
    Stack("面包", 10);
    Use("面包", 10);
    EXPECT_EQ(Left("面包"), 8);
    EXPECT_EQ(shown.back(), "tip:已经吃饱啦");
    // A use that ends in a refusal does not reach the local save, even though units were taken
    // before it.
    EXPECT_FALSE(Saved());
}

TEST_F(ItemUseTest, ASecondSpeedScrollIsRefusedAndKept) {
    // The scroll works only at speed 1.5. The first unit raises the speed to 2 and thereby closes
    // the gate for the second.
    player->Fightspeed(1.5f);
    Stack("卷轴·一级速度", 3);
    Use("卷轴·一级速度", 3);
    EXPECT_EQ(player->Fightspeed(), 2);
    EXPECT_EQ(fight->speedRebuilds, 1);
    // The first raised the speed; the second is refused before its unit is taken.
    EXPECT_EQ(Left("卷轴·一级速度"), 2);
    EXPECT_EQ(shown.back(), "tip:当前等级无法使用\n该道具只能在1.5倍时使用");
    EXPECT_FALSE(ShownLine("roll:战斗速度已开放至2倍")) << "no success tip after a refusal";
    EXPECT_FALSE(Saved());
    // Out of order, the gate's own text, and nothing is taken.
    shown.clear();
    Use("卷轴·一级速度", 1);
    EXPECT_EQ(Left("卷轴·一级速度"), 2);
    EXPECT_EQ(shown.back(),
              "tip:当前版本默认10倍速，所以1-5级速度卷轴就可以回收了，点击洞府》修复》回收");
}

// The count typed selects the effect of this card: three is a harvest paid in ingots, two is a
// reset. Either way a single card is spent.
TEST_F(ItemUseTest, TheDungeonHarvestChecksTheIngotsFirst) {
    player->level = 241;
    player->yB(100000);
    // A dungeon with all its attempts used, to see which use resets it.
    core::LogCopy dungeon;
    dungeon.id = "3001";
    dungeon.maptype = 2;
    // Three attempts used equals the limit checked at the end, so a reset is visible as the count
    // falling to 0 while the limit stays 3.
    dungeon.AlreadyCount(3);
    player->logCopy.push_back(dungeon);
    Stack("副本重置卡", 10);
    Use("副本重置卡", 3);
    EXPECT_EQ(Left("副本重置卡"), 10) << "no card is spent without the ingots";
    EXPECT_EQ(shown.back(), "tip:元宝不足");

    // The harvest at level 241 costs 200000 - 64000 = 136000 ingots, which is why 100000 was
    // refused above.
    player->yB(200000);
    shown.clear();
    Use("副本重置卡", 3);
    EXPECT_EQ(Left("副本重置卡"), 9);
    EXPECT_EQ(player->yB(), 64000);
    // Three rounds of 178 make 534, though only one card was spent.
    EXPECT_EQ(Left("收获6001565"), 178 * 3);
    EXPECT_EQ(Left("收获6001400"), 3);
    EXPECT_EQ(player->logCopy.back().AlreadyCount(), 3) << "the harvest resets nothing";

    // Two cards reset the dungeons; one card is spent.
    Use("副本重置卡", 2);
    EXPECT_EQ(Left("副本重置卡"), 8);
    EXPECT_EQ(player->logCopy.back().AlreadyCount(), 0);
    EXPECT_EQ(player->logCopy.back().LimitCount(), 3);
}

TEST_F(ItemUseTest, RawStonesGiveOneGemForTheWholeUse) {
    // A plain stone turns the crystal kinds 18-22 into the element kinds 8-12.
    random.Int(20);
    // One random number is queued for forty stones: the kind is rolled once per use. Kind 20
    // becomes 20 - 10 = 10, so all forty gems are "宝石10-9".
    Stack("九级原石", 40);
    Use("九级原石", 40);
    EXPECT_EQ(Left("九级原石"), 0);
    EXPECT_EQ(Left("宝石10-9"), 40);
    random.Int(20);
    // The chaos stone keeps the rolled crystal kind: the same 20 now gives "宝石20-10".
    Stack("混沌级原石", 2);
    Use("混沌级原石", 1);
    EXPECT_EQ(Left("宝石20-10"), 1);
    EXPECT_TRUE(ShownLine("tip:打开10级の原石获得宝石20-10"));
}

TEST_F(ItemUseTest, DragonBallBoxGivesTheScarcestBall) {
    // With no ball in the bag all seven tie at zero, and the tie goes to the first, 一星龙珠.
    Stack("龙珠盲盒", 2);
    Use("龙珠盲盒", 1);
    EXPECT_EQ(Left("一星龙珠"), 1);
    // Five more balls are added and 五星龙珠 is left out, so it is the only one still at zero and must
    // come next.
    for (const char* ball : {"二星龙珠", "三星龙珠", "四星龙珠", "六星龙珠", "七星龙珠"})
        Stack(ball, 1);
    Use("龙珠盲盒", 1);
    EXPECT_EQ(Left("五星龙珠"), 1);
}

TEST_F(ItemUseTest, MonthlyCardCarriesItsDaysButNeverNegativeOnes) {
    // The game clock of the fixture reads 1970-01-01.
    Stack("黄金月卡", 3);
    Use("黄金月卡", 1);
    EXPECT_EQ(player->log.vipstartdate30, "1970-01-01");
    // The first card ends 31 days after today. The second, used on the same day, moves the end 30
    // days further, from February 1 to March 3.
    EXPECT_EQ(player->log.vipenddate30, "1970-02-01");
    EXPECT_TRUE(player->cardlv);
    EXPECT_EQ(Left("10000元宝"), 10);
    Use("黄金月卡", 1);
    EXPECT_EQ(player->log.vipenddate30, "1970-03-03");
    // Right after the expiring payment the start has passed the end.
    player->log.vipstartdate30 = "1970-01-02";
    // The end lies two days before the start. Carrying -2 days would shorten the new card; counted
    // as none, they give the same end as a first card.
    player->log.vipenddate30 = "1969-12-31";
    Use("黄金月卡", 1);
    EXPECT_EQ(player->log.vipenddate30, "1970-02-01");
}

TEST_F(ItemUseTest, SignInResetCardMakesTodaySignableAgain) {
    player->log.signlist = {"1969-12-01 10:00", "1970-01-01"};
    Stack("签到重置卡", 1);
    Use("签到重置卡", 1);
    // Today's entry is overwritten in place, not removed, so the list keeps its length and the
    // older sign-in is untouched.
    EXPECT_EQ(player->log.signlist, (std::vector<std::string>{"1969-12-01 10:00", "1964-07-11"}));
    EXPECT_EQ(player->mo.LJDAY, 1);
}

TEST_F(ItemUseTest, ABatchIsQuietAndEndsWithOneSummary) {
    Stack("纳戒", 200);
    Use("纳戒", 150);
    EXPECT_EQ(Left("纳戒"), 50);
    // 150 rings at 5 places each add 750 to the starting 100. The other 50 rings of the stack
    // remain.
    EXPECT_EQ(player->log.maxBagCount, 100 + 5 * 150);
    EXPECT_FALSE(hub->noshowtip());
    EXPECT_EQ(shown.back(), "roll:消耗了 纳戒*150");
    EXPECT_TRUE(Saved());
}

TEST_F(ItemUseTest, TheCountIsOneAtLeastAndTheStackAtMost) {
    Stack("纳戒", 4);
    // -5 is raised to 1, leaving 3 rings, and 50 is then cut down to those 3. In all 4 rings are
    // used: 100 + 4 * 5 = 120.
    Use("纳戒", -5);
    EXPECT_EQ(Left("纳戒"), 3);
    Use("纳戒", 50);
    EXPECT_EQ(Left("纳戒"), 0);
    EXPECT_EQ(player->log.maxBagCount, 120);
}

// --- Learning items ---------------------------------------------------------------------

core::Skill& SlotAt(core::Player& p, int heart, int slot) {
    // Turns the one-based numbers of the book table into the player's named fields. Heart must be
    // 1 to 9 and slot 1 to 4, as nothing checks the range. The result refers into `p`, so writing
    // through it changes the player.
    core::Heart* hearts[] = {&p.heart1, &p.heart2, &p.heart3, &p.heart4, &p.heart5,
                             &p.heart6, &p.heart7, &p.heart8, &p.heart9};
    core::Skill* slots[] = {&hearts[heart - 1]->skill1, &hearts[heart - 1]->skill2,
                            &hearts[heart - 1]->skill3, &hearts[heart - 1]->skill4};
    return *slots[slot - 1];
}

// A targetCount of -1 lets a slot be learned, while a value such as 3 is refused as another
// sect's. Call this after the player is replaced, since that closes the slots again.
void OpenEverySlot(core::Player& p) {
    for (int h = 1; h <= 9; ++h)
        for (int s = 1; s <= 4; ++s) SlotAt(p, h, s).targetCount = -1;
}

TEST_F(ItemUseTest, EverySkillBookTeachesItsOwnSlot) {
    struct Book {
        const char* name;
        int heart;
        int slot;
    };
    // Some books share a slot, such as 破坏 and 不败佛指 at 2.1, so every book needs a new player with
    // that slot unlearned.
    const Book books[] = {
        {"技能·即死魔法", 1, 3}, {"技能·浮舟一掷", 1, 4}, {"技能·破坏", 2, 1},
        {"技能·不败佛指", 2, 1}, {"技能·碰瓷", 2, 2},     {"技能·摧心魔咒", 2, 2},
        {"技能·飞雪龙闪", 2, 3}, {"技能·偷窃", 2, 3},     {"技能·圣火圣隐", 2, 4},
        {"技能·醉仙神剑", 3, 1}, {"技能·断浪龙印", 3, 2}, {"技能·金光乍现", 3, 3},
        {"技能·春木之歌", 3, 4}, {"技能·鬼雾水刃", 4, 1}, {"技能·火蛇之舞", 4, 2},
        {"技能·土流大河", 4, 3}, {"技能·上苍之怒", 4, 4}, {"技能·摩诃无量", 5, 1},
        {"技能·驾轻就熟", 5, 2}, {"技能·化骨绵掌", 5, 3}, {"技能·天火燃穹", 5, 4},
        {"技能·炎龙无双", 6, 1}, {"技能·复活青炎", 6, 2}, {"技能·北冥神功", 7, 1},
        {"技能·耀阳蚀森", 7, 2}, {"技能·越战越勇", 7, 4}, {"技能·天罚", 8, 1},
        {"技能·化功大法", 8, 2}, {"技能·斗转星移", 8, 3}, {"技能·棒打狗头", 8, 4},
        {"技能·技能32", 8, 4},   {"技能·不死之身", 9, 1}, {"技能·易筋锻骨", 9, 2},
        {"技能·冰凝霜华", 9, 3},
    };
    for (const Book& b : books) {
        SCOPED_TRACE(b.name);
        bag->itemList.clear();
        *player = core::Player();
        player->level = 300;
        OpenEverySlot(*player);
        Stack(b.name, 1);
        Use(b.name, 1);
        EXPECT_EQ(Left(b.name), 0);
        // Cuts the prefix by its length in bytes, which keeps the multi-byte characters whole:
        // "技能·破坏" leaves "破坏".
        const std::string skill = std::string(b.name).substr(std::string("技能·").size());
        // All 36 slots are checked, not just the target, so a book that also wrote to a second
        // slot would fail.
        for (int h = 1; h <= 9; ++h) {
            for (int s = 1; s <= 4; ++s) {
                const core::Skill& slot = SlotAt(*player, h, s);
                const bool target = h == b.heart && s == b.slot;
                EXPECT_EQ(slot.use, target) << h << "." << s;
                if (target) {
                    EXPECT_EQ(slot.nickName, skill);
                    EXPECT_EQ(slot.introduce, "介绍:" + std::string(b.name));
                    EXPECT_FALSE(slot.main);
                }
            }
        }
    }
}

TEST_F(ItemUseTest, ThePunishmentBooksFormAChain) {
    // With every slot open, a refusal below comes from the order of the books and not from the
    // sect rule.
    OpenEverySlot(*player);
    // The true punishment needs the punishment first; the gate keeps the book.
    Stack("技能·真·天罚", 2);
    Use("技能·真·天罚", 1);
    EXPECT_EQ(Left("技能·真·天罚"), 2);
    EXPECT_EQ(shown.back(), "roll:需要先学会天罚");

    Stack("技能·天罚", 2);
    Use("技能·天罚", 2);
    EXPECT_EQ(player->heart8.skill1.nickName, "天罚");
    EXPECT_EQ(Left("技能·天罚"), 1) << "a second punishment book is refused before it is taken";
    EXPECT_EQ(shown.back(), "roll:已经学会了天罚");

    // The true book now passes its gate and takes over slot 8.1 from the plain one, also setting
    // `main`, which ordinary books leave false.
    Use("技能·真·天罚", 1);
    EXPECT_EQ(player->heart8.skill1.nickName, "真·天罚");
    EXPECT_TRUE(player->heart8.skill1.main);
    EXPECT_EQ(Left("技能·真·天罚"), 1);

    // Over the true punishment the plain one is still "learned".
    shown.clear();
    Use("技能·天罚", 1);
    EXPECT_EQ(player->heart8.skill1.nickName, "真·天罚");
    EXPECT_EQ(Left("技能·天罚"), 1);
    EXPECT_EQ(shown.back(), "roll:已经学会了天罚");
    // A second true punishment: already learned.
    Use("技能·真·天罚", 1);
    EXPECT_EQ(Left("技能·真·天罚"), 1);
    EXPECT_EQ(shown.back(), "roll:无需重复学习");
}

TEST_F(ItemUseTest, TheTrueSpellReplacesItsFirstSpellOnce) {
    Stack("仙法·天罚", 1);
    Stack("仙法·真天罚", 2);
    Use("仙法·天罚", 1);
    // The first book replaces the plain spell's entry, so the list still has one entry. That also
    // removes what the second book needs, and it stays in the bag.
    Use("仙法·真天罚", 2);
    ASSERT_EQ(player->mo.skillList.size(), 1u);
    EXPECT_EQ(player->mo.skillList[0].nickName, "仙法·真天罚");
    EXPECT_EQ(player->mo.skillList[0].level, 1);
    EXPECT_EQ(Left("仙法·真天罚"), 1) << "the second needs a plain spell again";
    EXPECT_EQ(shown.back(), "tip:需要先学习 仙法·天罚");
}

TEST_F(ItemUseTest, OneShotLearningItemsUsedSeveralTimesTeachOnceAndCostOne) {
    struct Case {
        const char* name;
        const char* refusal;
    };
    // The first two rows end on the refusal of a second unit. The essence is single use: its count
    // is cut to one, so its last line is the success message.
    const Case cases[] = {
        {"心法·秋水卷", "tip:你已经学会了此心法无需再学习"},
        {"技能·醉仙神剑", "roll:无需重复学习"},
        {"身法の本质", "roll:使用成功，身法素质得到提高"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bag->itemList.clear();
        shown.clear();
        *player = core::Player();
        player->level = 300;
        OpenEverySlot(*player);
        Stack(c.name, 5);
        Use(c.name, 5);
        EXPECT_EQ(Left(c.name), 4);
        EXPECT_EQ(shown.back(), c.refusal);
    }
}

TEST_F(ItemUseTest, OriginAllowancesGrowWithEveryFiftyLevelsFrom550) {
    struct Band {
        float level;
        int uses;  // origins of one kind taken before the refusal
    };
    // 20 origins below level 550, then 20 more at 550 and at each further 50 levels: 700 gives 20
    // + 4 * 20 = 100. 599.9 still counts as the 550 band.
    const Band bands[] = {{1, 20}, {549, 20}, {550, 40}, {599.9f, 40}, {600, 60}, {700, 100}};
    for (const Band& b : bands) {
        SCOPED_TRACE(b.level);
        bag->itemList.clear();
        shown.clear();
        *player = core::Player();
        player->level = b.level;
        // Origins are refused below 160, so starting there leaves the allowance as the only limit.
        player->strongOrigin = 160;
        Stack("力量の本源", 200);
        int uses = 0;
        // Uses one at a time until the stack stops shrinking. Both the 200 rounds and the 200
        // units exceed the largest allowance of 100, so the loop ends on a refusal and not for
        // lack of items.
        for (int k = 0; k < 200; ++k) {
            const float before = Left("力量の本源");
            Use("力量の本源", 1);
            if (Left("力量の本源") == before) break;
            ++uses;
        }
        EXPECT_EQ(uses, b.uses);
        EXPECT_EQ(player->strongOrigin, 160 + b.uses);
        // The counter starts at 20 and runs below zero in the higher bands: after 100 uses at
        // level 700 it stands at -80.
        EXPECT_EQ(player->mo.lb1, 20 - b.uses);
        EXPECT_EQ(shown.back(), "tip:每次突破可使用20个本源");
    }
}

}  // namespace
}  // namespace itemstest
