// The rewards and texts of each level reached, the guide texts, and that every item a
// level grants exists in the packaged catalogue.
#include "data/progression/level_rewards.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "tests/progression/role_fixture.hpp"

namespace progressiontest {
namespace {

constexpr const char* kSpeedTip =
    "*5\n砚川浮舟六周年，59级送筑基丹，89级送昊元丹，助力直升119级！\n每升5级送神行散*"
    "5，光速打怪，悠闲收菜";

class LevelRewards : public RoleFixture {
protected:
    // Reaches `level` from the level below through an experience gain.
    void Reach(float level) {
        role->level = level - 1;
        role->rb = core::Rebirth::TwentyTwo;  // no cap in the way
        role->MAXEXP = 100;
        role->Exp(0);
        role->AddExp(Tables().levelup.at(std::to_string(static_cast<int>(level))).level, 1);
        ASSERT_EQ(role->level, level);
    }
    std::vector<std::string> Grants() const {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            if (c.rfind("add ", 0) == 0) out.push_back(c);
        }
        return out;
    }
};

TEST(LevelRewardCatalogue, EveryGrantedItemExists) {
    data::LoadConfig& tables = Tables();
    std::set<std::string> names;
    for (const auto& [id, item] : tables.library) names.insert(item.nickName);
    for (int a = 1; a <= 999; ++a) {
        for (const data::progression::LevelReward::Grant& g : data::progression::RewardOf(a).grants)
            EXPECT_TRUE(names.count(g.name)) << "level " << a << " grants " << g.name;
    }
    for (const char* name : {"神行の散", "咖喱饭", "青椒肉丝", "鱼香肉丝"})
        EXPECT_TRUE(names.count(name)) << name;
    for (int art : {-100, 0, 1, 2, 3, 4, 5}) {
        const std::vector<std::string> ids = data::progression::GemSetIds(art);
        ASSERT_EQ(ids.size(), 48u) << "sect " << art;
        for (const std::string& id : ids)
            EXPECT_TRUE(tables.library.count(id)) << "sect " << art << " gem " << id;
    }
    // The partner's milestone rewards, in the partner catalogue.
    for (const char* id : {"90101", "90201", "90301", "50101", "64106"})
        EXPECT_TRUE(tables.GetItem(id).has_value()) << "partner item " << id;
}

// Level 25 grants three items and the food of its band, but its rolling tip names only
// the last grant of its own row; the five "神行の散" come first.
TEST_F(LevelRewards, LevelTwentyFiveShowsItsLastGrant) {
    Reach(25);
    EXPECT_EQ(Grants(),
              (std::vector<std::string>{"add 牛排 1 #97", "add 烧鸡 1 #97", "add 煎饼 1 #97",
                                        "add 神行の散 5 #-1", "add 咖喱饭 1 #97"}));
    EXPECT_EQ(Shown("roll:"), (std::vector<std::string>{std::string("得到<神行の散>") + kSpeedTip,
                                                        "获得升级奖励：<煎饼>*1"}));
    EXPECT_EQ(BagCount("煎饼"), 1.0f);
    EXPECT_EQ(BagCount("神行の散"), 5.0f);
    EXPECT_EQ(calls.front(), "treasure keep") << "the magic treasure is rebuilt first";
    EXPECT_EQ(calculations, 1);
    EXPECT_EQ(saves, std::vector<bool>{false});
}

TEST_F(LevelRewards, LevelSixtyFiveShowsItsTextOverTheGrant) {
    Reach(65);
    EXPECT_EQ(BagCount("碎石头"), 10000.0f);
    const std::vector<std::string> rolls = Shown("roll:");
    ASSERT_EQ(rolls.size(), 2u);
    EXPECT_EQ(rolls[1], "秘境已经开放，快去挑战吧");
    EXPECT_EQ(saves, std::vector<bool>{true}) << "above level 50 the save goes to the cloud";
}

// Every multiple of 5 grants five "神行の散", also a level without a reward row.
TEST_F(LevelRewards, EveryFifthLevel) {
    for (float level : {405.0f, 100.0f, 255.0f, 256.0f, 999.0f}) {
        SCOPED_TRACE(level);
        calls.clear();
        role->level = level;
        role->Levelup();
        const bool fifth = static_cast<int>(level) % 5 == 0;
        const std::vector<std::string> grants = Grants();
        EXPECT_EQ(std::count(grants.begin(), grants.end(), "add 神行の散 5 #-1"), fifth ? 1 : 0);
    }
    // 405 has no row of its own: the speed item and the food only.
    calls.clear();
    role->level = 405;
    role->Levelup();
    EXPECT_EQ(Grants(), (std::vector<std::string>{"add 神行の散 5 #-1", "add 鱼香肉丝 1 #97"}));
}

TEST_F(LevelRewards, FoodByLevelBand) {
    struct Row {
        float level;
        const char* food;  // "" for none
    };
    const Row rows[] = {{21, ""},          {22, "咖喱饭"},    {80, "咖喱饭"},   {81, "青椒肉丝"},
                        {150, "青椒肉丝"}, {151, "鱼香肉丝"}, {999, "鱼香肉丝"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        calls.clear();
        role->level = row.level;
        role->Levelup();
        const std::vector<std::string> grants = Grants();
        const std::string food = std::string("add ") + row.food + " 1 #97";
        if (*row.food) {
            ASSERT_FALSE(grants.empty());
            EXPECT_EQ(grants.back(), food);
        } else {
            for (const std::string& g : grants) EXPECT_EQ(g.find("咖喱饭"), std::string::npos) << g;
        }
    }
}

// A new role has no gem holes at level 30: they are made, then the sect's set fills
// all 48; and the role without a sect is offered one.
TEST_F(LevelRewards, LevelThirtyGemSetIntoANewRole) {
    core::Player& r = *role;
    ASSERT_TRUE(r.E1hole.empty());
    r.level = 30;
    r.Levelup();
    const std::vector<std::string> ids = data::progression::GemSetIds(-100);
    for (int k = 0; k < 48; ++k) {
        const std::vector<core::Item>& holes = *r.holelist(k / 4);
        ASSERT_EQ(holes.size(), 4u) << "slot " << k / 4;
        EXPECT_EQ(holes[k % 4].id, ids[k]) << "hole " << k;
        EXPECT_TRUE(holes[k % 4].use) << "hole " << k;
    }
    EXPECT_EQ(r.E1hole[0].nickName, Tables().library.at("9010005").nickName);
    // The sect choice wins over the gem text.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "sect choice 0"), calls.end());
    EXPECT_EQ(Shown("roll:").back(), "加入门派");
}

TEST_F(LevelRewards, LevelThirtyGemSetOfASect) {
    core::Player& r = *role;
    r.art = core::Art::MingJiao;
    core::Item old;
    old.id = "old";
    r.E3hole = {old, old};
    r.level = 30;
    r.Levelup();
    const std::vector<std::string> ids = data::progression::GemSetIds(3);
    EXPECT_EQ(ids.front(), "9021005");
    for (int k = 0; k < 48; ++k) EXPECT_EQ((*r.holelist(k / 4))[k % 4].id, ids[k]) << "hole " << k;
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "sect choice 0"), calls.end());
    EXPECT_EQ(Shown("roll:").back(),
              "宝石镶嵌功能已经开启\n村长赠送给你一套五级宝石\n快点开洞府》修复》我的宝石查看吧");
}

TEST_F(LevelRewards, SectChoiceOnlyWithoutASect) {
    for (float level : {10.0f, 20.0f, 30.0f, 40.0f, 50.0f}) {
        SCOPED_TRACE(level);
        calls.clear();
        role->art = core::Art::TianShan;
        role->level = level;
        role->Levelup();
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "sect choice 0"), calls.end());
        role->art = core::Art::NONE;
        calls.clear();
        role->Levelup();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "sect choice 0"), calls.end());
    }
    // Level 10: the sect choice, then the fashion piece.
    calls.clear();
    role->level = 10;
    role->Levelup();
    const auto choice = std::find(calls.begin(), calls.end(), "sect choice 0");
    const auto armor = std::find(calls.begin(), calls.end(), "armor 10");
    ASSERT_NE(armor, calls.end());
    EXPECT_LT(choice, armor);
}

TEST_F(LevelRewards, StarterGear) {
    role->level = 5;
    role->Levelup();
    EXPECT_EQ(calls[0], "treasure keep");
    EXPECT_EQ(calls[1], "hidden 10");
    EXPECT_EQ(calls[2], "customized 1 260 -1 0");
    EXPECT_EQ(calls[3], "customized 0 260 -1 0");
    EXPECT_EQ(calls[4], "wear 村里的装备1") << "the first piece of the bag named 村里";
    const std::vector<std::string> rolls = Shown("roll:");
    ASSERT_EQ(rolls.size(), 2u);
    EXPECT_EQ(rolls[1], "获得新手装备");
}

TEST_F(LevelRewards, MountsManualsAndBottlenecks) {
    role->level = 13;
    role->Levelup();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "mounts 10"), calls.end());
    EXPECT_EQ(Shown("roll:").back(),
              "战力足够就可以扫荡了哦\n不过只有25级以上的地图才可以进行扫荡");

    role->level = 15;
    role->Levelup();
    for (const core::Heart* h : {&role->heart1, &role->heart5, &role->heart9}) EXPECT_TRUE(h->use);

    for (float level : {59.0f, 255.0f, 749.0f, 999.0f}) {
        shown.clear();
        role->level = level;
        role->Levelup();
        EXPECT_EQ(Shown("roll:").back(), "修炼已至瓶颈前往洞府可以突破") << level;
    }
}

// A grant the bag refuses is not announced as received.
TEST_F(LevelRewards, RefusedGrantIsNotAnnounced) {
    bagRefuses = true;
    role->level = 25;
    role->Levelup();
    EXPECT_TRUE(Shown("roll:").empty());
    EXPECT_EQ(Grants().size(), 5u) << "every grant was asked";
}

TEST_F(LevelRewards, NameMissingFromTheCatalogue) {
    engine::LogCapture log;
    role->AddLibraryProp("不存在的东西", 2);
    EXPECT_EQ(Grants(), std::vector<std::string>{"add (none) 2 #97"})
        << "the bag refuses it with its own message";
    EXPECT_TRUE(role->tip.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "不存在的东西"));
}

// The 255 guide shows once per run of the game, even when a sweep asks for it again.
TEST_F(LevelRewards, OnceGuideTexts) {
    role->level = 255;
    role->NewPlayerTip();
    role->NewPlayerTip();
    EXPECT_EQ(Shown("all:").size(), 1u);
    role->t.clear();  // a new run of the game
    role->NewPlayerTip();
    EXPECT_EQ(Shown("all:").size(), 2u);

    shown.clear();
    for (float level : {52.0f, 52.0f, 3.0f}) {
        role->level = level;
        role->NewPlayerTip();
    }
    EXPECT_EQ(Shown("all:").size(), 2u) << "52 every time, 3 has none";
}

// The dialog made for a guide text gets its root button switched off, its text to the
// upper left and, at level 2, the quick menu to the front. With tips muted no dialog is
// made and an older dialog is left alone.
TEST_F(LevelRewards, GuideDialogIsTheOneJustMade) {
    engine::Services services;
    engine::Runtime runtime(services);
    engine::Node* older = runtime.CreateNode("OlderDialog");
    auto* olderButton = older->AddComponent<engine::Button>();
    engine::Node* drag = runtime.CreateNode("DragUI");
    runtime.CreateNode("Other");
    // The main interface holds the quick menu; the hub makes `made` for each guide
    // text, none while muted.
    class MainScreen : public RecordingScreen {
    public:
        using RecordingScreen::RecordingScreen;
        engine::Node* FindNode(std::string_view path) override {
            return path == "DragUI" ? drag : nullptr;
        }
        engine::Node* drag = nullptr;
    };
    Over(std::make_shared<MainScreen>(*this))->drag = drag;
    engine::Node* made = nullptr;
    hub->ShowTipALLFn = [&, record = hub->ShowTipALLFn](const std::string& text) {
        record(text);
        return made;
    };

    role->level = 2;
    role->NewPlayerTip();
    EXPECT_TRUE(olderButton->interactable);
    EXPECT_EQ(drag->SiblingIndex(), 1) << "nothing moved without a dialog";

    made = runtime.CreateNode("Dialog");
    auto* button = made->AddComponent<engine::Button>();
    engine::Node* image = made->CreateChild("Image");
    auto* text = image->CreateChild("Text")->AddComponent<engine::Text>();
    text->alignment = engine::TextAlign::MiddleCenter;
    role->NewPlayerTip();
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(olderButton->interactable);
    EXPECT_EQ(text->alignment, engine::TextAlign::UpperLeft);
    EXPECT_EQ(drag->SiblingIndex(), drag->parent()->ChildCount() - 1);

    // Level 52: no alignment.
    text->alignment = engine::TextAlign::MiddleCenter;
    button->interactable = true;
    role->level = 52;
    role->NewPlayerTip();
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(text->alignment, engine::TextAlign::MiddleCenter);
}

TEST(LevelRewardTable, SpotChecks) {
    // Every grant is of a whole count.
    for (int a = 1; a <= 999; ++a) {
        for (const data::progression::LevelReward::Grant& g : data::progression::RewardOf(a).grants)
            EXPECT_EQ(g.count, static_cast<float>(static_cast<int>(g.count))) << a;
    }
    EXPECT_EQ(data::progression::RewardOf(150).grants.size(), 1u);
    EXPECT_EQ(data::progression::RewardOf(179).grants.size(), 0u);
    EXPECT_EQ(data::progression::RewardOf(250).grants[0].name, "技能·驾轻就熟");
    EXPECT_EQ(data::progression::RewardOf(400).grants[0].count, 50.0f);
    EXPECT_TRUE(data::progression::RewardOf(401).grants.empty());
    EXPECT_EQ(data::progression::RewardOf(145).grants[0].count, 9.0f);
    EXPECT_EQ(data::progression::RewardOf(95).grants[0].name, "棉布4级");
    EXPECT_EQ(data::progression::RewardOf(95).grants.size(), 1u);
}

}  // namespace
}  // namespace progressiontest
