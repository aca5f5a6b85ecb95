// The item shop: its lists and pages, one purchase per currency, the purchase limits,
// and a whole journey through the game screen: buy, find it in the bag, open it, use it.
#include "items/shop.hpp"

#include <gtest/gtest.h>

#include <source_location>

#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "items/knapsack.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Tests open a role, drive the shop by clicks or by direct calls to OpenShop and BuyItem, then
// read the result from the live role, the bag and the screen. A direct purchase is preceded by
// ShowEquipment, which brings up the item panel holding the count field.
class ShopTest : public GameScreenTest {
protected:
    // Writes a level 120 role with the given bag stacks and starts the game from it. `edit` runs
    // after the defaults are set and before the save is written, so a test can override the
    // defaults.
    void OpenRole(const std::function<void(core::Player&)>& edit = {},
                  const std::vector<core::Item>& stacks = {}) {
        core::Player p = StoredRole(120);
        p.log.signlist = {"2024-01-01 08:00"};
        p.energy = 100;
        if (edit) edit(p);
        WriteSave(p, {}, stacks);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    // The default argument is evaluated where Click is called, so a failure names the line in the
    // test and not the one in this helper.
    void Click(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    void Type(const std::string& path, const std::string& text) {
        std::string error;
        ASSERT_TRUE(driver->Type(path, text, &error)) << error;
    }
    // The live role is fetched anew on each call, so it stays right after a test opens another
    // role in the same body.
    core::Player& role() { return core::LiveRole::Get(); }
    float Held(const std::string& name) {
        core::Item* s = services::Services().Live<items::Knapsack>()->FindItem(name);
        return s ? s->count : 0;
    }
    // The position of the shown entry whose label holds `name`; -1 when none does.
    int EntryOf(const std::string& content, const std::string& name) {
        engine::Node* c = driver->Resolve(content);
        for (int i = 0; c && i < c->ChildCount(); ++i) {
            engine::Node* e = c->GetChild(i);
            engine::Node* t = e->Find("Text");
            // The label must equal `name` in full; a longer label containing it is not a match.
            // Hidden entries are skipped, since they can remain in the list with no item to show.
            if (e->activeSelf() && t && t->GetComponent<engine::Text>()->Shown() == name) {
                const std::string prefix = "KnapsackItem (";
                // The result is the number in the node's name, not the child index: "KnapsackItem
                // (12)" is cut to "12)" and stoi stops at the bracket. Callers build the entry's
                // path from it.
                return std::stoi(e->name.substr(prefix.size()));
            }
        }
        return -1;
    }
    // Counts active children only, because unused entries are hidden rather than removed. A
    // missing list counts as 0.
    int Shown(const std::string& content) {
        engine::Node* c = driver->Resolve(content);
        int n = 0;
        for (int i = 0; c && i < c->ChildCount(); ++i) n += c->GetChild(i)->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(ShopTest, TheShopTabListsTheFirstCategoryWithItsSubTypes) {
    OpenRole();
    Click("DownFunction/Shop");
    EXPECT_TRUE(Active("Shop"));
    EXPECT_EQ(items::FindShop()->_bigtype, 2);
    EXPECT_GE(EntryOf("Shop/Viewport/Content", "面包"), 0);
    EXPECT_EQ(Text("Shop/Type/Type (0)/Text"), "装备强化");
    EXPECT_EQ(Text("Shop/Type/Type (3)/Text"), "特殊道具");
    // The gem tab opens on five-level gems below VIP 6.
    Click("UpFunction/FunctionBar_Shop/Gemstone");
    EXPECT_EQ(Text("Shop/Type/Type (0)/Text"), "三级宝石");
    EXPECT_TRUE(Active("Shop/Type/Type (3)"));
    // Items never sold in the shop are never listed.
    for (int i = 0; i < 27; ++i) {
        engine::Node* e =
            driver->Resolve("Shop/Viewport/Content/KnapsackItem (" + std::to_string(i) + ")");
        if (!e || !e->activeSelf()) continue;
        EXPECT_NE(e->Find("Text")->GetComponent<engine::Text>()->Shown(), "纳戒");
    }
}

TEST_F(ShopTest, IngotsAboveTwoBillionTurnIntoNotesWhenTheShopOpens) {
    struct Case {
        const char* label;
        float ingots;
        float notes;
        float left;
    };
    // The limit itself is not converted. Above it a fixed 250,000,000 ingots go at 10,000 a note,
    // giving 25,000 notes and leaving 2,100,000,000 - 250,000,000 = 1,850,000,000.
    const Case cases[] = {
        {"at the limit nothing is converted", 2000000000.0f, 0, 2000000000.0f},
        {"above it 250 million become 25000 notes", 2100000000.0f, 25000, 1850000000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OpenRole();
        // Gained while playing, after the start's own check.
        role().yB(c.ingots);
        Click("DownFunction/Shop");
        EXPECT_EQ(Held("元宝票"), c.notes);
        EXPECT_FLOAT_EQ(role().yB(), c.left);
        // Both sides are truth values: the message has to appear when notes were made and must be
        // absent when none were.
        EXPECT_EQ(Dialog() == "元宝过多，已经自动转化为元宝票放在背包", c.notes > 0) << Dialog();
    }
}

TEST_F(ShopTest, PagesOfTheShopFollowItsList) {
    OpenRole();
    items::Shop& shop = *items::FindShop();
    Click("DownFunction/Shop");
    // The black market: its list is fixed by the role, short of a page.
    shop.OpenShop(8, 1, false, -1);
    const int shown = Shown("Shop/Viewport/Content");
    // The names are an upper bound, so the page may show fewer entries than the list has but never
    // more.
    EXPECT_EQ(static_cast<std::size_t>(shown) <= items::Shop::BlackMarketNames().size(), true);
    EXPECT_FALSE(Active("Shop/Up"));
    EXPECT_FALSE(Active("Shop/Down"));
    EXPECT_FALSE(Active("Shop/Type/Type (0)"));
    // The god shop lists the spells while they are neither learned nor in the bag.
    auto names = items::Shop::GodShopNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "仙法·天罚"), names.end());
    core::Skill learned;
    // Knowing 仙法·真天罚 removes both that spell and the plain 仙法·天罚 from the list, not just the one
    // with the same name.
    learned.nickName = "仙法·真天罚";
    role().mo.skillList.push_back(learned);
    names = items::Shop::GodShopNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "仙法·天罚"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "仙法·真天罚"), names.end());
}

TEST_F(ShopTest, TheGemCategoryTurnsItsPagesOf27) {
    OpenRole();
    int listed = 0;
    // Returning false tells the search that nothing matched, so it goes through the whole
    // catalogue and the lambda can count the gems on sale.
    services::Services().catalogue().FindItem([&](const core::Item& i) {
        listed += i.bigtype == 3 && i.getInShop != -1 ? 1 : 0;
        return false;
    });
    // Three pages are needed so that there is a middle page with buttons both ways and a separate
    // last one.
    ASSERT_GT(listed, 54) << "the packaged gems fill three pages";
    items::Shop& shop = *items::FindShop();
    Click("DownFunction/Shop");
    shop.OpenShop(3, 1, false, -1);
    EXPECT_EQ(Shown("Shop/Viewport/Content"), 27);
    EXPECT_FALSE(Active("Shop/Up"));
    EXPECT_TRUE(Active("Shop/Down"));
    Click("Shop/Down");
    EXPECT_EQ(shop.Page(), 2);
    EXPECT_TRUE(Active("Shop/Up"));
    // Rounds up to whole pages: 55 gems give 81 / 27 = 3, and 81 gems give 107 / 27 = 3 as well.
    const int pages = (listed + 26) / 27;
    // From page 2 this makes `pages` calls although pages - 2 would reach the end, so the last two
    // try to go beyond it.
    for (int p = 2; p < pages + 2; ++p)
        shop.OpenShop(-1, 3, false, -1);  // past the end stays on the last
    EXPECT_EQ(shop.Page(), pages);
    // The last page holds what the full pages before it leave over; 55 gems would leave 55 - 54 =
    // 1.
    EXPECT_EQ(Shown("Shop/Viewport/Content"), listed - 27 * (pages - 1));
    EXPECT_FALSE(Active("Shop/Down"));
    // The page buttons list the whole category, also after a sub-type was shown.
    shop.OpenShop(3, 1, true, 56);
    const int subType = Shown("Shop/Viewport/Content");
    EXPECT_LT(subType, 27);
    EXPECT_FALSE(Active("Shop/Down"));
    // A category of -1 keeps the current one and 3 turns to the next page. Landing on page 2 with
    // 27 entries shows that the sub-type filter is gone.
    shop.OpenShop(-1, 3, false, -1);
    EXPECT_EQ(shop.Page(), 2);
    EXPECT_EQ(Shown("Shop/Viewport/Content"), 27);
}

// Spaces around the number and a leading plus are accepted. A fraction, a negative number, an
// exponent or an empty field reads as 0, which BuyItem then treats as one piece.
TEST(ShopCount, TheCountFieldTakesWholeNumbersOnly) {
    EXPECT_EQ(items::Shop::ReadCount("3"), 3);
    EXPECT_EQ(items::Shop::ReadCount(" 12 "), 12);
    EXPECT_EQ(items::Shop::ReadCount("+7"), 7);
    EXPECT_EQ(items::Shop::ReadCount("2.5"), 0);
    EXPECT_EQ(items::Shop::ReadCount("-4"), 0);
    EXPECT_EQ(items::Shop::ReadCount("1e3"), 0);
    EXPECT_EQ(items::Shop::ReadCount(""), 0);
    // Far too many digits still reads as a large count, which the shop caps.
    EXPECT_GT(items::Shop::ReadCount("99999999999999999999999"), 9999999);
}

TEST(ShopPrice, ThePillGetsDearerWithEachPurchase) {
    auto role = std::make_shared<core::Player>();
    core::Player& p = *role;
    // NewMethod takes the purchase count from the live role, so a role must be set before the
    // first call; no game screen is needed.
    core::LiveRole::Set(role);
    items::Shop shop;
    EXPECT_EQ(shop.NewMethod(), 100);
    p.mo.HJBC = 2;
    EXPECT_EQ(shop.NewMethod(), 400);
    p.mo.HJBC = 69;
    EXPECT_EQ(shop.NewMethod(), 6960000);
    p.mo.HJBC = 70;  // the 71st
    EXPECT_EQ(shop.NewMethod(), 2000000000);
    // The live role is shared by the whole process, so it is cleared here to keep this one out of
    // later tests.
    core::LiveRole::Set(nullptr);
}

// One purchase per row: what the role holds, what is typed, and what it leaves.
TEST_F(ShopTest, BuyItemOverTheThreeCurrencies) {
    struct Row {
        const char* why;
        int32_t category;  // the list the item was opened from (0: ordinary)
        const char* name;
        float price;
        std::string typed;
        float ingots, coins;
        int32_t stones, weekly;
        float granted;  // units in the bag afterwards
        double ingotsAfter, coinsAfter;
        int32_t stonesAfter, weeklyAfter;
        const char* message;  // in the newest dialog or the big log
    };
    // Category 2 is paid in ingots, 8 in magic coins and 9 in spirit stones. Three breads at 20
    // cost 60 and leave 940. A typed 200000 is cut to 99999, so 100001 of 200000 remain. 攻击秘术 with
    // 5 typed is reduced to one before the funds are checked: 5000 would exceed the 3000 held, but
    // 1000 is charged. A refused purchase leaves money, bag and weekly count as they were.
    const std::vector<Row> rows = {
        {"ingots, three breads", 2, "面包", 20, "3", 1000, 0, 0, 30, 3, 940, 0, 0, 30,
         "消耗元宝:-60"},
        {"typed 0 buys one", 2, "面包", 20, "0", 1000, 0, 0, 30, 1, 980, 0, 0, 30, "你购买了1个"},
        {"a fraction is no whole number: one", 2, "面包", 20, "2.5", 1000, 0, 0, 30, 1, 980, 0, 0,
         30, "你购买了1个"},
        {"ordinary cap 99,999", 2, "面包", 1, "200000", 200000, 0, 0, 30, 99999, 100001, 0, 0, 30,
         "你购买了99999个"},
        {"too few ingots", 2, "面包", 20, "60", 1000, 0, 0, 30, 0, 1000, 0, 0, 30, "元宝不足"},
        {"price 0 is never sold", 2, "面包", 0, "1", 1000, 0, 0, 30, 0, 1000, 0, 0, 30, "元宝不足"},
        {"spirit stones", 9, "淡竹", 60000, "2", 0, 0, 200000, 30, 2, 0, 0, 80000, 30,
         "共消耗灵石*120000"},
        {"one-unit item checked and charged for one", 9, "攻击秘术", 1000, "5", 0, 0, 3000, 30, 1,
         0, 0, 2000, 30, "你购买了1个"},
        {"magic coins", 8, "龙纹黑金", 100, "3", 0, 1000, 0, 20, 3, 0, 700, 0, 17,
         "本周剩余购买次数：17"},
        {"black market above the week's purchases", 8, "龙纹黑金", 1, "21", 0, 1000, 0, 20, 0, 0,
         1000, 0, 20, "剩余次数不足，无法购买"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        OpenRole([&](core::Player& p) {
            p.yB(row.ingots);
            p.kkb(row.coins);
            p.LingShi(row.stones);
            p.shtc = row.weekly;
        });
        items::Shop& shop = *items::FindShop();
        std::optional<core::Item> item = services::Services().catalogue().GetItem(row.name, 0);
        ASSERT_TRUE(item);
        // GetItem hands out a value, so the row's price changes this copy and not the catalogue.
        item->yBprice = row.price;
        // The two counters are read after opening, so the checks below measure the change caused
        // by the purchase and not a starting value.
        const int32_t lvv6 = role().mo.lvv6, gj98 = role().mo.gj98;
        shop.OpenShop(row.category, 1, false, -1);
        services::Services().Live<items::Knapsack>()->ShowEquipment(
            true, nullptr, &*item, items::ItemState::YBShop, false, false);
        Type("ShowObject/Content/InputField", row.typed);
        // In the two special markets, categories 8 and 9, the item's name with a trailing dash is
        // passed as well; ordinary goods pass an empty text.
        shop.BuyItem(*item, row.category >= 8 ? std::string(row.name) + "-" : "", row.category);
        EXPECT_EQ(Held(row.name), row.granted);
        EXPECT_DOUBLE_EQ(role().yB(), row.ingotsAfter);
        EXPECT_DOUBLE_EQ(role().kkb(), row.coinsAfter);
        EXPECT_EQ(role().LingShi(), row.stonesAfter);
        EXPECT_EQ(role().shtc, row.weeklyAfter);
        // Some messages land in the dialog and others in the big log, so both are joined and a row
        // need not say which one it means.
        const std::string shown = Dialog() + "|" + BigLog();
        EXPECT_NE(shown.find(row.message), std::string::npos) << shown;
        if (std::string(row.name) == "淡竹") {
            EXPECT_EQ(role().mo.lvv6, lvv6 - 2);
        }
        if (std::string(row.name) == "攻击秘术") {
            // One less although 5 was typed: the counter follows the number actually bought.
            EXPECT_EQ(role().mo.gj98, gj98 - 1);
        }
        // Each row needs a fresh screen, dialog and bag, so the fixture is rebuilt by hand. The
        // SetUp after the last row is matched by the TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(ShopTest, ABagFiveStacksOverItsCapacityRefusesAndAFullOneWarns) {
    // With 500 stacks the bag is full, yet the purchase goes through with a warning and 20 ingots
    // are paid. With 505 it is refused and the 1000 ingots stay.
    for (int extra : {0, 5}) {
        SCOPED_TRACE(extra);
        std::vector<core::Item> stacks;
        for (int i = 0; i < 500 + extra; ++i) {
            core::Item s;
            // Each stack gets its own id and name so that they cannot be merged and the bag really
            // holds the intended number.
            s.id = std::to_string(8000000 + i);
            s.nickName = "杂" + std::to_string(i);
            stacks.push_back(s);
        }
        OpenRole([](core::Player& p) { p.yB(1000); }, stacks);
        std::optional<core::Item> bread = services::Services().catalogue().GetItem("面包", 0);
        ASSERT_TRUE(bread);
        items::FindShop()->OpenShop(2, 1, false, -1);
        services::Services().Live<items::Knapsack>()->ShowEquipment(
            true, nullptr, &*bread, items::ItemState::YBShop, false, false);
        items::FindShop()->BuyItem(*bread, "", 2);
        EXPECT_EQ(Dialog(), extra == 5 ? "背包已经达到上限无法购买" : "警告！背包已经达到上限");
        EXPECT_EQ(role().yB(), extra == 5 ? 1000 : 980);
        TearDown();
        SetUp();
    }
}

TEST_F(ShopTest, GoodsTheBagRefusesAreNeitherCountedNorPaid) {
    OpenRole([](core::Player& p) { p.yB(1000); });
    core::Item unknown;
    // This id is not in the catalogue, so the bag turns the item away. The price of 2 * 10 must
    // then not be taken, and no purchase may be reported.
    unknown.id = "6999999";
    unknown.nickName = "无名之物";
    unknown.yBprice = 10;
    items::FindShop()->OpenShop(2, 1, false, -1);
    services::Services().Live<items::Knapsack>()->ShowEquipment(
        true, nullptr, &unknown, items::ItemState::YBShop, false, false);
    Type("ShowObject/Content/InputField", "2");
    items::FindShop()->BuyItem(unknown, "", 2);
    EXPECT_EQ(role().yB(), 1000);
    EXPECT_EQ(Held("无名之物"), 0);
    EXPECT_NE(Dialog().find("未知物品"), std::string::npos) << Dialog();
    EXPECT_EQ(BigLog().find("你购买了"), std::string::npos);
}

TEST_F(ShopTest, ASpellBoughtInTheGodShopDropsOutOfItsList) {
    OpenRole([](core::Player& p) { p.LingShi(1000); });
    std::optional<core::Item> spell = services::Services().catalogue().GetItem("仙法·天罚", 0);
    ASSERT_TRUE(spell);
    spell->yBprice = 300;
    items::FindShop()->OpenShop(9, 1, false, -1);
    // Reads the page anew on each call. The shop is not reopened between the two uses, so the
    // second one shows that BuyItem refreshed the list itself.
    auto listed = [&] {
        for (int i = 0; i < 27; ++i) {
            engine::Node* e =
                driver->Resolve("Shop/Viewport/Content/KnapsackItem (" + std::to_string(i) + ")");
            if (e && e->activeSelf() &&
                e->Find("Text")->GetComponent<engine::Text>()->Shown() == "仙法·天罚")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(listed());
    services::Services().Live<items::Knapsack>()->ShowEquipment(
        true, nullptr, &*spell, items::ItemState::YBShop, false, false);
    items::FindShop()->BuyItem(*spell, "仙法·天罚-", 9);
    EXPECT_EQ(Held("仙法·天罚"), 1);
    EXPECT_EQ(role().LingShi(), 700);
    // Spending 300 stones is also booked here as a negative amount, alongside the drop from 1000
    // to 700.
    EXPECT_EQ(role().mo.setLQ, -300);
    EXPECT_FALSE(listed());
}

TEST_F(ShopTest, ASpeedScrollIsBoughtOnce) {
    OpenRole([](core::Player& p) {
        p.yB(100000);
        p.Fightspeed(1);
    });
    std::optional<core::Item> scroll = services::Services().catalogue().GetItem("卷轴·一级速度", 0);
    ASSERT_TRUE(scroll);
    // Sold as a speed scroll of the shop's speed sub-type.
    scroll->madeType = 27;
    scroll->yBprice = 500;
    const core::Item item = *scroll;
    items::FindShop()->OpenShop(2, 1, false, -1);
    services::Services().Live<items::Knapsack>()->ShowEquipment(
        true, nullptr, &item, items::ItemState::YBShop, false, false);
    // Four are asked for, but a speed scroll is sold singly: one arrives and 500 of the 100000
    // ingots are paid.
    Type("ShowObject/Content/InputField", "4");
    items::FindShop()->BuyItem(item, "", 2);
    EXPECT_EQ(Held(item.nickName), 1);
    EXPECT_EQ(role().yB(), 99500);
    // The purchase is remembered in the role's log as the item id followed by a dash; this record
    // is what blocks the second attempt.
    EXPECT_NE(role().log.buyspeed.find(item.id + "-"), std::string::npos);
    services::Services().Live<items::Knapsack>()->ShowEquipment(
        true, nullptr, &item, items::ItemState::YBShop, false, false);
    items::FindShop()->BuyItem(item, "", 2);
    EXPECT_EQ(Held(item.nickName), 1);
    EXPECT_NE(BigLog().find("此物品只能购买一次"), std::string::npos);
    // At fight speed 10 no scroll is sold.
    role().log.buyspeed.clear();
    // The record of the earlier purchase has just been cleared, so the refusal that follows can
    // only come from the fight speed.
    role().Fightspeed(10);
    items::FindShop()->BuyItem(item, "", 2);
    EXPECT_EQ(role().yB(), 99500);
}

// The journey a player takes: the shop tab, a tap on the bread, three bought, the bag
// tab, the bread found among the props, opened and used.
TEST_F(ShopTest, BuyFindOpenAndUseThroughTheGameScreen) {
    OpenRole([](core::Player& p) { p.yB(1000); });
    Click("DownFunction/Shop");
    // The position is looked up instead of fixed, so the test does not depend on the order of the
    // goods.
    const int at = EntryOf("Shop/Viewport/Content", "面包");
    ASSERT_GE(at, 0);
    Click("Shop/Viewport/Content/KnapsackItem (" + std::to_string(at) + ")");
    EXPECT_TRUE(Active("ShowObject"));
    // The shop and the bag share this panel and button. Its label tells which action a press will
    // take: 购买 here and 使用 after opening the entry in the bag.
    EXPECT_EQ(Text("ShowObject/Content/Use/Text"), "购买");
    EXPECT_NE(Text("ShowObject/Content/Image/Text").find("元宝价格:20"), std::string::npos);
    Type("ShowObject/Content/InputField", "3");
    Click("ShowObject/Content/Use");
    EXPECT_FALSE(Active("ShowObject"));
    EXPECT_EQ(Held("面包"), 3);
    EXPECT_EQ(role().yB(), 940);
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Prop");
    const int inBag = EntryOf("Article/Viewport/Content", "面包");
    ASSERT_GE(inBag, 0);
    const std::string entry =
        "Article/Viewport/Content/KnapsackItem (" + std::to_string(inBag) + ")";
    EXPECT_EQ(Text(entry + "/Count"), "3");
    Click(entry);
    EXPECT_EQ(Text("ShowObject/Content/Use/Text"), "使用");
    // Energy is compared with its value just before the use, so the check asks only that the bread
    // raised it and not by how much.
    const float energy = role().energy;
    Click("ShowObject/Content/Use");
    EXPECT_EQ(Held("面包"), 2);
    EXPECT_GT(role().energy, energy);
    EXPECT_EQ(Text(entry + "/Count"), "2");
    // The purchase and the use were saved.
    auto stored = StoredNow();
    // The saved role is read back, so this checks what a restart would load and not just the role
    // in memory: 1000 - 3 * 20 = 940.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->yB(), 940);
}

}  // namespace
}  // namespace startuptest
