// The partner's gem panel and conversion panel on the game screen, pressed through the
// headless driver: the gem panel over the worn sword's slot as the detail view's gem gate
// opens it, its rows at level 150, the list of seven, the evil-gem sockets' toast, set,
// change, remove, the one-key buttons and the two ways back; the conversion panel as the
// charm's use shows it, its list, the two target kinds, the confirmation, the charm
// running out and the way back to the bag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/save/save_strings.hpp"
#include "data/services/game_services.hpp"
#include "partner/gem_change.hpp"
#include "partner/gem_sockets.hpp"
#include "partner/shell.hpp"
#include "tests/partner/partner_screen_fixture.hpp"

namespace startuptest {
namespace {

core::Item2 Gem(const std::string& id, const std::string& nick, const std::string& small,
                int32_t price, int64_t count) {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = 3;
    s.LSprice = price;
    s.att = price / 100;
    s.bigType = "宝石";
    s.smallType = small;
    return s;
}

class PartnerGemPanelTest : public PartnerScreenTest {
protected:
    // A level-75 role whose level-150 partner wears a sword with a gem in socket 1, and
    // a bag of gems (nine of the three kinds, two evil ones) and two charms.
    core::Player Role() {
        core::Player p = StoredRole(75);
        p.log.signlist = {"2024-01-01 08:00"};
        p.pc.nick = "伙伴甲";
        p.pc.level = 150;
        p.pc.created = true;
        p.pc.equipList.resize(12);
        p.pc.gemList.resize(12);
        core::Equipment2 sword;
        sword.id = "E1";
        sword.area = "长剑";
        sword.nick = "精钢长剑";
        sword.quality = 3;
        sword.icon = "110";
        p.pc.equipList[0] = sword;
        p.pc.gemList[0].gem1id = "90102";
        p.pc.gemList[0].gem1att = 52;
        std::vector<core::Item2> stacks = {
            Gem("90101", "一级攻击宝石", "攻击宝石", 2000, 2),
            Gem("90205", "五级防御宝石", "防御宝石", 160000, 5),
            Gem("90303", "三级生命宝石", "生命宝石", 18000, 1),
            Gem("90104", "四级攻击宝石", "攻击宝石", 54000, 1),
            Gem("90202", "二级防御宝石", "防御宝石", 6000, 1),
            Gem("90306", "六级生命宝石", "生命宝石", 490000, 1),
            Gem("90107", "七级攻击宝石", "攻击宝石", 1500000, 1),
            Gem("90208", "八级防御宝石", "防御宝石", 4400000, 1),
            Gem("90309", "九级生命宝石", "生命宝石", 13000000, 1),
            Gem("90701", "一级邪魔宝石", "邪魔宝石", 2000, 1),
            Gem("90703", "三级邪魔宝石", "邪魔宝石", 18000, 1),
        };
        core::Item2 charm;
        charm.id = "70201";
        charm.nick = "宝石转换符";
        charm.count = 2;
        charm.quality = 3;
        charm.bigType = "道具";
        charm.smallType = "宝石转换";
        stacks.push_back(charm);
        p.bagLoad = core::BuildPartnerItemString(stacks);
        return p;
    }
    void OpenGame() {
        OpenWith(Role());
        Press("DownFunction/Partner");
    }
    std::string LastChat() {
        auto* chat = driver->Resolve("Partner/Fight/Chat")->GetComponent<partner::PartnerChat>();
        return chat && chat->Lines() ? chat->Texts().back() : "";
    }
    int64_t Held(const std::string& id) {
        const core::Item2* s = nullptr;
        for (const core::Item2& it : services::Services().partner().bag()->itemlist)
            if (it.id == id) s = &it;
        return s ? s->count : 0;
    }
    core::GemStone2& Sword() { return services::Services().partner().livePartner()->gemList[0]; }
    // The worn sword's detail view, then its gem panel as the gem gate opens it.
    void OpenGemPanel() {
        Press("Partner/DownFunction/Role");
        Press("Partner/Role/RolePanle/Equipment/Equipment_00/ButtonNoText");
        ASSERT_TRUE(Active("Partner/ShowEquipment"));
        auto* panel = driver->Resolve("Partner/ShowEquipment/GemPanel")
                          ->GetComponent<partner::GemSocketPanel>();
        ASSERT_NE(panel, nullptr);
        panel->Init();
        driver->Frames(1);
        ASSERT_TRUE(Active("Partner/ShowEquipment/GemPanel"));
    }
    static std::string Row(int k) {
        return "Partner/ShowEquipment/GemPanel/Panel/Gem_0" + std::to_string(k);
    }
    static std::string Choice(int i) {
        return "Partner/ShowEquipment/GemPanel/Panel/SelectGem/Button_0" + std::to_string(i);
    }
};

TEST_F(PartnerGemPanelTest, TheSocketsOfTheWornSlotAreSetChangedAndRemoved) {
    OpenGame();
    OpenGemPanel();
    // Level 150: socket 1 holds a gem, 2 to 7 are open, 8 and 9 name their levels.
    EXPECT_TRUE(Active(Row(1) + "/Remove"));
    EXPECT_TRUE(Active(Row(1) + "/Change"));
    EXPECT_FALSE(Active(Row(1) + "/Set"));
    EXPECT_NE(Text(Row(1) + "/Text_03").find("二级攻击宝石"), std::string::npos);
    for (int k = 2; k <= 7; ++k) {
        EXPECT_TRUE(Active(Row(k) + "/Set")) << k;
        EXPECT_EQ(Text(Row(k) + "/Text_03"), "点击镶嵌宝石") << k;
    }
    EXPECT_EQ(Text(Row(8) + "/Text_03"), "200级开放");
    EXPECT_EQ(Text(Row(9) + "/Text_03"), "255级开放");
    EXPECT_FALSE(Active(Row(8) + "/Set") || Active(Row(8) + "/Remove"));

    // Socket 2's list: the seven dearest of the eleven gems.
    Press(Row(2) + "/Set");
    ASSERT_TRUE(Active("Partner/ShowEquipment/GemPanel/Panel/SelectGem"));
    const char* dearest[] = {"九级生命宝石", "八级防御宝石", "七级攻击宝石", "六级生命宝石",
                             "五级防御宝石", "四级攻击宝石", "三级生命宝石"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(Active(Choice(i))) << i;
        EXPECT_NE(Text(Choice(i) + "/Text").find(dearest[i]), std::string::npos)
            << i << ": " << Text(Choice(i) + "/Text");
    }
    Press(Choice(0));
    EXPECT_FALSE(Active("Partner/ShowEquipment/GemPanel/Panel/SelectGem"));
    EXPECT_EQ(Sword().gem2id, "90309");
    EXPECT_EQ(Held("90309"), 0);
    EXPECT_TRUE(Active(Row(2) + "/Change"));
    EXPECT_NE(Text(Row(2) + "/Text_03").find("九级生命宝石"), std::string::npos);

    // Socket 7 lists only the evil gems, and says so.
    Press(Row(7) + "/Set");
    EXPECT_NE(LastChat().find("宝石孔7、8、9只能镶嵌邪魔宝石"), std::string::npos) << LastChat();
    EXPECT_NE(Text(Choice(0) + "/Text").find("三级邪魔宝石"), std::string::npos);
    EXPECT_NE(Text(Choice(1) + "/Text").find("一级邪魔宝石"), std::string::npos);
    EXPECT_FALSE(Active(Choice(2)));
    // "Return" closes the list first, then the panel.
    Press("Partner/ShowEquipment/GemPanel/Return");
    EXPECT_FALSE(Active("Partner/ShowEquipment/GemPanel/Panel/SelectGem"));
    EXPECT_TRUE(Active("Partner/ShowEquipment/GemPanel"));

    // Change socket 1: the old gem comes back, the new one goes in.
    Press(Row(1) + "/Change");
    Press(Choice(0));  // now the eight-level defence gem is the dearest
    EXPECT_EQ(Sword().gem1id, "90208");
    EXPECT_EQ(Held("90102"), 1);
    EXPECT_EQ(Held("90208"), 0);

    // Remove it again.
    Press(Row(1) + "/Remove");
    EXPECT_EQ(Sword().gem1id, "0");
    EXPECT_EQ(Held("90208"), 1);
    EXPECT_TRUE(Active(Row(1) + "/Set"));

    // One-key set: sockets 1, 3 to 6 and 7 (an evil gem) filled; 8 and 9 stay closed.
    const float maxHp = services::Services().partner().livePartner()->maxHp;
    Press("Partner/ShowEquipment/GemPanel/OneKeySet");
    for (int k = 1; k <= 7; ++k) EXPECT_NE(Sword().GemId(k), "0") << k;
    EXPECT_EQ(Sword().gem7id, "90703");
    EXPECT_EQ(Sword().gem8id, "0");
    EXPECT_TRUE(services::Services().partner().bag()->save);
    // The sheet counts the sockets (socket 4 took the six-level hit-point gem).
    EXPECT_GT(services::Services().partner().livePartner()->maxHp, maxHp);

    // The batch was saved: the stored role holds the sockets and the smaller bag.
    const data::SaveFileResult read = services::Services().localSave().ReadGame(false);
    ASSERT_TRUE(read.ok) << read.error;
    auto role = core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(role.ok && role.value) << role.error;
    ASSERT_FALSE(role.value->pc.gemList.empty());
    EXPECT_EQ(role.value->pc.gemList[0].gem7id, "90703");

    // One-key remove: all seven open sockets back into the bag.
    Press("Partner/ShowEquipment/GemPanel/OneKeyRemove");
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(Sword().GemId(k), "0") << k;
    EXPECT_EQ(Held("90309"), 1);
    EXPECT_EQ(Held("90703"), 1);

    // "Return" with no list shown closes the panel; the detail view stays.
    Press("Partner/ShowEquipment/GemPanel/Return");
    EXPECT_FALSE(Active("Partner/ShowEquipment/GemPanel"));
    EXPECT_TRUE(Active("Partner/ShowEquipment"));
}

TEST_F(PartnerGemPanelTest, TheConversionPanelTurnsOneGemAChargeAndGoesBackToTheBag) {
    OpenGame();
    // The charm's use shows the panel by its node.
    services::Services().partner().ShowNode("OtherPanel/GemChange");
    driver->Frames(1);
    const std::string panel = "Partner/OtherPanel/GemChange";
    ASSERT_TRUE(Active(panel));
    EXPECT_EQ(Text(panel + "/Text"), "请选择要转换的宝石");
    EXPECT_FALSE(Active(panel + "/Attack") || Active(panel + "/Defence") || Active(panel + "/HP"));
    // The nine convertible gems in bag order; the evil gems and the charm are not listed.
    EXPECT_NE(Text(panel + "/SelectPanel/Button (1)/Text").find("五级防御宝石"), std::string::npos);
    EXPECT_TRUE(Active(panel + "/SelectPanel/Button (8)"));
    EXPECT_FALSE(Active(panel + "/SelectPanel/Button (9)"));

    Press(panel + "/SelectPanel/Button (1)");
    EXPECT_FALSE(Active(panel + "/SelectPanel"));
    EXPECT_FALSE(Active(panel + "/Defence"));
    EXPECT_EQ(Text(panel + "/Attack/Text"), "防御宝石转换为攻击宝石");
    EXPECT_EQ(Text(panel + "/HP/Text"), "防御宝石转换为生命宝石");
    EXPECT_EQ(Text(panel + "/Text"), "点击转换可转换为对应的宝石\n并消耗一张宝石转换符");

    // Two charms: two conversions, then the charm message.
    for (int i = 0; i < 2; ++i) {
        Press(panel + "/Attack");
        EXPECT_NE(PartnerDialog().find("是否将"), std::string::npos) << PartnerDialog();
        Press("Partner/ShowTip/Sure");
    }
    EXPECT_EQ(Held("90205"), 3);
    EXPECT_EQ(Held("90105"), 2);
    EXPECT_EQ(Held("70201"), 0);
    Press(panel + "/HP");
    Press("Partner/ShowTip/Sure");
    EXPECT_EQ(PartnerDialog(), "转换宝石需要消耗一张<color=red>宝石转换符</color>");
    EXPECT_EQ(Held("90205"), 3);
    EXPECT_EQ(Held("90305"), 0);
    Press("Partner/ShowTip");

    // "Return": the panel goes and the bag's door answers (the bag page is its own).
    Press(panel + "/Return");
    EXPECT_FALSE(Active(panel));
    if (services::Panel* bag = services::Services().panels().Find("Partner/Bag");
        bag && bag->NotBuilt()) {
        EXPECT_EQ(PartnerDialog(), "尚未开放");
        Press("Partner/ShowTip");
    } else {
        EXPECT_TRUE(Active("Partner/Bag"));
    }
    // Shown again, it is back at its list.
    services::Services().partner().ShowNode("OtherPanel/GemChange");
    driver->Frames(1);
    EXPECT_TRUE(Active(panel + "/SelectPanel"));
    EXPECT_FALSE(Active(panel + "/Attack"));
    EXPECT_EQ(Text(panel + "/Text"), "请选择要转换的宝石");
}

}  // namespace
}  // namespace startuptest
