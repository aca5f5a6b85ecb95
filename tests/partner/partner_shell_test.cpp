// The partner shell on the game screen, reached as a player reaches it: the level-70
// gate of the Partner tab, the start-up 2 s after the first save (the stored partner and
// its bag read back, a piece that does not read skipped, told and kept), the way out, a
// tab whose page is not built, the main save that packs the partner bag, and the new
// partner made only by its marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/save/save_strings.hpp"
#include "data/services/game_services.hpp"
#include "partner/shell.hpp"
#include "tests/partner/partner_screen_fixture.hpp"

namespace startuptest {
namespace {

class PartnerShellTest : public PartnerScreenTest {
protected:
    // A stored role of `level` with a partner of level 12 named "伙伴甲" and its bag:
    // two pieces, a piece that does not read between them, and one stack.
    core::Player Role(float level) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        p.pc.nick = "伙伴甲";
        p.pc.level = 12;
        p.pc.equipList.resize(12);
        p.pc.gemList.resize(12);
        core::Equipment2 a;
        a.id = "E1";
        a.area = "长剑";
        a.nick = "精钢长剑";
        core::Equipment2 b = a;
        b.id = "E2";
        b.area = "战靴";
        b.nick = "黄金战靴";
        p.equipmentLoad = core::EncryptionCode::CompressString(
            core::ToJson(a) + "#" + R"({"id":"E9","area":"短裤","level":"x"})" + "#" +
            core::ToJson(b) + "#");
        p.bagLoad =
            core::BuildPartnerItemString(std::vector<core::Item2>{Stack2("70101", "九天魔晶", 40)});
        return p;
    }

    // A level-75 role whose partner has five maps open, on the partner's fight page.
    partner::PartnerBattle* OpenOnTheLastMap() {
        core::Player p = Role(75);
        p.pc.normalLV = 5000021;
        p.pc.autoMapBattle = 5000020;
        OpenWith(p);
        Press("DownFunction/Partner");
        return services::Services().Live<partner::PartnerBattle>();
    }
};

TEST_F(PartnerShellTest, BelowLevel70TheTabAnswersWithItsDialog) {
    OpenWith(Role(69.5f));
    Press("DownFunction/Partner");
    EXPECT_EQ(Dialog(), "70级开放伙伴");
    EXPECT_FALSE(Active("Partner"));
}

TEST_F(PartnerShellTest, AtLevel70ThePartnerOpensWithItsRecordAndBag) {
    OpenWith(Role(70));
    // Started during the warm-up, and off again.
    ASSERT_NE(Hub(), nullptr);
    EXPECT_FALSE(Active("Partner"));
    services::Partner& face = services::Services().partner();
    ASSERT_NE(face.livePartner(), nullptr);
    ASSERT_NE(face.bag(), nullptr);
    EXPECT_EQ(face.livePartner()->level, 12);
    // The piece that does not read is skipped and told; the two others load.
    ASSERT_EQ(face.bag()->equipmentlist.size(), 2u);
    EXPECT_EQ(face.bag()->equipmentlist[1].id, "E2");
    ASSERT_EQ(Hub()->loadReport().size(), 1u);
    EXPECT_NE(Hub()->loadReport()[0].find("piece 2"), std::string::npos);
    ASSERT_EQ(face.bag()->itemlist.size(), 1u);
    EXPECT_EQ(face.bag()->itemlist[0].count, 40);

    Press("DownFunction/Partner");
    EXPECT_TRUE(Active("Partner"));
    EXPECT_TRUE(Active("Partner/Fight"));
    EXPECT_FALSE(Active("Partner/Role"));
    // The entry gives the partner the role's current name.
    EXPECT_EQ(face.livePartner()->nick, "老玩家");
    EXPECT_NE(Text("Partner/TopUI/Nick").find("Lv.12 老玩家"), std::string::npos)
        << Text("Partner/TopUI/Nick");
    // The main game's speed-up is refused while the partner root is live.
    ui().SetTime(3);
    EXPECT_EQ(Dialog(), "伙伴战斗时无法使用神行");
    Dismiss();

    // A tab whose page is not built says so in one line; the screen stays.
    Press("Partner/DownFunction/Gang");
    EXPECT_EQ(PartnerDialog(), "尚未开放");
    EXPECT_TRUE(Active("Partner/Fight"));
    Press("Partner/ShowTip");
    EXPECT_EQ(PartnerDialog(), "");

    // The way out: the root moves clear of the screen and the main tabs take presses.
    Press("Partner/Fight/Return");
    engine::Node* root = driver->Resolve("Partner");
    ASSERT_NE(root, nullptr);
    EXPECT_LE(root->localPosition.x, -1000);
    Press("DownFunction/Fight");
    EXPECT_TRUE(Active("Fight"));
}

TEST_F(PartnerShellTest, EveryMainSavePacksThePartnerBagAndKeepsWhatDidNotRead) {
    OpenWith(Role(80));
    services::Partner& face = services::Services().partner();
    ASSERT_NE(face.bag(), nullptr);
    Press("DownFunction/Partner");
    EXPECT_TRUE(face.AddItem(Stack2("50101", "强化石", 3), 3));
    // Spending more than the stack holds is refused and the caller can tell.
    EXPECT_FALSE(face.AddItem(Stack2("70101", "九天魔晶", 0), -41));
    EXPECT_EQ(face.bag()->itemlist[0].count, 40);
    EXPECT_EQ(PartnerDialog(), "数量不足");

    // A main save, not the partner's: the strings go with the record.
    services::Services().saves().SaveGame(false);
    const data::SaveFileResult read = services::Services().localSave().ReadGame(false);
    ASSERT_TRUE(read.ok) << read.error;
    auto role = core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(role.ok && role.value) << role.error;
    core::PartnerListRead<core::Item2> stacks = core::ReadPartnerItemString(role.value->bagLoad);
    ASSERT_EQ(stacks.list.size(), 2u);
    EXPECT_EQ(stacks.list[1].id, "50101");
    core::PartnerListRead<core::Equipment2> pieces =
        core::ReadPartnerEquipmentString(role.value->equipmentLoad);
    EXPECT_EQ(pieces.list.size(), 2u);
    ASSERT_EQ(pieces.kept.size(), 1u);
    EXPECT_NE(pieces.kept[0].find("E9"), std::string::npos);
    EXPECT_TRUE(role.value->pc.created);
}

TEST_F(PartnerShellTest, APartnerIsNewOnlyByItsMarker) {
    // Made before the marker existed, with an empty name: its bag stays.
    core::Player kept = Role(75);
    kept.pc.nick = "";
    OpenWith(kept);
    services::Partner& face = services::Services().partner();
    ASSERT_NE(face.livePartner(), nullptr);
    EXPECT_EQ(face.livePartner()->level, 12);
    EXPECT_EQ(face.bag()->itemlist.size(), 1u);
}

TEST_F(PartnerShellTest, ARoleWithoutAPartnerGetsANewOne) {
    core::Player fresh = StoredRole(75);
    fresh.log.signlist = {"2024-01-01 08:00"};
    fresh.bagLoad =
        core::BuildPartnerItemString(std::vector<core::Item2>{Stack2("70101", "九天魔晶", 9)});
    OpenWith(fresh);
    services::Partner& face = services::Services().partner();
    ASSERT_NE(face.livePartner(), nullptr);
    EXPECT_TRUE(face.livePartner()->created);
    EXPECT_EQ(face.livePartner()->nick, "老玩家");
    EXPECT_EQ(face.livePartner()->equipList.size(), 12u);
    // A new partner starts with an empty bag, whatever the strings held.
    EXPECT_TRUE(face.bag()->itemlist.empty());
}

TEST_F(PartnerShellTest, DialogsChatAndToastsKeepTheirBounds) {
    OpenWith(Role(70));
    Press("DownFunction/Partner");
    partner::PartnerHub* hub = Hub();
    ASSERT_NE(hub, nullptr);
    for (int i = 1; i <= 11; ++i) hub->ShowTip("第" + std::to_string(i) + "条", true, false);
    EXPECT_EQ(hub->keptDialogs(), 11u);
    // The twelfth finds eleven kept: the five oldest go, six stay beside the new one.
    hub->ShowTip("第12条", true, false);
    EXPECT_EQ(hub->keptDialogs(), 7u);
    EXPECT_EQ(PartnerDialog(), "第12条");
    // A notice waits for its "Sure": the dialog's own button is off.
    engine::Node* notice = hub->ShowTip("公告", false, true);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->GetComponent<engine::Button>()->interactable);
    EXPECT_EQ(notice->Find("Sure")->localPosition.y, -199);
    // "Sure" closes it by hiding it: it stays kept for the cap to reclaim.
    ASSERT_TRUE(notice->Find("Sure")->GetComponent<engine::Button>()->Press());
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_FALSE(notice->IsDestroyed());
    EXPECT_EQ(hub->keptDialogs(), 8u);
    // Server errors read as fixed messages.
    hub->ShowTip("HTTP/1.1 500 Internal Server Error", true, false);
    EXPECT_EQ(PartnerDialog(), "服务器繁忙，耐心等待公告或者联系群主。。。");

    auto* chat = driver->Resolve("Partner/Fight/Chat")->GetComponent<partner::PartnerChat>();
    ASSERT_NE(chat, nullptr);
    for (int i = 0; i < 120; ++i) hub->AddChat("行" + std::to_string(i), false);
    EXPECT_EQ(chat->Lines(), 100u);
    EXPECT_EQ(chat->Texts().back(), "行119");
    hub->AddChat("一\n二", false);
    EXPECT_EQ(chat->Lines(), 100u);

    // Toasts: a chat line with the time prefix, and at most 15 toast nodes.
    for (int i = 0; i < 20; ++i) hub->ShowToast("提示" + std::to_string(i));
    auto* toasts = driver->Resolve("Partner/ToastTip")->GetComponent<partner::PartnerToasts>();
    ASSERT_NE(toasts, nullptr);
    driver->Frames(1);
    EXPECT_EQ(toasts->Toasts(), 15u);
    const std::string last = chat->Texts().back();
    EXPECT_EQ(last.size(), 10 + std::string("提示19").size()) << last;
    EXPECT_EQ(last.front(), '[');
    EXPECT_EQ(last.substr(9), "]提示19");

    // The sex change tells the sex the partner has now.
    hub->ChangeSex();
    EXPECT_EQ(chat->Texts().back().substr(10), "性别转换成功！你当前是一个女孩子！");
    hub->ChangeSex();
    EXPECT_EQ(chat->Texts().back().substr(10), "性别转换成功！你当前是一个男孩子！");
    EXPECT_FALSE(hub->GetNick().empty());
}

TEST_F(PartnerShellTest, StartUpRepairsTheLogsOnceAndCleansTheRewardKeys) {
    core::Player p = Role(70);
    p.reward2 = {"a", "b", "a", "c", "b"};
    core::LogPropReduce spent;
    spent.nick = "X";
    spent.count = -30;
    p.pc.logreduce = {spent};
    core::LogPropAdd gained;
    gained.nick = "X";
    gained.count = 10;
    core::LogPropAdd more = gained;
    more.count = 5;
    p.pc.logadd = {gained, more};
    OpenWith(p);
    core::PlayerCopy* live = services::Services().partner().livePartner();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->logadd[0].count, 30);
    EXPECT_EQ(live->logadd[1].count, 5);
    EXPECT_EQ(core::LiveRole::Get().mo.nbv, 6);
    EXPECT_EQ(core::LiveRole::Get().reward2, (std::vector<std::string>{"a", "b", "c"}));
    // Level 12: the birth time is set from the game clock.
    EXPECT_EQ(live->log.birthtime, "2024/03/15/10:00:00");
}

TEST_F(PartnerShellTest, AFightNobodyLosesEndsAtItsBoundAndTheGameGoesOn) {
    auto* battle = OpenOnTheLastMap();
    ASSERT_NE(battle, nullptr);
    // A partner that can neither hurt the monster much nor be hurt.
    battle->player.attack = 1;
    battle->player.reduceHit = 1;
    battle->player.skilllist = std::vector<core::SkillInfo>(5);
    Press("Partner/Fight/TopFunction/Normal");
    // Five maps are open; the current one is the last.
    Press("Partner/Fight/NormalPanel/NormalItem4");
    ASSERT_TRUE(Active("Partner/Fight/SelectNormalMonster"));
    Press("Partner/Fight/SelectNormalMonster/SelectMonster0/Battle");
    ASSERT_TRUE(Active("Partner/Fight/Fighting"));
    // The fight was computed whole at the press: it stopped at the bound, as a loss.
    EXPECT_EQ(battle->hitlist.size(), static_cast<std::size_t>(partner::kMaxExchanges));
    EXPECT_EQ(battle->player.normalLV, 5000021);
    EXPECT_FALSE(Active("Partner/Fight/Fighting/Next"));
    EXPECT_EQ(battle->hitlist.back().pContent, "[999]怪物对你造成了<color=green>0</color>点伤害");
    // The game goes on and plays the exchanges back.
    const std::string full = Text("Partner/Fight/Fighting/Monster/CurrentHP");
    driver->Seconds(2);
    EXPECT_NE(Text("Partner/Fight/Fighting/Monster/CurrentHP"), full);
}

// One blow far past the monster's hit points: the fight keeps the value, the bar and its
// label show an empty 0.
TEST_F(PartnerShellTest, AKillingBlowShowsTheMonsterAtZero) {
    auto* battle = OpenOnTheLastMap();
    ASSERT_NE(battle, nullptr);
    battle->player.attack = 1e9f;
    battle->player.skilllist = std::vector<core::SkillInfo>(5);
    Press("Partner/Fight/TopFunction/Normal");
    Press("Partner/Fight/NormalPanel/NormalItem4");
    Press("Partner/Fight/SelectNormalMonster/SelectMonster0/Battle");
    ASSERT_EQ(battle->hitlist.size(), 1u);
    ASSERT_LT(battle->hitlist[0].mHit, 0) << "the blow went past the last hit point";
    // The blow shows 0.2 s in; the next fight starts 2 s after the last line.
    driver->Seconds(1);
    const std::string label = Text("Partner/Fight/Fighting/Monster/CurrentHP");
    EXPECT_EQ(label.rfind("0/", 0), 0u) << label;
    auto* bar = driver->Resolve("Partner/Fight/Fighting/Monster/HP")->GetComponent<engine::Image>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->fillAmount, 0.0f);
}

TEST_F(PartnerShellTest, TheIdIsCopiedBeforeItsWarning) {
    OpenWith(Role(75));
    Press("DownFunction/Partner");
    Press("Partner/TopUI/Icon");
    ASSERT_TRUE(Active("Partner/HeadBG"));
    EXPECT_NE(Text("Partner/HeadBG/Left").find("经验："), std::string::npos);
    EXPECT_EQ(Text("Partner/HeadBG/Right").find("技能伤害"), std::string::npos);
    // Not logged in: no id to copy, and no warning about a copied one.
    clipboard.Set("旧内容");
    game->cloud->roleIdFn = [] { return 0; };
    Press("Partner/HeadBG/ID");
    EXPECT_EQ(PartnerDialog(), "ID复制失败");
    EXPECT_EQ(clipboard.Get(), "旧内容");
    Press("Partner/ShowTip");
    game->cloud->roleIdFn = [] { return 4321; };
    Press("Partner/HeadBG/ID");
    EXPECT_EQ(clipboard.Get(), "4321");
    EXPECT_EQ(PartnerDialog(), "你的ID已经复制到剪切板，请不要随意告诉他人，有盗号风险");
}

}  // namespace
}  // namespace startuptest
