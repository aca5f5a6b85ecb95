// Gift packages: the VIP packages read from a card table of the test's own, the luxury
// pack opened in any number, and the dusk packages with their saved luck queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/items/bag_fixture.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"

namespace itemstest {
namespace {

// Resources that hold a card table and nothing else.
class CardResources : public engine::Resources {
public:
    CardResources() : engine::Resources(XIUXIAN_RESOURCE_DIR) {}
    std::string card;
    std::optional<std::string> LoadText(std::string_view path) const override {
        if (path == "Config/Card") return card;
        return std::nullopt;
    }
};

// Heading row, id row, then one row per VIP level (0 first). Columns 0 and 1 are the
// row's own labels; the counts begin at column 2. "6009001" is in no library, "6001362"
// is never granted, "x" counts 0.
constexpr const char* kCard =
    "卡,说明,丹,石,符,无,禁#\n"
    "id,id,6007001,6007002,6007003,6009001,6001362#\n"
    "0,首充,5,x,0,4,9#\n"
    "1,VIP1,1,2,3,0,0#\n"
    "2,VIP2#\n"
    "3#\n"
    "4#\n"
    "5#\n"
    "6#\n"
    "7#\n"
    "8#\n"
    "9,VIP9,7,0,0,0,0#\n"
    "10,VIP10,0,8,0,0,0#\n"
    "11,VIP11#\n"
    "12,VIP12#\n"
    "13,VIP13,1,1,1,0,0";

class GiftTest : public BagFixture {
public:
    CardResources resources;
    std::unique_ptr<engine::Runtime> giftRuntime;

    void SetUp() override {
        BagFixture::SetUp();
        resources.card = kCard;
        // The fixture's runtime, with the card table.
        runtime.reset();
        engine::Services services;
        services.random = &random;
        services.resources = &resources;
        giftRuntime = std::make_unique<engine::Runtime>(services);
        library.push_back(LibraryItem("6007001", "聚灵丹"));
        library.push_back(LibraryItem("6007002", "灵石袋"));
        library.push_back(LibraryItem("6007003", "护身符"));
        library.push_back(LibraryItem("6001362", "禁品"));
        int id = 6008000;
        for (const char* name :
             {"首充礼包",   "VIP1礼包",   "VIP9礼包", "VIP10礼包",   "VIP2礼包",
              "化神丹",     "造化丹",     "虚灵丹",   "神壕礼包",    "BOSS刷新卡",
              "副本重置卡", "秘境刷新卡", "青龙宝珠", "朱雀宝珠",    "白虎宝珠",
              "玄武宝珠",   "龙鳞",       "龙血石",   "空冥石",      "七级の原石",
              "八级の原石", "九级の原石", "青椒肉丝", "1级黄昏礼包", "7级黄昏礼包"})
            library.push_back(LibraryItem(std::to_string(++id), name));
        player->level = 300;
    }
    void TearDown() override {
        giftRuntime.reset();
        BagFixture::TearDown();
    }
    float Left(const std::string& name) const {
        const core::Item* s = Find(name);
        return s ? s->count : 0;
    }
    bool ShownLine(const std::string& line) const {
        return std::find(shown.begin(), shown.end(), line) != shown.end();
    }
    // Fills the bag with `n` stacks of items no package holds.
    void FillBag(int n) {
        for (int k = 0; k < n; ++k) {
            core::Item filler = LibraryItem("F" + std::to_string(k), "杂物" + std::to_string(k));
            filler.count = 1;
            bag->itemList.push_back(filler);
        }
    }
};

TEST_F(GiftTest, AVipPackageGrantsItsTableColumnsAndItsLevelsPill) {
    struct Case {
        const char* label;
        int level;
        std::map<std::string, float> granted;  // every stack expected afterwards
    };
    const Case cases[] = {
        {"first payment: unknown and forbidden ids and a non-number are skipped",
         0,
         {{"聚灵丹", 5}}},
        {"level 1", 1, {{"聚灵丹", 1}, {"灵石袋", 2}, {"护身符", 3}}},
        {"level 2 has fewer than three columns: nothing", 2, {}},
        {"level 9: its items and one pill", 9, {{"聚灵丹", 7}, {"化神丹", 1}}},
        {"level 10: no pill", 10, {{"灵石袋", 8}}},
        {"level 11: a short row still gives its pill", 11, {{"造化丹", 1}}},
        {"level 12", 12, {{"虚灵丹", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bag->itemList.clear();
        shown.clear();
        EXPECT_TRUE(bag->OpenVIPGift(c.level, true));
        EXPECT_TRUE(bag->itemList.empty()) << "a test grants nothing";
        EXPECT_FALSE(bag->OpenVIPGift(c.level, false));
        std::map<std::string, float> got;
        for (const core::Item& s : bag->itemList) got[s.nickName] = s.count;
        EXPECT_EQ(got, c.granted) << Shown();
    }
    bag->itemList.clear();
    shown.clear();
    bag->OpenVIPGift(1, false);
    EXPECT_TRUE(ShownLine("roll:打开1VIP礼包,获得 灵石袋*2")) << Shown();
}

TEST_F(GiftTest, TheSpaceTestCountsNewStacksAgainstTheFreePlaces) {
    // Level 1 holds three items; the bag already has a stack of one of them.
    player->log.maxItemBagCount = 500;
    Stack("聚灵丹", 1);
    FillBag(497);  // 498 stacks: two places free, two new stacks needed
    EXPECT_TRUE(bag->OpenVIPGift(1, true)) << Shown();

    FillBag(1);  // one place free
    shown.clear();
    EXPECT_FALSE(bag->OpenVIPGift(1, true));
    EXPECT_EQ(shown.back(), "roll:使用该该礼包还需要1个空间");

    // Through the item use the package that does not fit keeps its unit.
    bag->itemList.pop_back();
    Stack("VIP1礼包", 2);  // the package itself takes the freed place: one left
    bag->UseItem(true, *bag->FindItem("VIP1礼包"), 1);
    EXPECT_EQ(Left("VIP1礼包"), 2) << Shown();
    EXPECT_EQ(Left("护身符"), 0);
}

TEST_F(GiftTest, AFullBagOfOtherItemsRefusesAndAnEmptyOneTakesTheWholePackage) {
    player->log.maxItemBagCount = 3;
    EXPECT_TRUE(bag->OpenVIPGift(1, true));
    FillBag(1);
    EXPECT_FALSE(bag->OpenVIPGift(1, true));
    EXPECT_EQ(shown.back(), "roll:使用该该礼包还需要1个空间");
}

TEST_F(GiftTest, AFullBagKeepsEveryPackageWhoseContentsItCouldNotTake) {
    // Each row: a bag with one free place, then a use of a package or a stone whose
    // grant needs more new stacks than that. Nothing is granted, nothing told as
    // gained, and the unit stays in the bag.
    library.push_back(LibraryItem("9012007", "七级宝石"));
    library.push_back(LibraryItem("9001007", "七级红宝石"));
    library.push_back(LibraryItem("6090001", "七级原石"));
    struct Case {
        const char* label;
        const char* package;
        const char* refusal;
    };
    const Case cases[] = {
        {"a luxury pack needs ten places", "神壕礼包", "roll:使用该该礼包还需要9个空间"},
        {"a dusk package needs its four orbs and five extras", "1级黄昏礼包",
         "roll:使用该该礼包还需要8个空间"},
        {"a VIP package needs three places", "VIP1礼包", "roll:使用该该礼包还需要2个空间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bag->itemList.clear();
        shown.clear();
        player->log.maxItemBagCount = 500;
        Stack(c.package, 2);
        FillBag(498);  // one place left
        const std::size_t before = bag->itemList.size();
        // The luxury pack opens the whole stack (the bag's own entry), the others
        // through the item use.
        if (std::string(c.package) == "神壕礼包")
            bag->OpenShenHao(0);
        else
            bag->UseItem(true, *bag->FindItem(c.package), 2);
        EXPECT_EQ(Left(c.package), 2) << Shown();
        EXPECT_EQ(bag->itemList.size(), before) << "nothing granted";
        EXPECT_TRUE(ShownLine(c.refusal)) << Shown();
        for (const std::string& line : shown)
            EXPECT_EQ(line.find("获得"), std::string::npos) << line;
    }

    // A raw stone needs one place for its gem: with none free it stays.
    bag->itemList.clear();
    shown.clear();
    Stack("七级原石", 3);
    FillBag(499);
    bag->UseItem(true, *bag->FindItem("七级原石"), 3);
    EXPECT_EQ(Left("七级原石"), 3) << Shown();
    EXPECT_TRUE(ShownLine("roll:背包已满，还需要1个空间")) << Shown();
}

TEST_F(GiftTest, ALuxuryPackWhoseItemsAllHaveStacksOpensInAFullBag) {
    // Every item of the pack already has its stack: no new place is needed.
    player->log.maxItemBagCount = 500;
    for (const char* name : {"BOSS刷新卡", "副本重置卡", "秘境刷新卡", "青龙宝珠", "朱雀宝珠",
                             "白虎宝珠", "玄武宝珠", "龙鳞", "龙血石", "空冥石"})
        Stack(name, 1);
    Stack("神壕礼包", 1);
    FillBag(489);
    ASSERT_EQ(bag->itemList.size(), 500u);
    bag->OpenShenHao(0);
    EXPECT_EQ(Left("龙鳞"), 161) << Shown();
    EXPECT_EQ(Left("神壕礼包"), 0);
    EXPECT_TRUE(ShownLine("roll:打开神壕礼包,获得 空冥石*90"));
}

TEST_F(GiftTest, ALuxuryPackWithAnItemMissingFromTheLibraryStaysClosed) {
    library.erase(std::remove_if(library.begin(), library.end(),
                                 [](const core::Item& i) { return i.nickName == "空冥石"; }),
                  library.end());
    Stack("神壕礼包", 2);
    bag->OpenShenHao(0);
    EXPECT_EQ(Left("神壕礼包"), 2);
    EXPECT_EQ(Left("龙鳞"), 0) << "nothing of it granted";
    for (const std::string& line : shown) EXPECT_EQ(line.find("获得"), std::string::npos) << line;
}

TEST_F(GiftTest, AVipPackageBuildsTheLevelOneAppearancePiecesOfItsMaterials) {
    // The workshop's builds, recorded by name.
    class BuildLog : public CountingWorkshop {
    public:
        BuildLog(int& gems, int& equipment, std::vector<std::string>& calls)
            : CountingWorkshop(gems, equipment), calls_(calls) {}
        void HeadWeap_1(bool sure) override {
            calls_.push_back(sure ? "HeadWeap_1 sure" : "HeadWeap_1");
        }
        void FunctionCoat_1(bool sure) override {
            calls_.push_back(sure ? "FunctionCoat_1 sure" : "FunctionCoat_1");
        }
        void Mounts_1(bool sure) override { calls_.push_back(sure ? "Mounts_1 sure" : "Mounts_1"); }

    private:
        std::vector<std::string>& calls_;
    };
    std::vector<std::string> builds;
    Context().Install(std::make_shared<BuildLog>(gemRecycling, equipmentRecycling, builds));
    library.push_back(LibraryItem("6007010", "绿松石"));
    resources.card =
        "卡#id,id," + Lib("龙血石").id + "," + Lib("龙鳞").id + ",6007010#0,首充,100,100,50";
    // Slots 9 (mount) and 8 (coat) hold level-1 pieces; slot 11 a piece past level 1.
    player->equipmentlist[9].level = 1;
    player->equipmentlist[8].level = 1;
    player->equipmentlist[11].level = 20;
    bag->OpenVIPGift(0, false);
    EXPECT_EQ(builds, (std::vector<std::string>{"Mounts_1", "FunctionCoat_1"}));
    EXPECT_EQ(Left("绿松石"), 50);
}

TEST_F(GiftTest, ALuxuryPackUseOpensTheTypedCountAtMostTheStack) {
    // The detail view's count field, as the player typed it.
    auto screenNode = std::make_unique<engine::Node>("ShowObject");
    engine::Node* field = nullptr;
    class FieldScreen : public CountingScreen {
    public:
        FieldScreen(int& ids, std::shared_ptr<services::GameScreen> base, engine::Node*& node)
            : CountingScreen(ids, std::move(base)), node_(node) {}
        engine::Node* FindNode(std::string_view path) override {
            return path == "ShowObject/Content/InputField" ? node_ : nullptr;
        }

    private:
        engine::Node*& node_;
    };
    std::shared_ptr<services::GameScreen> base =
        Context().Install(std::shared_ptr<services::GameScreen>());
    Context().Install(std::make_shared<FieldScreen>(idCounter, base, field));
    engine::Node input("InputField");
    auto* typed = input.AddComponent<engine::InputField>();
    field = &input;

    typed->SetText("5");
    Stack("神壕礼包", 3);
    bag->UseItem(true, *bag->FindItem("神壕礼包"), 1);
    const std::map<std::string, float> expected = {
        {"BOSS刷新卡", 24}, {"副本重置卡", 12}, {"秘境刷新卡", 9}, {"青龙宝珠", 630},
        {"朱雀宝珠", 630},  {"白虎宝珠", 630},  {"玄武宝珠", 630}, {"龙鳞", 480},
        {"龙血石", 405},    {"空冥石", 270},
    };
    for (const auto& [name, count] : expected) EXPECT_EQ(Left(name), count) << name;
    EXPECT_EQ(Left("神壕礼包"), 0);
    EXPECT_TRUE(ShownLine("roll:消耗了 3 个神壕礼包")) << Shown();
    EXPECT_TRUE(ShownLine("roll:打开神壕礼包,获得 龙鳞*480"));
    EXPECT_TRUE(std::find(panelCalls.begin(), panelCalls.end(), "save local") != panelCalls.end());

    // No number typed: nothing opens.
    shown.clear();
    typed->SetText("abc");
    Stack("神壕礼包", 2);
    bag->OpenShenHao(1);
    EXPECT_EQ(shown.back(), "roll:神豪礼包数量不足2");
    EXPECT_EQ(Left("神壕礼包"), 2);
    EXPECT_EQ(Left("龙鳞"), 480);

    bag->itemList.clear();
    bag->OpenShenHao(0);
    EXPECT_EQ(shown.back(), "roll:神豪礼包数量不足1");
}

TEST_F(GiftTest, ALuxuryPackTotalIsWorkedOutIn64Bits) {
    // 20 million packs would make 4.2 billion orbs: only the packs whose grants one
    // grant can carry are opened, and every grant is positive.
    Stack("神壕礼包", 20000000);
    bag->OpenShenHao(0);
    EXPECT_TRUE(ShownLine("roll:消耗了 10226112 个神壕礼包")) << Shown();
    EXPECT_TRUE(ShownLine("roll:打开神壕礼包,获得 青龙宝珠*2147483520"));
    EXPECT_TRUE(ShownLine("roll:打开神壕礼包,获得 BOSS刷新卡*81808896"));
    for (const core::Item& s : bag->itemList) EXPECT_GT(s.count, 0) << s.nickName;
    EXPECT_GT(Left("神壕礼包"), 9000000) << "the packs beyond the limit stay";
}

TEST_F(GiftTest, ADuskPackageRollsForLuckFromTheSavedQueue) {
    struct Case {
        const char* label;
        int level;
        int queued;              // the queue's first number
        std::vector<int> rolls;  // the luck roll (when lucky), then one per extra
        int extras;
        int32_t title;
        const char* header;
    };
    const Case cases[] = {
        {"level 1, number 9 is below 10: lucky, c = 50",
         1,
         9,
         {50, 60, 70},
         2,
         1,
         "<size=36><color=orange>运气太好了，居然获得了特殊奖励！</color></size>\n"},
        {"level 1, number 10 is not below 10",
         1,
         10,
         {60},
         1,
         9,
         "<size=43><color=orange>黄昏讨伐者</color></size>\n"},
        {"level 7 lucky with c = 3: five extras",
         7,
         100,
         {3, 0, 20, 40, 60, 96},
         5,
         4,
         "<size=43><color=red>朕想要的从来就没有得不到的！</color></size>\n"},
        {"level 7 unlucky: two extras",
         7,
         500,
         {10, 90},
         2,
         1,
         "<size=36><color=orange>运气太好了，居然获得了特殊奖励！</color></size>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bag->itemList.clear();
        shown.clear();
        *player = core::Player();
        player->mo.uhhL = {c.queued, 555};
        for (int r : c.rolls) random.Int(r);
        bag->OpenDusk(c.level);
        EXPECT_EQ(player->mo.uhhL, std::vector<int32_t>{555}) << "one number spent";
        EXPECT_EQ(player->log.du, 1);
        ASSERT_EQ(player->titles.size(), 1u);
        EXPECT_EQ(player->titles[0], c.title);
        EXPECT_EQ(Left("青龙宝珠"), 233);
        EXPECT_EQ(Left("玄武宝珠"), 233);
        int extraLines = 0;
        std::string dialog;
        for (const std::string& line : shown) {
            if (line.rfind("tip:", 0) == 0) dialog = line.substr(4);
        }
        for (std::size_t at = dialog.find("额外获得"); at != std::string::npos;
             at = dialog.find("额外获得", at + 1))
            ++extraLines;
        EXPECT_EQ(extraLines, c.extras) << dialog;
        EXPECT_EQ(dialog.rfind(c.header, 0), 0u) << dialog;
        EXPECT_EQ(shown.back(), "roll:获得了新的称号");
    }
    // The extras of the last package: o = 10, 90.
    EXPECT_EQ(Left("七级の原石"), 1);
    EXPECT_EQ(Left("八级の原石"), 0);
    EXPECT_EQ(Left("青椒肉丝"), 10);
}

TEST_F(GiftTest, AnEmptyLuckQueueIsRefilledWithTwentyNumbers) {
    std::vector<int> numbers;
    for (int k = 0; k < 20; ++k) numbers.push_back(500 + k);
    for (int n : numbers) random.Int(n);
    random.Int(50);  // the one extra
    bag->OpenDusk(3);
    ASSERT_EQ(player->mo.uhhL.size(), 19u);
    EXPECT_EQ(player->mo.uhhL.front(), 501);
    EXPECT_EQ(player->mo.uhhL.back(), 519);
    EXPECT_EQ(player->titles, std::vector<int32_t>{9});
}

TEST_F(GiftTest, EveryDuskPackageOfALongUseShowsItsDialog) {
    // The first package ends the quiet of a batch: every later one is seen.
    Stack("1级黄昏礼包", 150);
    player->mo.uhhL.assign(150, 999);
    for (int k = 0; k < 150; ++k) random.Int(60);
    bag->UseItem(true, *bag->FindItem("1级黄昏礼包"), 150);
    const auto dialogs = std::count_if(shown.begin(), shown.end(), [](const std::string& l) {
        return l.rfind("tip:<size=43><color=orange>黄昏讨伐者", 0) == 0;
    });
    EXPECT_EQ(dialogs, 150);
    EXPECT_EQ(Left("1级黄昏礼包"), 0);
    EXPECT_EQ(player->log.du, 150);
}

}  // namespace
}  // namespace itemstest
