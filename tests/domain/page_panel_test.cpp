// The outer domain's artifact, dragon, head-frame and peerage pages and the cave abode's
// repair tools, opened on the game screen and pressed as a player presses them: what each
// press takes and grants, the refusals that change nothing, and the confirmations that
// act on what the role holds at that moment.
#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/artifacts.hpp"
#include "domain/dragon_wishes.hpp"
#include "domain/gem_presets.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// The defaults suit tests that only count items; a test in which the stack's worth in ingots
// matters has to pass a price, since it is 0 otherwise.
core::Item Stack(const std::string& id, const std::string& name, float count, float bigtype = 5,
                 float price = 0) {
    core::Item i;
    i.id = id;
    i.nickName = name;
    i.count = count;
    i.bigtype = bigtype;
    i.yBprice = price;
    return i;
}

const char* kShardId = "6000524";
// The order must follow domain::dragon::kBalls, because Balls pairs ids and names by index. The
// last two ids do not continue the run of the first five, so they cannot be computed from the
// first.
const char* kBallIds[7] = {"6002076", "6002077", "6002078", "6002079",
                           "6002080", "6000521", "6000522"};

// Fixture for pages opened on a running game. A test prepares a player, OpenWith stores it and
// starts the screen, Page opens a panel by name without going through a hub door, and Press and
// Confirm then act on it. Results are read back from the live role, the bag and the dialogs.
class PagePanelTest : public GameScreenTest {
protected:
    // The save has to be written before Open, which loads it. The hall-of-fame notice is filled in
    // afterwards because the artifact page refuses to open while it is empty; a test of that
    // refusal clears it again after this call.
    void OpenWith(const core::Player& p, const std::vector<core::Item>& stacks = {}) {
        WriteSave(p, {}, stacks);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().hof = "剑仙-1-无";
        Dismiss();
    }
    void Page(const std::string& name, services::PanelArgs args = {}) {
        services::Services().panels().Open(name, std::move(args));
        driver->Frames(1);
    }
    // Hides the fixture base's Press. The default argument is evaluated at the call, so a failed
    // click reports the test's own line; the frame afterwards lets the press take effect before
    // anything is checked.
    void Press(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(driver->Click(path, &error)) << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    // Hands on the caller's location; without it a failure would point at this helper instead of
    // the test.
    void Confirm(std::source_location at = std::source_location::current()) {
        Press("Dialog/Return", at);
    }
    // This is the role in play, not the player a test passed to OpenWith, which stays unchanged.
    // Writing through the reference alters the running game.
    core::Player& role() { return core::LiveRole::Get(); }
    float Held(const std::string& id) { return services::Services().bag().BagCountById(id); }
    // A path that leads nowhere and a node without a button both give false, just as a disabled
    // button does.
    bool Interactable(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->interactable;
    }
    // The index counts from 0, so Art(2) is the third artifact.
    static std::string Art(int i) {
        return "Fight/CityPanel/Artifact/GemItem0 (" + std::to_string(i) + ")";
    }
};

// Adds just a sign-in entry to the stored role; gold, ingots and shards are whatever the test
// itself adds.
core::Player Rich(float level) {
    core::Player p = StoredRole(level);
    p.log.signlist = {"2024-03-15 08:00"};
    return p;
}

TEST_F(PagePanelTest, ArtifactsActivateInOrderAndTakeTheirShards) {
    OpenWith(Rich(320), {Stack(kShardId, "神器の碎片", 5000)});
    Page("Artifact");
    ASSERT_TRUE(Active("Fight/CityPanel/Artifact"));
    // The third before the second: refused, nothing taken.
    Press(Art(2) + "/Button");
    EXPECT_EQ(Dialog(), "需要先激活上一个神器");
    Dismiss();
    EXPECT_EQ(Held(kShardId), 5000.0f);
    Press(Art(0) + "/Button");
    EXPECT_NE(Dialog().find("恭喜你！神器已经成功激活\n轩辕剑"), std::string::npos) << Dialog();
    Dismiss();
    Dismiss();
    // The first artifact costs 1800 shards: 5000 - 1800 = 3200.
    EXPECT_EQ(Held(kShardId), 3200.0f);
    // Each activation appends the artifact's index between dashes, so the text grows from a single
    // dash to --0- and, after the second artifact, to --0--1-.
    EXPECT_EQ(role().YY, "--0-");
    EXPECT_EQ(Text(Art(0) + "/Button/Text"), "已激活");
    EXPECT_FALSE(Interactable(Art(0) + "/Button"));
    // 3200 left: the second (1900) goes, the third (2000) is refused for its shards.
    Press(Art(1) + "/Button");
    Dismiss();
    Dismiss();
    Press(Art(2) + "/Button");
    EXPECT_EQ(Dialog(), "条件未满足，详情请点击右上角的问号查看");
    Dismiss();
    EXPECT_EQ(Held(kShardId), 1300.0f);
    EXPECT_EQ(role().YY, "--0--1-");
}

TEST_F(PagePanelTest, TheArtifactPageWaitsForTheHallOfFame) {
    OpenWith(Rich(320));
    // Must come after OpenWith, which puts a notice in place.
    hub().hof = "";
    Page("Artifact");
    EXPECT_EQ(Dialog(), "服务器异常\n重启游戏再进行此操作");
    EXPECT_FALSE(Active("Fight/CityPanel/Artifact"));
}

TEST_F(PagePanelTest, StrengtheningOneStepAndABatch) {
    core::Player p = Rich(400);
    // Writes the ten activation codes directly, giving a role that owns every artifact without
    // paying for them.
    p.YY = "-";
    for (int i = 0; i < 10; ++i) p.YY += domain::artifacts::Code(i);
    p.sY = 190;
    OpenWith(p, {Stack(kShardId, "神器の碎片", 30000)});
    Page("Artifact");
    // One level, sY, serves all artifacts: button 3 shows it here and button 9 shows the raised
    // value after a single step.
    EXPECT_EQ(Text(Art(3) + "/Button/Text"), "强化+190");
    Press("Fight/CityPanel/Artifact/Strong");
    EXPECT_EQ(role().sY, 191);
    EXPECT_EQ(Held(kShardId), 28000.0f);
    EXPECT_EQ(Text(Art(9) + "/Button/Text"), "强化+191");
    // A press can leave several dialogs waiting. They are cleared until Dismiss returns an empty
    // text, so that the next Dialog() reads the answer to the next press.
    while (!Dismiss().empty()) {
    }
    // The batch stops at the cap of 200: nine steps of 2000.
    Press("Fight/CityPanel/Artifact/StrongOneKey");
    EXPECT_EQ(role().sY, 200);
    // Nine steps from 191 to 200 take 18000 of the 28000 shards. The shards would have paid for
    // fourteen, so it is the cap that ends the batch.
    EXPECT_EQ(Held(kShardId), 10000.0f);
    EXPECT_EQ(Dialog(), "强化成功，共 9 次");
    while (!Dismiss().empty()) {
    }
    // At the cap the batch gives nothing more, where one step still goes past it.
    Press("Fight/CityPanel/Artifact/StrongOneKey");
    EXPECT_EQ(role().sY, 200);
    EXPECT_EQ(Held(kShardId), 10000.0f);
    while (!Dismiss().empty()) {
    }
    Press("Fight/CityPanel/Artifact/Strong");
    EXPECT_EQ(role().sY, 201);
}

// The artifacts and shards equal those of the batch that succeeds at level 400, so neither
// explains the refusal at level 340.
TEST_F(PagePanelTest, TheBatchRefusesBelowTheStrengthLevel) {
    core::Player p = Rich(340);
    p.YY = "-";
    for (int i = 0; i < 10; ++i) p.YY += domain::artifacts::Code(i);
    OpenWith(p, {Stack(kShardId, "神器の碎片", 30000)});
    Page("Artifact");
    Press("Fight/CityPanel/Artifact/StrongOneKey");
    EXPECT_EQ(Dialog(), "你的实力不足以承受神器的力量");
    EXPECT_EQ(role().sY, 0);
    EXPECT_EQ(Held(kShardId), 30000.0f);
}

// The seventh ball has its own count so that a test can make it the scarce one, which then limits
// how many wishes are possible.
std::vector<core::Item> Balls(float each, float seventh) {
    std::vector<core::Item> stacks;
    for (int k = 0; k < 7; ++k)
        stacks.push_back(Stack(kBallIds[k], domain::dragon::kBalls[static_cast<std::size_t>(k)],
                               k == 6 ? seventh : each));
    return stacks;
}

TEST_F(PagePanelTest, AWishAfterItsConfirmationTakesOneOfEveryBall) {
    OpenWith(Rich(400), Balls(2, 2));
    Page("Dragon");
    EXPECT_FALSE(Interactable("Fight/CityPanel/Dragon/1"));
    EXPECT_FALSE(Active("Fight/CityPanel/Dragon/Image"));
    Press("Fight/CityPanel/Dragon/JumpCall");
    ASSERT_TRUE(Active("Fight/CityPanel/Dragon/ShowItem"));
    EXPECT_EQ(Text("Fight/CityPanel/Dragon/ShowItem/Wish (2)/Text"),
              "<color=red>心法直升卷*50</color>");
    Press("Fight/CityPanel/Dragon/ShowItem/Wish (2)");
    // The wish's label already carries a colour tag and the question wraps it in another, hence
    // the doubled tags.
    EXPECT_EQ(Dialog(), "确定是<color=red><color=red>心法直升卷*50</color></color>这个愿望？");
    Confirm();
    core::Item* scrolls = services::Services().bag().GetBagItem("心法直升卷");
    ASSERT_NE(scrolls, nullptr);
    EXPECT_EQ(scrolls->count, 50.0f);
    EXPECT_TRUE(scrolls->lockItem);
    EXPECT_EQ(role().log.lzxy, 1);
    // With two of each at the start, one left proves that the wish took exactly one of every kind.
    for (const char* id : kBallIds) EXPECT_EQ(Held(id), 1.0f) << id;
}

TEST_F(PagePanelTest, AboveLevel700AWishRunsAHundredTimesAsTheBallsLast) {
    OpenWith(Rich(701), Balls(100, 40));
    Page("Dragon");
    Press("Fight/CityPanel/Dragon/JumpCall");
    // Read just before the wish, so the comparison below measures only what the wishes paid.
    const float gold = role().Gold();
    Press("Fight/CityPanel/Dragon/ShowItem/Wish (1)");
    // The seventh ball runs out after forty wishes, short of the hundred: the others fall from 100
    // to 60 and it falls from 40 to 0. No confirmation is pressed here, unlike at level 400.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Held(kBallIds[k]), 60.0f) << k;
    EXPECT_EQ(Held(kBallIds[6]), 0.0f);
    // The bound counts 39 wishes of 7e14, 2.73e16 in all. Floats of that size lie about 2e9 apart,
    // so forty additions need not give an exact total, and a lower bound is checked instead.
    EXPECT_GT(role().Gold(), gold + 39 * 7e14f);
    EXPECT_NE(BigLog().find("神龙许愿完毕"), std::string::npos);
    EXPECT_TRUE(services::Services().saves().save());
}

TEST_F(PagePanelTest, TheSummoningWithoutTheBallsOnlyTells) {
    // Six kinds are held and only the seventh is at 0, which is enough to prevent the summoning.
    OpenWith(Rich(400), Balls(1, 0));
    Page("Dragon");
    Press("Fight/CityPanel/Dragon/Call");
    EXPECT_NE(Dialog().find("据说集齐七颗龙珠可以召唤出神龙"), std::string::npos) << Dialog();
    EXPECT_FALSE(Active("Fight/CityPanel/Dragon/ShowItem"));
}

TEST_F(PagePanelTest, PeerageGoldAndIngotsAsHeldAtTheConfirmation) {
    core::Player p = Rich(460);
    // One 京 is 1e16, so 2.5e16 holds two whole units. Those two are invested and about 5e15 stays
    // with the role, which is why the gold is expected below 1e16 and not at 0.
    p.Gold(2.5e16f);
    p.yB(5e7f);
    OpenWith(p, {Stack("6000205", "10000元宝", 10000, 2, 10000)});
    Page("Nobility");
    EXPECT_EQ(Text("Fight/CityPanel/Nobility/Text (4)"), "平民【金币】\n攻防血 +0%\n灵石获得 +0%");
    EXPECT_EQ(Text("Fight/CityPanel/Nobility/Exp/Text"), "0京金币/1000京金币");
    Press("Fight/CityPanel/Nobility/ExChange (1)");
    EXPECT_EQ(Dialog(), "是否升级爵位【金币】\n点击确定后会将身上[所有的金币]投入");
    Confirm();
    EXPECT_EQ(role().xo.AllGold, 2);
    EXPECT_LT(role().Gold(), 1e16f);
    EXPECT_EQ(Text("Fight/CityPanel/Nobility/Exp/Text"), "2京金币/1000京金币");
    while (!Dismiss().empty()) {
    }
    // 1e8 of tickets and 5e7 held pass the minimum; the tickets are sold before the
    // confirmation, so only the ingots held are invested.
    Press("Fight/CityPanel/Nobility/ExChange");
    EXPECT_NE(Dialog().find("是否升级爵位【元宝】"), std::string::npos) << Dialog();
    // Copied by value because the AddItem below, called with false, takes all 10000 tickets out of
    // the bag that the pointer leads into.
    core::Item tickets = *services::Services().bag().GetBagItem("10000元宝");
    ASSERT_TRUE(services::Services().bag().AddItem(&tickets, false, 10000, 0));
    Confirm();
    // Had the amount been fixed when the question was asked, the tickets' 1e8 would have counted
    // too; 5e7 shows that the holdings are read again on confirming.
    EXPECT_EQ(role().xo.AllYB, 5e7f);
    EXPECT_EQ(role().yB(), 0.0f);
}

TEST_F(PagePanelTest, HeadFramesUnlockAndAreWorn) {
    core::Player p = Rich(300);
    // One short of the 25 that Frame (2) asks for, so its refusal can show the progress as 24/25.
    p.tfhit = 24;
    OpenWith(p);
    // The first argument list carries the page number, counted from 1. A page holds thirty frames,
    // so page 2 starts at ID:31 and its Frame (29) is ID:60.
    Page("Icon", {{1}, {}});
    const std::string frames = "Fight/CityPanel/Icon/Frames/";
    EXPECT_EQ(Text(frames + "Frame (1)/Text"), "ID:2");
    EXPECT_TRUE(Active(frames + "Frame (1)/Image"));
    Press(frames + "Frame (2)");
    EXPECT_EQ(
        Dialog(),
        "当前头像框未解锁\n解锁条件：\n<color=red>黄昏和帮派boss触发天罚技能</color>达到24/25次");
    Dismiss();
    Press(frames + "Frame (1)");
    EXPECT_NE(Dialog().find("已经满足解锁条件"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(role().log.sidelist, std::vector<int32_t>{800002});
    EXPECT_FALSE(Active(frames + "Frame (1)/Image"));
    // Unlocking does not put the frame on: iconside stays 0 until the frame is pressed again and
    // the second question confirmed.
    EXPECT_EQ(role().iconside, 0);
    Press(frames + "Frame (1)");
    EXPECT_NE(Dialog().find("已经解锁当前头像框,是否要使用"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(role().iconside, 800002);
    // The second page.
    Page("Icon", {{2}, {}});
    EXPECT_EQ(Text(frames + "Frame (0)/Text"), "ID:31");
    EXPECT_EQ(Text(frames + "Frame (29)/Text"), "ID:60");
}

TEST_F(PagePanelTest, EveryPresetGemAndEveryGrantedItemIsInTheCatalogue) {
    OpenWith(Rich(100));
    for (int32_t art = 0; art < 6; ++art)
        for (int32_t level = 5; level <= 10; ++level)
            for (const std::string& id :
                 domain::gems::PresetIds(domain::gems::PresetCode(art, level))) {
                // The second argument selects the kind of lookup: 1 finds an item by its id, 0 by
                // its name, as in the loops below.
                auto gem = services::Services().catalogue().GetItem(id, 1);
                ASSERT_TRUE(gem) << id;
                // A gem priced 0 would silently lower the preset's total in TargetOf, so each one
                // must have a price.
                EXPECT_GT(gem->yBprice, 0) << id;
            }
    // What the pages take, grant or pay back by its worth in ingots.
    for (const char* name : {"神器の碎片", "心法直升卷", "皇级宝石精华", "九级体力宝石", "1000元宝",
                             "10000元宝", "BOSS刷新卡", "副本重置卡"}) {
        auto item = services::Services().catalogue().GetItem(name, 0);
        ASSERT_TRUE(item) << name;
        EXPECT_GT(item->yBprice, 0) << name;
    }
    for (const char* name : domain::dragon::kBalls)
        EXPECT_TRUE(services::Services().catalogue().GetItem(name, 0)) << name;
    // The two other wishes open and feed as their own items do.
    for (const char* name : {"神壕礼包", "青椒肉丝"}) {
        auto item = services::Services().catalogue().GetItem(name, 0);
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->use) << name;
    }
}

// The target value of a sect's preset at a level, from the catalogue.
float TargetOf(int32_t art, int32_t level) {
    // Summed as float in the order PresetIds gives. The preset test expects exactly 0 points left,
    // so a different order or type could leave a rounding remainder.
    float sum = 0;
    for (const std::string& id : domain::gems::PresetIds(domain::gems::PresetCode(art, level)))
        sum += services::Services().catalogue().GetItem(id, 1)->yBprice;
    return sum;
}

TEST_F(PagePanelTest, APresetPaidWithGemPointsAndOneRefusedWithoutLoss) {
    core::Player p = Rich(100);
    p.art = core::Art::ShaoLin;
    OpenWith(p);
    const float target = TargetOf(0, 5);
    // Set on the live role, since the target comes from the running game's catalogue. Granting
    // exactly the target lets the payment end at 0 with nothing to spare.
    role().log.gemstoneScore = target;
    Press("DownFunction/Other");
    Press("UpFunction/FunctionBar_Other/Fix");
    ASSERT_TRUE(Active("Other/Fix"));
    Press("Other/Fix/MyGem");
    ASSERT_TRUE(Active("ShowGem"));
    // The same button serves two actions: before a preset is picked it offers to remove all gems,
    // afterwards it applies the preset.
    EXPECT_EQ(Text("ShowGem/Sure/Text"), "一键摘除");
    std::string error;
    ASSERT_TRUE(driver->Pick("ShowGem/OneKeyGem", 1, &error)) << error;
    driver->Frames(1);
    ASSERT_TRUE(Active("ShowGem/Show"));
    EXPECT_EQ(Text("ShowGem/OneKeyGem/Label"), "宝石预览");
    // Slot 0's first two holes: the attack gem and the metal-crystal crit gem of level 5,
    // their names shortened.
    EXPECT_NE(Text("ShowGem/Show/Text2 (1)").find("五级攻击石"), std::string::npos)
        << Text("ShowGem/Show/Text2 (1)");
    EXPECT_NE(Text("ShowGem/Show/Text2 (2)").find("五级金晶石·暴击石"), std::string::npos)
        << Text("ShowGem/Show/Text2 (2)");
    Press("ShowGem/Sure");
    EXPECT_NE(Dialog().find("当前宝石方案需要消耗宝石积分"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(role().log.gemstoneScore, 0.0f);
    EXPECT_EQ((*role().holelist(0))[0].id, "9006005");
    EXPECT_EQ((*role().holelist(0))[3].id, "9023005");
    EXPECT_TRUE((*role().holelist(11))[3].use);
    while (!Dismiss().empty()) {
    }
    // The same preset again: the excess is 0, outside the refund's range; the refusal
    // comes before any gem moves.
    (*role().holelist(0))[0] = *services::Services().catalogue().GetItem("9001005", 1);
    // The gem just placed differs from the preset's 9006005 in this hole, so a preset applied by
    // mistake would show up in the final comparison.
    const std::string before = (*role().holelist(0))[0].id;
    // Going through option 2 makes the return to option 1 a real change of choice.
    ASSERT_TRUE(driver->Pick("ShowGem/OneKeyGem", 2, &error)) << error;
    ASSERT_TRUE(driver->Pick("ShowGem/OneKeyGem", 1, &error)) << error;
    driver->Frames(1);
    Press("ShowGem/Sure");
    EXPECT_NE(Dialog().find("当前宝石方案已经溢出"), std::string::npos) << Dialog();
    Confirm();
    // The refusal comes only after the question is confirmed, so an open question does not yet
    // mean that the refund is possible.
    EXPECT_EQ(Dialog(), "不在服务范围内");
    EXPECT_EQ((*role().holelist(0))[0].id, before);
}

TEST_F(PagePanelTest, RefreshCardsAreBoughtBackFromVip4) {
    core::Player p = Rich(300);
    p.Vipscore2(10000);  // VIP 4
    // Three cards, so asking for four is refused and asking for two leaves one.
    OpenWith(p, {Stack("6000305", "BOSS刷新卡", 3, 5, 5000)});
    Press("DownFunction/Other");
    Press("UpFunction/FunctionBar_Other/Fix");
    Press("Other/Fix/RecoveryBOSS");
    EXPECT_EQ(Dialog(), "vip4以上开放回收BOSS刷新卡\n每张BOSS刷新卡100000元宝");
    // The notice and the input window open together; the notice is cleared first so that the next
    // dialog read is the answer to Sure.
    Dismiss();
    ASSERT_TRUE(Active("TopPanel/OpenWindowInput"));
    EXPECT_EQ(Text("TopPanel/OpenWindowInput/Title"), "回收BOSS刷新卡");
    std::string error;
    ASSERT_TRUE(driver->Type("TopPanel/OpenWindowInput/InputField", "4", &error)) << error;
    Press("TopPanel/OpenWindowInput/Sure");
    EXPECT_EQ(Dialog(), "数量不足");
    Dismiss();
    // The refusal leaves the window open, so a new number can be typed into the same field; it
    // closes only after a successful sale.
    ASSERT_TRUE(driver->Type("TopPanel/OpenWindowInput/InputField", "2", &error)) << error;
    Press("TopPanel/OpenWindowInput/Sure");
    EXPECT_NE(Dialog().find("*2\n得到"), std::string::npos) << Dialog();
    EXPECT_EQ(services::Services().bag().GetBagItem("BOSS刷新卡")->count, 1.0f);
    // Two cards at 100000 each make 200000 ingots, paid as twenty tickets of 10000. The stack's
    // own price of 5000 plays no part: it would give a single ticket.
    EXPECT_EQ(services::Services().bag().GetBagItem("10000元宝")->count, 20.0f);
    EXPECT_FALSE(Active("TopPanel/OpenWindowInput"));
}

}  // namespace
}  // namespace startuptest
