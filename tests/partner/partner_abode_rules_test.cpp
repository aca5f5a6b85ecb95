// The rules of the partner's offline earnings, shop and cave abode over their records:
// the span on the server clock with its earliest start and cap, the kills by VIP, the
// experience cap, the drops and their auto-decompose; the shop's tabs, pages and
// purchases against V币; the job advancement's gates and costs, the gem merge and the
// magic treasure's door.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/item2.hpp"
#include "core/text/text.hpp"
#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"
#include "partner/bag.hpp"
#include "partner/cave_abode.hpp"
#include "partner/equipment.hpp"
#include "partner/offline.hpp"
#include "partner/shop.hpp"

namespace {

// Runs the partner rules directly on records built in memory, so no screen, save file or server
// takes part; one test also reads the packaged item table from disk. Small builders produce item
// rows, one monster, a partner and a recorder for drops, and the tests hand these to the rule
// functions. Those functions change the partner and the bag in place and return a result with tips
// and counts, so both sides are checked. Several tests keep one bag or partner through successive
// calls, which makes the order of their steps part of the expected numbers.
constexpr int32_t kMonsterId = 5000001;

// The defaults describe an ordinary shop row: usable from level 1 and flagged for sale. Passing 0
// as the last argument makes a row that exists in the library but is not in the stock.
core::Item2 Row(const std::string& id, const std::string& nick, int32_t price,
                const std::string& bigType = "道具", int32_t useLevel = 1, int32_t shop = 1) {
    core::Item2 r;
    r.id = id;
    r.nick = nick;
    r.LSprice = price;
    r.bigType = bigType;
    r.useLevel = useLevel;
    r.quality = 3;
    r.shop = shop;
    return r;
}

// Each kill is worth 10 experience and 5 lingshi by default, so expected totals are the kill count
// times these. Level 57 is deliberately not a multiple of ten, which lets the drop test see the
// rounding.
std::vector<core::Monster2> Monsters(int32_t exp = 10, int32_t lingshi = 5) {
    core::Monster2 m;
    m.id = kMonsterId;
    m.nick = "幼年毒蛛";
    m.level = 57;
    m.exp = exp;
    m.lingshi = lingshi;
    return {m};
}

// A partner of level 40 hanging up on the table's monster, with room for the experience.
core::PlayerCopy Partner(int32_t vip = 0) {
    core::PlayerCopy p;
    p.level = 40;
    p.vip = vip;
    p.autoMapBattle = kMonsterId;
    p.maxExp = 1e9f;
    // A zero drop rate keeps equipment out of the earnings, so tests that only look at kills,
    // experience or lingshi get exact totals; the drop test sets its own rate.
    p.log.drop = 0;
    return p;
}

// Drops of alternating quality 1 and 2, the level they were asked at kept.
struct DropLog {
    int made = 0;
    std::vector<core::Equipment2> kept;
    partner::OfflineDrops Drops() {
        partner::OfflineDrops d;
        // Both callbacks capture this object by pointer, so the DropLog must outlive the
        // OfflineDrops it returns and must stay where it is. The counter is read before it is
        // raised: the first piece gets quality 1, the second quality 2, and so on.
        d.make = [this](core::Equipment2& e) {
            e.quality = made % 2 == 0 ? 1 : 2;
            e.area = "长剑";
            ++made;
            return true;
        };
        d.keep = [this](core::Equipment2 e) { kept.push_back(std::move(e)); };
        return d;
    }
};

// --- Offline earnings ------------------------------------------------------------------

TEST(PartnerOffline, TheSpanRunsFromTheLastCollectionUpToTheCap) {
    core::PlayerCopy p = Partner();
    const int64_t e = partner::kEarliestClosedTime;
    struct Case {
        int32_t closedTime;
        int32_t maxClosed2;
        int64_t now;
        int64_t span;
        const char* why;
    };
    // The cap is held in minutes and the span in seconds: 600 gives 36000 and 660 gives 39600. A
    // clock that went backwards comes out as a negative span, here -1000, rather than 0, so
    // whoever takes the span must cope with values below zero.
    const Case cases[] = {
        {0, 600, 1700000000, 36000, "first collection: the earliest start, long past, capped"},
        {1000, 600, e + 600, 600, "a start before the earliest counts from the earliest"},
        {1700000000, 600, 1700001200, 1200, "twenty minutes away"},
        {1700000000, 660, 1800000000, 39600, "the cap follows maxClosed2"},
        {1700000000, 600, 1699999000, -1000, "a last collection after the server's now"},
    };
    for (const Case& c : cases) {
        p.log.closedTime = c.closedTime;
        p.log.maxClosed2 = c.maxClosed2;
        EXPECT_EQ(partner::OfflineSpan(p, c.now), c.span) << c.why;
    }
}

TEST(PartnerOffline, KillsFollowTheVipsSecondsPerKill) {
    struct Case {
        int32_t vip;
        int32_t maxClosed2;
        int64_t span;
        int64_t kills;
    };
    // Partial kills are cut off: 36000 seconds at 7 per kill is 5142.86 and pays 5142. The other
    // rows fit 5 seconds for VIP 8, 6.9 for VIP 1, 7 for VIP 9 and 6.4 for VIP 4, so a higher VIP
    // does not simply mean a faster kill.
    const Case cases[] = {
        {0, 600, 36000, 5142}, {8, 1860, 1200, 240}, {1, 660, 39600, 5739},
        {9, 600, 700, 100},    {4, 900, 640, 100},
    };
    for (const Case& c : cases) {
        core::PlayerCopy p = Partner(c.vip);
        p.log.maxClosed2 = c.maxClosed2;
        DropLog drops;
        const partner::OfflineResult r =
            partner::EndClosed(p, c.span, 1700000000, Monsters(), drops.Drops());
        ASSERT_EQ(r.kind, partner::OfflineResult::Kind::Collected) << "vip " << c.vip;
        EXPECT_EQ(r.kills, c.kills) << "vip " << c.vip;
        EXPECT_EQ(p.killoff, c.kills) << "vip " << c.vip;
        EXPECT_EQ(r.lingshi, 5 * c.kills);
        EXPECT_FLOAT_EQ(p.lingshi, static_cast<float>(5 * c.kills));
    }
    // A span above the cap pays the cap only.
    core::PlayerCopy p = Partner();
    DropLog drops;
    // The span is passed in without going through OfflineSpan, which shows that EndClosed applies
    // the cap itself. The 36000 seconds come from the record's default maxClosed2.
    const partner::OfflineResult r = partner::EndClosed(p, 99999, 1, Monsters(), drops.Drops());
    EXPECT_EQ(r.secs, 36000);
    EXPECT_EQ(r.kills, 5142);
}

TEST(PartnerOffline, ACollectionMovesTheLastCollectionAndSaysWhatItPaid) {
    core::PlayerCopy p = Partner();
    p.log.closedTime = 1700000000;
    DropLog drops;
    const partner::OfflineResult r =
        partner::EndClosed(p, 36000, 1700036000, Monsters(), drops.Drops());
    EXPECT_EQ(p.log.closedTime, 1700036000);
    // 5142 kills at 10 experience each; the very large maxExp keeps a level-up from using any of
    // it, so the record and the tip show the same 51420.
    EXPECT_FLOAT_EQ(p.exp, 51420.0f);
    EXPECT_EQ(r.toast, "");
    EXPECT_EQ(r.tip,
              " \n修炼结束！历时10小时0分钟，共击杀5142只妖兽获得 51420点经验\n获得 25710V币\n"
              "0件装备获得0件装备\n自动分解0件获得0V币\n ");
}

TEST(PartnerOffline, ShortAbsencesAndLowLevelsPayNothing) {
    // 179 is one second short of the three minutes the tip names. Zero and negative spans take the
    // same refusal, which covers a server clock that lies behind the stored collection time.
    for (const int64_t span : {int64_t{179}, int64_t{0}, int64_t{-5000}}) {
        core::PlayerCopy p = Partner();
        p.log.closedTime = 1700000000;
        DropLog drops;
        const partner::OfflineResult r =
            partner::EndClosed(p, span, 1700000179, Monsters(), drops.Drops());
        EXPECT_EQ(r.kind, partner::OfflineResult::Kind::Refused) << span;
        EXPECT_EQ(r.tip, "离线时间大于3分钟会有离线收益\n以最高的一个关卡地图计算收益");
        // The absence keeps counting.
        EXPECT_EQ(p.log.closedTime, 1700000000);
        EXPECT_EQ(p.killoff, 0);
        EXPECT_EQ(p.lingshi, 0);
    }
    // The level is decided before the span: at level 2 both 10 seconds and ten hours end in Silent
    // with no tip, while the short span would otherwise give the Refused tip.
    core::PlayerCopy low = Partner();
    low.level = 2;
    low.log.closedTime = 1700000000;
    DropLog drops;
    for (const int64_t span : {int64_t{10}, int64_t{36000}}) {
        const partner::OfflineResult r =
            partner::EndClosed(low, span, 1700036000, Monsters(), drops.Drops());
        EXPECT_EQ(r.kind, partner::OfflineResult::Kind::Silent);
        EXPECT_EQ(r.tip, "");
        EXPECT_EQ(low.log.closedTime, 1700000000);
        EXPECT_EQ(low.killoff, 0);
    }
    // A hang-up monster without a row pays nothing and keeps the absence.
    core::PlayerCopy lost = Partner();
    // The only row in the table is kMonsterId, so id 1 finds nothing. The collection time must
    // stay at 0 here, or the absence would be used up without any pay.
    lost.autoMapBattle = 1;
    const partner::OfflineResult r =
        partner::EndClosed(lost, 36000, 1700036000, Monsters(), drops.Drops());
    EXPECT_EQ(r.kind, partner::OfflineResult::Kind::NoMonster);
    EXPECT_EQ(lost.log.closedTime, 0);
    EXPECT_EQ(lost.killoff, 0);
}

TEST(PartnerOffline, ExperienceOverTheCapIsCutToItWithAToast) {
    struct Case {
        int32_t vip;
        const char* toast;
    };
    for (const Case c : {Case{0, "经验溢出！最多只能存储300%的经验"},
                         Case{5, "经验溢出！最多只能存储800%的经验"}}) {
        core::PlayerCopy p = Partner(c.vip);
        // The limit is maxExp times VIP plus 3: 3000 for VIP 0 and 8000 for VIP 5, matching the
        // 300% and 800% in the toasts. An hour of kills at 100000 experience each goes far beyond
        // both, and the result reports the cut amount, not the earned one.
        p.maxExp = 1000;
        p.exp = 0;
        p.level = 2000;  // past the experience table: the level stays and keeps the grant
        DropLog drops;
        const partner::OfflineResult r =
            partner::EndClosed(p, 3600, 1, Monsters(100000), drops.Drops());
        EXPECT_EQ(r.toast, c.toast);
        EXPECT_FLOAT_EQ(r.exp, 1000.0f * static_cast<float>(c.vip + 3));
        EXPECT_FLOAT_EQ(p.exp, 1000.0f * static_cast<float>(c.vip + 3));
    }
}

TEST(PartnerOffline, DropsFollowTheDropRateAndTheDecomposeFlags) {
    core::PlayerCopy p = Partner();
    p.log.drop = 500;
    // The flags are indexed by quality minus one, so the second entry stands for quality 2. With
    // the alternating qualities of DropLog exactly half of the pieces are decomposed and never
    // reach keep.
    p.log.clearlist = {false, true, false, false, false};
    DropLog drops;
    const partner::OfflineResult r = partner::EndClosed(p, 36000, 1, Monsters(), drops.Drops());
    ASSERT_EQ(r.kills, 5142);
    // At this rate the result fits one piece per forty kills: 5142 / 40 is 128.55, cut to 128.
    EXPECT_EQ(r.drops, 128);
    EXPECT_EQ(drops.made, 128);
    // Every second piece is of quality 2, whose flag is set: decomposed for level × 2.
    EXPECT_EQ(r.decomposed, 64);
    ASSERT_EQ(drops.kept.size(), 64u);
    // The drop level: the lower of the partner's level + 100 and the monster's, in tens.
    EXPECT_EQ(drops.kept[0].level, 50);
    // Each decomposed piece pays 50 × 2 = 100, so 64 pieces add 6400 to the 25710 from the kills,
    // and the partner holds 32110 in all.
    EXPECT_EQ(r.decomposedLingshi, 64 * 50 * 2);
    EXPECT_FLOAT_EQ(p.lingshi, static_cast<float>(5 * 5142 + 64 * 100));
    EXPECT_NE(r.tip.find("128件装备获得128件装备\n自动分解64件获得6400V币"), std::string::npos)
        << r.tip;

    // A piece the table cannot make is not counted as given.
    core::PlayerCopy q = Partner();
    q.log.drop = 500;
    partner::OfflineDrops none;
    // The keep callback is left unset, so a piece that make turns down must not be handed on
    // either.
    none.make = [](core::Equipment2&) { return false; };
    const partner::OfflineResult nothing = partner::EndClosed(q, 36000, 1, Monsters(), none);
    EXPECT_EQ(nothing.drops, 0);
    EXPECT_NE(nothing.tip.find("0件装备获得0件装备"), std::string::npos);
}

// --- Shop ------------------------------------------------------------------------------

std::vector<core::Item2> Library() {
    // The first five rows carry the sale flag and form the stock. The last three are flagged 0:
    // two are the skill books that the shop list adds by its own rule, and the last is an unpriced
    // material that must not appear in it.
    return {Row("90101", "一级攻击宝石", 2000, "宝石", 15),
            Row("90102", "二级攻击宝石", 6000, "宝石", 30),
            Row("50101", "强化石", 20000, "材料"),
            Row("64106", "转职凭证", 2000000, "道具", 100),
            Row("62101", "狂风剑法", 500000, "书籍", 25),
            Row("62102", "天罚", 5000000, "书籍", 1, 0),
            Row("62103", "越战越勇", 3000000, "书籍", 1, 0),
            Row("65032", "海皇之鳞", 0, "材料", 1, 0)};
}

std::optional<core::Item2> FromLibrary(std::string_view id) {
    // The library is built anew for each lookup, so the row is returned as a copy and not as a
    // pointer into a list that is about to be destroyed.
    for (const core::Item2& r : Library())
        if (r.id == id) return r;
    return std::nullopt;
}

std::vector<std::string> Ids(const std::vector<core::Item2>& list) {
    std::vector<std::string> ids;
    for (const core::Item2& r : list) ids.push_back(r.id);
    return ids;
}

TEST(PartnerShop, TheTabsShowTheStockTheLevelReachesAndTheBooksByTheSkills) {
    const std::vector<core::Item2> stock = partner::ShopStock(Library());
    EXPECT_EQ(Ids(stock), (std::vector<std::string>{"90101", "90102", "50101", "64106", "62101"}));
    core::PlayerCopy p;
    struct Case {
        int32_t level;
        const char* known;
        const char* tab;
        std::vector<std::string> ids;
    };
    // Rows whose use level lies above the partner's are hidden: at level 20 the gem for 15 shows
    // and the one for 30 does not. The levels 60 and 61 mark the edge where the two unflagged
    // books join, behind the stock rows, and a book whose skill is known is left out.
    const Case cases[] = {
        {20, "", "Gem", {"90101"}},
        {20, "", "Prop", {"50101"}},
        {60, "", "Material", {"50101", "62101"}},
        {61, "", "Book", {"50101", "62101", "62102", "62103"}},
        {61, "62102", "Other", {"50101", "62101", "62103"}},
        {150, "62103", "Collection", {"50101", "64106", "62101", "62102"}},
        {150, "", "Gem", {"90101", "90102"}},
    };
    for (const Case& c : cases) {
        p.level = c.level;
        p.skilllist = std::vector<core::SkillInfo>(5);
        // The known skill sits in a middle slot, so the list has to look through the slots and not
        // just at the first one.
        p.skilllist[2].id = c.known;
        EXPECT_EQ(Ids(partner::ShopList(stock, c.tab, p, FromLibrary)), c.ids)
            << c.tab << " at level " << c.level;
    }
    // Every tab but the gems shows one and the same list.
    p.level = 120;
    for (const char* tab : partner::kShopTabs) {
        if (std::string_view(tab) == "Gem") continue;
        EXPECT_EQ(Ids(partner::ShopList(stock, tab, p, FromLibrary)),
                  Ids(partner::ShopList(stock, "Prop", p, FromLibrary)))
            << tab;
    }
}

TEST(PartnerShop, PagesFollowTheWholeStock) {
    partner::ShopPage page;
    EXPECT_FALSE(page.Up());
    EXPECT_EQ(page.istarti, 0);
    // 43 items: two pages.
    EXPECT_TRUE(page.Down(43));
    EXPECT_EQ(page.istarti, 42);
    EXPECT_EQ(page.iendi, 84);
    EXPECT_FALSE(page.Down(43));
    EXPECT_EQ(page.istarti, 42);
    EXPECT_TRUE(page.Up());
    EXPECT_EQ(page.istarti, 0);
    EXPECT_EQ(page.iendi, 42);
    // Exactly one page, or none.
    EXPECT_FALSE(page.Down(42));
    EXPECT_FALSE(page.Down(0));
}

TEST(PartnerShop, APurchaseIsPaidOnlyForWhatTheBagTook) {
    services::PartnerBag bag;
    core::PlayerCopy p;
    const core::Item2 stone = Row("50101", "强化石", 20000, "材料");
    struct Case {
        float lingshi;
        int64_t count;
        bool done;
        float left;
        int64_t held;
    };
    // The lingshi are set afresh for each row but the bag is carried over, so the held counts
    // build up: 1, still 1 after the refusal, then 101. The rows therefore cannot be reordered
    // without new expected counts.
    const Case cases[] = {
        {20000, 1, true, 0, 1},          // exactly the price: succeeds and leaves 0
        {199999, 10, false, 199999, 1},  // one short of ten
        {2000000, 100, true, 0, 101},
        {0, 1, false, 0, 101},
    };
    for (const Case& c : cases) {
        p.lingshi = c.lingshi;
        const partner::ShopPurchase r = partner::BuyFromShop(bag, p, stone, c.count);
        EXPECT_EQ(r.done, c.done) << c.count;
        EXPECT_FLOAT_EQ(p.lingshi, c.left) << c.count;
        ASSERT_EQ(bag.itemlist.size(), 1u);
        EXPECT_EQ(bag.itemlist[0].count, c.held) << c.count;
        // Even a purchase refused for lack of money asks for a save; only the known-skill refusal
        // in the next test does not.
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.mainTip, "");
        if (c.done) {
            EXPECT_EQ(r.toast, "购买成功，失去V币*" + partner::ConvertNum2(20000.0 * c.count));
        } else {
            EXPECT_EQ(r.tip, "你需要去找一些宝藏或者打败一些怪物，以赚取更多的财富。");
        }
    }
    // A stack at the bag's bound refuses the grant: nothing is paid.
    bag.itemlist[0].count = INT64_MAX - 5;
    p.lingshi = 1e9f;
    partner::ShopPurchase full = partner::BuyFromShop(bag, p, stone, 10);
    EXPECT_FALSE(full.done);
    EXPECT_EQ(full.tip, "物品数量超出上限");
    EXPECT_FLOAT_EQ(p.lingshi, 1e9f);
    // An unpriced row is never given away.
    p.lingshi = 1e9f;
    partner::ShopPurchase unpriced = partner::BuyFromShop(bag, p, Row("65032", "海皇之鳞", 0), 1);
    EXPECT_FALSE(unpriced.done);
    EXPECT_EQ(partner::GetBagItem(bag, "65032"), nullptr);
}

TEST(PartnerShop, ASkillBookIsSoldOnlyUntilTheSkillIsKnown) {
    services::PartnerBag bag;
    core::PlayerCopy p;
    p.lingshi = 20000000;
    const core::Item2 book = Row("62102", "天罚", 5000000, "书籍", 1, 0);
    // In the bag but not learnt: sold again.
    ASSERT_TRUE(partner::BuyFromShop(bag, p, book, 1).done);
    ASSERT_TRUE(partner::BuyFromShop(bag, p, book, 1).done);
    EXPECT_EQ(partner::GetBagItem(bag, "62102")->count, 2);
    // Knowledge is read from the partner's skill slots, not from the bag, so two copies could be
    // bought before this line. They cost 5000000 each, which leaves the 10000000 expected below.
    p.skilllist[4].id = "62102";
    const partner::ShopPurchase r = partner::BuyFromShop(bag, p, book, 1);
    EXPECT_FALSE(r.done);
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.mainTip, "该技能只能购买1次");
    EXPECT_FLOAT_EQ(p.lingshi, 10000000);
    EXPECT_EQ(partner::GetBagItem(bag, "62102")->count, 2);
}

// The packaged partner item table: every row the shop sells is priced, the two books it
// adds are there, and every gem merge target (levels 2 to 9 of the four kinds) exists.
TEST(PartnerShop, ThePackagedTableSellsOnlyPricedRows) {
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/A_New_Config/Prop.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> ids;
    int sold = 0;
    for (const std::string& row : core::SplitCopies(text.str(), '&')) {
        const std::vector<std::string> cells = core::SplitCopies(row, '^');
        // Cell 15 is the highest one read, so a shorter row has to stop the test before it is
        // indexed. Cell 0 is the id, 1 the name, 3 the price and 15 the sale flag.
        ASSERT_GE(cells.size(), 16u) << row;
        ids.push_back(cells[0]);
        const bool book = cells[0] == "62102" || cells[0] == "62103";
        if (cells[15] != "1" && !book) continue;
        ++sold;
        EXPECT_GT(std::stoll(cells[3]), 0) << cells[0] << " " << cells[1] << " is sold unpriced";
    }
    // The lower bound also catches a table that could not be opened: the text would then be empty,
    // and without this check a loop that sells nothing would pass the price test.
    EXPECT_GE(sold, 12);
    for (int32_t kind : partner::kGemKinds) {
        // A gem's id is the number of its kind plus its level. Level 1 is not looked for, since a
        // merge yields the level above its input and so starts at 2.
        for (int32_t level = 2; level <= 9; ++level)
            EXPECT_NE(std::find(ids.begin(), ids.end(), std::to_string(kind + level)), ids.end())
                << kind + level;
    }
    for (const char* id : {partner::kJobVoucher, partner::kArtifactMaterial})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

// --- Cave abode ------------------------------------------------------------------------

TEST(PartnerCaveAbode, JobAdvancementGatesAndCosts) {
    struct Case {
        int32_t level;
        const char* job;
        int32_t quality;
        bool ask;
        const char* tip;
        int32_t charged;
    };
    // The base cost is twice the job quality, 34 at 17, but 100 at 18 and also 100 with no job at
    // quality 0. The dragon job (龙语者) is charged three times as much, while the question still
    // names the base: it says 2 and charges 6. The level gates in these rows rise by 50 per
    // advancement, from 150 at quality 1 to 1000 at quality 18.
    const Case cases[] = {
        {149, "战士", 1, false, "150级开放职业进阶，需要消耗转职凭证，龙语者消耗三倍", 2},
        {300, "", 0, false,
         "你还没有职业，无法进阶，点击背包》道具》转职凭证》选择自己的职业后可以进行职业进阶", 100},
        {199, "法师", 2, false, "第2次职业进阶，需要伙伴等级达到200级", 4},
        {200, "法师", 2, true, "法师 职业进阶，需要消耗转职凭证*4\n龙语者消耗三倍", 4},
        {150, "龙语者", 1, true, "龙语者 职业进阶，需要消耗转职凭证*2\n龙语者消耗三倍", 6},
        {950, "骑士", 17, true, "骑士 职业进阶，需要消耗转职凭证*34\n龙语者消耗三倍", 34},
        {1000, "骑士", 18, true, "骑士 职业进阶，需要消耗转职凭证*100\n龙语者消耗三倍", 100},
        {1000, "龙语者", 18, true, "龙语者 职业进阶，需要消耗转职凭证*100\n龙语者消耗三倍", 300},
    };
    for (const Case& c : cases) {
        core::PlayerCopy p;
        p.level = c.level;
        p.jobs = c.job;
        p.jobQuality = c.quality;
        const partner::JobChangeAsk a = partner::AskJobChange(p);
        EXPECT_EQ(a.ask, c.ask) << c.level << c.job;
        EXPECT_EQ(a.tip, c.tip);
        EXPECT_EQ(partner::JobChangeCost(p), c.charged) << c.level << c.job;
    }
}

TEST(PartnerCaveAbode, TheConfirmationChargesTheVouchersOrSaysWhatItNeeds) {
    services::PartnerBag bag;
    core::PlayerCopy p;
    p.level = 150;
    p.jobs = "龙语者";
    p.jobQuality = 1;
    const core::Item2 voucher = Row("64106", "转职凭证", 2000000);
    // Five vouchers would cover the base cost of 2 but not the tripled 6, so the refusal proves
    // that the confirmation charges the tripled amount. It must also leave the five untouched.
    partner::AddItem(bag, p, voucher, 5, "");
    partner::Change c = partner::ConfirmJobChange(bag, p);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "需要 转职凭证*6");
    EXPECT_EQ(p.jobQuality, 1);
    EXPECT_EQ(partner::GetBagItem(bag, "64106")->count, 5);

    // The stack grows to 7, and the charge of 6 leaves 1.
    partner::AddItem(bag, p, voucher, 2, "");
    c = partner::ConfirmJobChange(bag, p);
    EXPECT_TRUE(c.done);
    EXPECT_EQ(p.jobQuality, 2);
    EXPECT_EQ(partner::GetBagItem(bag, "64106")->count, 1);
    EXPECT_EQ(c.tip, "恭喜你进阶成为 " + p.GetJobStr(false));
    EXPECT_FALSE(p.GetJobStr(false).empty());

    // A second "Sure" of an old question: the level gate of the next advancement holds.
    partner::AddItem(bag, p, voucher, 100, "");
    // The next step would cost 2 × 2 × 3 = 12 vouchers and 101 are held, so only the level can
    // refuse it: quality 2 asks for level 200 and the partner has 150.
    c = partner::ConfirmJobChange(bag, p);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "第2次职业进阶，需要伙伴等级达到200级");
    EXPECT_EQ(p.jobQuality, 2);
    EXPECT_EQ(partner::GetBagItem(bag, "64106")->count, 101);
}

// Stands in for the item table as the lookup given to MergeGem. The third digit of the id chooses
// the kind and the digits after it the level: 90103 is level 3 of the first kind, and a 7 in that
// place maps to the fourth name.
std::optional<core::Item2> Gem(std::string_view id) {
    const std::string s(id);
    const std::string kinds[] = {"攻击宝石", "防御宝石", "生命宝石", "邪魔宝石"};
    const int kind = s[2] - '1';
    const std::string name =
        std::to_string(std::stoi(s.substr(3))) + "级" + kinds[kind == 6 ? 3 : std::min(kind, 3)];
    core::Item2 r = Row(s, name, 1000, "宝石");
    // Level 10 has no row, so the lookup reports that nothing lies above level 9.
    return s.substr(3) == "10" ? std::nullopt : std::optional<core::Item2>(r);
}

TEST(PartnerCaveAbode, GemsMergeThreeIntoOneOfTheNextLevel) {
    services::PartnerBag bag;
    core::PlayerCopy p;
    partner::AddItem(bag, p, *Gem("90103"), 8, "");
    partner::AddItem(bag, p, *Gem("90203"), 2, "");
    // Eight gems make 8 / 3 = 2 of level 4 and leave 2. The two gems of the second kind stay as
    // they are, because three of one kind are needed.
    partner::GemMergeResult r = partner::MergeGem(bag, p, 3, Gem);
    EXPECT_TRUE(r.merged);
    EXPECT_EQ(r.tip, "");
    EXPECT_EQ(partner::GetBagItem(bag, "90104")->count, 2);
    EXPECT_EQ(partner::GetBagItem(bag, "90103")->count, 2);
    EXPECT_EQ(partner::GetBagItem(bag, "90203")->count, 2);
    EXPECT_EQ(partner::GetBagItem(bag, "90204"), nullptr);
    ASSERT_FALSE(r.toasts.empty());
    EXPECT_EQ(r.toasts.back(), "合成成功，得到2个<color=#A100A1>4级攻击宝石</color>");

    // Level 8 into 9, every kind of the level in one press.
    partner::AddItem(bag, p, *Gem("90308"), 3, "");
    // Seven gems give 2 and leave 1, while the three of the other kind are used up and their stack
    // disappears from the bag, which is why that lookup returns null.
    partner::AddItem(bag, p, *Gem("90708"), 7, "");
    r = partner::MergeGem(bag, p, 8, Gem);
    EXPECT_TRUE(r.merged);
    EXPECT_EQ(partner::GetBagItem(bag, "90309")->count, 1);
    EXPECT_EQ(partner::GetBagItem(bag, "90308"), nullptr);
    EXPECT_EQ(partner::GetBagItem(bag, "90709")->count, 2);
    EXPECT_EQ(partner::GetBagItem(bag, "90708")->count, 1);

    // Nothing to merge: the dialog, and nothing changes.
    const std::vector<core::Item2> before = bag.itemlist;
    // Four gems of level 3 are still held, two of each of two kinds; kinds are not pooled, so this
    // is no merge.
    r = partner::MergeGem(bag, p, 3, Gem);
    EXPECT_FALSE(r.merged);
    EXPECT_EQ(r.tip, "三个同等级同类型的宝石\n可合成更高级的宝石");
    EXPECT_EQ(bag.itemlist.size(), before.size());
}

TEST(PartnerCaveAbode, TheTreasureDoorNeedsATreasure) {
    services::PartnerBag bag;
    core::PlayerCopy p;
    // Twelve blank slots stand for a partner whose treasure slot exists but holds nothing.
    p.equipList.resize(12);
    const core::Item2 material = Row("70101", "九天魔晶", 50000, "材料");
    partner::Change c = partner::ArtifactLV(bag, p, {}, material);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "还没有此装备");
    // With no slots at all the answer must be the same, so the size of the list has to be checked
    // before the treasure slot is read.
    p.equipList.clear();
    EXPECT_EQ(partner::ArtifactLV(bag, p, {}, material).tip, "还没有此装备");
}

}  // namespace
