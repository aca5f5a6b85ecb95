// The immortal realm's upgrade panels on the game screen, their pages of the city panel
// shown: a slot offered and refused at exactly its price, then bought with one more; the
// holy-attire bonus counting pieces and levels; the one-key enhancement across the price
// step at level 100 and its 1000-level bound; the spirit infusion refused at exactly its
// price and taken with one stone more, and an immortal-tier piece counting as level 1888.
#include <gtest/gtest.h>

#include <map>
#include <source_location>
#include <string>
#include <vector>

#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/widgets.hpp"
#include "modes/upgrade_panels.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

class RealmUpgradePanelTest : public GameScreenTest {
protected:
    RealmUpgradePanelTest() { framesAfterPress = 1; }
    void OpenRole(const std::function<void(core::Player&)>& edit,
                  const std::vector<core::Item>& stacks) {
        core::Player p = StoredRole(420);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        if (edit) edit(p);
        WriteSave(p, {}, stacks);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    // A stack of a material as the save holds it (the catalogue is read only once the
    // game screen starts).
    static core::Item Stack(const std::string& name, float count) {
        static const std::map<std::string, std::string> kIds = {
            {"燚焱炎火", "6000525"}, {"圣装碎片", "6005001"}, {"圣器碎片", "6005002"}};
        core::Item it;
        it.id = kIds.at(name);
        it.nickName = name;
        it.count = count;
        it.bigtype = 10;
        it.quality = 5;
        return it;
    }
    // The page as the outer domain's door shows it.
    void ShowPage(const std::string& page) {
        driver->Resolve("Fight/CityPanel")->SetActive(true);
        driver->Resolve("Fight/CityPanel/" + page)->SetActive(true);
        driver->Frames(2);
    }
    bool Pressable(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->interactable;
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    engine::Color Mark(const std::string& button) {
        auto* image = driver->Resolve(button + "/Image")->GetComponent<engine::Image>();
        return image->color;
    }
};

constexpr const char* kFire = "Fight/CityPanel/FireInfinite";
constexpr const char* kAttire = "Fight/CityPanel/HolyAttire";
constexpr const char* kVessel = "Fight/CityPanel/Sacraments";
constexpr const char* kInfusion = "Fight/CityPanel/SzZhuling";

std::string Slot(const char* page, int k) {
    return std::string(page) + "/Scroll View/Viewport/Content/Item" + std::to_string(k);
}

TEST_F(RealmUpgradePanelTest, AWarSoulNeedsStrictlyMoreThanItsPrice) {
    OpenRole({}, {Stack("燚焱炎火", 1000)});
    ShowPage("FireInfinite");
    EXPECT_EQ(Text(std::string(kFire) + "/Text"), "当前武魂总加成：防御+0%，生命+0%，攻击+0%");
    EXPECT_TRUE(Pressable(Slot(kFire, 0)));
    EXPECT_EQ(Mark(Slot(kFire, 0)), (engine::Color{0, 0, 0, 1}));
    Press(Slot(kFire, 0));
    EXPECT_EQ(Dialog(),
              "是否消耗1000个 <color=red>燚焱炎火</color> "
              "收服第1个武魂，每个武魂可为角色带来5%最终攻防血加成");
    Press("Dialog/Return");
    EXPECT_EQ(Dialog(), "材料不足，可在仙界副本或者仙界商店获取");
    EXPECT_EQ(Count("燚焱炎火"), 1000) << "exactly the price is not enough";
    EXPECT_EQ(Role().xo.fireInfinite[0], 0);
    Dismiss();

    std::optional<core::Item> one = services::Services().catalogue().GetItem("燚焱炎火", 0);
    ASSERT_TRUE(one);
    ASSERT_TRUE(services::Services().bag().AddItem(&*one, true, 1, 1));
    Press(Slot(kFire, 0));
    Press("Dialog/Return");
    EXPECT_EQ(Dialog(), "恭喜你收服了第1个武魂");
    EXPECT_EQ(Count("燚焱炎火"), 1);
    EXPECT_EQ(Role().xo.fireInfinite[0], 2);
    EXPECT_FALSE(Pressable(Slot(kFire, 0)));
    EXPECT_EQ(Mark(Slot(kFire, 0)), engine::Color::White());
    EXPECT_EQ(Text(std::string(kFire) + "/Text"), "当前武魂总加成：防御+5%，生命+5%，攻击+5%");
    Dismiss();
    // The way back closes the city panel.
    Press(std::string(kFire) + "/Return");
    EXPECT_FALSE(Active("Fight/CityPanel"));
}

TEST_F(RealmUpgradePanelTest, HolyAttireBonusAndTheOneKeyEnhancementAcrossThePriceStep) {
    // Material for levels 99 -> 100 (20000), 100 -> 101 (20000, exactly what is left
    // after) and 101 -> 102 (100000), then not for 102 -> 103.
    OpenRole(
        [](core::Player& p) {
            for (int k = 0; k < 5; ++k) p.xo.holyatt2[k] = 2;
            p.xo.szqh = 10;
        },
        {Stack("圣装碎片", 140000)});
    ShowPage("HolyAttire");
    EXPECT_EQ(Text(std::string(kAttire) + "/Text"), "当前圣装总加成：防御+30%，生命+30%");
    EXPECT_FALSE(Pressable(Slot(kAttire, 4)));
    EXPECT_TRUE(Pressable(Slot(kAttire, 5)));
    Role().xo.szqh = 99;
    Press(std::string(kAttire) + "/Strong");
    EXPECT_EQ(Role().xo.szqh, 102);
    EXPECT_EQ(Count("圣装碎片"), 0);
    EXPECT_EQ(Dialog(), "需要100000个圣装碎片");
    const std::string log = BigLog();
    const std::size_t first = log.find("消耗20000个圣装碎片成功将圣装强化到了 100 级");
    const std::size_t second = log.find("消耗20000个圣装碎片成功将圣装强化到了 101 级");
    const std::size_t third = log.find("消耗100000个圣装碎片成功将圣装强化到了 102 级");
    const std::size_t done = log.find("一键升级完毕");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(third, std::string::npos) << log;
    ASSERT_NE(done, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_LT(third, done);
    EXPECT_TRUE(Pressable(std::string(kAttire) + "/Strong"));
}

TEST_F(RealmUpgradePanelTest, HolyArtifactsEnhanceAtExactlyTheCostAndStopAfterAThousandLevels) {
    OpenRole({}, {Stack("圣器碎片", 20000)});
    ShowPage("Sacraments");
    Press(std::string(kVessel) + "/Strong");
    EXPECT_EQ(Role().xo.sqqh, 1) << "exactly the cost is enough for a level";
    EXPECT_EQ(Dialog(), "需要20000个圣器碎片");
    Dismiss();
    // Material for far more than 1000 levels: the press stops at 1000 without a refusal.
    Role().xo.sqqh = 0;
    std::optional<core::Item> lots = services::Services().catalogue().GetItem("圣器碎片", 0);
    ASSERT_TRUE(lots);
    ASSERT_TRUE(services::Services().bag().AddItem(&*lots, true, 200000000, 1));
    Press(std::string(kVessel) + "/Strong");
    EXPECT_EQ(Role().xo.sqqh, 1000);
    EXPECT_EQ(Dialog(), "");
    EXPECT_GT(Count("圣器碎片"), 0);
    EXPECT_EQ(Text(std::string(kVessel) + "/Text"), "当前圣器总加成：攻击+2000%");
}

TEST_F(RealmUpgradePanelTest, InfusionNeedsEightPiecesAndStrictlyMoreStones) {
    OpenRole(
        [](core::Player& p) {
            for (int k = 0; k < 8; ++k) {
                p.equipmentlist[k].nickName = "青锋剑";
                p.equipmentlist[k].level = 299;
            }
            p.lingshi = 500;
        },
        {});
    ShowPage("SzZhuling");
    const std::string first = std::string(kInfusion) + "/Scroll View/Viewport/Content/Item0 (0)";
    EXPECT_EQ(Text(first + "/Button/Text"), "注灵");
    Press(first + "/Button");
    EXPECT_EQ(Dialog(), "注灵需要集齐8件对应的神装并且消耗500灵石");
    Press("Dialog/Return");
    EXPECT_EQ(Dialog(), Text(first + "/Text") +
                            "神装需要集齐<color=red>8/8</color>件对应的神装才可对其注灵\n"
                            "注灵需要消耗<color=red>500/500</color>灵石");
    EXPECT_FALSE(Role().xo.szZhuLing[0]);
    EXPECT_EQ(Role().LingShi(), 500);
    Dismiss();
    Role().lingshi = 501;
    Press(first + "/Button");
    Press("Dialog/Return");
    EXPECT_EQ(Dialog(), "注灵成功\n灵石-500\n攻防血增加3%");
    EXPECT_TRUE(Role().xo.szZhuLing[0]);
    EXPECT_EQ(Role().LingShi(), 1);
    EXPECT_EQ(Text(first + "/Button/Text"), "已注灵");
    EXPECT_FALSE(Pressable(first + "/Button"));
    Dismiss();
    // Infusion 25 needs level 1549: none of the pieces reaches it. (Its row lies below
    // the scrolled view, so its button's press is made on the panel.)
    auto* panel = driver->Resolve(kInfusion)->GetComponent<modes::SpiritInfusion>();
    ASSERT_NE(panel, nullptr);
    Role().lingshi = 100000;
    panel->Offer(25);
    Press("Dialog/Return");
    EXPECT_NE(Dialog().find("<color=red>0/8</color>"), std::string::npos) << Dialog();
    Dismiss();
    // Immortal-tier pieces count as level 1888.
    for (int k = 0; k < 8; ++k) Role().equipmentlist[k].nickName = "仙1阶长剑";
    panel->Offer(25);
    Press("Dialog/Return");
    EXPECT_EQ(Dialog(), "注灵成功\n灵石-38747\n攻防血增加3%");
    EXPECT_EQ(Role().LingShi(), 100000 - 38747);
    EXPECT_TRUE(Role().xo.szZhuLing[25]);
}

}  // namespace
}  // namespace startuptest
