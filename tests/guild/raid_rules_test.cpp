// The team raid's and the city boss's rules over their shared records: the records' text,
// a copy's age, list and drop, the raid fight and its share, the ranking and the claim;
// the city boss's scores, its fight, its days, its reset and its ranking.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "engine/services/random.hpp"
#include "guild/city_boss_rules.hpp"
#include "guild/team_raid_rules.hpp"

namespace {

using namespace std::chrono;
using guild::raid::GameTime;

// The time is a local one with no zone, the type the raid's age rules take, so tests can move it
// with plain duration arithmetic such as `now - hours(25)`.
GameTime At(int y, unsigned m, unsigned d, int h, int mi = 0) {
    return local_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi};
}

// The key goes into both the captain's id and the title, so a test can find a copy by either. The
// captain's area is 1, which keeps these copies out of a test build's list until a test sets the
// area to 0.
core::BOSSItem Copy(const std::string& key, GameTime made, int32_t id = 0) {
    guild::raid::CaptainOf captain{key, "队长" + key, 2e12f, 1};
    const guild::raid::Difficulty& d = guild::raid::DifficultyOf(id);
    return guild::raid::NewCopy(d.teamSize, id, d.text, "队伍" + key, captain, made);
}

// The prefixes d and n keep the three text fields different, so a field written or shown in
// another's place would fail a comparison. The ranking test relies on the n to recognise
// nicknames.
core::PlayerHit Member(const std::string& id, float hit) {
    core::PlayerHit m;
    m.id = id;
    m.di = "d" + id;
    m.nick = "n" + id;
    m.hit = hit;
    return m;
}

// With the critical factor and `finalHit` both 1, a strike is simply attack times the scripted
// roll, so the fight cases can state exact damage. The record id and `ce` reappear in the mark a
// winner leaves on the copy, "777+3e+12".
guild::raid::Fighter Role(float attack) {
    guild::raid::Fighter f;
    f.level = 300;
    f.nickName = "青云子";
    f.attack2 = attack;
    f.critTime = 1000;  // the critical factor 1
    f.finalHit = 1;
    f.maxHp2 = 1e6f;
    f.roleRecordId = "777";
    f.ce = 3e12f;
    return f;
}

// --- Records ------------------------------------------------------------------------------

TEST(TeamRaidRecord, ReadsOnlyARecordWithItsCopyList) {
    EXPECT_FALSE(guild::raid::ReadRecord("{}")) << "no list: like a failed read";
    EXPECT_FALSE(guild::raid::ReadRecord(R"({"boss":null})"));
    EXPECT_FALSE(guild::raid::ReadRecord("not json"));
    // One value of the wrong type refuses the whole record; the reader does not skip the bad copy
    // and return the rest.
    EXPECT_FALSE(guild::raid::ReadRecord(R"({"boss":[{"mIndex":"x"}]})"));
    // An empty list is a valid record, unlike a missing or null one. A caller can therefore tell
    // "no copies yet" from a read that must not be built upon.
    std::optional<core::TeamBoss> empty = guild::raid::ReadRecord(R"({"boss":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->boss.empty());

    core::TeamBoss record;
    record.boss.push_back(Copy("1-1", At(2026, 1, 5, 10)));
    record.boss[0].lsp.push_back(Member("42", 1.5e15f));
    const std::string text = core::ToJson(record);
    std::optional<core::TeamBoss> back = guild::raid::ReadRecord(text);
    ASSERT_TRUE(back);
    // Comparing the two texts covers every field the writer emits, including those not checked one
    // by one below.
    EXPECT_EQ(core::ToJson(*back), text);
    EXPECT_EQ(back->boss[0].cTime, "2026-01-05 10:00:00");
    EXPECT_EQ(back->boss[0].captain.id, "1-1");
    EXPECT_EQ(back->boss[0].lsp[0].hit, 1.5e15f);
    // The keys in the record's own order.
    EXPECT_EQ(text.find("\"nickname\""), text.find('{', 1) + 1);
}

TEST(CityBossRecord, DefaultsAndTextRoundTrip) {
    core::CityWolrdBoss record;
    EXPECT_EQ(record.lv, 0);
    // `cHp` is a share of the boss's health, not an amount, so 1 means an untouched boss.
    EXPECT_EQ(record.cHp, 1);
    EXPECT_EQ(record.maxHp, 5000);
    // The starting value 2 is neither of the values `WeeklyReset` writes in its test, 0 and 1, and
    // it keeps a new record from being reset on its first Monday.
    EXPECT_EQ(record.lastResetWeek, 2);
    core::CityGroup row;
    EXPECT_EQ(row.nick, "砚.无名");
    EXPECT_EQ(row.id, 250);
    row.hit = std::numeric_limits<int64_t>::max();  // 64 bits kept exactly
    record.numberlist.push_back(row);
    core::CityWolrdBoss back;
    // The temporary string behind the view lives only until this statement ends, so `back` must
    // hold its own copies of the text by then.
    ASSERT_TRUE(core::FromJson(std::string_view(core::ToJson(record)), back).ok);
    EXPECT_EQ(back.numberlist[0].hit, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(core::ToJson(back), core::ToJson(record));
}

// --- Difficulties, copies and the list -------------------------------------------------

TEST(TeamRaidRules, DifficultiesMakeCopiesOfHalfTheirSizeAndPayTheirRow) {
    // Difficulty 9 is the last row: 10 already pays nothing below. Its team size of 300 gives a
    // minimum of 150, as 6 gives 3 for difficulty 0.
    const core::BOSSItem top = Copy("k", At(2026, 1, 5, 10), 9);
    EXPECT_EQ(top.maxPeople, 300);
    EXPECT_EQ(top.minPeople, 150);
    EXPECT_EQ(top.nickname, "<color=#ee0099>100级 <暴戾军团>毁灭深渊の明宇</color>");
    EXPECT_EQ(top.mIndex, 1);
    EXPECT_EQ(Copy("k", At(2026, 1, 5, 10), 0).minPeople, 3);
    EXPECT_EQ(guild::raid::RewardCounts(9), (std::vector<int32_t>{50, 670, 80, 3}));
    EXPECT_EQ(guild::raid::RewardCounts(0), (std::vector<int32_t>{10, 300, 20, 1}));
    // An id outside the table yields four zeros, so code that indexes the counts still finds four
    // entries.
    EXPECT_EQ(guild::raid::RewardCounts(10), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(guild::raid::RewardCounts(-1), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(guild::raid::MonsterMaxHp(9), 1.399e19f);
    EXPECT_EQ(guild::raid::MonsterLevel(9), 10000);
}

TEST(TeamRaidRules, ACopyOfTenOClockFailsInTheListBeforeJoiningCloses) {
    const core::BOSSItem copy = Copy("k", At(2026, 1, 5, 10));
    // The list counts down from 24 hours: two hours after ten o'clock leaves 22.00. The 0/6 is
    // members present against the team size.
    EXPECT_NE(guild::raid::ListLine(copy, At(2026, 1, 5, 12)).find("剩余22.00小时  0/6"),
              std::string::npos)
        << guild::raid::ListLine(copy, At(2026, 1, 5, 12));
    // At 24.5 hours the list already shows failure, although the age is still below `kJoinHours`.
    // The 100.00% is the share of health left, not progress made.
    const std::string late = guild::raid::ListLine(copy, At(2026, 1, 6, 10, 30));
    EXPECT_EQ(late, "<color=#FF5300>队伍k 100.00%</color>\n<size=25>任务失败  0/6</size>");
    // The limit is exclusive: 24 hours 59 minutes is still under it, exactly 25 hours is not.
    EXPECT_LT(*guild::raid::AgeHours(copy, At(2026, 1, 6, 10, 59)), guild::raid::kJoinHours);
    EXPECT_GE(*guild::raid::AgeHours(copy, At(2026, 1, 6, 11)), guild::raid::kJoinHours);
    // A copy without a readable creation time has no age at all, rather than zero or a huge one,
    // so callers must handle the empty result.
    core::BOSSItem unstamped;
    EXPECT_FALSE(guild::raid::AgeHours(unstamped, At(2026, 1, 6, 11)));
}

// Old copies leave at upload and the newest are listed first, so a new copy always shows.
TEST(TeamRaidRules, AgedCopiesAreDroppedAndTheNewestListedFirst) {
    const GameTime now = At(2026, 2, 1, 12);
    core::TeamBoss record;
    for (int i = 0; i < 40; ++i)  // 40 old copies, from 60 hours back
        record.boss.push_back(Copy("old" + std::to_string(i), now - hours(60) + minutes(i)));
    // These two stand on either side of the 25-hour limit, one minute apart: "edge" has to go and
    // "young" has to stay.
    record.boss.push_back(Copy("edge", now - hours(25)));
    record.boss.push_back(Copy("young", now - hours(24) - minutes(59)));
    record.boss.push_back(Copy("new", now - minutes(1)));
    core::BOSSItem unstamped;
    unstamped.captain.id = "never";
    record.boss.push_back(unstamped);

    // The record holds 44 copies here, so the list is cut to its places. It returns pointers into
    // `record.boss`, which dropping copies invalidates; that is why the list is taken again after
    // the drop.
    std::vector<const core::BOSSItem*> listed = guild::raid::ListedCopies(record, false);
    ASSERT_EQ(listed.size(), guild::raid::kListPlaces);
    EXPECT_EQ(listed[0]->captain.id, "new");
    EXPECT_EQ(listed[1]->captain.id, "young");

    guild::raid::DropAgedCopies(record, now);
    std::vector<std::string> kept;
    for (const core::BOSSItem& c : record.boss) kept.push_back(c.captain.id);
    // Dropping keeps the stored order; only the list is sorted by age. The unstamped copy survives
    // because it has no age to compare with the limit.
    EXPECT_EQ(kept, (std::vector<std::string>{"young", "new", "never"}));
    listed = guild::raid::ListedCopies(record, false);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2]->captain.id, "never") << "an unstamped copy goes last";

    // A test build lists the copies of area 0 only.
    record.boss[1].captain.area = 0;
    // Index 1 is "new" in the stored order. "young" keeps area 1 and disappears, while the
    // unstamped copy still has its default area and stays.
    listed = guild::raid::ListedCopies(record, true);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->captain.id, "new");
}

TEST(TeamRaidRules, CaptainKeysStayUnique) {
    core::TeamBoss record;
    // The key is chosen against the copies already in the record, so the new copy must be added
    // before the next key is asked for. Otherwise the same role could get the same key twice.
    const std::string first = guild::raid::FreeCaptainKey(record, 42);
    record.boss.push_back(Copy(first, At(2026, 1, 5, 10)));
    const std::string second = guild::raid::FreeCaptainKey(record, 42);
    EXPECT_NE(first, second);
    EXPECT_NE(guild::raid::FreeCaptainKey(record, 43), first);
}

// --- The fight ---------------------------------------------------------------------------

struct FightCase {
    const char* why;
    float attack;      // the role's damage before the roll
    // This share sets the health the fight starts with; the share written afterwards is worked out
    // from the members' recorded hits.
    float startShare;  // the copy's share as read
    float othersHit;   // the other members' recorded damage
    float dealt;       // every roll of the player's strike
    float taken;       // every roll of the monster's strike
    bool won;
    std::size_t strikes;  // the player's strikes
    // Null skips the check of the closing line.
    const char* lastLine;
    // Compared only when the fight is not won; a won case just needs a share of zero or less, so
    // its -1 is a filler.
    double share;  // the copy's share after the fight
};

TEST(TeamRaidFight, EndsAndWearsTheShareDownByEveryMembersHitOnce) {
    // Damage is given as fractions of this maximum, which makes the resulting shares easy to
    // follow: 30 strikes of max / 100 take off 0.3.
    const float max = guild::raid::MonsterMaxHp(0);
    // In the third case 1 - 0.3 - 0.3 leaves 0.4, where subtracting the others' damage from the
    // read 0.7 again would leave 0.1. In the last, the others' hits make up the whole maximum, so
    // 23 strikes of a thousandth leave -0.023 despite the 0.5 read. The role falls on turn 23
    // because 22 rolls of 0.045 add up to 0.99 and 23 to 1.035.
    const FightCase cases[] = {
        {"one strike clears a full copy", 2e16f, 1, 0, 1.0f, 0.01f, true, 1, nullptr, -1},
        {"thirty turns time out, their damage still counts", max / 100, 1, 0, 1.0f, 0.001f, false,
         30, "说:来啊！再与我战30回合！", 0.7},
        // The share read already holds the others' 30%: it is not taken off again.
        {"the others' damage counted once", max / 100, 0.7f, 0.3f * max, 1.0f, 0.001f, false, 30,
         nullptr, 0.4},
        {"the monster beats the role", max / 1000, 1, 0, 1.0f, 0.045f, false, 23, "击败", 0.977},
        {"a loss may still clear the copy", max / 1000, 0.5f, 1.0f * max, 1.0f, 0.045f, false, 23,
         nullptr, -0.023},
    };
    for (const FightCase& c : cases) {
        SCOPED_TRACE(c.why);
        core::BOSSItem copy = Copy("k", At(2026, 1, 5, 10));
        copy.mIndex = c.startShare;
        if (c.othersHit > 0) copy.lsp.push_back(Member("1", c.othersHit));
        // The attacker's entry must exist before the fight, which records its damage there by id.
        // Adding it last lets the check below reach it with `back()`.
        copy.lsp.push_back(Member("9", 0));
        engine::ScriptedRandom random;
        // Each turn draws the player's roll first and the monster's second; swapping them would
        // exchange the two damages. Thirty pairs cover the longest fight.
        for (int i = 0; i < 30; ++i) random.Float(c.dealt).Float(c.taken);
        // Three of the five cases end before turn 30 and leave rolls undrawn, so reports from the
        // scripted source are ignored here.
        random.SetFailureHandler([](const std::string&) {});
        guild::raid::Fight f = guild::raid::FightCopy(copy, "9", Role(c.attack), random);
        EXPECT_EQ(f.won, c.won);
        // Counting the player's strike lines gives the number of turns. A full turn has two
        // values, the strike and the monster's answer; a winning strike gets no answer, so one
        // strike to win gives 2 - 1 = 1 value.
        std::size_t strikes = 0;
        for (const std::string& line : f.log)
            if (line.find("你使出") != std::string::npos) ++strikes;
        EXPECT_EQ(strikes, c.strikes);
        // Every strike line but the encounter has its value; the closing lines none.
        EXPECT_EQ(f.logvalue.size(), strikes * 2 - (c.won ? 1 : 0));
        if (c.lastLine) {
            // The summary is the last entry, so the closing line sits just before it. The size is
            // checked first because `size() - 2` is unsigned and would wrap on a shorter log.
            ASSERT_GE(f.log.size(), 2u);
            EXPECT_NE(f.log[f.log.size() - 2].find(c.lastLine), std::string::npos)
                << f.log[f.log.size() - 2];
        }
        EXPECT_FLOAT_EQ(copy.lsp.back().hit, f.mHit) << "the member's entry holds its damage";
        if (c.won) {
            EXPECT_LE(copy.mIndex, 0);
            EXPECT_EQ(copy.kill, "777+3e+12");
            EXPECT_EQ(f.summary.rfind("你赢了这场战斗", 0), 0u);
        } else {
            // Winning the fight and clearing the copy are separate: in the last case the share
            // falls below zero, yet no kill mark is set because this role lost.
            EXPECT_TRUE(copy.kill.empty());
            EXPECT_NEAR(copy.mIndex, c.share, 1e-4);
        }
        EXPECT_EQ(f.log.back(), f.summary);
        EXPECT_EQ(f.log.front(), "你遇到了Lv.1000 " + copy.nickname);
    }
}

TEST(TeamRaidRules, RankingListsTheStrongestHundredFromRankOne) {
    core::BOSSItem copy = Copy("k", At(2026, 1, 5, 10), 9);
    // Damage grows with the index, so members are stored weakest first and the ranking has to
    // reverse them. Rank r belongs to n(150 - r): n149 is first, n50 is hundredth and n49 is the
    // first left out.
    for (int i = 0; i < 150; ++i) copy.lsp.push_back(Member(std::to_string(i), 1e4f * (i + 1)));
    const std::string text = guild::raid::RankText(copy);
    std::size_t rows = 0;
    for (std::size_t at = text.find("\n第"); at != std::string::npos;
         at = text.find("\n第", at + 1))
        ++rows;
    EXPECT_EQ(rows, 100u);
    EXPECT_EQ(text.rfind("\n第1名：n149     ", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find("\n第100名：n50     "), std::string::npos);
    EXPECT_EQ(text.find("n49 "), std::string::npos);
}

// --- The claim ---------------------------------------------------------------------------

TEST(TeamRaidClaim, EveryRefusalStopsTheClaim) {
    using Kind = guild::raid::Claim::Kind;
    const GameTime made = At(2026, 1, 5, 10);
    // Each member's hit is only 1, far from clearing anything, so the grants below show that the
    // claim goes by the copy's share and not by the recorded hits.
    auto full = [&](float share, int members, int32_t id = 0) {
        core::TeamBoss r;
        r.boss.push_back(Copy("k", made, id));
        r.boss[0].mIndex = share;
        for (int i = 0; i < members; ++i) r.boss[0].lsp.push_back(Member(std::to_string(i), 1));
        return r;
    };
    core::TeamBoss unstamped = full(0, 6);
    // Text that does not read as a time counts as no stamp.
    unstamped.boss[0].cTime = "1";
    struct Case {
        const char* why;
        core::TeamBoss record;
        // The copy key the claimant holds; "1" is the value for no team.
        std::string team;
        int32_t bcCount;
        GameTime now;
        bool testBuild;
        Kind kind;
        bool leave;
        bool countUsed;
    };
    // An expired or undermanned copy releases the claimant, while an uncleared one keeps the team
    // so the claim can be tried again. The minimum is inclusive: 3 of 3 and 150 of 150 pass. With
    // no count left the reward is still granted, and only `countUsed` stays false so the count
    // cannot go below zero.
    const Case cases[] = {
        {"no team", full(0, 6), "1", 3, made + hours(1), false, Kind::NoReward, false, false},
        {"the team's copy is gone", full(0, 6), "other", 3, made + hours(1), false, Kind::NoReward,
         false, false},
        {"never stamped", unstamped, "k", 3, made + hours(1), false, Kind::Unstamped, false, false},
        {"25 hours on", full(0, 6), "k", 3, made + hours(25), false, Kind::Expired, true, false},
        {"below the minimum", full(0, 2), "k", 3, made + hours(1), false, Kind::TooFew, true,
         false},
        {"not cleared", full(0.5f, 6), "k", 3, made + hours(1), false, Kind::NotCleared, false,
         false},
        {"cleared", full(0, 3), "k", 3, made + hours(1), false, Kind::Granted, true, true},
        {"cleared with no count left", full(-0.1f, 150, 9), "k", 0, made + hours(1), false,
         Kind::Granted, true, false},
        {"a test build has no minimum", full(0, 1), "k", 1, made + hours(1), true, Kind::Granted,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The record passed in is const, so the claim only reports its decision; the caller has to
        // clear the team and lower the count from `leaveTeam` and `countUsed`.
        guild::raid::Claim claim =
            guild::raid::ClaimReward(c.record, c.team, c.bcCount, c.now, c.testBuild);
        EXPECT_EQ(claim.kind, c.kind);
        EXPECT_EQ(claim.leaveTeam, c.leave);
        EXPECT_EQ(claim.countUsed, c.countUsed);
        if (c.kind == Kind::Granted)
            EXPECT_EQ(claim.counts, guild::raid::RewardCounts(c.record.boss[0].id));
        else
            EXPECT_TRUE(claim.counts.empty()) << "nothing granted";
        // Every refusal must carry a text to show; a grant may leave it empty.
        EXPECT_FALSE(claim.text.empty() && c.kind != Kind::Granted);
    }
    EXPECT_EQ(guild::raid::ClaimReward(full(0.5f, 6), "k", 3, made + hours(1), false).text,
              "当前所属队伍\n<color=red>队伍k</color>\n" +
                  std::string(guild::raid::DifficultyOf(0).text) + "\n副本进度为 50.00%");
}

// --- City boss ---------------------------------------------------------------------------

TEST(CityBossRules, StrikeScoresAreWholeUnitsHeldInside64Bits) {
    // One point is 1e16 damage, cut down rather than rounded: 5e17 gives 50 and 9.9e15 gives 0.
    EXPECT_EQ(guild::city::StrikeScore(5e17f), 50);
    EXPECT_EQ(guild::city::StrikeScore(9.9e15f), 0);
    EXPECT_EQ(guild::city::StrikeScore(-1e20f), 0);
    EXPECT_EQ(guild::city::StrikeScore(std::nanf("")), 0);
    // Beyond 32 bits: 3e25 was a wrapped, negative score.
    EXPECT_NEAR(static_cast<double>(guild::city::StrikeScore(3e25f)), 3e9, 1e3);
    EXPECT_GT(guild::city::StrikeScore(3e25f), int64_t{1} << 31);
    // 3.4e38 would be 3.4e22 points, beyond the 64-bit maximum of about 9.2e18. Converting such a
    // float to an integer is undefined in C++, so the limit has to apply before the conversion.
    EXPECT_EQ(guild::city::StrikeScore(3.4e38f), guild::city::kMostStrikeScore);
    EXPECT_EQ(guild::city::StrikeScore(INFINITY), guild::city::kMostStrikeScore);
    const int64_t most = std::numeric_limits<int64_t>::max();
    // The sum stops at the maximum, since signed overflow would be undefined.
    EXPECT_EQ(guild::city::AddScore(most - 1, 5), most);
    EXPECT_EQ(guild::city::AddScore(7, 5), 12);
}

TEST(CityBossRules, AttackScoresTheRowTimesOutAndMarksTheDay) {
    core::CityWolrdBoss record;
    record.lv = 3;
    core::CityGroup other;
    other.id = 1;
    other.hit = 1000;
    record.numberlist.push_back(other);
    core::CityGroup mine;
    mine.id = 2;
    mine.aAttack = "1500-";
    record.numberlist.push_back(mine);
    // A plus sign separates the bosses and a comma separates a name from its introduction.
    const std::vector<guild::city::BossName> names =
        guild::city::ReadBossNames("甲,甲的介绍+乙,乙的介绍+丙,丙的介绍");
    ASSERT_EQ(names.size(), 3u);
    // The index wraps around the list: 4 modulo 3 names is 1, the second boss.
    const guild::city::Boss boss = guild::city::BossOf(names, 4, record.cHp);
    EXPECT_EQ(boss.nickName, "乙");
    EXPECT_EQ(boss.level, 1000);
    guild::city::Fighter role{300, "青云子", "天山", 5e17f, 1e6f};
    engine::ScriptedRandom random;
    // One roll a turn is enough here, unlike the raid's two. The tiny value keeps the role
    // standing until the fight times out.
    for (int i = 0; i < 30; ++i) random.Float(0.0001f);
    guild::city::Fight f =
        guild::city::FightBoss(record, record.numberlist[1], boss, role, 80, 1501, random);
    EXPECT_FALSE(f.won);
    EXPECT_EQ(f.strikes, 30);
    // Each strike of 5e17 scores 50, and thirty of them make 1500.
    EXPECT_EQ(f.score, 1500);
    EXPECT_NE(f.log[f.log.size() - 2].find("说:跟你打太无聊啦"), std::string::npos);
    // The row was passed by reference into the record's own list, so the result is already in the
    // record and ready for upload.
    EXPECT_EQ(record.numberlist[1].hit, 1500);
    EXPECT_EQ(record.numberlist[1].cNum, 1500);
    EXPECT_EQ(record.numberlist[1].aAttack, "1500-1501-");
    // The share comes from the scores of all rows, 1000 + 1500, not just this attack's. The sum is
    // done in double because 1e58 exceeds a float's range; next to it 2.5e11 vanishes, so the
    // expected share is 1.
    EXPECT_FLOAT_EQ(record.cHp, static_cast<float>((1e58 - 2500 * 1e8) / 1e58));
    EXPECT_TRUE(guild::city::AttackedOn(record.numberlist[1], 1501));
    EXPECT_TRUE(guild::city::AttackedOn(record.numberlist[1], 1500));
    // 150 is the beginning of the stored "1500-", so days must be compared whole and not by a
    // plain text search.
    EXPECT_FALSE(guild::city::AttackedOn(record.numberlist[1], 150));
    EXPECT_FALSE(guild::city::AttackedOn(record.numberlist[1], 1502));
}

TEST(CityBossRules, ABeatenBossIsMarkedAndItsWeekKept) {
    core::CityWolrdBoss record;
    record.cHp = 1e-30f;  // a boss of 1e28 hit points left
    record.numberlist.push_back(core::CityGroup{});
    const guild::city::Boss boss = guild::city::BossOf({{"甲", "介绍"}}, 0, record.cHp);
    guild::city::Fighter role{300, "青云子", "天山", 3e28f, 1e6f};
    engine::ScriptedRandom random;
    // No roll is scripted: the strike of 3e28 exceeds the 1e28 left, and the boss falls before it
    // can answer.
    guild::city::Fight f =
        guild::city::FightBoss(record, record.numberlist[0], boss, role, 81, 1502, random);
    EXPECT_TRUE(f.won);
    EXPECT_EQ(f.strikes, 1);
    // A share of 2 marks a beaten boss, a value that no remaining health can produce; the ranking
    // reads it to announce the defeat.
    EXPECT_EQ(record.cHp, 2);
    EXPECT_EQ(record.timer, std::vector<int32_t>{81});
    EXPECT_EQ(f.log.back().rfind("你赢了这场战斗", 0), 0u);
}

TEST(CityBossRules, WeeklyResetRunsOnceOnMonday) {
    core::CityWolrdBoss record;
    record.numberlist.push_back(core::CityGroup{});
    record.cHp = 0.3f;
    guild::city::WeeklyReset(record, 1);  // a new record: no reset
    EXPECT_EQ(record.numberlist.size(), 1u);
    // Day 3 clears nothing but sets the field to 0, which arms the reset for the next Monday.
    // Despite its name, `lastResetWeek` works as a flag and not as a week number.
    guild::city::WeeklyReset(record, 3);
    EXPECT_EQ(record.lastResetWeek, 0);
    EXPECT_EQ(record.numberlist.size(), 1u);
    // Monday with the flag at 0 clears the rows, restores full health and sets the flag to 1, so
    // further calls that day leave the new rows alone.
    guild::city::WeeklyReset(record, 1);
    EXPECT_TRUE(record.numberlist.empty());
    EXPECT_EQ(record.cHp, 1);
    EXPECT_EQ(record.lastResetWeek, 1);
    record.numberlist.push_back(core::CityGroup{});
    guild::city::WeeklyReset(record, 1);  // the second attack of that Monday
    EXPECT_EQ(record.numberlist.size(), 1u);
}

TEST(CityBossRules, RankingNeedsTwoScoresAndFindsTheOwnRank) {
    core::CityWolrdBoss record;
    core::CityGroup a;
    a.id = 1;
    a.nick = "甲";
    a.hit = 50;
    a.art = "少林";
    record.numberlist.push_back(a);
    const guild::city::Boss boss = guild::city::BossOf({{"魔王", "介绍"}}, 0, 1);
    // A single scoring row gives no ranking, only this placeholder.
    EXPECT_EQ(guild::city::RankText(record, a, 1, boss, false), "<color=red>NULL</color>");
    core::CityGroup b;
    b.id = 2;
    b.nick = "乙";
    b.hit = 80;
    b.art = "无门";
    record.numberlist.push_back(b);
    core::CityGroup zero;
    zero.id = 3;
    record.numberlist.push_back(zero);
    record.cHp = 2;
    // The row without a score is not counted, so three rows give a limit of 2.
    EXPECT_EQ(guild::city::RankLimit(record), 2);
    const std::string text = guild::city::RankText(record, a, 2, boss, false);
    EXPECT_EQ(text.rfind("本次共有 2 名成员参与讨伐世界BOSS<color=white>\n<color=blue>", 0), 0u)
        << text;
    EXPECT_NE(text.find("已经被击败"), std::string::npos);
    EXPECT_NE(text.find("BOSS剩余血量：200.0000%"), std::string::npos);
    // The own rank follows the scores and not the stored order: 50 comes after 80, though this row
    // was added first.
    EXPECT_NE(text.find("当前输出排行第 2 名"), std::string::npos);
    // The art "无门" is left out, so the colon is followed directly by the score's colour, whereas
    // "少林" appears in brackets in the second row.
    const std::size_t first =
        text.find("\n第1名 <color=red>1区</color>Lv.255<color=purple> 乙</color>:<color=red>");
    const std::size_t second = text.find(
        "\n第2名 <color=red>1区</color>Lv.255<color=purple> "
        "甲</color>:[<color=#f1f100ff>少林</color>]");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // A test build ranks the rows of area 0 only.
    EXPECT_EQ(guild::city::RankText(record, a, 2, boss, true).find("\n第"), std::string::npos);
}

}  // namespace
