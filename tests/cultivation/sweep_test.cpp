// Sweeps: the floor table, batches and drop lines, the stage sweep against the fights it
// stands for, its refusals, the batch switches when a sweep is cut short, the one-key
// sweeps and the refresh card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/combat/combat_fixture.hpp"
#include "combat/batch_hold.hpp"
#include "combat/sweeps.hpp"

namespace cultivationtest {
namespace {

// --- Rules without a screen ---------------------------------------------------------------

TEST(SweepRules, FloorTableAndRanges) {
    ASSERT_TRUE(combat::FloorTable("5070103"));
    EXPECT_EQ(combat::FloorTable("5070103")->gold, 14155);
    EXPECT_EQ(combat::FloorTable("5070133")->experience, 2285371);
    EXPECT_EQ(combat::FloorTable("5070191")->gold, 827465);
    EXPECT_EQ(combat::FloorTable("5070228")->experience, 2793618);
    // The last floor passes the range test but pays nothing by table.
    EXPECT_TRUE(combat::InFloorRanges("5070229"));
    EXPECT_FALSE(combat::FloorTable("5070229"));
    for (const char* outside : {"5070102", "5070134", "5070190", "5070230", "abc"}) {
        EXPECT_FALSE(combat::InFloorRanges(outside)) << outside;
        EXPECT_FALSE(combat::FloorTable(outside)) << outside;
    }
    EXPECT_EQ(combat::FloorUnits(14155), 141550000.0f);
}

TEST(SweepRules, FloorItemsOfTwoFloors) {
    std::vector<std::string> got;
    for (const combat::FloorItem& i : combat::FloorItems(2)) {
        got.push_back(std::string(i.name) + "*" + std::to_string(i.count) + "#" +
                      std::to_string(i.source));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"小魔石*15#211", "天罚残页*24#212", "龙鳞*2#213",
                                             "龙血石*2#214", "五级原石*1#215", "六级原石*0#216",
                                             "500元宝*11#217", "1000元宝*1#218"}));
}

TEST(SweepRules, Batches) {
    struct Case {
        int64_t fights, batch;
        std::vector<int64_t> sizes;
    };
    const Case cases[] = {
        {4500, 2000, {2000, 2000, 500}},
        {4000, 2000, {2000, 2000, 0}},  // an empty last batch
        {20, 2000, {20}},
        {3, 1, {1, 1, 1, 0}},  // dungeons roll one fight a batch
        {0, 2000, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(combat::Batches(c.fights, c.batch), c.sizes) << c.fights;
}

TEST(SweepRules, TrialScoreAndCost) {
    struct Case {
        float hp;
        float score;
    };
    // The fraction is a 32-bit quotient compared in double precision: 99 / 100 is a
    // little above 0.99 and earns the top step, 70 / 100 a little below 0.7.
    for (const Case& c : {Case{70, 0.4f}, Case{71, 0.5f}, Case{81, 0.6f}, Case{91, 0.7f},
                          Case{98, 0.7f}, Case{99, 0.9f}, Case{100, 0.9f}}) {
        EXPECT_FLOAT_EQ(combat::TrialScore(c.hp, 100), c.score) << c.hp;
    }
    EXPECT_NEAR(combat::NormalCost(2.0f), 53.28f, 1e-4);
    EXPECT_NEAR(combat::NormalCost(9.0f), 29.76f, 1e-4);
    EXPECT_EQ(static_cast<int>(1200.0f / combat::NormalCost(2.0f)), 22);
}

TEST(SweepRules, DropLines) {
    const std::string plain = "在迷雾森林得到 <color=#00ff00>龙鳞</color>";
    const std::string god = "在<color=#ff0000>[神]秘境</color>得到 <color=#ffff00>神兽精华</color>";
    EXPECT_EQ(combat::ItemNameOfLine(plain), "龙鳞");
    EXPECT_EQ(combat::ItemNameOfLine(god), "神兽精华");
    EXPECT_EQ(combat::ItemNameOfLine("no tags"), "");
    const std::vector<combat::LineCount> counted = combat::CountLines({plain, god, plain, plain});
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].line, plain);
    EXPECT_EQ(counted[0].count, 3);
    EXPECT_EQ(counted[1].count, 1);
}

// --- On the fight tab --------------------------------------------------------------------

class SweepTest : public combattest::FightStage {
protected:
    void SetUp() override {
        FightStage::SetUp();
        std::string xml = combattest::GameScreenXml();
        const std::string empty = "<node name=\"ClearUp\" active=\"false\"/>";
        const std::size_t at = xml.find(empty);
        ASSERT_NE(at, std::string::npos);
        xml.replace(
            at, empty.size(),
            "<node name=\"ClearUp\" active=\"false\"><node name=\"Text\"><Text text=\"\"/></node>"
            "<node name=\"InputField\"><InputField/></node><node "
            "name=\"Sure\"><Button/></node></node>");
        resources.AddXml("Screens/Start 2", xml);
        Open();
        sweeps = combat::Sweeps::On(battle());
        ASSERT_NE(sweeps, nullptr);
        // A role that wins every fight, at its level cap so experience is only counted.
        core::Player& p = role();
        p.level = 59;
        p.MAXEXP = 1 << 30;
        p.attack2 = 1e9f;
        p.maxHp2 = 1e9f;
        p.defence2 = 1e9f;
        p.hitRate = 1e6f;
    }
    void OnStage(const std::string& id) {
        battle().cMap = Stage(id);
        battle().maptype = battle().cMap->maptype;
    }
    void Type(const std::string& count) {
        auto* field = Find("Fight/ClearUp/InputField")->GetComponent<engine::InputField>();
        field->SetText(count);
    }
    ui::UIManager& Manager() { return *services::Services().Live<ui::UIManager>(); }
    int Saves() { return Manager().saveA; }
    // A dialog made since the screen opened holds this text (a later guide dialog may
    // cover it).
    bool AnyDialog(const std::string& part) {
        for (const engine::NodeHandle& d : services::Services().Live<ui::ScreenHub>()->lg) {
            engine::Node* label = d.get() ? d->Find("Image/Text") : nullptr;
            auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
            if (t && t->text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::string LastToast() {
        const std::string log = BigLog();
        if (log.size() < 2) return "";
        const std::size_t end = log.size() - 1;  // the final "\n"
        const std::size_t start = log.rfind('\n', end - 1);
        return log.substr(start == std::string::npos ? 0 : start + 1,
                          end - (start == std::string::npos ? 0 : start + 1));
    }
    combat::Sweeps* sweeps = nullptr;
};

// A sweep of N fights pays what N won fights pay, and makes one save once its drops are
// in the bag.
TEST_F(SweepTest, StageSweepPaysWhatWonFightsPay) {
    OnStage("5010013");
    // One kind of monster, so every fight is against the monster the sweep counts.
    battle().cMap->monsterID = "1000037/1";
    core::Player& p = role();
    const int n = 40;

    // N fights won one by one, paying as fights do.
    const float gold0 = p.Gold(), exp0 = p.Exp(), kills0 = p.Killcount();
    for (int i = 0; i < n; ++i) {
        battle().GetMonsters();
        battle().monster = battle().monsterlist.front();
        battle().StartFight(false);
        ASSERT_TRUE(battle().thiswin);
    }
    const float foughtGold = p.Gold() - gold0, foughtExp = p.Exp() - exp0,
                foughtKills = p.Killcount() - kills0;
    ASSERT_GT(foughtGold, 0);

    // The same stage swept.
    const float gold1 = p.Gold(), exp1 = p.Exp(), kills1 = p.Killcount(), energy1 = p.Energy();
    const int saves = Saves();
    Type(std::to_string(n));
    sweeps->MoppingUp_1(40, 0, false, nullptr, nullptr);
    EXPECT_EQ(sweeps->Running(), 1) << "the drops are still being collected";
    EXPECT_FALSE(Manager().save) << "no save while the batch runs";
    Play(1.0);
    EXPECT_EQ(sweeps->Running(), 0);
    EXPECT_EQ(p.Gold() - gold1, foughtGold);
    EXPECT_EQ(p.Exp() - exp1, foughtExp);
    EXPECT_EQ(p.Killcount() - kills1, foughtKills);
    EXPECT_EQ(p.Energy(), energy1 - n * 40.0f);
    EXPECT_EQ(Saves() - saves, 1);
    EXPECT_TRUE(Manager().save);
    EXPECT_FALSE(services::Services().Live<ui::ScreenHub>()->noshowtip);
    EXPECT_TRUE(AnyDialog("扫荡结束。获得奖励:\n经验+"));
}

// The drop lines of a thousand rolls reach the bag as one grant per item (source 11),
// each an item the stage's monster drops.
TEST_F(SweepTest, SweptDropsReachTheBag) {
    OnStage("5010013");
    battle().cMap->monsterID = "1000037/1";
    // The bag as composed, with the sweep's grants (source 11) written down on the way.
    class GrantLog : public testsupport::ScriptedBag {
    public:
        GrantLog(std::shared_ptr<services::Bag> base, std::vector<std::string>& granted)
            : ScriptedBag(std::move(base)), granted_(granted) {}
        bool AddItem(const core::Item* item, bool add, int32_t count, int32_t source) override {
            if (source == 11 && item) granted_.push_back(item->id + "*" + std::to_string(count));
            return ScriptedBag::AddItem(item, add, count, source);
        }

    private:
        std::vector<std::string>& granted_;
    };
    std::vector<std::string> granted;
    services::GameServices& context = services::Services();
    std::shared_ptr<services::Bag> composed = context.Install(std::shared_ptr<services::Bag>());
    context.Install(std::make_shared<GrantLog>(composed, granted));
    role().Energy(1e6f);
    Type("1000");
    sweeps->MoppingUp_1(1, 0, false, nullptr, nullptr);
    Play(1.0);
    ASSERT_FALSE(granted.empty());
    const std::optional<core::Monster> m = combattest::Tables().GetMonster("1000037");
    ASSERT_TRUE(m);
    std::set<std::string> seen;
    for (const std::string& g : granted) {
        const std::string id = g.substr(0, g.find('*'));
        EXPECT_TRUE(seen.insert(id).second) << "one grant per item: " << id;
        const bool dropped =
            std::any_of(m->droplist.begin(), m->droplist.end(),
                        [&](const std::string& e) { return e.rfind(id + "*", 0) == 0; });
        // The random gem drop "9001001" resolves to one of the first gems of each kind.
        const bool gem = id.size() == 7 && id[0] == '9' && id.substr(4) == "001";
        EXPECT_TRUE(dropped || gem) << g << " is no drop of the monster";
        EXPECT_GE(std::stoi(g.substr(g.find('*') + 1)), 1);
    }
}

// A seeded sweep of a stage whose monster drops thirteen kinds of thing, equipment
// among them: what reaches the bag (every grant in order, every piece made) and every
// message shown, folded into one digest taken from sweeps as the game has always run
// them. A faster way of rolling the drops must grant and show the same.
TEST_F(SweepTest, SeededSweepGrantsAndShowsTheSame) {
    OnStage("5010041");
    class GrantLog : public testsupport::ScriptedBag {
    public:
        GrantLog(std::shared_ptr<services::Bag> base, std::vector<std::string>& granted)
            : ScriptedBag(std::move(base)), granted_(granted) {}
        bool AddItem(const core::Item* item, bool add, int32_t count, int32_t source) override {
            if (item)
                granted_.push_back(item->id + "*" + std::to_string(count) + "@" +
                                   std::to_string(source));
            return ScriptedBag::AddItem(item, add, count, source);
        }

    private:
        std::vector<std::string>& granted_;
    };
    std::vector<std::string> granted;
    services::GameServices& context = services::Services();
    std::shared_ptr<services::Bag> composed = context.Install(std::shared_ptr<services::Bag>());
    context.Install(std::make_shared<GrantLog>(composed, granted));
    role().Energy(1e7f);
    Type("3000");
    sweeps->MoppingUp_1(1, 0, false, nullptr, nullptr);
    Play(2.0);
    ASSERT_EQ(sweeps->Running(), 0);
    std::uint64_t digest = 14695981039346656037ull;
    auto fold = [&digest](const std::string& text) {
        for (unsigned char c : text) digest = (digest ^ c) * 1099511628211ull;
        digest = (digest ^ 0xFFu) * 1099511628211ull;
    };
    for (const std::string& g : granted) fold(g);
    const std::vector<core::Equipment>* pieces = context.bag().equipmentList();
    ASSERT_NE(pieces, nullptr);
    for (const core::Equipment& e : *pieces) fold(core::ToJson(e));
    // Every message but the batches' times, which are the real clock's.
    const std::string log = BigLog();
    std::size_t from = 0;
    while (from < log.size()) {
        std::size_t end = log.find('\n', from);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(from, end - from);
        if (line.find("用时") == std::string::npos) fold(line);
        from = end + 1;
    }
    EXPECT_GT(granted.size(), 5u);
    EXPECT_GT(pieces->size(), 20u);
    EXPECT_EQ(granted.size(), 19u);
    EXPECT_EQ(pieces->size(), 70u);
    EXPECT_EQ(digest, 950969425167225422ull);
}

TEST_F(SweepTest, StageSweepRefusals) {
    OnStage("5010013");
    core::Player& p = role();
    struct Case {
        const char* typed;
        float energy;
        const char* toast;
    };
    const Case cases[] = {
        {"0", 86400, "只能输入数字且必须大于0或者副本次数和精力不足"},
        {"abc", 86400, "只能输入数字且必须大于0或者副本次数和精力不足"},
        {"10", 86400, "只能输入数字且必须大于10或者副本次数和精力不足"},
        {"11", 439, "次数或者精力不足或者副本次数和精力不足"},  // 11 x 40 = 440
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        p.Energy(c.energy);
        const float gold = p.Gold();
        Type(c.typed);
        sweeps->MoppingUp_1(40, 0, false, nullptr, nullptr);
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_EQ(p.Gold(), gold);
        EXPECT_EQ(p.Energy(), c.energy);
        EXPECT_TRUE(Manager().save);
    }
    // Eleven fights is the least a normal stage sweeps.
    p.Energy(440);
    Type("11");
    sweeps->MoppingUp_1(40, 0, false, nullptr, nullptr);
    Play(1.0);
    EXPECT_EQ(p.Energy(), 0);
}

// A sweep cut short (its drop collection stopped half way) still gives saving back and
// makes its one save; so does a continuous sweep, which also ends its silence.
TEST_F(SweepTest, InterruptedSweepRestoresTheSwitches) {
    OnStage("5010013");
    core::Player& p = role();
    p.Energy(1e7f);
    p.Maxenergy(1e7f);
    Type("4500");
    const int saves = Saves();
    sweeps->MoppingUp_1(1, 0, false, nullptr, nullptr);
    ASSERT_EQ(sweeps->Running(), 1);
    EXPECT_FALSE(Manager().save);
    sweeps->StopAllCoroutines();
    EXPECT_EQ(sweeps->Running(), 0);
    EXPECT_TRUE(Manager().save);
    EXPECT_EQ(Saves() - saves, 1);

    sweeps->QuickClear(3);
    EXPECT_TRUE(services::Services().Live<ui::ScreenHub>()->noshowtip);
    EXPECT_FALSE(Manager().save);
    std::shared_ptr<const combat::BatchHolds> batches = sweeps->batches();
    runtime->Destroy(sweeps);
    runtime->Step();
    EXPECT_FALSE(services::Services().Live<ui::ScreenHub>()->noshowtip);
    EXPECT_TRUE(Manager().save);
    EXPECT_EQ(batches->Depth(), 0);
}

TEST_F(SweepTest, ContinuousSweepRunsEveryCycle) {
    OnStage("5010013");
    core::Player& p = role();
    p.Energy(2000);
    // Each meal fills the energy up again.
    class Meals : public services::NotBuiltQuickMenu {
    public:
        explicit Meals(int& eaten) : eaten_(eaten) {}
        void QuickEat() override {
            ++eaten_;
            core::LiveRole::Get().Energy(2000);
        }

    private:
        int& eaten_;
    };
    int eaten = 0;
    services::Services().Install(std::make_shared<Meals>(eaten));
    const int saves = Saves();
    sweeps->QuickClear(2);
    Play(3.0);
    EXPECT_EQ(eaten, 2);
    EXPECT_EQ(sweeps->Running(), 0);
    EXPECT_EQ(Saves() - saves, 1);
    EXPECT_FALSE(services::Services().Live<ui::ScreenHub>()->noshowtip);
    EXPECT_EQ(LastDialog(), "扫荡完毕");
    EXPECT_LT(p.Energy(), 2000) << "the second cycle swept";
}

// A dungeon proposes at most its remaining attempts and at most ten.
TEST_F(SweepTest, DungeonProposal) {
    OnStage("5030002");
    core::Player& p = role();
    core::LogCopy lc;
    lc.id = "5030002";
    lc.maptype = 2;
    lc.die = true;
    lc.addcount = 1;
    struct Case {
        float limit;
        float energy;
        const char* proposed;
    };
    for (const Case& c : {Case{3, 6000, "3"}, Case{15, 24000, "10"}}) {
        p.logCopy = {lc};
        p.logCopy[0].LimitCount(c.limit);
        p.Energy(c.energy);
        sweeps->MoppingUp(true);
        EXPECT_EQ(Find("Fight/ClearUp/InputField")->GetComponent<engine::InputField>()->text(),
                  c.proposed);
        EXPECT_EQ(Label("Fight/ClearUp/Text"), "预计每场战斗消耗1200.00点精力");
    }
    // Confirmed: three attempts used, three clears counted.
    p.logCopy[0].LimitCount(3);
    p.Energy(6000);
    sweeps->MoppingUp(true);
    const int saves = Saves();
    std::string error;
    ASSERT_TRUE(driver->Click("Fight/ClearUp/Sure", &error)) << error;
    EXPECT_EQ(p.logCopy[0].AlreadyCount(), 3);
    EXPECT_EQ(p.logCopy[0].addcount, 4);
    EXPECT_EQ(p.Energy(), 6000 - 3 * 1200);
    EXPECT_EQ(Saves() - saves, 1);
}

TEST_F(SweepTest, SecretRealmStillNeedsEnergyToOpenThePanel) {
    OnStage("5070103");
    role().Energy(1199);
    sweeps->MoppingUp(true);
    EXPECT_EQ(LastDialog(), "精力不足");
    EXPECT_FALSE(Active("Fight/ClearUp"));
}

// Only the floors 5070103 and 5070104 qualify: their table rewards, kills, items.
TEST_F(SweepTest, OneKeySecretRealmByTable) {
    core::Player& p = role();
    p.level = 999;
    p.logCopy.clear();
    for (const char* id : {"5070103", "5070104"}) {
        core::LogCopy lc;
        lc.id = id;
        lc.maptype = 3;
        lc.die = true;
        lc.addcount = 1;
        lc.LimitCount(1);
        p.logCopy.push_back(lc);
    }
    battle().maptype = 3;
    const float gold = p.Gold(), exp = p.Exp(), kills = p.Killcount(), bosses = p.Killbosscount();
    const int saves = Saves();
    battle().sav = false;  // as the list's button runs it
    sweeps->OneKeyFam(true);
    battle().sav = true;
    EXPECT_EQ(p.Gold() - gold, combat::FloorUnits(14155) + combat::FloorUnits(40685));
    EXPECT_EQ(p.Exp() - exp, combat::FloorUnits(38107) + combat::FloorUnits(113016));
    EXPECT_EQ(p.Killcount() - kills, 200);
    EXPECT_EQ(p.Killbosscount() - bosses, 40);
    ASSERT_NE(Bag("小魔石"), nullptr);
    EXPECT_EQ(Bag("小魔石")->count, 15);
    EXPECT_EQ(Bag("天罚残页")->count, 24);
    EXPECT_EQ(Bag("五级原石")->count, 1);
    EXPECT_EQ(Bag("六级原石"), nullptr);
    EXPECT_EQ(Bag("500元宝")->count, 11);
    EXPECT_EQ(p.logCopy[0].AlreadyCount(), 1);
    EXPECT_EQ(p.logCopy[1].addcount, 2);
    EXPECT_EQ(Saves() - saves, 0) << "the list's button makes the one save itself";
    EXPECT_TRUE(Manager().save);
    Play(0.3);
    EXPECT_EQ(LastToast(), "扫荡完毕");
}

// A one-key boss sweep that runs out of energy stops there and leaves saving on.
TEST_F(SweepTest, OneKeyBossOutOfEnergy) {
    core::Player& p = role();
    p.Energy(1600);
    core::LogCopy lc;
    lc.id = "5050002";
    lc.maptype = 4;
    lc.die = true;
    lc.addcount = 1;
    p.logCopy = {lc};
    battle().maptype = 4;
    const int saves = Saves();
    sweeps->OneKeyBOSS(false);
    EXPECT_LT(p.Energy(), 1500.23f);
    EXPECT_EQ(LastDialog(), "挑战需要1500点精力");
    EXPECT_TRUE(Manager().save);
    EXPECT_FALSE(services::Services().Live<ui::ScreenHub>()->noshowtip);
    EXPECT_EQ(Saves() - saves, 1);
}

TEST_F(SweepTest, DungeonResetCardOnlyOpensTheList) {
    core::Player& p = role();
    std::optional<core::Item> card = ui::UIManager::GetItem("副本重置卡", 0);
    ASSERT_TRUE(card);
    ASSERT_TRUE(services::Services().Live<items::Knapsack>()->AddItem(*card, true, 2, 0));
    p.logCopy.clear();
    sweeps->AutoEjectRefresh("副本重置卡");
    ASSERT_NE(LastDialog().find("是否要使用"), std::string::npos) << LastDialog();
    std::string error;
    engine::Node* dialog = services::Services().Live<ui::ScreenHub>()->go.get();
    ASSERT_TRUE(dialog->Find("Return")->GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(Active("Fight/Copy"));
    EXPECT_EQ(sweeps->Running(), 0);
}

}  // namespace
}  // namespace cultivationtest
