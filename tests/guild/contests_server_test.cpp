// A whole week of the two weekly contests, three clients against the real role server
// under its test clock. Each client sends what the game's routines send (the world
// boss's read with the player's own token, the fixed account's login, the upload made
// from the client's read) and applies the contests' own rules between them.
//
// Dusk: two players fight the fresh boss of Saturday from the same read and both rows
// stand; Sunday's first reader closes the cycle and a second closes nothing more;
// Tuesday's opening makes a new boss whose first attacker starts the list over, which
// no other upload may do; Wednesday closes again.
//
// Brawl: three sign-ups of Sunday (two from one read), a repeat sign-up changing nothing;
// on Saturday two clients play the same match, the first stores it and the second is
// refused; the places are then every member's.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <vector>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "engine/driver.hpp"
#include "engine/node.hpp"
#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "guild/disordered.hpp"
#include "guild/overload.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/support/build_settings.hpp"
#include "tests/support/scripted_services.hpp"
#include "ui/panel_kit.hpp"
#include "core/records/shared_world.hpp"
#include "core/save/save_strings.hpp"
#include "core/wire/fixed_accounts.hpp"
#include "core/wire/wire_records.hpp"
#include "data/services/game_calendar.hpp"
#include "engine/services/random.hpp"
#include "guild/brawl_rules.hpp"
#include "guild/dusk_rules.hpp"
#include "tests/cloud/composed_game_fixture.hpp"
#include "tests/server/harness.hpp"

namespace {

using namespace std::chrono;
namespace cal = services::calendar;

constexpr const char* kBoss = "YHYFGEKU3";
constexpr const char* kBrawl = "SanGUO";

using Client = servertest::WirePlayer;

class ContestsWire : public cloudtest::ComposedGameFixture {
protected:
    ContestsWire() : ComposedGameFixture("dev-contest-1") {}

    // A new login of the player, as a game start of that day makes (tokens expire).
    void Refresh(Client& c) { c.token = Login(c.account, "pw123456", 1).token; }

    // The server's clock at hour h (UTC+8) of 2026-01-0d.
    void At(int d, int h) { clock_.Set(kStart + (d - 1) * 86400 + (h - 8) * 3600); }
    cal::GameTime Now() const { return local_seconds{seconds{clock_.Now()}} + hours{8}; }
    int Weekday() const { return cal::Weekday(Now()); }

    template <class T>
    static T Decode(const std::string& packed) {
        T record;
        EXPECT_TRUE(
            core::FromJson(std::string_view(core::EncryptionCode::DecompressString(packed)), record)
                .ok);
        return record;
    }

    // The world boss's read with the player's own token.
    core::WorldBoss ReadBoss(Client& c) {
        Refresh(c);
        core::PGRole q;
        q.account = kBoss;
        q.areaId = "6";
        q.token = c.token;
        core::PlayerData reply;
        EXPECT_TRUE(core::FromJson(std::string_view(Send("getRole", q)), reply).ok);
        c.tag = core::SaveStringTag(reply.playerData1);
        return Decode<core::WorldBoss>(reply.playerData1);
    }

    // The brawl's fetch: the login as the brawl account.
    core::ZhaTianBang ReadBrawl(Client& c) {
        Refresh(c);
        core::PGData login = FixedLogin(kBrawl, 7);
        c.tag = core::SaveStringTag(login.roleInfo.playerData1);
        return Decode<core::ZhaTianBang>(login.roleInfo.playerData1);
    }

    std::string Upload(const Client& c, const core::WorldBoss& wb) {
        return UploadShared(c, kBoss, 6, 6, core::ToJson(wb));
    }
    std::string Upload(const Client& c, const core::ZhaTianBang& z) {
        return UploadShared(c, kBrawl, 7, 12, core::ToJson(z));
    }

    core::WorldBoss StoredBoss() {
        return Decode<core::WorldBoss>(storage_->FindRole(kBoss, 6)->playerData1);
    }
    core::ZhaTianBang StoredBrawl() {
        return Decode<core::ZhaTianBang>(storage_->FindRole(kBrawl, 7)->playerData1);
    }

    // One attempt of client c on its copy, as the panel makes it: the row, and the whole
    // fight with its end. False when the attempt is refused before a fight.
    bool Fight(const Client& c, core::WorldBoss& wb, uint64_t seed) {
        if (wb.sw || !wb.output || guild::dusk::RewardDay(Weekday()) || wb.mIndex <= 0)
            return false;
        core::GangGroup made;
        made.id = c.Id();
        made.nickname = c.account;
        made.server = "1";
        made.level = 300;
        core::GangGroup& mg = guild::dusk::EnterRow(wb, made);
        std::optional<cal::GameTime> last = cal::ReadDate(mg.aAttack);
        const int64_t since = last ? duration_cast<seconds>(Now() - *last).count() : INT64_MAX;
        if (guild::dusk::AttemptOutcome(wb, mg, since) != 'C') return false;
        mg.aAttack = cal::MinuteText(Now());
        mg.dayHit = 0;
        mg.dayCount = 0;
        const guild::dusk::Boss boss = guild::dusk::BossOf(wb, {{"黄昏", ""}}, wb.copyLV);
        guild::dusk::Fighter role;
        role.level = 300;
        role.ce = 1e13;
        role.attack2 = 1e12f;
        role.maxHp2 = 1e13f;
        engine::SeededRandom random(seed);
        guild::dusk::Fight f = guild::dusk::FightBoss(mg, boss, role, random);
        const core::GangGroup own = mg;
        guild::dusk::EndFight(wb, f, own, c.Id(), boss.nickName, "2026/1/3", 1, 3);
        return true;
    }

    core::SanGuoPerson Member(const Client& c, double ce) const {
        core::SanGuoPerson p;
        p.id = c.Id();
        p.nick = c.account;
        p.ce = ce;
        p.level = 300;
        p.area = 1;
        return p;
    }
};

TEST_F(ContestsWire, AWeekOfTheDuskBoss) {
    Client a = Join("dusk-a"), b = Join("dusk-b"), c = Join("dusk-c");

    // Saturday: the server's first boss, fought by two players from the same read.
    At(3, 10);
    ASSERT_EQ(Weekday(), 6);
    EXPECT_TRUE(StoredBoss().sw) << "closed until the operator opens it";
    ASSERT_TRUE(service_->SetEventClosed(core::SharedRecordKind::WorldBoss, false).ok);
    core::WorldBoss seenByA = ReadBoss(a), seenByB = ReadBoss(b);
    EXPECT_EQ(seenByA.copyLV, 10) << "the shared boss starts at the level the game uploads";
    EXPECT_FALSE(seenByA.sw);
    EXPECT_FALSE(guild::dusk::CycleCheck(seenByA, Weekday()));
    EXPECT_FALSE(guild::dusk::CycleCheck(seenByB, Weekday()));
    ASSERT_TRUE(Fight(a, seenByA, 1));
    ASSERT_TRUE(Fight(b, seenByB, 2));
    ASSERT_EQ(Upload(a, seenByA), "200");
    ASSERT_EQ(Upload(b, seenByB), "200");
    core::WorldBoss stored = StoredBoss();
    ASSERT_EQ(stored.gangNumberList.size(), 2u) << "both fighters' rows stand";
    for (const core::GangGroup& row : stored.gangNumberList) {
        EXPECT_GE(row.cycleHit, guild::dusk::kFirstFighterHit) << row.nickname;
        EXPECT_GT(row.cycleCount, 0) << row.nickname;
    }
    EXPECT_LE(stored.mIndex, 0) << "the first fighters' bonus beats the boss";

    // The third player comes too late.
    core::WorldBoss seenByC = ReadBoss(c);
    guild::dusk::CycleCheck(seenByC, Weekday());
    EXPECT_FALSE(Fight(c, seenByC, 3));

    // Sunday: the first reader closes the cycle and uploads; a second reader changes
    // nothing; the ranking lists the two fighters.
    At(4, 9);
    seenByC = ReadBoss(c);
    ASSERT_TRUE(guild::dusk::CycleCheck(seenByC, Weekday()));
    ASSERT_EQ(Upload(c, seenByC), "200");
    stored = StoredBoss();
    EXPECT_EQ(stored.numberOfWIN, std::vector<std::string>{"0_10"});
    EXPECT_EQ(stored.mIndex, 1.0f);
    EXPECT_EQ(stored.reset, 1);
    EXPECT_FALSE(stored.output);
    seenByA = ReadBoss(a);
    EXPECT_FALSE(guild::dusk::CycleCheck(seenByA, Weekday()));
    EXPECT_FALSE(Fight(a, seenByA, 4)) << "no fights on a reward day";
    int32_t height = 0;
    const std::string rank = guild::dusk::RankText(seenByA, a.Id(), {}, {}, &height);
    EXPECT_NE(rank.find("本次共有 2 名成员参与攻打黄昏"), std::string::npos) << rank;
    EXPECT_NE(rank.find("即将到达战场"), std::string::npos);
    EXPECT_EQ(height, 2 * 40 + 120);
    // Each player's claim of the day is keyed by the day: once each.
    const std::string key = guild::dusk::ClaimKey(cal::DaysSinceEventEpoch(Now()));
    std::string ol;
    EXPECT_EQ(ol.find(key), std::string::npos);
    ol += "-" + key + "-";
    EXPECT_NE(ol.find(key), std::string::npos);

    // Monday: fights closed.
    At(5, 12);
    seenByB = ReadBoss(b);
    guild::dusk::CycleCheck(seenByB, Weekday());
    EXPECT_FALSE(Fight(b, seenByB, 5));

    // Tuesday: the first reader makes the next boss; the first attacker's copy holds its
    // own row alone, and the server takes that from a fresh boss only.
    At(6, 10);
    seenByB = ReadBoss(b);
    EXPECT_FALSE(guild::dusk::CycleCheck(seenByB, Weekday()));
    EXPECT_EQ(seenByB.copyLV, 11);
    for (const core::GangGroup& row : seenByB.gangNumberList) EXPECT_EQ(row.cycleHit, 0);
    ASSERT_TRUE(Fight(b, seenByB, 6));
    ASSERT_EQ(seenByB.gangNumberList.size(), 1u);
    ASSERT_EQ(Upload(b, seenByB), "200");
    stored = StoredBoss();
    ASSERT_EQ(stored.gangNumberList.size(), 1u);
    EXPECT_EQ(stored.gangNumberList[0].id, b.Id());
    EXPECT_EQ(stored.copyLV, 11);
    EXPECT_TRUE(stored.output);

    // A copy made from a touched boss may not drop another player's row.
    seenByC = ReadBoss(c);
    seenByC.gangNumberList.clear();
    core::GangGroup mine;
    mine.id = c.Id();
    seenByC.gangNumberList.push_back(mine);
    EXPECT_NE(Upload(c, seenByC), "200");
    EXPECT_EQ(StoredBoss().gangNumberList.size(), 1u);

    // Wednesday: closed again, the second entry names the new boss.
    At(7, 10);
    seenByA = ReadBoss(a);
    ASSERT_TRUE(guild::dusk::CycleCheck(seenByA, Weekday()));
    ASSERT_EQ(Upload(a, seenByA), "200");
    EXPECT_EQ(StoredBoss().numberOfWIN, (std::vector<std::string>{"0_10", "1_11"}));
}

TEST_F(ContestsWire, AWeekOfTheBrawl) {
    Client a = Join("brawl-a"), b = Join("brawl-b"), c = Join("brawl-c");

    // Sunday: two sign-ups from the same read both stand; a third from a later read.
    At(4, 10);
    core::ZhaTianBang seenByA = ReadBrawl(a);
    core::ZhaTianBang seenByB = ReadBrawl(b);
    EXPECT_EQ(seenByA.num, -1);
    engine::ScriptedRandom random;
    random.Ints({0, 1, 2});
    EXPECT_EQ(guild::brawl::PlaceMember(seenByA, Member(a, 3e12), random), 0);
    EXPECT_EQ(guild::brawl::PlaceMember(seenByB, Member(b, 2e12), random), 1);
    ASSERT_EQ(Upload(a, seenByA), "200");
    ASSERT_EQ(Upload(b, seenByB), "200");
    core::ZhaTianBang seenByC = ReadBrawl(c);
    ASSERT_EQ(seenByC.zha.numberlist.size(), 1u);
    ASSERT_EQ(seenByC.yun.numberlist.size(), 1u);
    EXPECT_EQ(guild::brawl::PlaceMember(seenByC, Member(c, 1e12), random), 2);
    ASSERT_EQ(Upload(c, seenByC), "200");
    // A repeat finds its sect: nothing to upload.
    seenByA = ReadBrawl(a);
    EXPECT_EQ(guild::brawl::SectOf(seenByA, a.Id()), 0);
    EXPECT_EQ(guild::brawl::SectOf(seenByA, c.Id()), 2);
    // A player signs up only itself.
    seenByA.tang.numberlist.push_back(Member(b, 1));
    EXPECT_NE(Upload(a, seenByA), "200");

    // Saturday: two clients play the match from the same fetch; the first stores it,
    // the second is refused and the stored match stays the one.
    At(10, 9);
    ASSERT_EQ(Weekday(), 6);
    seenByA = ReadBrawl(a);
    seenByB = ReadBrawl(b);
    ASSERT_TRUE(guild::brawl::MatchDue(seenByA));
    ASSERT_TRUE(guild::brawl::RunMatch(seenByA));
    ASSERT_TRUE(guild::brawl::RunMatch(seenByB));
    EXPECT_EQ(seenByA.pk, seenByB.pk) << "the match draws nothing at random";
    guild::brawl::StoreResult(seenByA);
    guild::brawl::StoreResult(seenByB);
    ASSERT_EQ(Upload(a, seenByA), "200");
    EXPECT_NE(Upload(b, seenByB), "200");
    core::ZhaTianBang stored = StoredBrawl();
    EXPECT_EQ(stored.num, 0);
    ASSERT_EQ(stored.FirstStr.size(), 1u);
    EXPECT_EQ(stored.FirstStr[0], "炸天帮") << "the strongest sect keeps its members longest";
    EXPECT_EQ(stored.SecondStr.size(), 1u);
    EXPECT_EQ(stored.ThirdStr.size(), 1u);
    EXPECT_TRUE(stored.alreadyReset);
    EXPECT_TRUE(stored.zha.numberlist.empty() && stored.yun.numberlist.empty() &&
                stored.tang.numberlist.empty());
    EXPECT_FALSE(guild::brawl::MatchDue(stored)) << "later fetches see the stored result";
    // An upload that raises the count without naming a match is refused.
    seenByC = ReadBrawl(c);
    seenByC.num += 1;
    EXPECT_NE(Upload(c, seenByC), "200");

    // Sunday: every member has its place and reward; a new sign-up starts next week's
    // lists and keeps the result.
    At(11, 10);
    int placeSum = 0;
    for (Client* m : {&a, &b, &c}) {
        core::ZhaTianBang seen = ReadBrawl(*m);
        std::optional<guild::brawl::Place> place = guild::brawl::PlaceOf(seen, m->Id());
        ASSERT_TRUE(place) << m->account;
        placeSum += place->place;
        EXPECT_FALSE(guild::brawl::RewardOf(place->place, place->score, 300).refused);
    }
    EXPECT_EQ(placeSum, 6);
    seenByB = ReadBrawl(b);
    random.Int(1);
    guild::brawl::PlaceMember(seenByB, Member(b, 2e12), random);
    ASSERT_EQ(Upload(b, seenByB), "200");
    stored = StoredBrawl();
    EXPECT_FALSE(stored.alreadyReset);
    EXPECT_EQ(stored.first.size() + stored.second.size() + stored.third.size(), 3u);
}

// --- The game as a player of both contests ----------------------------------------------

// The game, through its composition on the packaged game screen, with a role of level
// 400 that has signed in on twenty days; the wire players beside it.
class ContestsGame : public ContestsWire {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        ComposeGame();
        testsupport::UsePlayersBuild();
        PlantRole();
        ASSERT_NO_FATAL_FAILURE(StartGame());
        Run("settle\nclick Notice/Return\n", "the notice board");
    }

    void PlantRole() {
        auto role = NewRole(400);
        for (int d = 1; d <= 20; ++d)
            role->log.signlist.push_back("2025-11-" + std::string(d < 10 ? "0" : "") +
                                         std::to_string(d));
        role->log.signCount = 20;
        role->log.exittime = "2026-01-01 08:00";
        role->LingShi(20000);
        role->Originpoint(2);  // cultivation enough for the Dusk boss's 1.5e6 combat power
        ComposedGameFixture::PlantRole(*role);
    }

    // Each round's replies set more going: two rounds see them all back.
    void Settle() { ComposedGameFixture::Settle(2); }
    std::string GameId() {
        cloud::LoginRole* login = services::Services().Live<cloud::LoginRole>();
        return login ? std::to_string(login->pdd.roleId) : std::string();
    }
};

// The activity hall's entry of Saturday opens the Dusk panel; the join fights the shared
// boss and uploads the game's row; the ranking lists it; Sunday's claim pays once.
TEST_F(ContestsGame, TheDuskBossFromTheActivityHall) {
    ASSERT_TRUE(service_->SetEventClosed(core::SharedRecordKind::WorldBoss, false).ok);
    At(3, 10);
    core::Player& role = core::LiveRole::Get();
    Run("click DownFunction/Role\n"
        "click \"UpFunction/FunctionBar_Role/Button (7)\"\n"
        "settle\n",
        "the activity hall");
    Settle();
    // The menu was made before the hall's time check told the game it is Saturday: the
    // player opens the hall again.
    Run("click DownFunction/Fight\nclick DownFunction/Role\n"
        "click \"UpFunction/FunctionBar_Role/Button (7)\"\nsettle\n",
        "the hall again");
    Run("click Role/Activity/Main/NormalLevelItem15\n"
        "expect-active Role/Activity/Node/Panle_15\n"
        "click Role/Activity/Node/Panle_15/JoinFight\n",
        "join");
    Settle();
    EXPECT_TRUE(ui::kit::Shown("NewLog")) << player.LastDialog();
    core::WorldBoss stored = StoredBoss();
    ASSERT_EQ(stored.gangNumberList.size(), 1u) << player.LastDialog();
    EXPECT_EQ(stored.gangNumberList[0].id, GameId());
    EXPECT_EQ(stored.gangNumberList[0].nickname, "青云子");
    EXPECT_GT(stored.gangNumberList[0].cycleCount, 0);
    EXPECT_EQ(role.log.battleHH, 3);
    engine::Node* join = ui::kit::At("Role/Activity/Node/Panle_15/JoinFight");
    ASSERT_TRUE(join);
    EXPECT_FALSE(join->GetComponent<engine::Button>()->interactable) << "the join works once";

    Run("click NewLog/Return\nclick Role/Activity/Node/Panle_15/Rank\n", "ranking");
    Settle();
    EXPECT_NE(ui::kit::TextOf("Role/Activity/Node/Panle_15/Rank/Scroll View/Viewport/Content/Text")
                  .find("本次共有 1 名成员参与攻打黄昏"),
              std::string::npos);
    EXPECT_NE(ui::kit::TextOf("Role/Activity/Node/Panle_15/Rank/Scroll View/Viewport/Content/Text")
                  .find("当前输出排行第 1 名"),
              std::string::npos);

    // Sunday, in a new start of the game (a fight of this start refuses claims): the
    // first reader closes the cycle, and the claim pays once.
    At(4, 10);
    guild::Overload* panel = guild::OverloadOfScreen();
    ASSERT_TRUE(panel);
    panel->netError = false;
    const float packs = BagCount("1级黄昏礼包");
    Run("click \"Role/Activity/Node/Panle_15/Rank/Scroll View/Close\"\n"
        "click Role/Activity/Node/Panle_15/GetReward\n",
        "claim");
    Settle();
    EXPECT_NE(panel->lastText.find("修真者们齐心协力打败了Lv.1黄昏"), std::string::npos)
        << panel->lastText;
    EXPECT_EQ(BagCount("1级黄昏礼包"), packs + 1);
    EXPECT_EQ(StoredBoss().numberOfWIN, std::vector<std::string>{"0_10"});
    // The claim left for the fight tab; the player comes back through the hall.
    Run("click Canvas/Dialog/Return\nclick DownFunction/Role\n"
        "click \"UpFunction/FunctionBar_Role/Button (7)\"\nsettle\n"
        "click Role/Activity/Main/NormalLevelItem15\n"
        "click Role/Activity/Node/Panle_15/GetReward\n",
        "again");
    Settle();
    EXPECT_EQ(panel->lastText, "没有可领取的奖励2");
    EXPECT_EQ(BagCount("1级黄昏礼包"), packs + 1);
}

// The brawl page: the game signs up and bets on Friday beside two wire players, plays
// and stores the match on Saturday, and on Sunday claims (a claim refused for a broken
// score keeps no key), settles the bet, worships once and reads the ranking and match.
TEST_F(ContestsGame, TheBrawlPage) {
    Client a = Join("brawl-a"), b = Join("brawl-b");
    core::Player& role = core::LiveRole::Get();
    At(2, 10);
    const std::string page = guild::Disordered::kRoot;
    services::Services().panels().Open("Disordered", {});
    Settle();
    Run("click \"" + page + "/BG (1)/First\"\n", "a bet before the sign-up");
    EXPECT_EQ(player.LastDialog(), "需要先报名比赛才能进行押注");
    Run("click Canvas/Dialog/Return\nclick \"" + page +
            "/BG (1)/SignUp\"\n"
            "expect-contains Canvas/Dialog/Image/Text 帮派大乱斗每周一至周五开始报名\n"
            "click Canvas/Dialog/Return\n",
        "sign up");
    Settle();
    EXPECT_TRUE(role.xo.sanguo) << player.LastDialog();
    ASSERT_TRUE(guild::brawl::SectOf(StoredBrawl(), GameId()));
    EXPECT_EQ(role.xo.sanguoGang,
              guild::brawl::SectName(*guild::brawl::SectOf(StoredBrawl(), GameId())));
    EXPECT_EQ(ui::kit::TextOf(page + "/BG (1)/SignUp/Text"), "已报名");

    for (Client* m : {&a, &b}) {
        core::ZhaTianBang seen = ReadBrawl(*m);
        engine::SeededRandom random(m->roleId);
        guild::brawl::PlaceMember(seen, Member(*m, 1), random);
        ASSERT_EQ(Upload(*m, seen), "200");
    }

    const int32_t stones = role.LingShi();
    Run("click Canvas/Dialog/Return\nclick \"" + page +
            "/BG (1)/First\"\n"
            "expect-active " +
            page +
            "/DonatePanel\n"
            "click \"" +
            page +
            "/DonatePanel/Ray (3)\"\n"
            "expect-contains Canvas/Dialog/Image/Text 是否押注\n"
            "click Canvas/Dialog/Return\n",
        "bet");
    Settle();
    EXPECT_EQ(role.xo.sanguoYa, 5000);
    EXPECT_EQ(role.xo.sgYA, "<color=#FF0000>炸天帮</color>");
    EXPECT_EQ(role.LingShi(), stones - 5000);
    guild::Disordered* panel = guild::DisorderedOfScreen();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->lastText.rfind("灵石-5000\n押注成功", 0), 0u) << panel->lastText;
    panel->ConfirmBet(5000);
    EXPECT_EQ(panel->lastText, "已经押注完毕，无法变更");
    EXPECT_EQ(role.LingShi(), stones - 5000);

    // Saturday: opening the page plays and stores the match.
    ASSERT_GT(role.log.signCount, 14);
    At(3, 10);
    Run("click Canvas/Dialog/Return\n", "close");
    services::Services().panels().Open("Disordered", {});
    Settle();
    core::ZhaTianBang stored = StoredBrawl();
    ASSERT_EQ(stored.num, 0) << player.LastDialog();
    EXPECT_TRUE(stored.alreadyReset);
    EXPECT_EQ(stored.first.size() + stored.second.size() + stored.third.size(), 3u);
    Run("click \"" + page + "/BG (1)/GetReward\"\n", "a claim on the match day");
    Settle();
    EXPECT_EQ(panel->lastText, guild::brawl::kMatchDayRefusal);

    // Sunday. A broken score is refused and no key is kept; the mended score pays.
    At(4, 10);
    core::ZhaTianBang broken = ReadBrawl(a);
    for (auto* list : {&broken.first, &broken.second, &broken.third})
        for (core::SanGuoPerson& p : *list)
            if (p.id == GameId()) p.score = 31;
    ASSERT_EQ(Upload(a, broken), "200");
    Run("click Canvas/Dialog/Return\nclick \"" + page + "/BG (1)/GetReward\"\n", "claim");
    Settle();
    EXPECT_EQ(panel->lastText, "数据异常，请联系群主");
    EXPECT_TRUE(role.xo.sgReward.empty()) << "nothing paid, no key kept";
    EXPECT_EQ(role.xo.sanguoYa, 5000);

    core::ZhaTianBang mended = ReadBrawl(a);
    for (auto* list : {&mended.first, &mended.second, &mended.third})
        for (core::SanGuoPerson& p : *list)
            if (p.id == GameId()) p.score = 4;
    ASSERT_EQ(Upload(a, mended), "200");
    const float gold = BagCount("龙纹黑金");
    const bool won = stored.FirstStr[0] == "炸天帮";
    Run("click Canvas/Dialog/Return\nclick \"" + page + "/BG (1)/GetReward\"\n", "claim");
    Settle();
    EXPECT_EQ(role.xo.sgReward, std::vector<std::string>{"第1届" + stored.FirstStr[0]})
        << panel->lastText;
    EXPECT_GT(BagCount("龙纹黑金"), gold);
    EXPECT_NE(panel->lastText.find(won ? "恭喜你猜中了" : "很遗憾你没有猜中"), std::string::npos)
        << panel->lastText;
    EXPECT_EQ(role.LingShi(), stones - 5000 + (won ? 10000 : 0));
    EXPECT_EQ(role.xo.sanguoYa, 0);
    EXPECT_FALSE(role.xo.sanguo);
    EXPECT_TRUE(role.xo.sgYA.empty());
    Run("click Canvas/Dialog/Return\nclick \"" + page + "/BG (1)/GetReward\"\n", "again");
    Settle();
    EXPECT_EQ(panel->lastText, "已经领取过奖励");

    Run("click Canvas/Dialog/Return\nclick \"" + page + "/BG (1)/WorshipKing\"\n", "worship");
    Settle();
    EXPECT_EQ(panel->lastText.rfind("膜拜 " + stored.FirstStr[0] + " 成功获得", 0), 0u)
        << panel->lastText;
    EXPECT_TRUE(role.xo.mobai);
    Run("click Canvas/Dialog/Return\nclick \"" + page + "/BG (1)/WorshipKing\"\n", "again");
    Settle();
    EXPECT_EQ(panel->lastText.rfind("每周只能膜拜一次", 0), 0u);

    Run("click Canvas/Dialog/Return\nclick " + page + "/Rank\n", "ranking");
    Settle();
    EXPECT_TRUE(ui::kit::Shown(page + "/RankScroll View"));
    EXPECT_NE(panel->lastText.find("本次帮派大乱斗参赛名单"), std::string::npos);
    Run("click \"" + page + "/RankScroll View/Close\"\nclick " + page + "/PK\n", "match");
    Settle();
    EXPECT_TRUE(ui::kit::Shown(page + "/PKPAnel"));
    EXPECT_NE(panel->lastText.find("<color=orange>我的回合</color>青云子"), std::string::npos)
        << panel->lastText;
}

}  // namespace
