// The partner's offline earnings, cave abode and shop on the game screen, pressed as a
// player presses them: the earnings on the first visit of the role tab with the server
// time from the cloud service (an error reply grants nothing and leaves the clock), the
// abode's treasure, job advancement (saved with the bag: a restart finds the vouchers
// spent), gem merge, and the shop's tabs, detail view and purchases.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/save/save_strings.hpp"
#include "data/services/game_services.hpp"
#include "partner/bag.hpp"
#include "partner/offline.hpp"
#include "partner/shell.hpp"
#include "tests/partner/partner_screen_fixture.hpp"

namespace startuptest {
namespace {

// 2024-03-15 10:00:00 on the game clock, in server seconds.
constexpr int32_t kServerNow = 1710468000;

core::Item2 Stack2(const std::string& id, const std::string& nick, int64_t count,
                   const std::string& bigType = "材料") {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = 4;
    s.bigType = bigType;
    return s;
}

class PartnerAbodeTest : public PartnerScreenTest {
protected:
    void SetUp() override {
        PartnerScreenTest::SetUp();
        // The server's answer to a time request, given when the test lets it come.
        game->cloud->FetchServerTimeFn =
            [this](std::function<void(const services::Cloud::ServerTime&)> done) {
                ++timeRequests;
                pending = std::move(done);
                return true;
            };
    }
    void Answer(const services::Cloud::ServerTime& t) {
        ASSERT_TRUE(pending);
        auto done = std::move(pending);
        pending = nullptr;
        done(t);
        driver->Frames(1);
    }
    // A stored role of level 80 whose partner of level 160 is a mage of one advancement
    // with its treasure, hanging up on the first map's first monster, last collected
    // ten hours and a bit ago; its bag holds vouchers, gems and treasure material.
    core::Player Role() {
        core::Player p = StoredRole(80);
        p.log.signlist = {"2024-01-01 08:00"};
        p.pc.nick = "伙伴甲";
        p.pc.level = 160;
        p.pc.maxExp = 1e9f;
        p.pc.created = true;
        p.pc.jobs = "法师";
        p.pc.jobQuality = 1;
        p.pc.lingshi = 100000;
        p.pc.autoMapBattle = 5000001;
        p.pc.log.closedTime = kServerNow - 40000;
        p.pc.log.drop = 0;
        p.pc.equipList.resize(12);
        p.pc.gemList.resize(12);
        p.pc.equipList[11].id = "A1";
        p.pc.equipList[11].area = "法宝";
        p.pc.equipList[11].nick = "玄光镜·一重";
        p.pc.equipList[11].level = 1;
        p.pc.equipList[11].icon = "F110";
        p.bagLoad = core::BuildPartnerItemString(std::vector<core::Item2>{
            Stack2("64106", "转职凭证", 5, "道具"), Stack2("70101", "九天魔晶", 40),
            Stack2("90103", "三级攻击宝石", 8, "宝石"),
            Stack2("90203", "三级防御宝石", 2, "宝石")});
        return p;
    }
    // Opens the stored role and enters the partner.
    void Enter(const core::Player& p) {
        OpenWith(p);
        Press("DownFunction/Partner");
    }
    void CloseDialog() {
        Press("Partner/ShowTip");
        EXPECT_EQ(PartnerDialog(), "");
    }
    core::PlayerCopy& Live() { return *services::Services().partner().livePartner(); }
    int64_t Held(const std::string& id) {
        const core::Item2* s = partner::GetBagItem(*services::Services().partner().bag(), id);
        return s ? s->count : 0;
    }
    // The stored role as a restart reads it.
    core::Player Stored() {
        const data::SaveFileResult read = services::Services().localSave().ReadGame(false);
        EXPECT_TRUE(read.ok) << read.error;
        auto role = core::ReadRoleString(services::Services().localSave().player);
        EXPECT_TRUE(role.ok && role.value) << role.error;
        return role.value ? *role.value : core::Player{};
    }
    static int64_t StoredCount(const core::Player& p, const std::string& id) {
        for (const core::Item2& s : core::ReadPartnerItemString(p.bagLoad).list)
            if (s.id == id) return s.count;
        return 0;
    }
    bool ClosedPressable() {
        engine::Node* n = driver->Resolve("Partner/Other/DongFuPanel/Closed");
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->interactable;
    }

    int timeRequests = 0;
    std::function<void(const services::Cloud::ServerTime&)> pending;
};

TEST_F(PartnerAbodeTest, TheFirstVisitOfTheRoleTabCollectsTheCappedAbsence) {
    Enter(Role());
    EXPECT_EQ(timeRequests, 0);
    Press("Partner/DownFunction/Role");
    ASSERT_EQ(timeRequests, 1);
    const float lingshi = Live().lingshi;
    Answer({kServerNow, ""});
    // 40000 s away, 36000 s count: 5142 kills of the first monster.
    EXPECT_EQ(Live().killoff, 5142);
    EXPECT_EQ(Live().log.closedTime, kServerNow);
    EXPECT_GT(Live().lingshi, lingshi);
    EXPECT_NE(PartnerDialog().find("修炼结束！历时10小时0分钟，共击杀5142只妖兽"),
              std::string::npos)
        << PartnerDialog();
    EXPECT_TRUE(ClosedPressable());
    // Saved with the record.
    EXPECT_EQ(Stored().pc.log.closedTime, kServerNow);
    EXPECT_EQ(Stored().pc.killoff, 5142);
    CloseDialog();

    // Once per game screen: the role tab again asks nothing.
    Press("Partner/DownFunction/Fight");
    Press("Partner/DownFunction/Role");
    EXPECT_EQ(timeRequests, 1);

    // The cave abode's button asks again; two minutes later the absence is too short.
    Press("Partner/DownFunction/Other");
    Press("Partner/Other/DongFuPanel/Closed");
    ASSERT_EQ(timeRequests, 2);
    Answer({kServerNow + 120, ""});
    EXPECT_EQ(PartnerDialog(), partner::kShortAbsenceTip);
    EXPECT_EQ(Live().log.closedTime, kServerNow);
    EXPECT_EQ(Live().killoff, 5142);
}

TEST_F(PartnerAbodeTest, AnErrorReplyGrantsNothingAndKeepsTheAbsence) {
    const core::Player role = Role();
    Enter(role);
    Press("Partner/DownFunction/Role");
    const float lingshi = Live().lingshi;
    Answer({std::nullopt, "服务器时间读取失败（500）"});
    EXPECT_EQ(PartnerDialog(), "服务器时间读取失败（500）");
    EXPECT_EQ(Live().log.closedTime, role.pc.log.closedTime);
    EXPECT_EQ(Live().killoff, 0);
    EXPECT_EQ(Live().lingshi, lingshi);
    EXPECT_FALSE(ClosedPressable());
}

TEST_F(PartnerAbodeTest, WithoutACloudServiceTheChatSaysNothingWasCollected) {
    game->cloud->FetchServerTimeFn = [](std::function<void(const services::Cloud::ServerTime&)>) {
        return false;
    };
    const core::Player role = Role();
    Enter(role);
    Press("Partner/DownFunction/Role");
    EXPECT_EQ(PartnerDialog(), "");
    EXPECT_EQ(Live().log.closedTime, role.pc.log.closedTime);
    auto* chat = driver->Resolve("Partner/Fight/Chat")->GetComponent<partner::PartnerChat>();
    ASSERT_NE(chat, nullptr);
    EXPECT_NE(chat->Texts().back().find("离线收益需要连接服务器"), std::string::npos);
}

TEST_F(PartnerAbodeTest, AJobAdvancementIsSavedWithTheSpentVouchers) {
    Enter(Role());
    Press("Partner/DownFunction/Other");
    ASSERT_TRUE(Active("Partner/Other/DongFuPanel"));
    Press("Partner/Other/DongFuPanel/JobChange");
    EXPECT_EQ(PartnerDialog(), "法师 职业进阶，需要消耗转职凭证*2\n龙语者消耗三倍");
    Press("Partner/ShowTip/Sure");
    EXPECT_EQ(Live().jobQuality, 2);
    EXPECT_EQ(Held("64106"), 3);
    EXPECT_EQ(PartnerDialog(), "恭喜你进阶成为 " + Live().GetJobStr(false));
    // A restart reads the advancement and the three vouchers left, never the five.
    core::Player stored = Stored();
    EXPECT_EQ(stored.pc.jobQuality, 2);
    EXPECT_EQ(StoredCount(stored, "64106"), 3);

    // The next advancement needs level 200: refused, nothing spent.
    CloseDialog();
    Press("Partner/Other/DongFuPanel/JobChange");
    EXPECT_EQ(PartnerDialog(), "第2次职业进阶，需要伙伴等级达到200级");
    EXPECT_EQ(Held("64106"), 3);

    // The restart itself: the game screen again from the file.
    driver.reset();
    rt.reset();
    core::LiveRole::Set(nullptr);
    Open();
    driver->Seconds(3);
    ASSERT_NE(services::Services().partner().livePartner(), nullptr);
    EXPECT_EQ(Live().jobQuality, 2);
    EXPECT_EQ(Held("64106"), 3);
}

TEST_F(PartnerAbodeTest, TheTreasureLevelsUpAndGemsMerge) {
    Enter(Role());
    Press("Partner/DownFunction/Other");
    Press("Partner/Other/DongFuPanel/ArtifactLV");
    EXPECT_EQ(Live().equipList[11].level, 2);
    EXPECT_EQ(Live().equipList[11].nick, "玄光镜·二重");
    EXPECT_EQ(Held("70101"), 40 - 11);
    EXPECT_EQ(Stored().pc.equipList[11].level, 2);

    Press("Partner/Other/GemMerge/Button_02");
    EXPECT_EQ(Held("90104"), 2);
    EXPECT_EQ(Held("90103"), 2);
    EXPECT_EQ(Held("90203"), 2);
    EXPECT_EQ(PartnerDialog(), "");
    EXPECT_EQ(StoredCount(Stored(), "90104"), 2);
    Press("Partner/Other/GemMerge/Button_00");
    EXPECT_EQ(PartnerDialog(), "三个同等级同类型的宝石\n可合成更高级的宝石");
}

TEST_F(PartnerAbodeTest, TheShopSellsForVCoinsAndRefusesWhatTheyCannotPay) {
    Enter(Role());
    Press("Partner/DownFunction/Other");
    EXPECT_FALSE(Active("Partner/Other/LSShop"));
    Press("Partner/Other/DongFuPanel/Shop");
    ASSERT_TRUE(Active("Partner/Other/LSShop"));
    // The "Prop" tab of a partner of level 160: the first cell is the enhancement stone.
    EXPECT_TRUE(Active("Partner/Other/LSShop/PropGroup/Prop0"));
    EXPECT_NE(Text("Partner/Other/LSShop/PropGroup/Prop0/Nick").find("强化石"), std::string::npos);
    Press("Partner/Other/LSShop/PropGroup/Prop0/Icon");
    ASSERT_TRUE(Active("Partner/Other/LSShop/ShowShopItem"));
    EXPECT_EQ(Text("Partner/Other/LSShop/ShowShopItem/Price"), "2万V币");
    EXPECT_EQ(Text("Partner/Other/LSShop/ShowShopItem/Content"), "强化装备的必要材料");
    Press("Partner/Other/LSShop/ShowShopItem/BuyOne");
    EXPECT_EQ(Held("50101"), 1);
    EXPECT_FLOAT_EQ(Live().lingshi, 80000);
    // Ten cost 200000: refused, nothing spent or given.
    Press("Partner/Other/LSShop/ShowShopItem/BuyTen");
    EXPECT_EQ(PartnerDialog(), "你需要去找一些宝藏或者打败一些怪物，以赚取更多的财富。");
    EXPECT_EQ(Held("50101"), 1);
    EXPECT_FLOAT_EQ(Live().lingshi, 80000);
    EXPECT_EQ(StoredCount(Stored(), "50101"), 1);
    CloseDialog();

    // The gem tab shows the gems only; one stock page: no next page.
    Press("Partner/Other/LSShop/ShowShopItem/Close");
    Press("Partner/Other/LSShop/TopFunction/Gem");
    EXPECT_NE(Text("Partner/Other/LSShop/PropGroup/Prop0/Nick").find("宝石"), std::string::npos);
    Press("Partner/Other/LSShop/DownPage");
    EXPECT_NE(Text("Partner/Other/LSShop/PropGroup/Prop0/Nick").find("宝石"), std::string::npos);
    // The way out, and the tab hides the shop again.
    Press("Partner/Other/LSShop/Close");
    EXPECT_FALSE(Active("Partner/Other/LSShop"));
    Press("Partner/Other/DongFuPanel/Shop");
    Press("Partner/DownFunction/Fight");
    Press("Partner/DownFunction/Other");
    EXPECT_FALSE(Active("Partner/Other/LSShop"));
}

}  // namespace
}  // namespace startuptest
