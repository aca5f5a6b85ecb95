// The partner's secret-realm panel on the game screen, reached as a player reaches it:
// the battle page's "MiJing" tab, its mode buttons (a mode not built yet answers in one
// line and leaves the screen as it was) and its way back; the spirit-beast tower in it:
// its title, a climb played back on the partner fight screen that goes on floor by floor
// until a loss (a second press meanwhile ignored), the fragments in the main bag, the
// sweep once a day, and the top of the tower.
#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "core/records/item.hpp"
#include "data/services/game_services.hpp"
#include "partner/battle.hpp"
#include "partner/beast_tower.hpp"
#include "partner/secret_realm.hpp"
#include "partner/services.hpp"
#include "partner/shell.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

class SecretRealmPanelTest : public GameScreenTest {
protected:
    SecretRealmPanelTest() { framesAfterPress = 1; }
    void SetUp() override {
        GameScreenTest::SetUp();
        partner::InstallPartnerServices(services::Services());
    }
    core::Player Role() {
        core::Player p = StoredRole(75);
        p.log.signlist = {"2024-01-01 08:00"};
        p.pc.nick = "伙伴甲";
        p.pc.level = 30;
        p.pc.equipList.resize(12);
        p.pc.gemList.resize(12);
        return p;
    }
    void OpenPartner(const core::Player& p) {
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        driver->Seconds(3);
        Press("DownFunction/Partner");
    }
    partner::PartnerBattle* Battle() { return services::Services().Live<partner::PartnerBattle>(); }
    partner::BeastTower* Tower() { return services::Services().Live<partner::BeastTower>(); }
    // A partner of fixed strength that wins floors 1 to 8 of the packaged tower and falls
    // on the ninth, and never levels up on the way.
    void MakeClimber() {
        core::PlayerCopy& p = Battle()->player;
        p.attack = 110000;
        p.defence = 20000;
        p.maxHp = 200000;
        p.reduceHit = 0;
        p.finalHit = 1;
        p.moreSkill = 1;
        p.moreExp = 1;
        p.exp = 0;
        p.maxExp = 1e12f;
        p.skilllist = std::vector<core::SkillInfo>(5);
    }
    float MainBagCount(const std::string& name) {
        std::vector<core::Item>* items = services::Services().bag().itemList();
        if (!items) return 0;
        float n = 0;
        for (const core::Item& it : *items)
            if (it.nickName == name) n += it.count;
        return n;
    }
    partner::PartnerHub* Hub() { return services::Services().Live<partner::PartnerHub>(); }
    std::string PartnerDialog() {
        engine::Node* go = Hub() ? Hub()->go.get() : nullptr;
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Content");
        auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
};

constexpr const char* kPanel = "Partner/Fight/MiJingPanel";

TEST_F(SecretRealmPanelTest, TheTabOpensThePanelAndAModeNotBuiltLeavesItAsItWas) {
    OpenPartner(Role());
    EXPECT_FALSE(Active(kPanel));
    Press("Partner/Fight/TopFunction/MiJing");
    ASSERT_TRUE(Active(kPanel));
    for (const partner::SecretRealmMode& mode : partner::kSecretRealmModes) {
        services::Panel* page =
            services::Services().panels().Find(partner::SecretRealmPanelName(mode.panel));
        ASSERT_NE(page, nullptr) << mode.panel;
        if (!page->NotBuilt()) continue;
        Press(std::string(kPanel) + "/TopFunction/" + mode.button);
        EXPECT_EQ(PartnerDialog(), "尚未开放") << mode.button;
        Press("Partner/ShowTip");
        EXPECT_TRUE(Active(kPanel));
        // Its panel, where the screen has one already, is not shown.
        engine::Node* panel = driver->Resolve(std::string(kPanel) + "/" + mode.panel);
        EXPECT_TRUE(!panel || !panel->activeSelf()) << mode.panel;
        // The mode showing before stays.
        EXPECT_TRUE(Active(std::string(kPanel) + "/LingShouTa"));
    }
    Press(std::string(kPanel) + "/FunctionButton/Return");
    EXPECT_FALSE(Active(kPanel));
    EXPECT_TRUE(Active("Partner/Fight"));
    // The tab opens it again.
    Press("Partner/Fight/TopFunction/MiJing");
    EXPECT_TRUE(Active(kPanel));
}

constexpr const char* kTower = "Partner/Fight/MiJingPanel/LingShouTa";

TEST_F(SecretRealmPanelTest, TheTowerClimbsUntilALossAndPaysIntoTheMainBag) {
    OpenPartner(Role());
    MakeClimber();
    Press("Partner/Fight/TopFunction/MiJing");
    // The tower is the panel's first mode; nothing cleared yet: the title as packaged.
    ASSERT_TRUE(Active(kTower));
    EXPECT_NE(Text(std::string(kTower) + "/Title").find("灵兽塔"), std::string::npos);
    Press(std::string(kTower) + "/Battle");
    ASSERT_TRUE(Active("Partner/Fight/Fighting"));
    EXPECT_EQ(Battle()->mijingType, 2);
    // The panel is moved out of view, still active.
    EXPECT_TRUE(Active(kPanel));
    EXPECT_LT(driver->Resolve(kPanel)->localPosition.x, 0);
    EXPECT_EQ(Text("Partner/Fight/Fighting/Monster/Nick"), "Lv.100 赤焰狐");
    EXPECT_NE(Text("Partner/Fight/Fighting/Player/Nick").find("Lv.30 "), std::string::npos);
    // The rewards are granted before the first line plays.
    EXPECT_EQ(Battle()->player.lingshouLV, 1);
    EXPECT_EQ(MainBagCount("圣装碎片"), 100);
    EXPECT_EQ(MainBagCount("圣器碎片"), 100);
    const std::vector<partner::HitData> first = Tower()->hitlist;
    // A press of Battle while the climb plays back is ignored.
    Press("Partner/Fight/TopFunction/MiJing");
    EXPECT_EQ(driver->Resolve(kPanel)->localPosition.x, 0);
    Press(std::string(kTower) + "/Battle");
    EXPECT_EQ(Battle()->player.lingshouLV, 1);
    EXPECT_EQ(Tower()->hitlist.size(), first.size());
    // The climb goes on by itself floor by floor and stops at the first loss.
    driver->Seconds(60);
    EXPECT_FALSE(Tower()->Playing());
    EXPECT_EQ(Battle()->player.lingshouLV, 8);
    EXPECT_EQ(Battle()->player.killdog, 8);
    // Fragments of floors 1 to 8: (200 + 220 + ... + 340) / 2 of each.
    EXPECT_EQ(MainBagCount("圣装碎片"), 1080);
    EXPECT_EQ(MainBagCount("圣器碎片"), 1080);
    EXPECT_EQ(Text("Partner/Fight/Fighting/Monster/Nick"), "Lv.108 赤焰狐");
    // Back in the panel, the title shows the last cleared floor.
    Press("Partner/Fight/TopFunction/MiJing");
    EXPECT_EQ(Text(std::string(kTower) + "/Title").substr(0, 25), "<size=32>Lv.107 灵兽塔");
    // Below floor 10 the sweep refuses.
    Press(std::string(kTower) + "/Clear");
    EXPECT_EQ(PartnerDialog(), "灵兽塔10层以上可扫荡");
}

TEST_F(SecretRealmPanelTest, TheSweepPaysOnceADay) {
    core::Player role = Role();
    role.pc.lingshouLV = 12;
    OpenPartner(role);
    // No level-up dialog after the sweep's.
    Battle()->player.maxExp = 1e12f;
    Press("Partner/Fight/TopFunction/MiJing");
    const int64_t cores = Battle()->player.killdog;
    Press(std::string(kTower) + "/Clear");
    EXPECT_NE(PartnerDialog().find("你击败了12只灵兽"), std::string::npos) << PartnerDialog();
    Press("Partner/ShowTip");
    EXPECT_TRUE(Battle()->player.clearLST);
    EXPECT_EQ(Battle()->player.killdog, cores + 12);
    // Row 11 pays 2100 fragments on a sweep, halved per kind.
    EXPECT_EQ(MainBagCount("圣装碎片"), 1050);
    EXPECT_EQ(MainBagCount("圣器碎片"), 1050);
    Press(std::string(kTower) + "/Clear");
    EXPECT_EQ(PartnerDialog(), "每天只能扫荡一次灵兽塔！");
    Press("Partner/ShowTip");
    EXPECT_EQ(Battle()->player.killdog, cores + 12);
    EXPECT_EQ(MainBagCount("圣装碎片"), 1050);
}

TEST_F(SecretRealmPanelTest, AtTheTopTheTowerRefusesAndNothingChanges) {
    core::Player role = Role();
    role.pc.lingshouLV = 300;  // the packaged tower's last row cleared
    OpenPartner(role);
    Press("Partner/Fight/TopFunction/MiJing");
    const int64_t cores = Battle()->player.killdog;
    Press(std::string(kTower) + "/Battle");
    EXPECT_EQ(PartnerDialog(), partner::kTowerTopText);
    EXPECT_FALSE(Active("Partner/Fight/Fighting"));
    EXPECT_EQ(Battle()->mijingType, 1);
    EXPECT_EQ(driver->Resolve(kPanel)->localPosition.x, 0);
    EXPECT_EQ(Battle()->player.lingshouLV, 300);
    EXPECT_EQ(Battle()->player.killdog, cores);
    EXPECT_FALSE(Tower()->Playing());
}

}  // namespace
}  // namespace startuptest
