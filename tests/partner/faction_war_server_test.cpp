// A day of the faction war against the real role server under its test clock: two
// players on the wire and the game, through its composition on the packaged game screen,
// sign up into the two camps before 18:00; hostile uploads (two entries, another
// player's entry, an early or forged resolution) are refused with the record unchanged;
// after 18:00 the game looks at the war and resolves it, and each player collects its
// honour once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/progression/faction_war.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/save/save_strings.hpp"
#include "core/wire/fixed_accounts.hpp"
#include "core/wire/partner_records.hpp"
#include "core/wire/wire_records.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "engine/driver.hpp"
#include "engine/node.hpp"
#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "items/register.hpp"
#include "partner/faction_war.hpp"
#include "partner/services.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/composed_game_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/build_settings.hpp"
#include "tests/support/scripted_services.hpp"
#include "ui/panel_kit.hpp"

namespace {

namespace war = core::faction_war;

using Client = servertest::WirePlayer;

class FactionWarGame : public cloudtest::ComposedGameFixture {
protected:
    FactionWarGame() : ComposedGameFixture("dev-war-1") {}
    void SetUp() override {
        GameServerFixture::SetUp();
        ASSERT_TRUE(service_->SetEventClosed(core::SharedRecordKind::FengYun, false).ok);
        At(10);
        ComposeGame();
        // The real partner face, over the stand-in of the other composed-game tests.
        partner::InstallPartnerServices(services::Services());
        testsupport::UsePlayersBuild();
        PlantRole();
        ASSERT_NO_FATAL_FAILURE(StartGame());
        Run("settle\nclick Notice/Return\nwait 3\nclick DownFunction/Partner\n"
            "expect-active Partner/Fight\n",
            "the partner");
    }

    // A role of level 300 that signed in on twenty days, its partner opened.
    void PlantRole() {
        auto role = NewRole(300);
        for (int d = 1; d <= 20; ++d)
            role->log.signlist.push_back("2025-11-" + std::string(d < 10 ? "0" : "") +
                                         std::to_string(d));
        role->log.signCount = 20;
        role->log.exittime = "2026-01-01 10:00";
        role->LingShi(20000);
        role->Originpoint(2);
        role->pc.nick = "伙伴甲";
        role->pc.level = 80;
        role->pc.equipList.resize(12);
        role->pc.gemList.resize(12);
        ComposedGameFixture::PlantRole(*role);
    }

    // The server's clock at hour h (UTC+8) of 2026-01-01.
    void At(int h) { clock_.Set(kStart + (h - 8) * 3600); }

    // Each round's replies set more going: three rounds see them all back.
    void Settle() { ComposedGameFixture::Settle(3); }
    // Closes the partner dialogs still open, as the player does.
    void Dismiss() {
        engine::Node* root = ui::kit::At("Partner");
        for (int i = 0; root && i < 20; ++i) {
            bool open = false;
            for (int c = 0; c < root->ChildCount(); ++c)
                open = open ||
                       (root->GetChild(c)->name == "ShowTip" && root->GetChild(c)->activeSelf());
            if (!open) break;
            Run("click Partner/ShowTip\n", "close the dialog");
        }
    }
    // Presses a button of the war's panel, shown as the secret realm shows it.
    void Press(const std::string& button) {
        Dismiss();
        ShowPanel();
        if (ui::kit::Shown("Partner/Fight/MiJingPanel/FengYunZBPanel/RankPanel"))
            Run("click Partner/Fight/MiJingPanel/FengYunZBPanel/RankPanel/RankPanel/ReturnPanel/"
                "Close\n",
                "close the view");
        Run("click Partner/Fight/MiJingPanel/FengYunZBPanel/" + button + "\n", button);
        Settle();
    }
    void ShowPanel() {
        for (const char* path :
             {"Partner/Fight/MiJingPanel", "Partner/Fight/MiJingPanel/FengYunZBPanel"})
            if (engine::Node* n = ui::kit::At(path)) n->SetActive(true);
        Run("frames 2\n", "frames");
    }
    partner::FactionWar* War() { return services::Services().Live<partner::FactionWar>(); }
    std::string Said() {
        partner::FactionWar* w = War();
        return w ? w->lastText : std::string();
    }

    // The wire player's read: the login as the war's account.
    core::FengYun Read(Client& c) {
        core::PGData login = FixedLogin(war::kAccount, war::kArea);
        c.tag = core::SaveStringTag(login.roleInfo.playerData1);
        return Decode(login.roleInfo.playerData1);
    }
    static core::FengYun Decode(const std::string& packed) {
        core::FengYun r;
        EXPECT_TRUE(
            core::FromJson(std::string_view(core::EncryptionCode::DecompressString(packed)), r).ok);
        return r;
    }
    core::FengYun Stored() {
        return Decode(storage_->FindRole(war::kAccount, war::kArea)->playerData1);
    }
    // An upload of the wire player's copy, made from its last read; the server's code.
    std::string Upload(const Client& c, const core::FengYun& pb) {
        return UploadShared(c, war::kAccount, war::kArea, war::kUpdateType, core::ToJson(pb));
    }
    // The sign-up a wire player's game makes: its entry in the camp the rules give.
    int32_t SignUp(Client& c, int32_t ce) {
        core::FengYun pb = Read(c);
        pb.reset = false;  // before 18:00
        core::Player me;
        me.nickName = c.account;
        me.level = 260;
        me.ce2 = ce;
        const war::CampTotals t = war::Totals(pb, c.roleId);
        int32_t camp = 0;
        war::SignFengYun2(pb, war::Entrant(me, c.roleId, 20001), c.roleId, t.zhatianCE, t.yunlanCE,
                          camp, [] { return 1; });
        EXPECT_EQ(Upload(c, pb), "200") << c.account;
        return camp;
    }
};

TEST_F(FactionWarGame, ADayOfTheWar) {
    core::Player& role = core::LiveRole::Get();
    Client a = Join("war-a"), b = Join("war-b");
    // Before anyone signed up there is neither a log nor a list.
    Press("BattleMore");
    ASSERT_TRUE(War());
    EXPECT_EQ(Said(), war::kNoLog) << player.LastDialog();

    // The first sign-up takes the random camp; the second the empty camp.
    EXPECT_EQ(SignUp(a, 1000), 1);
    EXPECT_EQ(SignUp(b, 2000), 2);
    // The game's player joins camp 1, far behind camp 2.
    Press("Sign");
    EXPECT_EQ(Said(), "报名成功，你已成功加入 云岚宗 ");
    core::FengYun stored = Stored();
    ASSERT_EQ(stored.player.size(), 3u);
    EXPECT_EQ(stored.player[2].id, GameRoleId());
    EXPECT_EQ(stored.player[2].sign, 1);
    EXPECT_EQ(stored.player[2].ce, war::SignUpCe(role.ce2));
    EXPECT_GT(stored.player[2].ce, 6000) << "strong enough to win the war";
    EXPECT_EQ(stored.player[2].nick, "青云子");
    EXPECT_FALSE(stored.reset);
    EXPECT_EQ(role.log.ff.sign, 1);
    EXPECT_EQ(role.log.ff.join, std::vector<std::string>{"-1-"});
    Press("Sign");
    EXPECT_EQ(Said(), "你已是 云岚宗 的一员");
    EXPECT_EQ(Stored().player.size(), 3u);

    // The ranking of the signed-up players.
    Press("RankIndex");
    EXPECT_TRUE(ui::kit::Shown("Partner/Fight/MiJingPanel/FengYunZBPanel/RankPanel"));
    const std::string rank = "Partner/Fight/MiJingPanel/FengYunZBPanel/RankPanel/";
    EXPECT_EQ(ui::kit::TextOf(rank + "Title"),
              "第 1 届<color=red>风云争霸</color>已有 3 名玩家报名");
    EXPECT_EQ(ui::kit::TextOf(rank + "RankPanel/ReturnPanel/Text"),
              "当前战力排行第<color=red> 1 </color>名");
    EXPECT_EQ(ui::kit::TextOf(rank + "RankPanel/Viewport/Content/Text").find("\n第1名"), 0u);
    Dismiss();
    Run("click \"" + rank + "RankPanel/ReturnPanel/Close\"\n", "close the ranking");
    EXPECT_FALSE(ui::kit::Shown("Partner/Fight/MiJingPanel/FengYunZBPanel/RankPanel"));

    // Hostile uploads of a player not signed up yet change nothing.
    Client c = Join("war-c");
    const std::string before = core::ToJson(Stored());
    {
        auto entry = [](int32_t id, const char* nick) {
            core::FengYunPlayer p;
            p.id = id;
            p.nick = nick;
            p.ce = 10;
            p.sign = 1;
            return p;
        };
        core::FengYun two = Read(c);
        two.player.push_back(entry(c.roleId, "war-c"));
        two.player.push_back(entry(c.roleId + 1000, "分身"));
        EXPECT_EQ(Upload(c, two), "403") << "two entries";
        core::FengYun someone = Read(c);
        someone.player.push_back(entry(c.roleId + 1000, "冒名者"));
        EXPECT_EQ(Upload(c, someone), "403") << "an entry for another player";
        core::FengYun moved = Read(c);
        moved.player[1].sign = 1;
        moved.player.push_back(entry(c.roleId, "war-c"));
        EXPECT_EQ(Upload(c, moved), "403") << "another player's camp changed";
        // A resolution before the day's hour.
        core::FengYun early = Read(c);
        war::Resolve(early);
        EXPECT_EQ(Upload(c, early), "403") << "resolved before 18:00";
    }
    EXPECT_EQ(core::ToJson(Stored()), before);

    // 18:00: a forged resolution is refused; the game's view resolves the war.
    At(18);
    {
        core::FengYun forged = Read(b);
        war::Resolve(forged);
        forged.win = 2;
        forged.logWin.back() = 2;
        EXPECT_EQ(Upload(b, forged), "403") << "a forged winner";
    }
    EXPECT_EQ(core::ToJson(Stored()), before);
    core::FengYun expected = Stored();
    war::Resolve(expected);
    const int32_t honour = role.rongyu;
    Press("BattleMore");
    EXPECT_EQ(Said(), war::kNoLog) << "the view shows the copy it read";
    stored = Stored();
    EXPECT_EQ(core::ToJson(stored), core::ToJson(expected)) << player.LastDialog();
    EXPECT_TRUE(stored.reset);
    EXPECT_TRUE(stored.player.empty());
    EXPECT_EQ(stored.win, 1);
    EXPECT_EQ(stored.second.id, GameRoleId());

    // The game collects its honour once: the win and its place in the top three.
    Press("BattleMore");
    EXPECT_EQ(role.rongyu, honour + 800);
    EXPECT_EQ(role.log.ff.score, 800);
    EXPECT_EQ(role.log.ff.mvp, 1);
    EXPECT_EQ(role.log.ff.getReward, "-1-");
    EXPECT_EQ(role.log.ff.list, std::vector<int32_t>{1});
    const std::string log = ui::kit::TextOf(rank + "RankPanel/Viewport/Content/Text");
    EXPECT_NE(log.find("<color=red>\n2.炸天帮的 <color=orange>war-b</color>"), std::string::npos)
        << log;
    EXPECT_NE(ui::kit::TextOf(rank + "Title").find("共有 3 名玩家参与战斗\n云岚宗取得了最后的胜利"),
              std::string::npos);
    Press("BattleMore");
    EXPECT_EQ(role.rongyu, honour + 800) << "once a day";
    // A second look at the resolved day resolves nothing more.
    EXPECT_EQ(core::ToJson(Stored()), core::ToJson(expected));

    // The wire players collect theirs from the stored log, once each.
    for (Client* c : {&a, &b}) {
        core::FengYun seen = Read(*c);
        core::Player me;
        me.nickName = c->account;
        me.log.ff.sign = c == &a ? 1 : 2;
        ASSERT_TRUE(war::PayDaily(seen, me, c->roleId, war::DayMark(1))) << c->account;
        EXPECT_FALSE(war::PayDaily(seen, me, c->roleId, war::DayMark(1))) << c->account;
        EXPECT_EQ(me.rongyu, c == &a ? 800 : 600) << c->account;
    }
}

// A day on which only one camp came: the war resolves without a fight and pays its
// members; the view of a role below the resolution's level leaves the day open.
TEST_F(FactionWarGame, ACampAloneAndALowLevelViewer) {
    core::Player& role = core::LiveRole::Get();
    Press("Sign");
    ASSERT_EQ(Stored().player.size(), 1u) << Said();
    At(18);
    role.level = 150;
    Press("RankIndex");
    EXPECT_EQ(Said(), war::kLevelGate);
    EXPECT_FALSE(Stored().reset) << "left for the next viewer";
    role.level = 300;
    Press("RankIndex");
    const core::FengYun stored = Stored();
    EXPECT_TRUE(stored.reset);
    EXPECT_EQ(stored.win, role.log.ff.sign);
    EXPECT_EQ(stored.first.id, GameRoleId());
    EXPECT_EQ(stored.third.id, 0);
    Press("BattleMore");
    EXPECT_EQ(role.log.ff.mvp, 1) << Said();
}

// At 18:00 a client reads the list and computes the war; before its upload arrives a
// late player's sign-up is stored. The war is taken, and the late player fights in it.
TEST_F(FactionWarGame, ASignUpBetweenTheReadAndTheResolutionFightsInTheWar) {
    Client a = Join("war-a"), b = Join("war-b"), late = Join("war-late");
    SignUp(a, 1000);
    SignUp(b, 2000);
    At(18);
    Client resolver = a;
    core::FengYun war = Read(resolver);
    ASSERT_FALSE(war.reset);
    war::Resolve(war);
    SignUp(late, 5000);
    ASSERT_EQ(Stored().player.size(), 3u);

    EXPECT_EQ(Upload(resolver, war), "200");
    const core::FengYun stored = Stored();
    EXPECT_TRUE(stored.reset);
    EXPECT_TRUE(stored.player.empty());
    EXPECT_EQ(stored.upCount, 3);
    bool fought = false;
    for (const std::string& line : stored.log)
        fought = fought || line.find("war-late") != std::string::npos;
    EXPECT_TRUE(fought) << "the late player is in the war's log";
}

}  // namespace
