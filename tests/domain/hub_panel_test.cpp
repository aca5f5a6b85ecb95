// The outer-domain hub on the game screen, entered from the tower of heaven's button and
// its doors pressed as a player presses them: the entry rule with its rules text, the
// level gates, the doors of pages still to come, the hall of fame's worship once a day
// (also with a short notice), the dream-realm warning once a run, the divine-beast text,
// the closed wind-cloud door and the way back.
#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "core/records/shared_world.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "domain/out_city.hpp"
#include "engine/widgets.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

constexpr const char* kHub = "Fight/OutCity";
constexpr const char* kCity = "Fight/CityPanel";

class HubPanelTest : public GameScreenTest {
protected:
    HubPanelTest() { framesAfterPress = 1; }
    // A role past the tower's floor 1000 whose sword gives it far more than 1e9 of power;
    // `member` puts it in the guild copy the guild face hands out.
    void OpenRole(float level, bool member = true,
                  const std::function<void(core::Player&)>& edit = {},
                  const std::vector<core::Item>& stacks = {}) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        p.sky = 1500;
        core::Equipment& sword = p.equipmentlist[2];
        sword.attack2 = 1e10f;
        sword.defence2 = 1e10f;
        sword.maxHp2 = 1e13f;
        if (edit) edit(p);
        core::GangGroup row;
        row.id = member ? p.id : "someone else";
        gang.gangNumberList = {row};
        game->guild->JoinedGangFn = [this] { return &gang; };
        WriteSave(p, {}, stacks);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    // The tower of heaven from the fight tab, then its "进入外域".
    void EnterFromTheTower() {
        Press("UpFunction/FunctionBar_Fight/Button (6)");
        ASSERT_TRUE(Active("Fight/OutField"));
        Press("Fight/OutField/Enter");
    }
    void Door(const std::string& door) { Press(std::string(kHub) + "/" + door); }
    bool Pressable(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->interactable;
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    core::Gang gang;
};

TEST_F(HubPanelTest, TheTowersButtonOpensTheHubForAMemberPastEveryThreshold) {
    OpenRole(300, true, [](core::Player& p) { p.EndlessScore2 = 150; });
    EnterFromTheTower();
    ASSERT_GT(Role().ce, 1e9f);
    EXPECT_TRUE(Active(kHub));
    EXPECT_EQ(Dialog(), "");
    EXPECT_EQ(Role().AnswerScore2, 6900);
    EXPECT_EQ(Role().EndlessScore2, 100);
    // The way back leaves the tower as it was.
    Door("Exit");
    EXPECT_FALSE(Active(kHub));
    EXPECT_TRUE(Active("Fight/OutField"));
}

TEST_F(HubPanelTest, ARefusedEntryShowsTheRulesAndKeepsTheScores) {
    struct Case {
        const char* why;
        bool member;
        int64_t sky;
    };
    for (const Case& c : {Case{"not in the guild", false, 1500}, Case{"floor 1000", true, 1000}}) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        OpenRole(300, c.member, [&c](core::Player& p) {
            p.sky = c.sky;
            p.AnswerScore2 = 7000;
        });
        EnterFromTheTower();
        EXPECT_FALSE(Active(kHub));
        EXPECT_EQ(Dialog().rfind("外域规则", 0), 0u) << Dialog();
        // Past floor 1000 the floor score is set even when the hub stays shut.
        EXPECT_EQ(Role().AnswerScore2, c.sky > 1000 ? 6900 : 7000);
    }
}

TEST_F(HubPanelTest, AGatedDoorRefusesBelowItsLevelAndOpensAtIt) {
    OpenRole(289.5f);
    services::Services().domain().Enter();
    ASSERT_TRUE(Active(kHub));
    Door("DreamLand");
    EXPECT_EQ(Dialog(), "290级开放幻境");
    EXPECT_FALSE(Active(kCity));
    Dismiss();
    // The team raids' refusal is told as dialog and toast.
    Door("Boss");
    EXPECT_EQ(Dialog().rfind("299级开放组队副本", 0), 0u) << Dialog();
    EXPECT_FALSE(Active(kCity));
    Dismiss();

    Role().level = 290;
    Door("DreamLand");
    EXPECT_TRUE(Active(kCity));
    EXPECT_TRUE(Active("Fight/CityPanel/DreamLand"));
    EXPECT_FALSE(Active("Fight/CityPanel/WorldBoss"));
    // Its realm doors show a realm's card; the card's way back hides it.
    Press("Fight/CityPanel/DreamLand/Gold");
    EXPECT_TRUE(Active("Fight/CityPanel/DreamLand/DreamGold"));
    Press("Fight/CityPanel/DreamLand/DreamGold/Return");
    EXPECT_FALSE(Active("Fight/CityPanel/DreamLand/DreamGold"));
    EXPECT_TRUE(Active("Fight/CityPanel/DreamLand"));
}

TEST_F(HubPanelTest, DoorsSwitchThePagesOfTheCityPanel) {
    OpenRole(600);
    services::Services().domain().Enter();
    struct Case {
        const char* door;
        const char* page;
    };
    for (const Case& c : {Case{"HolyAttire", "HolyAttire"}, Case{"Sacraments", "Sacraments"},
                          Case{"FireInfinite", "FireInfinite"}, Case{"SzZhuling", "SzZhuling"},
                          Case{"WorldBoss", "WorldBoss"}, Case{"GiveMagic", "GiveMagic"},
                          Case{"Degenerate", "Degenerate"}, Case{"PVP", "PVP"}}) {
        SCOPED_TRACE(c.door);
        Door(c.door);
        ASSERT_TRUE(Active(kCity));
        EXPECT_TRUE(Active(std::string(kCity) + "/" + c.page));
        for (const char* other : {"HolyAttire", "Sacraments", "FireInfinite", "WorldBoss", "PVP"}) {
            if (std::string(other) != c.page) {
                EXPECT_FALSE(Active(std::string(kCity) + "/" + other)) << other;
            }
        }
        Dismiss();
    }
    // The team raids open with their notice over the page.
    Door("Boss");
    EXPECT_TRUE(Active("Fight/CityPanel/Boss"));
    EXPECT_EQ(Dialog(), "暂未开放");
}

TEST_F(HubPanelTest, EveryPageOfAnotherPartOpensBehindItsDoor) {
    OpenRole(600);
    services::Services().domain().Enter();
    for (const char* door : {"DuanZao", "Cornucopia", "Artifact", "Dragon", "Icon", "Title",
                             "Nobility", "Disordered"}) {
        SCOPED_TRACE(door);
        const std::string page = door == std::string("Title") ? "Icon" : door;
        services::Panel* panel = services::Services().panels().Find(page);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->NotBuilt());
        hub().hof = "甲-乙-丙";
        Door(door);
        EXPECT_TRUE(Active(kCity));
        EXPECT_TRUE(Active(std::string(kCity) + "/" + page));
        Dismiss();
    }
    // The wind-cloud list is closed, and the page last opened stays as it was.
    Door("FengYun");
    EXPECT_EQ(Dialog(), "暂未开放");
    EXPECT_TRUE(Active(std::string(kCity) + "/Disordered"));
}

TEST_F(HubPanelTest, TheHallOfFameIsWorshippedOnceADay) {
    OpenRole(300);
    services::Services().domain().Enter();
    // No notice: the page stays shut.
    hub().hof = "";
    Door("Hof");
    EXPECT_EQ(Dialog(), "服务器异常\n重启游戏再进行此操作");
    EXPECT_FALSE(Active(kCity));
    Dismiss();

    // Three rows, the second short of its fields.
    hub().hof = "剑圣-战力第一-张三-1111- + 残缺-两段 +刀皇-战力第三-王五-3333-";
    Door("Hof");
    const std::string content = "Fight/CityPanel/Hof/Viewport/Content/GemItem0 ";
    ASSERT_TRUE(Active("Fight/CityPanel/Hof"));
    EXPECT_EQ(Text(content + "(0)/Text (1)"), "<color=#ee0099>剑圣</color>");
    EXPECT_EQ(Text(content + "(0)/Text"), "张三");
    EXPECT_FALSE(Active(content + "(1)")) << "a row short of its fields is left out";
    EXPECT_EQ(Text(content + "(2)/Text"), "王五");
    EXPECT_FALSE(Active(content + "(3)"));
    EXPECT_FALSE(Active(content + "(19)"));
    ASSERT_TRUE(Pressable(content + "(2)/Button"));

    const float before = Count("攻击秘术");
    Press(content + "(2)/Button");
    EXPECT_EQ(Count("攻击秘术"), before + 1);
    EXPECT_NE(Dialog().find("膜拜<<color=red>王五</color>>成功"), std::string::npos) << Dialog();
    EXPECT_NE(Dialog().find("战力第三"), std::string::npos) << Dialog();
    EXPECT_FALSE(Role().log.canClick);
    EXPECT_FALSE(StoredNow()->log.canClick) << "the worship is saved";
    EXPECT_FALSE(Pressable(content + "(0)/Button"));
    EXPECT_FALSE(Pressable(content + "(2)/Button"));
    Dismiss();

    // Reopened the same day, the entries stay shut.
    Press("Fight/CityPanel/Hof/Return");
    EXPECT_FALSE(Active("Fight/CityPanel/Hof"));
    Door("Hof");
    EXPECT_FALSE(Pressable(content + "(0)/Button"));
    EXPECT_EQ(Count("攻击秘术"), before + 1);
}

TEST_F(HubPanelTest, TheDreamWarningShowsOnceARunAndOnlyPastItsFloor) {
    for (int32_t floor : {500001, 500000}) {
        SCOPED_TRACE(floor);
        TearDown();
        SetUp();
        OpenRole(300, true, [floor](core::Player& p) { p.log.maxvipHJ = floor; });
        services::Services().domain().Enter();
        Door("DreamLand");
        if (floor > 500000)
            EXPECT_EQ(Dialog().rfind("所有材料不要超过21亿", 0), 0u) << Dialog();
        else
            EXPECT_EQ(Dialog(), "");
        Dismiss();
        Press("Fight/CityPanel/DreamLand/Return");
        Door("DreamLand");
        EXPECT_EQ(Dialog(), "");
    }
}

TEST_F(HubPanelTest, TheDivineBeastPageTellsItsBonusesAndHelp) {
    core::Item essence;
    essence.id = "6000529";
    essence.nickName = "神兽精华";
    essence.count = 1000;
    essence.bigtype = 5;
    essence.madeType = 62;
    essence.quality = 9;
    OpenRole(300, true, nullptr, {essence});
    services::Services().domain().Enter();
    Door("Baby");
    ASSERT_TRUE(Active("Fight/CityPanel/Baby"));
    const std::string text = Text("Fight/CityPanel/Baby/Text");
    // 1000 essences double the factor of a level above 255: 2 × 168486880 of attack.
    const std::string attack = services::Services().screen().ConvertNum2(2.0 * 168486880);
    EXPECT_EQ(text.rfind("当前有vip积分为：", 0), 0u) << text;
    EXPECT_NE(text.find("\n攻击+" + attack + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n防御 + " + attack + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n血量+" + services::Services().screen().ConvertNum2(2.0 * 259279280)),
              std::string::npos)
        << text;
    Press("Fight/CityPanel/Baby/tip");
    EXPECT_TRUE(Active("QiLinHelp"));
    Press("QiLinHelp/Return");
    EXPECT_FALSE(Active("QiLinHelp"));
    Press("Fight/CityPanel/Baby/Return");
    EXPECT_FALSE(Active("Fight/CityPanel/Baby"));
}

}  // namespace
}  // namespace startuptest
