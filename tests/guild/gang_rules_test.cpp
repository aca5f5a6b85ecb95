// The guild's rules over its document: the master check, the posts of the last kill,
// the caps, the building texts and costs, the donation tiers and the small checks of the
// settings and the group link.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "guild/gang_rules.hpp"

namespace {

using namespace guild;

// Builds a member row with just the fields these tests set; the rest keep the record's defaults.
// The nickname is derived from the id, so "7" gives "n7".
core::GangGroup Row(const std::string& id, float cycleHit = 0,
                    const std::string& aAttack = "2019-05-23") {
    core::GangGroup m;
    m.id = id;
    m.nickname = "n" + id;
    m.cycleHit = cycleHit;
    m.aAttack = aAttack;
    return m;
}

// The master check compares whole ids taken from the entries; the cases a substring test
// would have let through are the ones that must fail.
TEST(GangRules, MasterCheckTable) {
    struct Case {
        const char* why;
        std::vector<std::string> masters;
        std::vector<std::string> members;
        std::string role;
        bool master;
    };
    // An id counts only as the whole part after an entry's last underscore, and only when a member
    // row holds it too. So the entry with the name 甲_1003 and the id 1001 makes 1001 a master, not
    // 1003.
    const Case cases[] = {
        {"the chief's own id", {"<color=red>甲</color>_1001"}, {"1001", "1002"}, "1001", true},
        {"a deputy's id",
         {"<color=red>甲</color>_1001", "<color=orange>乙</color>_1002"},
         {"1001", "1002"},
         "1002",
         true},
        {"an id inside another master's name",
         {"<color=red>甲1003乙</color>_1001"},
         {"1001", "1003"},
         "1003",
         false},
        {"an id that begins a longer master id",
         {"<color=red>甲</color>_10011"},
         {"10011", "1001"},
         "1001",
         false},
        {"an id that ends a longer master id",
         {"<color=red>甲</color>_21001"},
         {"21001", "1001"},
         "1001",
         false},
        {"a master id no member row holds",
         {"<color=red>甲</color>_1001"},
         {"1002"},
         "1001",
         false},
        {"no master entries", {}, {"1001"}, "1001", false},
        {"a fallback entry without colour", {"甲_1001"}, {"1001"}, "1001", true},
        {"a name with an underscore", {"<color=red>甲_乙</color>_1001"}, {"1001"}, "1001", true},
        {"the name part of such an entry",
         {"<color=red>甲_1003</color>_1001"},
         {"1001", "1003"},
         "1003",
         false},
        {"an empty role id", {"<color=red>甲</color>_1001"}, {"1001"}, "", false},
    };
    for (const Case& c : cases) {
        core::Gang g;
        g.Master = c.masters;
        for (const std::string& id : c.members) g.gangNumberList.push_back(Row(id));
        EXPECT_EQ(IsMaster(&g, c.role), c.master) << c.why;
    }
    EXPECT_FALSE(IsMaster(nullptr, "1001")) << "no document";
}

// The ranked rows go only into the encoded snapshot in old, and the live member list stays empty.
// Posts can therefore come from nowhere but the snapshot, while the masters to leave out stand in
// the live document.
core::Gang WithSnapshot(const std::vector<core::GangGroup>& ranked,
                        const std::vector<std::string>& masters) {
    core::Gang snapshot;
    snapshot.gangNumberList = ranked;
    core::Gang g;
    g.old = Setgangdata(snapshot);
    g.Master = masters;
    return g;
}

// Fifty non-masters ranked by the kill snapshot's damage fill 2, 5, 7, 12 and 20 posts;
// the last four get none, and a master ranked first takes no guardian place.
TEST(GangRules, PostsFollowTheSnapshotRanking) {
    std::vector<core::GangGroup> rows;
    rows.push_back(Row("m", 1e9f));  // the master, first by damage
    // Damage falls by one a row, from 999 for id 1 to 950 for id 50. Without ties, each id is also
    // its rank among the non-masters.
    for (int i = 1; i <= 50; ++i) rows.push_back(Row(std::to_string(i), 1000.0f - i));
    const core::Gang g = WithSnapshot(rows, {"<color=red>主</color>_m"});
    Posts posts;
    GetPost(g, posts);
    // Added up, the group sizes end at ranks 2, 7, 14, 26 and 46, so the groups begin at ids 1, 3,
    // 8, 15 and 27. Changing one size shifts the groups after it.
    EXPECT_EQ(posts.hf, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(posts.zl.size(), 5u);
    EXPECT_EQ(posts.zl.front(), "3");
    EXPECT_EQ(posts.tz.front(), "8");
    EXPECT_EQ(posts.jy.front(), "15");
    EXPECT_EQ(posts.nm.front(), "27");
    EXPECT_EQ(posts.nm.back(), "46");
    EXPECT_EQ(PostOf(posts, "47"), Post::None);
    EXPECT_EQ(PostOf(posts, "m"), Post::None) << "a master holds no post";
    struct Factor {
        const char* id;
        float factor;
    };
    // Ids 1 to 27 here are the first holders of their posts; 50 holds none and gets the neutral
    // factor 1.
    for (const Factor& f : {Factor{"1", 1.08f}, Factor{"3", 1.06f}, Factor{"8", 1.04f},
                            Factor{"15", 1.02f}, Factor{"27", 1.01f}, Factor{"50", 1.0f}})
        EXPECT_EQ(PostFactor(PostOf(posts, f.id)), f.factor) << f.id;
    EXPECT_EQ(PostLine(PostOf(posts, "3"), "青云阁"),
              "\n帮派职务:<color=#ff00ff>青云阁</color>长老:全属性+6%");
    EXPECT_EQ(PostLine(Post::None, "青云阁"), "");

    // This call starts from filled lists. If GetPost appended without clearing, hf would read 1,
    // 2, 1, 2.
    Posts again = posts;
    GetPost(g, again);
    EXPECT_EQ(again.hf, posts.hf) << "a second load gives the same posts";
    EXPECT_EQ(again.nm, posts.nm);
}

TEST(GangRules, PostsNeedASnapshotAndEqualDamageKeepItsOrder) {
    Posts posts;
    GetPost(core::Gang{}, posts);
    EXPECT_TRUE(posts.hf.empty() && posts.nm.empty()) << "no kill yet: no posts";
    // c leads with 9. b and a tie at 5, and b stands first in the snapshot, so b takes the second
    // place in hf and a drops to zl. An unstable sort could swap them.
    const core::Gang g = WithSnapshot({Row("b", 5), Row("a", 5), Row("c", 9)}, {});
    GetPost(g, posts);
    EXPECT_EQ(posts.hf, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(posts.zl, (std::vector<std::string>{"a"}));
    core::Gang broken;
    broken.old = "H4sIAAAAnot-a-document";
    // posts still holds c, b and a from the call before, so the empty list also proves that a
    // failed decode drops the old result.
    GetPost(broken, posts);
    EXPECT_TRUE(posts.hf.empty()) << "an unreadable snapshot gives no posts";
}

TEST(GangRules, IdentityLabels) {
    core::Gang g;
    g.Master = {"<color=red>甲</color>_1", "<color=orange>乙</color>_2"};
    Posts posts;
    // Id 2 stands in both Master and hf, which makes the order of the two look-ups visible. Id 5
    // stands in neither and gets the plain member label.
    posts.hf = {"2", "3"};
    posts.nm = {"4"};
    EXPECT_EQ(IdentityLabel(g, posts, "1"), "<color=red>帮主</color>");
    EXPECT_EQ(IdentityLabel(g, posts, "2"), "<color=orange>副帮主</color>") << "master before post";
    EXPECT_EQ(IdentityLabel(g, posts, "3"), "<color=#ee0099>护法</color>");
    EXPECT_EQ(IdentityLabel(g, posts, "4"), "<color=#66ccff>内门</color>");
    EXPECT_EQ(IdentityLabel(g, posts, "5"), "帮众");
}

TEST(GangRules, CapsOfTheLevels) {
    EXPECT_EQ(MemberCap(1), 10009);
    EXPECT_EQ(MemberCap(2), 10029);
    EXPECT_EQ(MemberCap(10), 10549);
    // A 32-bit float cannot hold 1.02e14 exactly; its nearest value is 102000003907584, which is
    // what the cap shows once widened to double.
    EXPECT_EQ(TreasuryCap(1), 102000003907584.0);
    core::Gang g;
    StatisticsPopulation(g, false);
    EXPECT_EQ(g.gangBuild.Level, 1) << "without add nothing changes";
    // With add set, the call raises the levels in the very document it is given, so a caller who
    // only wants a preview must pass a copy. The member cap follows the raised level.
    StatisticsPopulation(g, true);
    EXPECT_EQ(g.gangBuild.Level, 2);
    EXPECT_EQ(g.gangBuild.FinalValue, 2);
    EXPECT_EQ(g.gangBuild.Shop, 1) << "the shop is not previewed";
    EXPECT_EQ(g.gangBuild.BattleCry, 1);
    EXPECT_EQ(g.gangMaxNumber, 10029);
}

TEST(GangRules, BuildingTextsAndCosts) {
    core::Gang g;
    const Building& level = *BuildingByHandler("LevelEvent");
    const Building& attack = *BuildingByHandler("AttackEvent");
    const Building& reduce = *BuildingByHandler("ReduceEvent");
    // The cost is the building's base to the power of its level, times 1e12; at level 1 the base
    // stands alone. The product is taken in float and then widened, since double arithmetic would
    // give other digits and fail the exact comparison.
    EXPECT_EQ(UpgradeGold(g.gangBuild, level), static_cast<double>(2.0f * 1e12f));
    EXPECT_EQ(UpgradeGold(g.gangBuild, attack), static_cast<double>(1.61f * 1e12f));
    const std::string levelText = BuildingText(g, level);
    EXPECT_NE(levelText.find("当前总人数为：10009\n下级总人数为：10029"), std::string::npos)
        << levelText;
    // Attack adds 5% a level, so level 3 shows 15% now and 20% next. The cost moves too, to 1.61
    // cubed times 1e12, about 4.17e12.
    g.gangBuild.Attack = 3;
    const std::string attackText = BuildingText(g, attack);
    EXPECT_NE(attackText.find("当前等级：3\n当前加成：15%\n下级加成：20%"), std::string::npos)
        << attackText;
    EXPECT_EQ(UpgradeGold(g.gangBuild, attack), static_cast<double>(std::pow(1.61f, 3.0f) * 1e12f));
    const std::string reduceText = BuildingText(g, reduce);
    EXPECT_NE(reduceText.find("当前加成：1.5%\n下级加成：3%"), std::string::npos) << reduceText;
    const std::string hp = BuildingText(g, *BuildingByHandler("HPEvent"));
    EXPECT_NE(hp.find("当前加成：5\n下级生命加成：10%"), std::string::npos) << hp;
    const std::string cry = BuildingText(g, *BuildingByHandler("BattleCryEvent"));
    EXPECT_NE(cry.find("当前加成：1\n下级加成：2\n升级需要:"), std::string::npos) << cry;
    // An unknown handler gives null, so a name that is not known to exist must be checked before
    // the result is dereferenced.
    EXPECT_EQ(BuildingByHandler("NoSuchEvent"), nullptr);
}

// Each tier's boundary probed on both sides: the level must lie above the listed one,
// and the power above 1e14.
TEST(GangRules, DonationTiers) {
    // The label check ties the index to the tier: if the table is reordered, the test stops here
    // instead of probing another tier's limits.
    const DonationTier& ten = kDonationTiers[1];
    ASSERT_STREQ(ten.button, "10");
    EXPECT_EQ(TierUnits(ten, 221, 2e14f), 10000);
    EXPECT_EQ(TierUnits(ten, 220, 2e14f), 100);
    // 1e14f is really 100000000376832, a little above 1e14. It counts as not above the limit only
    // if the limit is that same float; against a double 1e14 it would pass.
    EXPECT_EQ(TierUnits(ten, 221, 1e14f), 100);
    // The level bound is inclusive (399 passes, 398 fails), but the power must be strictly
    // greater, so 1e13 itself is refused. Passing true selects the higher demands and the larger
    // units.
    EXPECT_TRUE(TopTierOpen(399, 1.1e13f, false));
    EXPECT_FALSE(TopTierOpen(398, 1.1e13f, false));
    EXPECT_FALSE(TopTierOpen(399, 1e13f, false));
    EXPECT_EQ(TopTierRefusal(false), "需要等级大于等于399级，并且战力大于10兆");
    EXPECT_TRUE(TopTierOpen(499, 2.1e15f, true));
    EXPECT_FALSE(TopTierOpen(498, 2.1e15f, true));
    EXPECT_EQ(TopTierUnits(false), 20000);
    EXPECT_EQ(TopTierUnits(true), 1000000);
}

TEST(GangRules, ContributionOfADonation) {
    struct Case {
        int32_t units;
        int32_t g;
    };
    // One point is earned per 1e8 gold: 30 units are 3e13 gold and give 300000. By the same rate
    // 500000 units would give 5e9, more than an int32 holds.
    for (const Case& c : {Case{30, 300000}, Case{100, 1000000}, Case{1000, 10000000},
                          Case{20000, 200000000}, Case{100000, 1000000000}})
        EXPECT_EQ(DonationContribution(static_cast<float>(c.units) * 1e12f), c.g) << c.units;
    // Beyond the int32 range the gain stops at its top instead of wrapping.
    EXPECT_EQ(DonationContribution(500000.0f * 1e12f), INT32_MAX);
    // The plain sum would pass INT32_MAX by 5, and signed overflow is undefined behaviour, so the
    // cap cannot be applied after a 32-bit addition.
    EXPECT_EQ(AddCapped(INT32_MAX - 5, 10), INT32_MAX);
    EXPECT_EQ(AddCapped(5, 10), 15);
    // 100 units reach the treasury as the 32-bit float they are.
    const float all = 100.0f * 1e12f;
    EXPECT_EQ(static_cast<double>(all), 100000000376832.0);
}

TEST(GangRules, OverviewShowsTheNoticeWithoutItsTags) {
    core::Gang g;
    EXPECT_EQ(OverviewText(g), "") << "no master entry: nothing";
    g.Master = {"<color=red>甲</color>_1", "<color=orange>乙</color>_2", "丙_3"};
    g.gangNotice = "<size=80><color=red>今晚</color></size>打BOSS";
    g.gangNumberList = {Row("1"), Row("2"), Row("3")};
    const std::string text = OverviewText(g);
    // The first entry is the chief and the later ones are deputies; ids are dropped and colours
    // kept. The cut before the treasury line leaves the rest of the text out of this exact
    // comparison.
    EXPECT_EQ(
        text.substr(0, text.find("\n资金")),
        "帮主：<color=red>甲</color>\n副帮主：<color=orange>乙</color>、丙\n等级：1\n人数：3");
    EXPECT_NE(text.find("\n公告：今晚打BOSS"), std::string::npos) << text;
}

TEST(GangRules, RichTextIsStrippedOnlyOfTags) {
    EXPECT_EQ(StripRichText("<color=#ff0000>红</color><b>粗</b><size=9>小</size>"), "红粗小");
    EXPECT_EQ(StripRichText("1 < 2 and 3 > 2"), "1 < 2 and 3 > 2");
    EXPECT_EQ(StripRichText("<unknown>x"), "<unknown>x");
    EXPECT_EQ(StripRichText("<color=red"), "<color=red") << "an unclosed tag stays text";
}

TEST(GangRules, OnlyWebAddressesOpen) {
    struct Case {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        {"https://qm.qq.com/cgi-bin/qm/qr?k=1", true},
        {"http://example.com", true},
        {"  HTTPS://example.com/a  ", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mqqapi://card/show_pslcard?uin=1", false},
        {"intent://x#Intent;end", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a b", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWebLink(c.address), c.opens) << c.address;
}

TEST(GangRules, MemberOrderPutsTheRoleFirstAndKeepsAHundred) {
    core::Gang g;
    // The remainder spreads 250 rows over ten dates, 25 on each. Behind the role's own row, rows 1
    // to 25 carry the 19th, 26 to 50 the 18th, 51 to 75 the 17th and 76 to 99 the 16th.
    for (int i = 0; i < 250; ++i)
        g.gangNumberList.push_back(
            Row(std::to_string(i), 0, "2024-03-" + std::to_string(10 + i % 10)));
    const std::vector<const core::GangGroup*> rows = MemberOrder(g, "5");
    ASSERT_EQ(rows.size(), kMaxMemberRows);
    EXPECT_EQ(rows[0]->id, "5");
    EXPECT_EQ(rows[1]->aAttack, "2024-03-19");
    EXPECT_EQ(rows[1]->id, "9") << "equal times keep the document's order";
    EXPECT_EQ(rows[25]->aAttack, "2024-03-19");
    EXPECT_EQ(rows[26]->aAttack, "2024-03-18");
    EXPECT_EQ(rows[99]->aAttack, "2024-03-16");
}

TEST(GangRules, SinceTheLastAttack) {
    using namespace std::chrono;
    // A fixed local time keeps the results independent of the machine's clock and zone.
    const local_seconds now = local_days{2024y / 3 / 15} + hours{10};
    EXPECT_EQ(SinceText(now, "2024-03-15 09:30"), "30分钟前");
    // 5 hours 10 minutes are cut to whole hours. The date without a time below counts from
    // midnight: 24 + 10 = 34 hours, with no switch to days.
    EXPECT_EQ(SinceText(now, "2024-03-15 04:50"), "5小时前");
    EXPECT_EQ(SinceText(now, "2024/03/14"), "34小时前");
}

TEST(GangRules, SettingsChecks) {
    EXPECT_TRUE(TransferTargetOk("某人_1234567890"));
    EXPECT_FALSE(TransferTargetOk("某人_123456789"));
    EXPECT_FALSE(TransferTargetOk("某人1234567890"));
    EXPECT_FALSE(TransferTargetOk(""));
    // The text must be a number as a whole, outer blanks aside; otherwise the level is 0, so "13a"
    // is not read as 13.
    EXPECT_EQ(ReadLevel("abc"), 0);
    EXPECT_EQ(ReadLevel("129"), 129);
    EXPECT_EQ(ReadLevel(" 130 "), 130);
    EXPECT_EQ(ReadLevel("13a"), 0);
    core::Gang g;
    g.gangNumberList = {Row("1"), Row("2"), Row("1"), Row("1")};
    RemoveDuplicateRows(g);
    std::vector<std::string> ids;
    for (const core::GangGroup& m : g.gangNumberList) ids.push_back(m.id);
    // Each row removes the first other row of its id, counted from the start: the third
    // row's look-up finds the first row.
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "1"}));
}

TEST(GangRules, DocumentText) {
    core::Gang g;
    g.gangNickname = "青云阁";
    const std::optional<core::Gang> back = Getgangdata(Setgangdata(g));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->gangNickname, "青云阁");
    // Plain JSON is accepted beside the encoded form. Text that is neither gives an empty
    // optional, which callers must test before use.
    EXPECT_TRUE(Getgangdata(R"({"gangNickname":"x"})"));
    EXPECT_FALSE(Getgangdata("H4sIAAAA!!"));
    EXPECT_FALSE(Getgangdata("not json"));
}

}  // namespace
