// Enhancement with a scripted random source, inscription, gems, selling and the
// god-gear blessing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/items/bag_fixture.hpp"
#include "data/config/load_config.hpp"
#include "core/records/level_up.hpp"
#include "items/equipment_upgrade.hpp"

namespace itemstest {
namespace {

// Runs enhancement, inscription, gem, sale and blessing operations in a scripted world, where
// queued draws replace chance, a list collects the messages, and one player and one bag hold gold
// and materials. The fixture fills the level table and the item library; the tests then set up
// pieces and stock, call an operation and compare what changed. Draws have to be queued before the
// attempt that uses them. The panel fixture further down builds on the same world and reaches the
// operations through the buttons and labels of the game screen's own node tree.
class UpgradeTest : public BagFixture {
public:
    // The reader finds no text for any path, so the rows come from SetUp alone.
    data::LoadConfig tables{
        [](std::string_view) -> std::optional<std::string> { return std::nullopt; }};

    void SetUp() override {
        // Goes first, since the player and the library filled below belong to the base fixture.
        BagFixture::SetUp();
        // Row n + 2 is the attempt from +n: rate 50 %, 1000 x (n + 1) gold, value n + 1.
        for (int key = 2; key <= 17; ++key) {
            core::LevelUp row;
            row.intensifyRate = 50;
            row.intensifyGold = 1000.0f * static_cast<float>(key - 1);
            row.intensifyValue = static_cast<float>(key - 1);
            // A piece at +5 uses row "7", with 6000 gold and value 6. That is why the cases expect
            // a price of 1000 x (level + 1) and, from a base attack of 10, an attack of 10 x
            // (level + 1).
            tables.levelup[std::to_string(key)] = row;
        }
        tables.MakeCurrent();
        // Adds to the library, not to the bag; the tests put counts in the bag with Stack.
        auto aid = [this](std::string id, std::string name, int32_t small) {
            core::Item item = LibraryItem(std::move(id), std::move(name), 0, 5);
            item.smalltype = small;
            library.push_back(item);
        };
        aid("6000401", "强化石", 0);
        aid("6000402", "防爆符", 13);
        aid("6000403", "卷轴·强化+1", 12);
        for (int n = 10; n <= 15; ++n)
            aid(std::to_string(6000400 + n), "卷轴·强化" + std::to_string(n), 12);
        // Gives the scroll cases an item that exists in the library but that a session answers as
        // unknown.
        aid("6000499", "卷轴·强化99", 12);
        aid("6000421", "刻铭符", 0);
        aid("6000504", "极冰石胆", 0);
        aid("6001249", "九星精魄", 0);
        core::Item gem = LibraryItem("9006001", "一级攻击宝石", 0, 3, 52);
        gem.smalltype = 4;
        gem.quality = 1;
        gem.hole1 = 10;
        library.push_back(gem);
        player->level = 100;
        player->Gold(1e9f);
        player->equipmentlist.resize(13);
        player->MakeFourHoles();
    }
    float Left(const std::string& name) const {
        const core::Item* s = Find(name);
        // No stack counts as 0, so tests need not tell a used-up stack from one never held.
        return s ? s->count : 0;
    }
};

TEST_F(UpgradeTest, EnhancementOutcomesByLevel) {
    struct Case {
        const char* label;
        float level;
        std::vector<int> draws;  // a, then b for a failure from +10
        const char* aid;
        float level_after;
        const char* tip;
        // Compared just for cases with an aid; the 0 in the others is not looked at.
        float charmsAfter;
    };
    // The first draw succeeds below the rate of 50, so 49 passes and 50 fails. A failure from +10
    // takes a second draw: 91 or more costs one level, and a band under it costs two. The band
    // reaches lower as the level rises: at +10 it ends at 69, while at +14 a 48 is still inside.
    // Below the band nothing is lost. The charm case draws 80, which is inside the band, so it
    // would have dropped to +8.
    const Case cases[] = {
        {"success below the rate", 5, {49}, "", 6, "roll:强化成功", 0},
        {"failure at the rate", 5, {50}, "", 5, "roll:强化失败", 0},
        {"a failure at +9 never loses a level", 9, {99}, "", 9, "roll:强化失败", 0},
        {"b 91 or more loses one level", 10, {99, 91}, "", 9, "roll:强化失败掉1级", 0},
        {"b 90 loses two levels", 10, {99, 90}, "", 8, "roll:强化失败装备坏掉了掉2级", 0},
        {"b 69 is the lowest heavy loss at +10",
         10,
         {99, 69},
         "",
         8,
         "roll:强化失败装备坏掉了掉2级",
         0},
        {"b 68 loses nothing at +10", 10, {99, 68}, "", 10, "roll:强化失败", 0},
        {"b 48 is a heavy loss at +14", 14, {99, 48}, "", 12, "roll:强化失败装备坏掉了掉2级", 0},
        {"the charm keeps the level and is used",
         10,
         {99, 80},
         "防爆符",
         10,
         "roll:强化失败装备坏掉了防爆符 生效",
         2},
        {"the charm is used on a success too", 10, {10}, "防爆符", 11, "roll:强化成功", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Bag, messages and gold carry over from the case before, so they are reset before the
        // stock is laid in.
        bag->itemList.clear();
        shown.clear();
        player->Gold(1e9f);
        Stack("强化石", 5);
        if (*c.aid) Stack(c.aid, 3);
        core::Equipment piece = Piece("p", "铁剑", 2, 100);
        piece.baseAttack = 10;
        piece.intensifyLV = c.level;
        // Brings the derived stats in line with a level that was set by hand.
        items::IntensifyFinish(piece);
        // The session works on the caller's piece, not on a copy: the new level is read back from
        // it below, so the piece must outlive the session.
        items::IntensifySession session(piece);
        ASSERT_TRUE(session.Open());
        session.ChooseAid(c.aid);
        // No draw is queued yet and the gold is checked to be untouched, so the warning is shown
        // to come before both chance and payment. The next press goes through.
        if (c.level >= 10 && !*c.aid) {
            session.Attempt();  // the first press at +10 without an aid only warns
            EXPECT_EQ(shown.back(), "tip:还没有使用防爆符\n+10以上强化装备有概率爆装");
            EXPECT_EQ(player->Gold(), 1e9f);
        }
        for (int d : c.draws) random.Int(d);
        session.Attempt();
        // Nothing left over shows that the attempt asked for as many numbers as the case lists:
        // one for a success or for a failure below +10, two for a failure from +10.
        EXPECT_EQ(random.Remaining(), 0u);
        EXPECT_EQ(piece.intensifyLV, c.level_after);
        // Searches the whole list, since the tip need not be the last message.
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), c.tip) != shown.end()) << Shown();
        // Floats near 1e9 lie 64 apart, so for +5 the expected value is 999,993,984 and not
        // 999,994,000. Working it out in float lets it round as the balance does.
        EXPECT_EQ(player->Gold(), 1e9f - 1000.0f * (c.level + 1));
        EXPECT_EQ(Left("强化石"), 4);
        if (*c.aid) {
            EXPECT_EQ(Left("防爆符"), c.charmsAfter);
        }
        // The stats follow the level reached.
        EXPECT_EQ(piece.IntensifyAttack(), 10 * (c.level_after + 1));
    }
}

TEST_F(UpgradeTest, ScrollsSetTheLevelAndRefusalsCostNothing) {
    struct Case {
        const char* scroll;
        float level;
        float after;
        const char* tip;
        bool paid;
    };
    // A scroll with a plain number sets that level whatever the piece had below it, so 15 lifts +3
    // straight to +15, while 12 on a +12 piece gains nothing and is refused. The "+1" scroll adds
    // a single level and stops at +15.
    const Case cases[] = {
        {"卷轴·强化15", 3, 15, "roll:使用 卷轴·强化15 成功", true},
        {"卷轴·强化+1", 14, 15, "roll:使用 卷轴·强化+1 成功", true},
        {"卷轴·强化12", 12, 12, "tip:强化等级超过道具最大效果", false},
        {"卷轴·强化+1", 15, 15, "tip:已经强化到极限了", false},
        {"卷轴·强化99", 3, 3, "roll:未知道具卷轴·强化99", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll + std::string(" at +") + std::to_string(c.level));
        bag->itemList.clear();
        shown.clear();
        player->Gold(1e9f);
        Stack("强化石", 5);
        Stack(c.scroll, 2);
        core::Equipment piece = Piece("p", "铁剑", 2, 100);
        piece.intensifyLV = c.level;
        items::IntensifySession session(piece);
        ASSERT_TRUE(session.Open());
        // With an aid chosen there is no warning press, even at +14, so one Attempt is enough.
        session.ChooseAid(c.scroll);
        // 0 is below the rate of 50, so chance cannot fail a paid attempt.
        if (c.paid) random.Int(0);
        session.Attempt();
        EXPECT_EQ(piece.intensifyLV, c.after);
        EXPECT_EQ(shown.back(), c.tip) << Shown();
        EXPECT_EQ(player->Gold() < 1e9f, c.paid);
        EXPECT_EQ(Left("强化石"), c.paid ? 4 : 5);
        EXPECT_EQ(Left(c.scroll), c.paid ? 1 : 2);
    }
}

TEST_F(UpgradeTest, OpeningGates) {
    core::Equipment special = Piece("s", "坐骑", 9, 100);
    EXPECT_FALSE(items::IntensifySession(special).Open());
    EXPECT_EQ(shown.back(), "roll:特殊装备不能强化");
    EXPECT_TRUE(items::InlayOpen(special)) << "a special piece takes gems";
    core::Equipment low = Piece("l", "木剑", 2, 34);
    EXPECT_FALSE(items::IntensifySession(low).Open());
    EXPECT_EQ(shown.back(), "roll:35级以上的装备才能强化");
    core::Equipment young = Piece("y", "木剑", 2, 29);
    EXPECT_FALSE(items::InlayOpen(young));
    // This piece passed the gem gate above while the player was at level 100, so the refusal now
    // comes from the player's level.
    player->level = 29;
    EXPECT_FALSE(items::InlayOpen(special));
    EXPECT_EQ(shown.back(), "roll:30级以上才能镶嵌宝石");
}

TEST_F(UpgradeTest, InscriptionCostsAndStats) {
    core::Equipment piece = Piece("p", "铁甲", 5, 60);
    piece.baseDefence = 100;
    piece.baseHp = 200;
    Stack("刻铭符", 10);
    ASSERT_TRUE(items::InscriptionOpen(piece));
    EXPECT_EQ(items::InscriptionCost(piece), 0);
    ASSERT_TRUE(items::InscriptionAttempt(piece, items::InscriptionCost(piece)));
    EXPECT_EQ(Left("刻铭符"), 9);
    EXPECT_EQ(player->Gold(), 1e9f);
    // Read again after the first attempt because the price depends on the inscription reached:
    // nothing from 0, then 60 x 60 x 1000 / 3 = 1,200,000 gold from 1. The charms rise by one with
    // each level, 1 and then 2, which takes the stack from 10 to 9 to 7.
    const float cost = items::InscriptionCost(piece);
    EXPECT_EQ(cost, 60.0f * 60.0f * 1000.0f / 3.0f);
    ASSERT_TRUE(items::InscriptionAttempt(piece, cost));
    EXPECT_EQ(Left("刻铭符"), 7);
    EXPECT_EQ(player->Gold(), 1e9f - cost);
    // +0 at inscription 20: base x the value of row 2 (1) x 2.
    piece.inscription = 20;
    items::IntensifyFinish(piece);
    // 100 x 1 x 2 for defence, and in the same way 200 x 1 x 2 = 400 for health.
    EXPECT_EQ(piece.IntensifyDefence(), 200);
    EXPECT_EQ(piece.intensifyHp, 400);
    // Too few charms for the next level: refused, nothing taken.
    piece.inscription = 7;
    // Going from 7 to 8 asks for 8 charms and 7 are left, one too few. The price of 0 rules out
    // gold as the cause.
    EXPECT_FALSE(items::InscriptionAttempt(piece, 0));
    EXPECT_EQ(shown.back(), "roll:强化该装备需要:刻铭符*8");
    EXPECT_EQ(Left("刻铭符"), 7);
}

TEST_F(UpgradeTest, SellingANineStarPiece) {
    core::Equipment piece = Piece("p", "神剑", 2, 100);
    piece.quality = 2;
    piece.intensifyLV = 10;
    piece.GetQualityName(9);
    bag->equipmentList.push_back(piece);
    hub->selllogFn = [] { return false; };
    // A sale removes the element that was passed in, so nothing may refer to it afterwards; the
    // checks read the bag.
    ASSERT_TRUE(items::Recovery(bag->equipmentList[0], false, false));
    EXPECT_TRUE(bag->equipmentList.empty());
    EXPECT_EQ(player->Gold(), 1e9f + 20000);
    EXPECT_EQ(Left("强化石"), 7);
    EXPECT_EQ(Left("九星精魄"), 1);
    // Compares the full list: the two materials are announced and the gold is not.
    EXPECT_EQ(shown, (std::vector<std::string>{"roll:获得强化石*7", "roll:获得九星精魄*1"}));

    // Neither refused piece is in the bag, so the refusal rests on the piece itself: a god-gear
    // name at level 700, then the lock on an ordinary sword.
    core::Equipment god = Piece("g", "破天の剑", 2, 700);
    EXPECT_FALSE(items::Recovery(god, true, false));
    EXPECT_EQ(shown.back(), "roll:终极装备不能出售，749级后可继续操作");
    core::Equipment locked = Piece("k", "铁剑", 2, 10);
    locked.lockItem = true;
    EXPECT_FALSE(items::Recovery(locked, true, false));
}

TEST_F(UpgradeTest, AHoleHoldsACopyOfTheGem) {
    core::Equipment worn = Piece("w", "铁剑", 2, 100);
    Stack("一级攻击宝石", 3);
    auto candidates = items::GemCandidates();
    ASSERT_EQ(candidates.size(), 1u);
    ASSERT_TRUE(items::Inlay(worn, candidates[0]));
    EXPECT_EQ(Left("一级攻击宝石"), 2);
    // The gem is kept with the player, not in the piece, and its count of 1 shows that a single
    // gem was split from the stack of 3.
    const core::Item& hole = player->E3hole[0];
    EXPECT_TRUE(hole.use);
    EXPECT_EQ(hole.count, 1);
    bag->itemList[0].count = 99;  // the bag's stack changes later
    EXPECT_EQ(player->E3hole[0].count, 1);
    // Holes count from 1 in this call and from 0 in E3hole, so 1 empties E3hole[0]. The gem
    // rejoins its stack, and 99 becomes 100.
    ASSERT_TRUE(items::TakeOut(worn, 1));
    EXPECT_FALSE(player->E3hole[0].use);
    EXPECT_EQ(Left("一级攻击宝石"), 100);
    // Four filled holes take no fifth gem.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(items::Inlay(worn, candidates[0]));
    EXPECT_FALSE(items::Inlay(worn, candidates[0]));
    EXPECT_EQ(shown.back(), "roll:宝石已经放不下了");
    items::TakeOutAll(worn);
    // Four gems took the stack from 100 to 96 and the refused fifth took none, so emptying the
    // holes brings back exactly 100.
    EXPECT_EQ(Left("一级攻击宝石"), 100);
}

TEST_F(UpgradeTest, BlessingCostsAndBonusesAtTheirBoundaries) {
    // The pair holds the amounts of the two materials. The second is a fifth of the first, rounded
    // down: 61 / 5 = 12 and 315 / 5 = 63.
    EXPECT_EQ(items::BlessingCost(0), (std::pair<int64_t, int64_t>{61, 12}));
    EXPECT_EQ(items::BlessingCost(50), (std::pair<int64_t, int64_t>{315, 63}));
    // The base price is multiplied in steps, 1 at 109, 2 from 110, 5 from 160, 6 at 305 and 7 at
    // 310, and the first three changes are checked on both sides.
    const int64_t b109 = items::ReduceStone(109);
    EXPECT_EQ(items::BlessingCost(109).first, b109);
    EXPECT_EQ(items::BlessingCost(110).first, 2 * items::ReduceStone(110));
    EXPECT_EQ(items::BlessingCost(159).first, 2 * items::ReduceStone(159));
    EXPECT_EQ(items::BlessingCost(160).first, 5 * items::ReduceStone(160));
    EXPECT_EQ(items::BlessingCost(304).first, 5 * items::ReduceStone(304));
    EXPECT_EQ(items::BlessingCost(305).first, 6 * items::ReduceStone(305));
    EXPECT_EQ(items::BlessingCost(310).first, 7 * items::ReduceStone(310));
    // The multiplier comes before the division, so just one remainder is dropped. With a base of
    // 3, 7 x 3 / 5 gives 4, while 7 x (3 / 5) would give 0.
    EXPECT_EQ(items::BlessingCost(310).second, 7 * items::ReduceStone(310) / 5);
    EXPECT_FLOAT_EQ(core::Equipment::OrganBonus(1), 0.30f);
    EXPECT_FLOAT_EQ(core::Equipment::OrganBonus(2), 0.61f);
    EXPECT_NEAR(core::Equipment::OrganBonus(10), 3.50f, 1e-5);
    EXPECT_EQ(core::Equipment::OrganTerm(211), 315);
    EXPECT_EQ(core::Equipment::OrganTerm(212), 330);
    EXPECT_NEAR(core::Equipment::GetAdder(10), 0.1045f, 1e-6);
}

TEST_F(UpgradeTest, BlessingGatesAndTheFiveLevelSpread) {
    for (int i = 0; i < 8; ++i) {
        core::Equipment g = Piece("g" + std::to_string(i), "天の剑", i, 600);
        // Seven pieces stand at 10 and the last at 15. That one is already five ahead of the rest
        // and may not rise, while the first still may.
        g.Organ(i == 7 ? 15 : 10);
        g.use = true;
        player->equipmentlist[static_cast<std::size_t>(i)] = g;
    }
    Stack("玄星石", 1e6f);
    Stack("极冰石胆", 1e6f);
    // Passed by reference. It is still true once the spread refusal and a success have run, and
    // false after a gate refuses.
    bool tt = true;
    EXPECT_FALSE(items::Bless(player->equipmentlist[7], items::BlessingEntry::UpgradeE, false, tt));
    EXPECT_EQ(player->equipmentlist[7].Organ(), 15);
    const auto [cost, cost2] = items::BlessingCost(10);
    EXPECT_TRUE(items::Bless(player->equipmentlist[0], items::BlessingEntry::UpgradeE, false, tt));
    EXPECT_EQ(player->equipmentlist[0].Organ(), 11);
    // A float holds whole numbers of this size exactly, so unlike the gold near 1e9 these
    // differences do not round.
    EXPECT_EQ(Left("玄星石"), 1e6f - static_cast<float>(cost));
    EXPECT_EQ(Left("极冰石胆"), 1e6f - static_cast<float>(cost2));
    EXPECT_TRUE(tt);

    // Gates: 170 at level 600 passes the first entry, not the other two.
    core::Equipment& piece = player->equipmentlist[1];
    piece.Organ(170);
    // The worn pieces move to 170 together, or the five-level spread would refuse first and hide
    // the gates. Of the 13 slots eight are filled, and those without an id are left alone.
    for (auto& worn : player->equipmentlist) {
        if (!worn.id.empty()) worn.Organ(170);
    }
    EXPECT_TRUE(items::Bless(piece, items::BlessingEntry::UpgradeE, false, tt));
    EXPECT_FALSE(items::Bless(piece, items::BlessingEntry::Awaken, false, tt));
    EXPECT_EQ(shown.back(), "tip:神装需要升级到 霸圣 才可以继续升级神佑");
    EXPECT_FALSE(tt);

    core::Equipment plain = Piece("p", "铁剑", 2, 600);
    // Set again because the gate above left it false, which would satisfy the check below whatever
    // this call did.
    tt = true;
    EXPECT_FALSE(items::Bless(plain, items::BlessingEntry::UpgradeE, true, tt));
    EXPECT_FALSE(tt);
    EXPECT_EQ(shown.back(), "tip:只有神装（粉色装备）才可以开启神佑");
}

TEST_F(UpgradeTest, ABlessingRaisesTheLevelOnlyWhenBothMaterialsAreTaken) {
    core::Equipment piece = Piece("g", "天の剑", 0, 600);
    Stack("玄星石", 100);
    Stack("极冰石胆", 5);
    // The first material is covered, 100 for 61, and the second is not, 5 for 12. Taking the first
    // before checking the second would lose 61 here.
    EXPECT_FALSE(items::NewMethod1(piece, 61, 12));
    EXPECT_EQ(piece.Organ(), 0);
    EXPECT_EQ(Left("玄星石"), 100);
    EXPECT_EQ(Left("极冰石胆"), 5);
    // Exactly the amount asked for is enough, and it leaves none of this material.
    bag->FindItem("极冰石胆")->count = 12;
    EXPECT_TRUE(items::NewMethod1(piece, 61, 12));
    EXPECT_EQ(piece.Organ(), 1);
    EXPECT_EQ(Left("玄星石"), 39);
    piece.Organ(400);
    // The 极冰石胆 are used up by now, yet the message is about the cap, so the cap takes precedence
    // over missing materials.
    EXPECT_FALSE(items::NewMethod1(piece, 1, 1));
    EXPECT_EQ(shown.back(), "roll:当前神佑等级已达到最高");
}

TEST_F(UpgradeTest, AConfirmedBlessingWaitsForTheDialog) {
    core::Equipment piece = Piece("g", "天の剑", 0, 600);
    player->equipmentlist[0] = piece;
    Stack("玄星石", 100);
    Stack("极冰石胆", 100);
    std::function<void()> pending;
    bool tt = true;
    // False does not mean refused here. Given a confirm callback, Bless hands over the work as a
    // function and changes nothing itself; the level and both stacks move when that function runs.
    // It acts on the worn piece in the player's list, not on the local one copied there.
    EXPECT_FALSE(items::Bless(player->equipmentlist[0], items::BlessingEntry::Enchanting, true, tt,
                              [&](std::function<void()> apply) { pending = std::move(apply); }));
    EXPECT_EQ(player->equipmentlist[0].Organ(), 0);
    ASSERT_TRUE(pending);
    pending();
    EXPECT_EQ(player->equipmentlist[0].Organ(), 1);
    EXPECT_EQ(Left("玄星石"), 39);
    EXPECT_EQ(Left("极冰石胆"), 88);
}

}  // namespace
}  // namespace itemstest

// --- The sub-panels over the game screen's own nodes --------------------------------------

#include "engine/screen_loader.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "items/upgrade_panels.hpp"

namespace itemstest {
namespace {

// Adds the detail view, cut from the screen file, to the world of the tests above. Pressing its
// buttons and reading its labels covers the wiring and the refreshed text as well as the
// operations behind them.
class UpgradePanelTest : public UpgradeTest {
public:
    engine::NodePtr root;

    void SetUp() override {
        UpgradeTest::SetUp();
        // The detail view's node of the game screen, as the screen file has it.
        engine::Resources resources(XIUXIAN_RESOURCE_DIR);
        std::optional<std::string> xml = resources.LoadXml("Screens/Start 2");
        ASSERT_TRUE(xml);
        const std::size_t from = xml->find("<node name=\"ShowObject\"");
        ASSERT_NE(from, std::string::npos);
        // A plain text search, not an XML parse. It relies on the file's indentation: the first
        // closing tag set in by four spaces belongs to this node, as nested ones sit deeper. The
        // tag itself is left out of the cut and put back below.
        const std::size_t to = xml->find("\n    </node>", from);
        ASSERT_NE(to, std::string::npos);
        const std::string tree = "<template><node name=\"Root\">" + xml->substr(from, to - from) +
                                 "\n    </node></node></template>";
        std::string error;
        root = engine::ScreenLoader::ParseTemplate(tree, "ShowObject", &error);
        ASSERT_TRUE(root) << error;
    }
    // Takes the node's own text, or else that of its child named "Text", which is where buttons
    // keep their caption. A missing node fails the test and gives an empty string; a node without
    // a label gives an empty string and no failure.
    std::string Label(const std::string& path) {
        engine::Node* node = root->Find(path);
        EXPECT_TRUE(node) << path;
        if (!node) return {};
        if (auto* t = node->GetComponent<engine::Text>()) return t->text;
        engine::Node* label = node->Find("Text");
        return label ? label->GetComponent<engine::Text>()->text : std::string();
    }
    // Fires the click handlers directly. The ASSERT leaves just this helper when the node is
    // missing, so the test itself carries on.
    void Press(const std::string& path) {
        engine::Node* node = root->Find(path);
        ASSERT_TRUE(node) << path;
        node->GetComponent<engine::Button>()->onClick.Invoke();
    }
    bool Active(const std::string& path) {
        // A missing node gives false, the same as a hidden one.
        return root->Find(path) && root->Find(path)->activeSelf();
    }
};

TEST_F(UpgradePanelTest, EnhancementPanelShowsTheSituationAndAttempts) {
    Stack("强化石", 5);
    Stack("防爆符", 3);
    core::Equipment piece = Piece("p", "铁剑", 2, 100);
    piece.intensifyLV = 5;
    // The panel goes on working on this piece when its buttons are pressed later, so the piece
    // must stay alive until the last press.
    items::Intensify(*root, piece);
    const std::string panel = "ShowObject/IntensifyEquipment/";
    EXPECT_TRUE(Active("ShowObject/IntensifyEquipment"));
    EXPECT_EQ(Label(panel + "Name"), "<color=yellow>需要强化的装备:</color>铁剑");
    EXPECT_EQ(Label(panel + "Rate"), "<color=yellow>强化成功率:</color>50%");
    EXPECT_EQ(Label(panel + "SpecialProp"), "<color=yellow>辅助道具:</color>无");
    EXPECT_EQ(Label(panel + "Material"), "<color=yellow>强化该装备需要:</color>强化石");
    EXPECT_EQ(Label(panel + "FaildTip"), "");
    Press(panel + "AddSpecial");
    EXPECT_EQ(Label(panel + "AddPanel/UsePropItem (0)"), "防爆符 * 3");
    // The stones are in the bag too but are not offered as an aid, so the charm is the one entry.
    EXPECT_FALSE(Active(panel + "AddPanel/UsePropItem (1)"));
    Press(panel + "AddPanel/UsePropItem (0)");
    EXPECT_EQ(Label(panel + "SpecialProp"), "<color=yellow>辅助道具:</color>防爆符");
    random.Int(0);
    Press(panel + "Sure");
    EXPECT_EQ(piece.intensifyLV, 6);
    EXPECT_EQ(Label(panel + "Level"), "<color=yellow>装备目前强化等级:</color>6");
    EXPECT_EQ(Left("防爆符"), 2);
    // The choice survives an attempt while charms are left, here 2 of 3.
    EXPECT_EQ(Label(panel + "SpecialProp"), "<color=yellow>辅助道具:</color>防爆符");
}

TEST_F(UpgradePanelTest, GemPanelPagesAndInlays) {
    player->equipmentlist[2] = Piece("w", "铁剑", 2, 100);
    // Thirteen is one more than a page holds: sorted by quality, 12 down to 1 fill the first page
    // and 0 is alone on the second.
    for (int i = 0; i < 13; ++i) {
        core::Item gem = Lib("一级攻击宝石");
        // Separate ids and names keep copies of one library gem apart as stacks and let the labels
        // show their order.
        gem.id = "gem" + std::to_string(i);
        gem.nickName = "宝石" + std::to_string(i);
        gem.quality = static_cast<float>(i);
        gem.count = 2;
        bag->itemList.push_back(gem);
    }
    items::Inlay(*root, player->equipmentlist[2]);
    const std::string panel = "ShowObject/InlayEquipment/";
    EXPECT_EQ(Label(panel + "Hole1"), "孔1:空");
    EXPECT_FALSE(Active(panel + "Hole1/Button"));
    Press(panel + "Sure");
    EXPECT_TRUE(Active(panel + "SelectGem"));
    EXPECT_EQ(Label(panel + "SelectGem/GemItem (0)"), "宝石12*2") << "highest quality first";
    EXPECT_TRUE(Active(panel + "SelectGem/Down"));
    EXPECT_FALSE(Active(panel + "SelectGem/Up"));
    Press(panel + "SelectGem/Down");
    EXPECT_EQ(Label(panel + "SelectGem/GemItem (0)"), "宝石0*2");
    EXPECT_FALSE(Active(panel + "SelectGem/GemItem (1)"));
    EXPECT_FALSE(Active(panel + "SelectGem/Down"));
    Press(panel + "SelectGem/GemItem (0)");
    EXPECT_EQ(Label(panel + "Hole1"), "孔1:宝石0");
    EXPECT_TRUE(Active(panel + "Hole1/Button"));
    EXPECT_FALSE(Active(panel + "SelectGem"));
    Press(panel + "Hole1/Button");
    EXPECT_EQ(Label(panel + "Hole1"), "孔1:空");
    // One gem went into the hole and came back, so the stack is at 2 again.
    EXPECT_EQ(Left("宝石0"), 2);
}

TEST_F(UpgradePanelTest, InscriptionPanelAndHelpIcons) {
    Stack("刻铭符", 3);
    core::Equipment piece = Piece("p", "铁甲", 5, 60);
    items::Inscription(*root, piece);
    const std::string panel = "ShowObject/InscriptionEquipment/";
    EXPECT_EQ(Label(panel + "Prop"), "强化该装备需要:刻铭符*1");
    // Takes 1 of the 3 charms and brings the inscription to 1, from where the next level costs 2.
    Press(panel + "Sure");
    EXPECT_EQ(piece.inscription, 1);
    EXPECT_EQ(Label(panel + "Prop"), "强化该装备需要:刻铭符*2")
        << "the panel opens again with the new cost";
    // Has to run before the press below, since it gives the icons their tips.
    items::BindQuestionTips(*root);
    Press("ShowObject/InlayEquipment/QuestionIcon");
    EXPECT_EQ(shown.back(),
              "tip:当前版本，宝石在中后期的作用不大，前期也一般，所以不要刻意追求宝石的等级");
    items::HideSubPanels(*root);
    EXPECT_FALSE(Active("ShowObject/InscriptionEquipment"));
}

}  // namespace
}  // namespace itemstest
