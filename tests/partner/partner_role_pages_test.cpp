// The partner's job choice, rank, VIP and skill sub-pages and its settings panel on the
// game screen, pressed as a player presses them: the job change saved with the bag it spent
// from (the vouchers stay spent after a restart), the rank bought at exactly its prestige,
// the VIP balance tested again at the confirmation, the sign-in once a server date from the
// settings panel and from the blessing sub-page, the model switch, and the skills' upgrade
// and reorder.
#include <gtest/gtest.h>

#include <chrono>
#include <source_location>
#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/save/save_strings.hpp"
#include "data/services/game_services.hpp"
#include "partner/shell.hpp"
#include "tests/partner/partner_screen_fixture.hpp"

namespace startuptest {
namespace {

// A text that begins as expected.
void ExpectPrefix(const std::string& shown, const std::string& prefix,
                  std::source_location at = std::source_location::current()) {
    if (shown.rfind(prefix, 0) != 0)
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line()))
            << "\"" << shown << "\" does not begin with \"" << prefix << "\"";
}

class PartnerRolePagesTest : public PartnerScreenTest {
protected:
    // A stored role of level 80 with a partner of level 40 and its bag.
    core::Player Role(const std::vector<core::Item2>& stacks) {
        core::Player p = StoredRole(80);
        p.log.signlist = {"2024-01-01 08:00"};
        p.pc.nick = "伙伴甲";
        p.pc.level = 40;
        p.pc.created = true;
        p.pc.equipList.resize(12);
        p.pc.gemList.resize(12);
        p.bagLoad = core::BuildPartnerItemString(stacks);
        return p;
    }
    // The game closed and started again from its save file.
    void Restart() {
        driver.reset();
        rt.reset();
        core::LiveRole::Set(nullptr);
        services::Services().localSave().Reset();
        Open();
        driver->Seconds(3);
    }
    core::PlayerCopy& Live() { return *services::Services().partner().livePartner(); }
    int64_t Held(const char* id) {
        for (const core::Item2& s : services::Services().partner().bag()->itemlist)
            if (s.id == id) return s.count;
        return 0;
    }
    int64_t StoredVouchers() {
        std::shared_ptr<core::Player> stored = StoredNow();
        if (!stored) return -1;
        for (const core::Item2& s : core::ReadPartnerItemString(stored->bagLoad).list)
            if (s.id == "64106") return s.count;
        return 0;
    }
};

TEST_F(PartnerRolePagesTest, AJobChangeStaysWithItsSpentVouchersAfterARestart) {
    core::Player role = Role({Stack2("64106", "转职凭证", 3)});
    role.pc.jobQuality = 2;
    OpenWith(role);
    Press("DownFunction/Partner");
    // The voucher's use shows the panel by its node.
    services::Services().partner().ShowNode("OtherPanel/SelectJob");
    driver->Frames(1);
    ASSERT_TRUE(Active("Partner/OtherPanel/SelectJob"));
    Press("Partner/OtherPanel/SelectJob/AttackJob/BG");
    EXPECT_EQ(PartnerDialog(), "是否转职为 法师 \n转职成功后消耗2张转职凭证");
    Press("Partner/ShowTip/Sure");
    EXPECT_EQ(PartnerDialog(), "恭喜你转职成为 法师");
    EXPECT_FALSE(Active("Partner/OtherPanel/SelectJob"));
    EXPECT_EQ(Live().jobs, "法师");
    EXPECT_EQ(Held("64106"), 1);
    // Saved at once, record and bag together.
    EXPECT_EQ(StoredVouchers(), 1);

    Restart();
    EXPECT_EQ(Live().jobs, "法师");
    EXPECT_EQ(Held("64106"), 1);
    // One voucher is short of the two the change costs: refused, nothing changes.
    Press("DownFunction/Partner");
    services::Services().partner().ShowNode("OtherPanel/SelectJob");
    driver->Frames(1);
    Press("Partner/OtherPanel/SelectJob/HPJob");
    Press("Partner/ShowTip/Sure");
    EXPECT_EQ(PartnerDialog(), "缺少 转职凭证");
    EXPECT_EQ(Live().jobs, "法师");
    EXPECT_EQ(Held("64106"), 1);
    Press("Partner/ShowTip");
    EXPECT_TRUE(Active("Partner/OtherPanel/SelectJob"));
    Press("Partner/OtherPanel/SelectJob/Close");
    EXPECT_FALSE(Active("Partner/OtherPanel/SelectJob"));
}

TEST_F(PartnerRolePagesTest, TheRankIsBoughtAtExactlyItsPrestige) {
    core::Player role = Role({});
    role.pc.joblv = 1;
    role.pc.killdog = 1200;
    role.pc.killoff = 800;
    OpenWith(role);
    Press("DownFunction/Partner");
    Press("Partner/DownFunction/Role");
    Press("Partner/Role/TopFunction/Job");
    ASSERT_TRUE(Active("Partner/Role/JobPanel"));
    EXPECT_NE(Text("Partner/Role/JobPanel/Introduce/Text").find("\n2000/2000"), std::string::npos);
    ExpectPrefix(Text("Partner/Role/JobPanel/Left/Text"), "当前官职：从九品");
    const float attack = Live().attack;
    Press("Partner/Role/JobPanel/Upgrade");
    EXPECT_EQ(PartnerDialog(), "升级成功");
    Press("Partner/ShowTip");
    EXPECT_EQ(Live().joblv, 2);
    EXPECT_GT(Live().attack, attack);
    ExpectPrefix(Text("Partner/Role/JobPanel/Left/Text"), "当前官职：正九品");
    EXPECT_NE(Text("Partner/Role/JobPanel/Introduce/Text").find("\n2000/4000"), std::string::npos);
    std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pc.joblv, 2);
    Press("Partner/Role/JobPanel/Upgrade");
    EXPECT_EQ(PartnerDialog(), "你的威望不足\n击杀怪物和修炼都可获得威望");
    Press("Partner/ShowTip");
    Press("Partner/Role/JobPanel/Close");
    EXPECT_FALSE(Active("Partner/Role/JobPanel"));
}

TEST_F(PartnerRolePagesTest, TheVipBalanceIsTestedAgainAtTheConfirmation) {
    core::Player role = Role({});
    role.pc.lingshi = 1000000;
    OpenWith(role);
    Press("DownFunction/Partner");
    Press("Partner/DownFunction/Role");
    Press("Partner/Role/TopFunction/VIP");
    ASSERT_TRUE(Active("Partner/Role/VIPPanel"));
    ExpectPrefix(Text("Partner/Role/VIPPanel/GM/Text"), "当前冠名会员等级为：无");
    ExpectPrefix(Text("Partner/Role/VIPPanel/LS/Text"), "当前VB会员等级为Vip0");

    Press("Partner/Role/VIPPanel/Upgrade");
    EXPECT_EQ(PartnerDialog(), "是否花费1000000V币升级vip");
    // Spent while the question was open.
    Live().lingshi = 999999;
    Press("Partner/ShowTip/Sure");
    EXPECT_EQ(PartnerDialog(), "V币不足，升级下一级vip需要V币1000000");
    EXPECT_EQ(Live().vip, 0);
    EXPECT_EQ(Live().lingshi, 999999.0f);
    Press("Partner/ShowTip");

    Live().lingshi = 1000000;
    Press("Partner/Role/VIPPanel/Upgrade");
    Press("Partner/ShowTip/Sure");
    ExpectPrefix(PartnerDialog(), "升级成功，消耗V币*-");
    EXPECT_EQ(Live().vip, 1);
    EXPECT_EQ(Live().lingshi, 0.0f);
    ExpectPrefix(Text("Partner/Role/VIPPanel/LS/Text"), "当前VB会员等级为Vip1");
    std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pc.vip, 1);
}

TEST_F(PartnerRolePagesTest, TheSignInPaysOnceAServerDateFromBothItsButtons) {
    core::Player role = Role({});
    role.pc.log.goldCard = 3;
    role.pc.dayHitCount = 55;
    OpenWith(role);
    Press("DownFunction/Partner");
    // The settings door on the partner's top bar.
    Press("Partner/TopUI/Setting");
    ASSERT_TRUE(Active("Partner/SettingPanel"));
    EXPECT_EQ(Text("Partner/SettingPanel/Sign/Text"), "可签到");
    const std::size_t uploadsBefore = uploads.size();
    Press("Partner/SettingPanel/Sign");
    EXPECT_EQ(PartnerDialog(), "签到成功，获得V币*300000其中签到100000，黄金月卡200000");
    EXPECT_EQ(Text("Partner/SettingPanel/Sign/Text"), "已签到");
    EXPECT_EQ(Live().lingshi, 300000.0f);
    EXPECT_EQ(Live().log.goldCard, 2);
    EXPECT_EQ(Live().dayHitCount, 0);
    EXPECT_EQ(Live().signlist.back(), "2024/03/15");
    // A cloud save.
    EXPECT_GT(uploads.size(), uploadsBefore);
    Press("Partner/ShowTip");
    Press("Partner/SettingPanel/Sign");
    EXPECT_EQ(PartnerDialog(), "你已经签到过了");
    EXPECT_EQ(Live().lingshi, 300000.0f);
    Press("Partner/ShowTip");
    Press("Partner/SettingPanel/Close");

    // The blessing sub-page's button signs in too; a new server date 14 hours later pays.
    gameNow += std::chrono::hours(14);
    Live().dayHitCount = 9;
    Press("Partner/DownFunction/Role");
    Press("Partner/Role/TopFunction/ZhuFu");
    EXPECT_EQ(Text("Partner/Role/ZhuFuPanel/Sign/Text"), "可签到");
    Press("Partner/Role/ZhuFuPanel/Sign");
    EXPECT_EQ(PartnerDialog(), "签到成功，获得V币*300000其中签到100000，黄金月卡200000");
    EXPECT_EQ(Text("Partner/Role/ZhuFuPanel/Sign/Text"), "已签到");
    EXPECT_EQ(Live().signlist.back(), "2024/03/16");
    EXPECT_EQ(Live().dayHitCount, 0);
    EXPECT_EQ(Live().lingshi, 600000.0f);
    std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pc.signlist.back(), "2024/03/16");
}

TEST_F(PartnerRolePagesTest, TheModelSwitchHidesTheModelAndSavesIt) {
    OpenWith(Role({}));
    Press("DownFunction/Partner");
    ASSERT_TRUE(Live().log.showmode);
    Press("Partner/TopUI/Setting");
    Press("Partner/SettingPanel/BlackFix");
    EXPECT_NE(PartnerDialog().find("隐藏模型是唯一的解决办法"), std::string::npos);
    // Closing the question changes nothing.
    Press("Partner/ShowTip");
    EXPECT_TRUE(Live().log.showmode);
    Press("Partner/SettingPanel/BlackFix");
    Press("Partner/ShowTip/Sure");
    EXPECT_FALSE(Live().log.showmode);
    EXPECT_FALSE(Active("Partner/Role/RolePanle/RawImage"));
    EXPECT_FALSE(Active("Partner/Role/RolePanle/Camera"));
    std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->pc.log.showmode);
}

TEST_F(PartnerRolePagesTest, SkillsUpgradeWithTheirMaterialAndSwapSlots) {
    core::Player role = Role({Stack2("62131", "剑意残卷", 25)});
    role.pc.skilllist[0].id = "62101";
    role.pc.skilllist[4].id = "62102";
    role.pc.skilllist[4].level = 30;
    OpenWith(role);
    Press("DownFunction/Partner");
    Press("Partner/DownFunction/Role");
    Press("Partner/Role/TopFunction/Skill");
    ASSERT_TRUE(Active("Partner/Role/SkillPanel"));
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SkillGroup/Button_00/Text"), "Lv.1狂风剑法");
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SkillGroup/Button_01/Text"), "普通攻击");
    ExpectPrefix(Text("Partner/Role/SkillPanel/Introduce/Text"), "\nLv.1<color=orange>狂风剑法");
    // 10 then 20 of the 25: the second upgrade is short.
    Press("Partner/Role/SkillPanel/Introduce/Upgrade");
    EXPECT_EQ(Live().skilllist[0].level, 2);
    EXPECT_EQ(Held("62131"), 15);
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SkillGroup/Button_00/Text"), "Lv.2追风剑法");
    Press("Partner/Role/SkillPanel/Introduce/Upgrade");
    EXPECT_NE(PartnerDialog().find("*15/20"), std::string::npos) << PartnerDialog();
    EXPECT_EQ(Live().skilllist[0].level, 2);
    Press("Partner/ShowTip");
    // The sword skill moves from slot 0 to slot 3.
    Press("Partner/Role/SkillPanel/SkillGroup/Button_00");
    ASSERT_TRUE(Active("Partner/Role/SkillPanel/SelectSkill"));
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SelectSkill/SkillGroup/Button_04/Text"), "Lv.30天罚");
    Press("Partner/Role/SkillPanel/SelectSkill/SkillGroup/Button_03");
    EXPECT_FALSE(Active("Partner/Role/SkillPanel/SelectSkill"));
    EXPECT_EQ(Live().skilllist[3].id, "62101");
    EXPECT_EQ(Live().skilllist[3].level, 2);
    EXPECT_EQ(Live().skilllist[0].id, "0");
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SkillGroup/Button_03/Text"), "Lv.2追风剑法");
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SkillGroup/Button_00/Text"), "普通攻击");
    // 天罚 at 30 is full.
    Press("Partner/Role/SkillPanel/SkillGroup/Button_04");
    Press("Partner/Role/SkillPanel/SelectSkill/SkillGroup/Button_04");
    Press("Partner/Role/SkillPanel/Introduce/Upgrade");
    EXPECT_EQ(PartnerDialog(), "该技能已经达到满级");
    // Saved: the upgrade, and the sword skill's new place.
    std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pc.skilllist[3].id, "62101");
    EXPECT_EQ(stored->pc.skilllist[3].level, 2);
}

// The toast says the order changed: a restart straight after must find it changed, not
// wait for the next fight or the minute's save to write it.
TEST_F(PartnerRolePagesTest, AReorderStaysAfterARestart) {
    core::Player role = Role({});
    role.pc.skilllist[0].id = "62101";
    role.pc.skilllist[0].level = 7;
    role.pc.skilllist[2].id = "62102";
    OpenWith(role);
    Press("DownFunction/Partner");
    Press("Partner/DownFunction/Role");
    Press("Partner/Role/TopFunction/Skill");
    Press("Partner/Role/SkillPanel/SkillGroup/Button_00");
    Press("Partner/Role/SkillPanel/SelectSkill/SkillGroup/Button_02");
    ASSERT_EQ(Live().skilllist[2].id, "62101");

    Restart();
    EXPECT_EQ(Live().skilllist[0].id, "62102");
    EXPECT_EQ(Live().skilllist[2].id, "62101");
    EXPECT_EQ(Live().skilllist[2].level, 7);
    Press("DownFunction/Partner");
    Press("Partner/DownFunction/Role");
    Press("Partner/Role/TopFunction/Skill");
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SkillGroup/Button_00/Text"), "Lv.1天罚");
    EXPECT_EQ(Text("Partner/Role/SkillPanel/SkillGroup/Button_02/Text").rfind("Lv.7", 0), 0u);
}

}  // namespace
}  // namespace startuptest
