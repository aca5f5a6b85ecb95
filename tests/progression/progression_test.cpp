// Experience with its one level per gain and the rebirth caps, the add operations of the
// currencies with their reason codes, the caps of experience, energy and treasure level,
// the bonus-percent curve, the sect name and the score totals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/progression/role_fixture.hpp"

namespace progressiontest {
namespace {

// Drives the live role's gain, cap and total methods and compares the fields, return values and
// recorded side effects they leave. Tests either walk one role through a sequence of calls or loop
// over a table, where a row sets the fields it depends on, makes one call and checks the outcome.
// The loops reuse one role object, so a field that a row does not set keeps its value from the
// step before. The base fixture supplies the role, the packaged tables and the recorders; here the
// bag is swapped for one that counts level-ups.
class Progression : public RoleFixture {
protected:
    // Experience needed to reach a level, from the packaged level table.
    static float Need(int level) { return Tables().levelup.at(std::to_string(level)).level; }

    // The base must run first: it installs its own RecordingBag, and the counter then takes that
    // place. In the reverse order the base's bag would win and levelups would stay 0.
    void SetUp() override {
        RoleFixture::SetUp();
        // The level-up itself is tested with the rewards; here only its count matters.
        class LevelCounter : public RecordingBag {
        public:
            LevelCounter(RoleFixture& f, int& levelups) : RecordingBag(f), levelups_(levelups) {}
            // Does not call the base version, so a level-up leaves no "treasure" entry in calls.
            void BaseEquipmentInit(core::Player&, bool) override { ++levelups_; }

        private:
            // Bound to the fixture's member, so a test reads the count without keeping hold of the
            // bag.
            int& levelups_;
        };
        context->Install(std::make_shared<LevelCounter>(*this, levelups));
        // Experience is held at need x MAXEXP, so 100 leaves room for a gain worth several levels.
        // ExperienceCap lowers it to 3.
        role->MAXEXP = 100;
    }
    int levelups = 0;
};

TEST_F(Progression, OneLevelPerGain) {
    core::Player& r = *role;
    r.level = 5;
    r.Exp(0);
    // Enough for three levels: one level, the rest kept (below the cap of 100 levels).
    const float gain = Need(6) + Need(7) + Need(8);
    r.AddExp(gain, 123);
    EXPECT_EQ(r.level, 6.0f);
    EXPECT_EQ(levelups, 1);
    // Only the cost of level 6 is taken off; what Need(7) and Need(8) contributed stays as
    // experience.
    EXPECT_EQ(r.Exp(), gain - Need(6));
    EXPECT_EQ(r.maxExp, Need(6)) << "the row of the level that was reached";
    // lvv grows by the number of each level reached: 1 + 6 = 7 here, and 7 + 7 = 14 after the
    // second call.
    EXPECT_EQ(r.lvv, 1.0f + 6);
    // A gain of nothing still takes the next level.
    r.AddExp(0, 1);
    // The leftover from the first gain already covers Need(7), so the call itself is enough to
    // trigger the step.
    EXPECT_EQ(r.level, 7.0f);
    EXPECT_EQ(r.lvv, 1.0f + 6 + 7);
}

TEST_F(Progression, GainsAreScaledAndLossesAreNot) {
    core::Player& r = *role;
    r.level = 59;  // at the cap of no rebirth, so nothing levels
    // The factor applies to gains only: 100 + 10 x 2 = 120, then 120 - 50 = 70. A scaled loss
    // would leave 20.
    r.speExp = 2;
    r.Exp(100);
    r.AddExp(10, 123);
    EXPECT_EQ(r.Exp(), 120.0f);
    r.AddExp(-50, 124);
    EXPECT_EQ(r.Exp(), 70.0f);
    // A loss below zero never takes a level away.
    r.AddExp(-1000, 124);
    EXPECT_EQ(r.Exp(), -930.0f);
    EXPECT_EQ(r.level, 59.0f);
}

// After a gain that reached the level's need, the experience is held at need x MAXEXP.
TEST_F(Progression, ExperienceCap) {
    core::Player& r = *role;
    r.level = 59;  // the cap of no rebirth: no level-up
    r.MAXEXP = 3;
    r.AddExp(Need(60) * 10, 123);
    EXPECT_EQ(r.level, 59.0f);
    // Ten needs go in and three remain; the surplus is dropped, not banked for later.
    EXPECT_EQ(r.Exp(), Need(60) * 3);
    // Below the need nothing is clamped.
    r.Exp(0);
    r.AddExp(Need(60) / 2, 123);
    EXPECT_EQ(r.Exp(), Need(60) / 2);
}

TEST_F(Progression, RebirthCaps) {
    struct Row {
        const char* name;
        core::Rebirth rb;
        float level;
        bool rises;
    };
    const Row rows[] = {
        {"no rebirth stops at 59", core::Rebirth::Zero, 59, false},
        {"no rebirth below 59", core::Rebirth::Zero, 58, true},
        {"one rebirth at 88", core::Rebirth::One, 88, true},
        {"one rebirth stops at 89", core::Rebirth::One, 89, false},
        {"seven stop at 255", core::Rebirth::Seven, 255, false},
        {"seven below 255", core::Rebirth::Seven, 254, true},
        {"sixteen stop at 699", core::Rebirth::SixTeen, 699, false},
        {"seventeen at 748", core::Rebirth::Seventeen, 748, true},
        {"twenty-two: 749 is the last level anyway", core::Rebirth::TwentyTwo, 749, false},
        {"twenty-three has the default cap 59", core::Rebirth::TwentyThree, 59, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Player& r = *role;
        r.rb = row.rb;
        r.level = row.level;
        r.Exp(0);
        // The gain is exactly the next level's need, so a role that stays put was held by a cap
        // and not by too little experience. Need reads the row with at(), so the table must also
        // have a row for 750.
        r.AddExp(Need(static_cast<int>(row.level) + 1), 1);
        EXPECT_EQ(r.level, row.rises ? row.level + 1 : row.level);
    }
    EXPECT_EQ(core::Player::maxLV(), 749);
    // Two limits apply and the lower one wins: 22 rebirths would allow 999, but maxLV stops the
    // role at 749.
    EXPECT_EQ(core::Player::LevelCap(22), 999);
    EXPECT_EQ(core::Player::LevelCap(0), 59);
}

// A level the table has no next row for cannot move: the gain is kept and reported.
TEST_F(Progression, MissingLevelRow) {
    core::Player& r = *role;
    // The next level is looked up as 5.5 + 1, and "6.5" is no key in the table.
    r.level = 5.5f;
    r.Exp(0);
    // The capture has to exist before AddExp, or the error would be logged unseen.
    engine::LogCapture log;
    r.AddExp(1e9f, 1);
    EXPECT_EQ(r.level, 5.5f);
    EXPECT_EQ(r.Exp(), 1e9f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Config/LevelUp has no row \"6.5\""))
        << log.Text();
}

TEST_F(Progression, IngotsAndTheSpendingTally) {
    struct Row {
        float count;
        int type;
        float ingots;  // change of yB
        float tally;   // change of MB
    };
    // Ingots change by whole numbers cut toward zero, so -1.9 takes 1, not 2. The code decides
    // whether the tally moves: 1 and 121 leave it alone, 120 adds the uncut -2.5, and 174 lowers
    // it by 500 although ingots are gained.
    const Row rows[] = {
        {1.9f, 1, 1, 0},
        {-1.9f, 1, -1, 0},
        {-30000, 175, -30000, -30000},
        {-70000, 176, -70000, -70000},
        {-2.5f, 120, -2, -2.5f},
        {-10000, 300, -10000, -10000},
        {-400, 104, -400, -400},
        {500, 174, 500, -500},
        {-7, 121, -7, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " for code " << row.type);
        core::Player& r = *role;
        r.yB(1000000);
        r.MB = 0;
        topRefreshes = 0;
        r.AddYB(row.count, row.type);
        EXPECT_EQ(r.yB(), 1000000 + row.ingots);
        EXPECT_EQ(r.MB, row.tally);
        EXPECT_EQ(topRefreshes, 1);
    }
}

TEST_F(Progression, MagicCoinsWithTheMembershipMultiplier) {
    struct Row {
        int tier;
        float count;
        float added;
    };
    // Tier 3 multiplies a gain by 1.5 and tier 5 by 3. At tier 5 the gain of 0.5 stays 0.5 instead
    // of becoming 1.5, and a cost is taken as it is.
    const Row rows[] = {{0, 10, 10}, {3, 10, 15}, {5, 10, 30}, {5, 0.5f, 0.5f}, {5, -4, -4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "tier " << row.tier << ", " << row.count);
        core::Player& r = *role;
        r.xo.vip = row.tier;
        r.kkb(100);
        r.AddMB(row.count);
        EXPECT_EQ(r.kkb(), 100 + row.added);
    }
}

TEST_F(Progression, GoldSpiritStonesAndKills) {
    core::Player& r = *role;
    r.speGold = 1.5f;
    r.Gold(100);
    r.AddGold(10, 143);
    // 10 x 1.5 = 15 is added, while the cost of 20 below is not scaled.
    EXPECT_EQ(r.Gold(), 115.0f);
    r.AddGold(-20, 147);
    EXPECT_EQ(r.Gold(), 95.0f);
    EXPECT_EQ(topRefreshes, 0) << "gold refreshes nothing";

    r.LingShi(5);
    r.AddLingShi(-8);
    EXPECT_EQ(r.LingShi(), -3);
    r.LingShi(2147483647);
    r.AddLingShi(1);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // spelled as one negated int literal.
    EXPECT_EQ(r.LingShi(), -2147483647 - 1) << "the 32-bit count wraps as it always has";
    // One refresh for each AddLingShi call; setting the count directly causes none.
    EXPECT_EQ(topRefreshes, 2);

    r.AddKillCount(3, false);
    r.AddKillCount(int64_t{5}, true);
    EXPECT_EQ(r.Killcount(), 3.0f);
    EXPECT_EQ(r.Killbosscount(), 5.0f);
}

TEST_F(Progression, EnergyAndItsTips) {
    struct Row {
        const char* name;
        float level, energy, count;
        float after;
        bool tip;
    };
    // The tip needs three things at once: energy passing the limit, a big enough gain (1200 but
    // not 800) and a high enough level (11 but not 10). In each overfill the excess is lost: 9800
    // + 1200 is held at 10000.
    const Row rows[] = {
        {"plain gain", 20, 1000, 500, 1500, false},
        {"overfill by a small gain: silent", 20, 9800, 800, 10000, false},
        {"overfill by a big gain at level 11", 11, 9800, 1200, 10000, true},
        {"overfill by a big gain at level 10: silent", 10, 9800, 1200, 10000, false},
        {"a cost", 20, 5000, -2000, 3000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shown.clear();
        core::Player& r = *role;
        r.level = row.level;
        r.Maxenergy(10000);
        r.Energy(row.energy);
        r.AddEnergy(row.count, 127);
        EXPECT_EQ(r.Energy(), row.after);
        EXPECT_EQ(Shown("tip:"), row.tip ? std::vector<std::string>{"精力已经回复满"}
                                         : std::vector<std::string>{});
    }
    shown.clear();
    role->Energy(10000);
    // FullEnergy shows its own tip when it answers true. The check at 9999 adds none, so the list
    // below holds exactly one.
    EXPECT_TRUE(role->FullEnergy());
    role->Energy(9999);
    EXPECT_FALSE(role->FullEnergy());
    EXPECT_EQ(Shown("tip:"), std::vector<std::string>{"已经吃饱啦"});
}

TEST_F(Progression, BonusPercentCurve) {
    struct Row {
        int a;
        float p;
    };
    // The curve steepens by bands: 2 per step from 2 to 10, 2.5 from 11 to 20, 3 from 21 to 30.
    // From 191 the values follow 1170 + (a - 189) x 11.5, so 191 gives 1170 + 23 = 1193, only 2
    // above 190. Zero, negatives and 100000 fall back to 1.
    const Row rows[] = {
        {-5, 1},     {0, 1},      {1, 1},      {2, 2},
        {10, 18},    {11, 23},    {20, 45.5f}, {21, 49},
        {30, 76},    {31, 80},    {41, 116},   {51, 157},
        {61, 203},   {71, 254},   {81, 310},   {91, 371},
        {101, 437},  {111, 508},  {121, 581},  {131, 656},
        {141, 734},  {151, 816},  {161, 903},  {171, 995},
        {181, 1092}, {190, 1191}, {191, 1193}, {99999, 1170 + 99810 * 11.5f},
        {100000, 1},
    };
    for (const Row& row : rows) {
        role->mo.ajms = row.a;
        EXPECT_EQ(role->GetP(), row.p) << "a = " << row.a;
    }
}

TEST_F(Progression, ExperienceCapMultiplier) {
    struct Row {
        const char* name;
        core::Rebirth rb;
        int vip;
        double score;
        float factor;
        int expected;
    };
    // Rebirths and VIP add 5 each to a base of 100, and the factor multiplies the sum: (100 + 2 x
    // 5) x 2.5 = 275. A score of exactly 150000 adds nothing, while 150001 adds 3. Near 58
    // million, 32-bit floats are 4 apart, which explains the rounded row.
    const Row rows[] = {
        {"plain", core::Rebirth::Zero, 0, 0, 1, 100},
        {"rebirths and VIP", core::Rebirth::Three, 2, 150000, 1, (3 + 2) * 5 + 100},
        {"score above 150000", core::Rebirth::Zero, 0, 150001, 1, 100 + 3},
        // 58666467 as a 32-bit float is 58666468.
        {"score held at its limit", core::Rebirth::Zero, 0, 1e15, 1, 58666468},
        {"factor", core::Rebirth::One, 1, 0, 2.5f, 275},
        {"held at 2.1 billion", core::Rebirth::Zero, 0, 2933318376142, 100, 2100000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Player& r = *role;
        r.rb = row.rb;
        r.Vip(row.vip);
        r.vipscore = row.score;
        r.mo.maxExp = row.factor;
        r.CountMaxExp();
        EXPECT_EQ(r.MAXEXP, row.expected);
    }
    role->MAXEXP = 2100000000;
    // The multiplier is shown as a percentage, 2100000000 x 100. The square brackets come from the
    // fixture's ConvertNum2.
    EXPECT_EQ(role->getME(), "[210000000000]%") << "taken beyond 32 bits";
}

TEST_F(Progression, EnergyLimitAndTreasureCap) {
    core::Player& r = *role;
    r.rb = core::Rebirth::Eight;
    r.eCount = 5;
    r.Cmax();
    // With eight rebirths eCount has no effect; it counts from the ninth.
    EXPECT_EQ(r.eMax, 10000000);
    r.rb = core::Rebirth::Nine;
    r.Cmax();
    EXPECT_EQ(r.eMax, (9 + 5) * 1000000 + 2000000);
    r.SetECOUNT();
    EXPECT_EQ(r.eCount, 6);
    // SetECOUNT recomputes the limit itself, so no Cmax call is needed after it.
    EXPECT_EQ(r.eMax, (9 + 6) * 1000000 + 2000000);
    r.eCount = 100;
    r.Cmax();
    // The sum would be (9 + 100) x 1000000 + 2000000 = 111000000, so the ceiling applies.
    EXPECT_EQ(r.eMax, 19900000);

    r.articlemaxlv = 3;
    r.heart5.currentLevel = 200;
    r.heart5.use = true;
    r.SetArtivalMax();
    EXPECT_EQ(r.articlemaxlv, 3) << "the second skill is not learned";
    r.heart5.skill2.use = true;
    r.SetArtivalMax();
    EXPECT_EQ(r.articlemaxlv, 13);
    r.heart5.currentLevel = 1000;
    r.SetArtivalMax();
    // Five times the skill level does not bring five times the rise: 20 is the top.
    EXPECT_EQ(r.articlemaxlv, 20);
}

TEST_F(Progression, SectNames) {
    const std::pair<core::Art, const char*> rows[] = {
        {core::Art::ShaoLin, "少林"},  {core::Art::XingXiu, "星宿"},
        {core::Art::TianShan, "天山"}, {core::Art::MingJiao, "明教"},
        {core::Art::MuRong, "慕容"},   {core::Art::GaiBang, "丐帮"},
        {core::Art::NONE, "无门派"},   {static_cast<core::Art>(6), "无门派"},
    };
    // The cast value 6 gets the same text as NONE, so an unlisted sect still has a name to show.
    for (const auto& [art, name] : rows) {
        role->art = art;
        role->InitArt();
        EXPECT_EQ(role->artstr, name);
    }
}

TEST_F(Progression, ScoreTotals) {
    core::Player& r = *role;
    auto copy = [](const std::string& id, int floor) {
        core::LogCopy c;
        c.id = id;
        c.maxFloor = floor;
        return c;
    };
    r.startfloor = 5070103;
    r.maxfloor = 5070104;
    // The list mixes ids inside and outside the range, a repeated id and one that is not a number.
    // The order matters, because the first record of an id is the one that counts.
    r.logCopy = {copy("5070095", 41), copy("5070103", 150), copy("5070104", 30), copy("5070105", 7),
                 copy("5070106", 99), copy("5070103", 60),  copy("abc", 5)};
    r.EndlessScore2 = 10;
    r.AnswerScore2 = 0;
    r.TotalScore();
    // One more than the 41 floors of record 5070095, replacing the lower 10.
    EXPECT_EQ(r.EndlessScore2, 42.0f);
    // Floors 5070103 to 5070105 (maxfloor + 1): 100 (cut) + 30 + 7; the later duplicate
    // and the floor beyond the range do not count.
    EXPECT_EQ(r.AnswerScore2, 137.0f);
    EXPECT_EQ(r.logCopy[1].maxFloor, 100) << "the cut stays in the record";
    EXPECT_EQ(r.logCopy[5].maxFloor, 60);
    // A higher score stays, one above 6900 is replaced.
    r.AnswerScore2 = 500;
    r.TotalScore();
    EXPECT_EQ(r.AnswerScore2, 500.0f);
    r.AnswerScore2 = 7000;
    r.TotalScore();
    EXPECT_EQ(r.AnswerScore2, 137.0f);
    // A damaged range costs nothing.
    r.startfloor = -2147483647 - 1;
    // The widest possible range: maxfloor + 1 would overflow an int, and stepping through it floor
    // by floor would take about four billion rounds.
    r.maxfloor = 2147483647;
    r.AnswerScore2 = 0;
    r.TotalScore();
    // All five numeric ids now count, 277 in total; the duplicate and "abc" still add nothing.
    EXPECT_EQ(r.AnswerScore2, 100.0f + 30 + 7 + 99 + 41);

    r.log.maxzbHJ = 2000000000;
    r.log.maxexpHJ = 2000000000;
    r.log.maxgoldHJ = 1;
    // The sum exceeds 32-bit integers, so it must not be added up in int. Floats of this size are
    // 256 apart, so the expected literal itself rounds to 4000000000.
    EXPECT_EQ(r.CountHJ(), 4000000001.0f);
}

}  // namespace
}  // namespace progressiontest
