// The sign-in, the daily reset, the monthly cards, the follow-up, the offline reward and
// the VIP view through the real game screen, with the game clock scripted.
#include <gtest/gtest.h>

#include <algorithm>

#include "activities/daily_sign_in.hpp"
#include "activities/vip.hpp"
#include "core/json/fields.hpp"
#include "data/services/game_calendar.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "ui/panel_kit.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

// Gives a moment on the scripted clock, at 10:00 unless another hour is passed. The time of day
// rarely matters here, but the date decides weekday, holiday and whether a sign-in is new.
std::chrono::local_seconds Day(int y, unsigned m, unsigned d, int h = 10) {
    return std::chrono::local_days{std::chrono::year{y} / m / d} + std::chrono::hours(h);
}

class SignInTest : public GameScreenTest {
protected:
    std::vector<int32_t> rankAsks;
    // Writes a level 120 role with just its creation stamp in the sign-in list, then opens the
    // screen on it. The exit time is set to the current game time, so no offline reward mixes into
    // the counts unless a test wants one. The edit runs last before saving and can override any of
    // this; set gameNow before the call, because the exit time is taken from it.
    void OpenRole(const std::function<void(core::Player&)>& edit = {},
                  const std::vector<core::Item>& stacks = {}) {
        core::Player p = StoredRole(120);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        if (edit) edit(p);
        WriteSave(p, {}, stacks);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    float CountId(const std::string& id) { return services::Services().bag().BagCountById(id); }
    // Signs in and lets five seconds of game time pass, so that steps which run later, such as the
    // cards a second after the sign-in, are done before the checks. Tests that must see the state
    // right after signing call the service directly.
    void Sign() {
        services::Services().activities().Sign();
        driver->Seconds(5);
    }
};

TEST_F(SignInTest, AFirstSignInPaysDayThirtyThenResetsTheDay) {
    gameNow = Day(2024, 3, 22);  // a Friday, no holiday
    // The counters and flags start at values the reset has to change: skycount goes from 0 to 10
    // and curzbHJ from 7 to 0, so a skipped field shows up as a failed row. mobai works the other
    // way round: it starts true and must survive a Friday.
    OpenRole([](core::Player& p) {
        p.skycount = 0;
        p.log.battleGang = 0;
        p.log.battleHH = 0;
        p.mo.HJcount = 0;
        p.mo.clear = false;
        p.log.canClick = false;
        p.log.donate = true;
        p.log.hhr = {1, 2};
        p.activity.maxnineCount = 0;
        p.activity.ninefrontfreencount = 0;
        p.Alreadyenergy(500);
        p.activity.overloadreward = false;
        p.exchangeE = false;
        p.cdk = false;
        p.magicevent = "NOMAIGC";
        p.log.curzbHJ = 7;
        p.xo.mobai = true;
    });
    Sign();
    core::Player& p = Role();
    // Two entries are the creation stamp and today's date. This is an ASSERT because back() on an
    // empty list would be undefined.
    ASSERT_EQ(p.log.signlist.size(), 2u);
    EXPECT_EQ(p.log.signlist.back(), "2024-03-22");
    EXPECT_EQ(p.log.signCount, 2);
    // n = 1: day 30 at m = 1.
    EXPECT_EQ(CountId("6001403"), 1);
    EXPECT_EQ(CountId("6001336"), 17 + 5 * 48)
        << "the day's crystals and the unfetched ranks' lowest band";
    EXPECT_EQ(Count("神器の碎片"), 10);
    EXPECT_EQ(CountId("6001362"), 0) << "no 30-day bonus on the first sign-in";
    // The daily reset, field by field (2024-03-15 is a Friday).
    const struct {
        const char* field;
        // Evaluated once, while the table is being built after the sign-in. The loop below only
        // reports the results, so one failing field does not hide the others.
        bool ok;
    } rows[] = {
        {"skycount 10", p.skycount == 10},
        {"battleGang 2", p.log.battleGang == 2},
        {"battleHH 4", p.log.battleHH == 4},
        {"HJcount 70", p.mo.HJcount == 70},
        // Set by the reset, then spent by the immortal realm's sweep of the same sign-in.
        {"clear swept", !p.mo.clear},
        {"canClick", p.log.canClick},
        {"donate false", !p.log.donate},
        {"hhr emptied", p.log.hhr.empty()},
        {"maxnineCount 10", p.activity.maxnineCount == 10},
        {"ninefrontfreencount 5", p.activity.ninefrontfreencount == 5},
        {"Alreadyenergy 0", p.Alreadyenergy() == 0},
        {"overloadreward", p.activity.overloadreward},
        {"exchangeE", p.exchangeE},
        {"magicevent MAGIC", p.magicevent == "MAGIC"},
        {"curzbHJ 0", p.log.curzbHJ == 0},
        {"Friday clears ol", p.log.ol.empty()},
        {"Friday leaves mobai", p.xo.mobai},
        {"gssCode stamped", p.log.gssCode.find("2024/03/22+") != std::string::npos},
    };
    for (const auto& r : rows) EXPECT_TRUE(r.ok) << r.field;
    EXPECT_EQ(Count("鱼香肉丝"), 500) << "the welfare bundle paid once";
    EXPECT_FALSE(Active("SignPanel"));
    EXPECT_NE(BigLog().find("每日签到奖励发放完毕"), std::string::npos);
}

// Each case breaks one condition of the sign-in and compares the serialized role and the number of
// bag stacks before and after. The panel is shown first, so the check that it is closed again
// means something.
TEST_F(SignInTest, EveryRefusalLeavesTheRoleUnchanged) {
    struct Case {
        const char* why;
        std::function<void(core::Player&)> edit;
        // How many different stacks fill the bag. With 496 of them four slots stay free, one fewer
        // than the five that a sign-in asks for.
        int stacks;
        std::chrono::local_seconds now;
        // Text expected in the big log. An empty string means that no message is checked, as for
        // the clock that is too early.
        const char* tip;
    };
    const Case cases[] = {
        {"level 34", [](core::Player& p) { p.level = 34; }, 0, Day(2024, 3, 15),
         "当前需要35级才可以签到"},
        {"no sign-in list", [](core::Player& p) { p.log.signlist.clear(); }, 0, Day(2024, 3, 15),
         "签到异常"},
        {"4 free bag slots", {}, 496, Day(2024, 3, 15), "至少需要5个格子才能领取"},
        {"already signed today", [](core::Player& p) { p.log.signlist.push_back("2024-03-15"); }, 0,
         Day(2024, 3, 15), "你已经签到过了"},
        {"clock before any reply", {}, 0, Day(2017, 12, 31), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        gameNow = c.now;
        std::vector<core::Item> stacks;
        for (int i = 0; i < c.stacks; ++i) {
            core::Item it;
            it.id = std::to_string(6000101 + i);
            // Every stack gets its own id and name, so each takes a slot of its own instead of
            // adding to the count of another.
            it.nickName = "堆" + std::to_string(i);
            stacks.push_back(it);
        }
        // Restarts the screen for each case, so nothing carries over from the one before. The
        // framework's own SetUp before the loop and TearDown after it keep the calls in pairs.
        TearDown();
        SetUp();
        OpenRole(
            [&](core::Player& p) {
                // A fixed exit time on 2024-03-15 replaces the one taken from the clock. For the
                // 2017 case the clock's own date would be stored otherwise, and an exit time from
                // 2017 makes the role invalid on loading, which would test something else.
                p.log.exittime = "2024-03-15 09:00";
                if (c.edit) c.edit(p);
            },
            stacks);
        // Set once more because SetUp and the opening ran in between. The sign-in must see exactly
        // the date of the case.
        gameNow = c.now;
        ui::kit::Show("SignPanel", true);
        const std::string before = core::ToJson(Role());
        const std::size_t bagBefore = services::Services().bag().itemList()->size();
        // Called directly and not through the fixture's Sign, so no game time passes between the
        // snapshot and the comparison. Timers could otherwise change the role without any sign-in.
        services::Services().activities().Sign();
        EXPECT_EQ(core::ToJson(Role()), before);
        EXPECT_EQ(services::Services().bag().itemList()->size(), bagBefore);
        EXPECT_FALSE(Active("SignPanel"));
        if (*c.tip) {
            EXPECT_NE(BigLog().find(c.tip), std::string::npos) << BigLog();
        }
    }
}

TEST_F(SignInTest, CardsAdvanceByPaidDaysAndExpire) {
    OpenRole();
    core::Player& p = Role();
    p.cardlv = true;
    p.log.vipstartdate30 = "2024-03-01";
    p.log.vipenddate30 = "2024-03-03";
    // The second argument picks the card: true works on cardlv and the dates ending in 30, false
    // on cardLV and those ending in 60. The third multiplies the daily items: 12 times 5, 10 and 1
    // gives the 60, 120 and 12 checked below, while the extras stay at one.
    EXPECT_TRUE(activities::PayCard(p, true, 12));
    EXPECT_EQ(p.log.vipstartdate30, "2024-03-02")
        << "one paid day, however long ago the last one was";
    EXPECT_EQ(Count("10000元宝"), 60);
    EXPECT_EQ(Count("龙鳞"), 120);
    EXPECT_EQ(Count("咖喱饭"), 12);
    EXPECT_EQ(Count("龙纹黑金"), 1) << "the extras are not scaled";
    EXPECT_TRUE(activities::PayCard(p, true, 1)) << "the end day itself still pays";
    EXPECT_EQ(p.log.vipstartdate30, "2024-03-03");
    // The start date moves forward one day per payment, whatever the game clock says. After two
    // payments it has reached the end date 2024-03-03, so this third call pays nothing and
    // switches the card off.
    EXPECT_FALSE(activities::PayCard(p, true, 1));
    EXPECT_FALSE(p.cardlv);
    EXPECT_NE(BigLog().find("黄金月卡已经到期"), std::string::npos);
}

TEST_F(SignInTest, ACardWithAnEmptyOrUnreadableDateExpiresInsteadOfHanging) {
    OpenRole();
    core::Player& p = Role();
    for (const char* bad : {"", "03/01/2024"}) {
        // Switched on again in each round, because the previous call has just turned it off. The
        // end date lies in the future, so only the unusable start date can end the card.
        p.cardLV = true;
        p.log.vipstartdate60 = bad;
        p.log.vipenddate60 = "2024-04-01";
        EXPECT_FALSE(activities::PayCard(p, false, 1)) << bad;
        EXPECT_FALSE(p.cardLV) << bad;
    }
    EXPECT_EQ(Count("青龙宝珠"), 0);
}

TEST_F(SignInTest, TheFollowUpPaysFromStoredPlacesWhenTheRankReplyNeverComes) {
    OpenRole([](core::Player& p) {
        p.log.lv = 1;
        p.log.ce = 20;
        p.log.sky = 100;
        p.log.end = 5;
        p.log.ans = 1;
    });
    // Accepts the request and records its type but never delivers an answer, so the follow-up can
    // only go on by its own timeout.
    game->cloud->GetRankFn = [this](int32_t type, auto) {
        rankAsks.push_back(type);
        return true;  // asked, never answered
    };
    ui::kit::Show("SignPanel", true);
    services::Services().activities().Sign();
    driver->Seconds(10);
    EXPECT_EQ(CountId("6001564"), 0) << "still waiting";
    EXPECT_TRUE(Active("SignPanel"));
    // Ten seconds have already passed, so another full waiting time is certain to cross the limit.
    // Only rank type 1 was asked for by then: one missing answer is enough to fall back to the
    // stored places.
    driver->Seconds(activities::DailySignIn::kRankWaitSeconds);
    EXPECT_EQ(rankAsks, std::vector<int32_t>{1});
    // One term for each of the five stored places, 214 in total; the 63 appears twice because two
    // of the places are 1.
    EXPECT_EQ(CountId("6001564"), 63 + 30 + 3 + 55 + 63);
    EXPECT_EQ(CountId("6001249"), 63 + 16);
    EXPECT_FALSE(Active("SignPanel"));
}

// Before the first opening of the rankings (places 10010) the sign-in points to them:
// once, and only for a role the rankings take. A role below level 100 is neither sent
// there nor has its rank uploaded (the upload would refuse it).
struct RankHintCase {
    float level;
    // How many times the hint text must occur in the big log over the whole run, so a repeated
    // hint fails as well as a missing one.
    int hints;
    bool dialog;
    int uploads;
};
class RankHintTest : public SignInTest, public ::testing::WithParamInterface<RankHintCase> {};

TEST_P(RankHintTest, TheRankingHintsAreForARoleTheRankingsTake) {
    const RankHintCase c = GetParam();
    int uploads = 0;
    game->cloud->UpdateRankFn = [&] {
        ++uploads;
        return true;
    };
    OpenRole([&](core::Player& p) { p.level = c.level; });
    std::vector<std::string> dialogs;
    ui::kit::Show("SignPanel", true);
    services::Services().activities().Sign();
    // Runs 20 seconds in half-second steps and dismisses each dialog as it is found. Looking only
    // at the end would miss dialogs that had already been closed or replaced.
    for (int i = 0; i < 40; ++i) {
        driver->Seconds(0.5);
        if (!Dialog().empty()) dialogs.push_back(Dismiss());
    }
    const std::string log = BigLog();
    int hints = 0;
    const std::string hint = "需要点击对应的排行榜然后更新才会上传自己的排名";
    // Counts the hint by searching on from behind each match. Moving forward by the full length of
    // the hint keeps one occurrence from being found again.
    for (std::size_t at = 0; (at = log.find(hint, at)) != std::string::npos; at += hint.size())
        ++hints;
    EXPECT_EQ(hints, c.hints);
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "需要点击右上角的更新才会有签到奖励"),
              c.dialog ? 1 : 0);
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "100级以上才可以进入排行榜"), 0);
    EXPECT_EQ(uploads, c.uploads);
    EXPECT_GT(CountId("6001564"), 0) << "the rank rewards of the stored places are paid";
}

// Level 52 is high enough to sign in, which needs 35, but too low for the rankings, which need
// 100. Level 120 meets both. The rank rewards are paid in either case.
INSTANTIATE_TEST_SUITE_P(Levels, RankHintTest,
                         ::testing::Values(RankHintCase{52, 0, false, 0},
                                           RankHintCase{120, 1, true, 1}));

TEST_F(SignInTest, ThreeConsecutiveGameDaysThroughTheSignButton) {
    OpenRole([](core::Player& p) { p.xo.logl = true; });
    const std::chrono::local_seconds days[] = {Day(2024, 3, 20), Day(2024, 3, 21),
                                               Day(2024, 3, 22)};
    // Starts at one because the creation stamp already counts: the first real sign-in brings
    // signCount to 2.
    int signs = 1;
    for (const auto& d : days) {
        gameNow = d;
        std::string error;
        ASSERT_TRUE(PressPastMessages("Top/SettingPanel", &error)) << error;
        ASSERT_TRUE(PressPastMessages("TopPanel/SettingPanel/Sign", &error)) << error;
        EXPECT_TRUE(Active("SignPanel"));
        // Waits until the follow-up has come to rest before looking at the role. The panel closes
        // and the fight tab opens only at the end of it.
        ASSERT_TRUE(driver->Settle(20, &error)) << error;
        ++signs;
        EXPECT_EQ(Role().log.signlist.back(), cal::DateText(d));
        EXPECT_EQ(Role().log.signCount, signs);
        EXPECT_FALSE(Active("SignPanel"));
        EXPECT_TRUE(Active("Fight")) << "the follow-up ends on the fight tab";
        // The same day again is refused.
        ASSERT_TRUE(PressPastMessages("Top/SettingPanel", &error)) << error;
        ASSERT_TRUE(PressPastMessages("TopPanel/SettingPanel/Sign", &error)) << error;
        EXPECT_EQ(Role().log.signCount, signs);
        EXPECT_NE(BigLog().find("你已经签到过了"), std::string::npos);
    }
    // Days 30, 1, 2 (no holiday, VIP 0: m = 1): "6001403", then "6001394" twice.
    EXPECT_EQ(CountId("6001403"), 1);
    EXPECT_EQ(CountId("6001394"), 2);
    EXPECT_EQ(Count("神器の碎片"), 30);
    const std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    // The creation stamp and three sign-ins, read back from the stored save and not from the live
    // role, so this fails if a day was signed but not saved.
    EXPECT_EQ(stored->log.signlist.size(), 4u) << "each day's follow-up saved";
}

TEST_F(SignInTest, OfflineGapTable) {
    struct Case {
        int64_t gapSeconds;
        float energy;  // at 1 energy a second
        const char* text;
    };
    // 30 seconds is the shortest gap that pays, and 29 falls just short. An exit time in the
    // future counts as no gap. Three days pay for one day only, 86400 seconds at 1 energy each,
    // although the text still shows the full 72 hours.
    const Case cases[] = {
        {29, 0, nullptr},
        {-600, 0, nullptr},
        {30, 30, "离线0小时0分钟30秒"},
        {3 * 86400, 86400, "离线72小时0分钟0秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapSeconds);
        TearDown();
        SetUp();
        OpenRole([&](core::Player& p) {
            p.log.exittime = cal::MinuteText(gameNow - std::chrono::seconds(c.gapSeconds));
            p.Excessenergy(1);
            p.Energy(0);
            p.Maxenergy(1e9f);
        });
        // The minute texts drop the seconds, so the gap is set again in whole minutes or
        // run through the clock.
        core::Player& p = Role();
        // Takes the exit time as the role holds it after opening and sets the clock relative to
        // that. The gap is then exact to the second, which the 29 and 30 second cases depend on.
        const auto last = *cal::ReadDate(p.log.exittime);
        gameNow = last + std::chrono::seconds(c.gapSeconds);
        // Back to zero, because the opening may already have paid for a gap. The very high maximum
        // keeps the energy cap from cutting off the 86400 of the longest case.
        p.Energy(0);
        p.Excessenergy(1);
        p.Maxenergy(1e9f);
        activities::DailySignIn::Find()->DecryptTimer();
        EXPECT_FLOAT_EQ(p.Energy(), c.energy);
        if (c.text)
            EXPECT_NE(Dialog().find(c.text), std::string::npos) << Dialog();
        else
            EXPECT_NE(BigLog().find("欢迎回来..."), std::string::npos);
    }
}

// An exit time in 2017 replaces the loaded role with a blank one of level 1, marked invalid. If
// that blank were ever saved, it would overwrite the player's real progress, so each way of saving
// is tried and the file must stay the same byte for byte.
TEST_F(SignInTest, ATimeAnomalyMarksTheRoleInvalidForEverySavePath) {
    OpenRole([](core::Player& p) { p.log.exittime = "2017-06-01 10:00"; });
    const std::string stored = ReadFile(SavePath());
    core::Player& blank = Role();
    EXPECT_TRUE(blank.invalid);
    EXPECT_EQ(blank.level, 1);
    // Whatever it gains, the stand-in is never written: not even with a magic treasure.
    blank.equipmentlist[10].use = true;
    blank.equipmentlist[10].id = "T";
    ui().save = true;
    services::Services().saves().SaveGame(false);
    services::Services().saves().SaveGame(true);
    services::Services().partner().SaveGame(true);
    hub().SaveGame(true);
    // Longer than a minute, so the automatic save gets its turn as well as the explicit calls
    // above.
    driver->Seconds(65);  // the minute timer
    EXPECT_EQ(ReadFile(SavePath()), stored);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(SignInTest, AnExitTimeOf1970PaysNothingAndKeepsTheRole) {
    // Stamped while the clock had no server time: the version step renews it, the
    // offline reward must not treat it as an anomaly (the role would be lost at every entry).
    OpenRole([](core::Player& p) {
        p.log.exittime = "1970-01-01 08:00";
        p.Energy(0);
    });
    EXPECT_FALSE(Role().invalid);
    EXPECT_EQ(Role().nickName, "老玩家");
    EXPECT_EQ(Role().level, 120);
    EXPECT_EQ(Role().log.exittime.find("1970"), std::string::npos) << Role().log.exittime;
    EXPECT_EQ(BigLog().find("获得精力"), std::string::npos);
}

TEST_F(SignInTest, ThePackagedVipTablesNameRealItemsAndCoverEveryPage) {
    OpenRole();
    const activities::CardTable& cards = activities::Cards();
    ASSERT_EQ(cards.rows.size(), 18u) << "a label row, the id row and pages 0 to 15";
    // The first two columns and the last one hold no item ids and are skipped. Writing the test as
    // k + 1 < size, not k < size - 1, keeps an empty row from wrapping around to a huge unsigned
    // bound.
    for (std::size_t k = 2; k + 1 < cards.ids.size(); ++k)
        EXPECT_TRUE(services::Services().catalogue().GetItem(cards.ids[k], 1))
            << "column " << k << ": " << cards.ids[k];
    for (int32_t page = 0; page <= 15; ++page) EXPECT_FALSE(cards.DailyText(page).empty()) << page;
    const std::vector<activities::VipBand>& bands = activities::VipBands();
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().lower, 0);
    // Each band starts where the one before it ends. Together with a first lower bound of 0, this
    // means that every score up to the last upper bound falls into a band, with no gap or overlap.
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].lower, bands[i - 1].upper) << "row " << i;
    EXPECT_GE(bands.back().upper, 40000000);
    // Every VIP level's own threshold opens its own gift in cycle 0.
    const double thresholds[] = {0,      100,    3000,   5000,   10000,  20000, 50000,
                                 100000, 150000, 230000, 300000, 390000, 500000};
    // The key is the cycle, an underscore and the level: a score of 100 at level 1 gives "0_1".
    // The last argument is empty, so no gift counts as claimed yet.
    for (int level = 0; level <= 12; ++level)
        EXPECT_EQ(activities::ClaimableKey(thresholds[level], level, bands, {}),
                  "0_" + std::to_string(level))
            << level;
}

TEST_F(SignInTest, GodRewardsEveryFiveMillion) {
    // Rewards come in steps of five, counted in millions: 12000000 has reached 10 but not 15. The
    // first call finds the 10 already claimed and names 15 as the next goal.
    OpenRole([](core::Player& p) { p.Vipscore2(12000000); });
    core::Player& p = Role();
    ASSERT_FALSE(p.mo.vvn.empty());
    activities::MV(p, 0);
    EXPECT_NE(Dialog().find("已经领取过10神奖励\n下次领取需要达到15神("), std::string::npos)
        << Dialog();
    p.Vipscore2(55000000);
    activities::MV(p, 0);
    EXPECT_EQ(p.mo.vvl, 1);
    // A successful claim takes its step out of vvn, so 50 must be gone from the list after the
    // reward is paid.
    EXPECT_EQ(std::count(p.mo.vvn.begin(), p.mo.vvn.end(), 50), 0);
    EXPECT_EQ(Count("VIP12礼包"), 10);
    EXPECT_NE(Dialog().find("领取50神奖励成功"), std::string::npos) << Dialog();
}

TEST_F(SignInTest, TheUpdateGiftBeforeMayTwentyTwentyFiveComesOnceAndTheIntroductionAfter) {
    OpenRole();  // 2024-03-15: the one-time gift
    EXPECT_EQ(Count("签到重置卡"), 20);
    EXPECT_EQ(Count("攻击秘术"), 20);
    activities::DailySignIn::Find()->DecryptTimer();
    EXPECT_EQ(Count("签到重置卡"), 20) << "the marker stops a second gift";
    gameNow = Day(2025, 5, 1, 0);
    Role().level = 1;
    // Moves the exit time to the new date along with the clock. Without this the gap of more than
    // a year would pay an offline reward and bring up its own dialog.
    Role().log.exittime = cal::MinuteText(gameNow);
    activities::DailySignIn::Find()->DecryptTimer();
    EXPECT_NE(Dialog().find("村里的希望哟"), std::string::npos) << Dialog();
    auto* backdrop = hub().go.get()->GetComponent<engine::Button>();
    ASSERT_TRUE(backdrop);
    // The backdrop must not react to a press, so the introduction cannot be closed by tapping
    // beside it.
    EXPECT_FALSE(backdrop->interactable);
    Role().level = 2;
    // Hides the introduction from the previous step, so an empty dialog text afterwards proves
    // that level 2 did not get a new one.
    hub().go.get()->SetActive(false);
    activities::DailySignIn::Find()->DecryptTimer();
    EXPECT_EQ(Dialog(), "");
}

TEST_F(SignInTest, TheMultiplierScalesTheDayItemsAndTheVipBundle) {
    struct Case {
        const char* why;
        double score;
        std::chrono::local_seconds day;
        // The multiplier expected for that VIP level and day. It shows directly in the count of
        // the day item and scales the VIP bundle: at VIP 3 with 6 there are 8 * 6 = 48 stones and
        // 3 * 6 = 18 of 青龙宝珠.
        int m;
        const char* stone;
        int stonePerM;
    };
    const Case cases[] = {
        {"VIP 0 on a plain day", 0, Day(2024, 3, 20), 1, nullptr, 0},
        {"VIP 3 at the spring festival (三)", 5000, Day(2024, 2, 12), 6, "五级原石", 8},
        {"VIP 13 on new year's day (六)", 1000000, Day(2025, 1, 1), 12, "六级原石", 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        gameNow = c.day;
        OpenRole([&](core::Player& p) { p.Vipscore2(c.score); });
        // Counted after opening and before signing, because the opening may already have put some
        // of these items in the bag. The checks below compare the differences.
        const float dishes = Count("青椒肉丝"), stones = c.stone ? Count(c.stone) : 0,
                    dragon = Count("青龙宝珠");
        services::Services().activities().Sign();
        EXPECT_EQ(CountId("6001403"), c.m) << "the day item of day 30";
        if (c.stone) {
            EXPECT_EQ(Count(c.stone) - stones, c.stonePerM * c.m);
            EXPECT_EQ(Count("青龙宝珠") - dragon, Role().Vip() * c.m);
        } else {
            EXPECT_EQ(Count("青龙宝珠"), dragon) << "no VIP bundle at VIP 0";
        }
        EXPECT_GE(Count("青椒肉丝") - dishes, c.m);
    }
}

TEST_F(SignInTest, TheThirtiethSignInPaysTheBonusAndStartsTheCards) {
    gameNow = Day(2024, 3, 20);
    OpenRole([](core::Player& p) {
        p.log.signlist = {"2024-01-01 08:00"};
        // With the creation stamp, the 29 days of February 2024 make a list of 30 entries. The
        // sign-in works with the length before today's date is added, so this one is number 30.
        for (int d = 1; d <= 29; ++d)
            p.log.signlist.push_back("2024-02-" + std::string(d < 10 ? "0" : "") +
                                     std::to_string(d));
        p.cardlv = true;
        p.log.vipstartdate30 = "2024-03-10";
        p.log.vipenddate30 = "2024-04-10";
        p.cardLV = true;
        // Start and end are equal, which means that all days of this card have been paid. It has
        // to expire at this sign-in, while the other card moves from 03-10 to 03-11.
        p.log.vipstartdate60 = "2024-03-01";
        p.log.vipenddate60 = "2024-03-01";
    });
    services::Services().activities().Sign();
    EXPECT_EQ(CountId("6001362"), 30) << "n = 30 pays the key 1-30+";
    EXPECT_EQ(Role().log.signvip, "1-30+");
    EXPECT_EQ(Count("龙鳞"), 0) << "the cards pay a second later";
    driver->Seconds(3);
    EXPECT_EQ(Role().log.vipstartdate30, "2024-03-11");
    EXPECT_GE(Count("龙鳞"), 10);
    EXPECT_FALSE(Role().cardLV) << "the diamond card had run out";
    EXPECT_EQ(Count("朱雀宝珠"), 0);
}

TEST_F(SignInTest, TheVipViewShowsPagesAndClaimsOnce) {
    OpenRole([](core::Player& p) { p.Vipscore2(200); });
    ASSERT_EQ(Role().Vip(), 1);
    ui().ViewVIP(1);
    EXPECT_TRUE(Active("VIPViewPanel"));
    EXPECT_NE(Text("VIPViewPanel/Text").find("VIP1专享礼包"), std::string::npos);
    EXPECT_NE(Text("VIPViewPanel/Text").find("签到可获得2倍奖励"), std::string::npos);
    EXPECT_EQ(Text("VIPViewPanel/VIPViewUp/Text"), "VIP2礼包");
    ASSERT_TRUE(Active("VIPViewPanel/VIPGift"));
    std::string error;
    ASSERT_TRUE(PressPastMessages("VIPViewPanel/VIPGift", &error)) << error;
    EXPECT_EQ(Count("VIP1礼包"), 1);
    EXPECT_EQ(Role().vl, std::vector<std::string>{"0_1"});
    ASSERT_TRUE(PressPastMessages("VIPViewPanel/VIPGift", &error)) << error;
    EXPECT_EQ(Count("VIP1礼包"), 1);
    EXPECT_EQ(Dialog(), "已经领取过了");
    // The next page is not open at this score: no button, and a claim there grants nothing.
    ASSERT_TRUE(PressPastMessages("VIPViewPanel/VIPViewUp", &error)) << error;
    EXPECT_EQ(Role().cvip, 2);
    EXPECT_FALSE(Active("VIPViewPanel/VIPGift"));
    // Calls the claim directly although its button is hidden. The score has to be checked in the
    // claim itself, not just when the button is shown.
    services::Services().activities().GetGift();
    EXPECT_EQ(Count("VIP2礼包"), 0);
    ASSERT_TRUE(PressPastMessages("VIPViewPanel/God", &error)) << error;
    EXPECT_NE(Text("VIPViewPanel/Text").find("神豪礼包"), std::string::npos);
    EXPECT_FALSE(Active("VIPViewPanel/VIPGift"));
    ASSERT_TRUE(PressPastMessages("VIPViewPanel/VIPClose", &error)) << error;
    EXPECT_FALSE(Active("VIPViewPanel"));
}

TEST_F(SignInTest, TheWeeklyStepsFollowTheWeekdayOfTheGameClock) {
    OpenRole();
    struct Case {
        unsigned day;  // March 2024: the 10th is a Sunday
        const char* bossCopy3;
        bool olCleared;
        bool mobai;
    };
    // One full week from Sunday to Saturday. bossCopy3 turns to "1" on Tuesday and Saturday, ol is
    // emptied on Friday alone, and mobai is cleared on Saturday alone.
    const Case cases[] = {{10, "0", false, true}, {11, "0", false, true}, {12, "1", false, true},
                          {13, "0", false, true}, {14, "0", false, true}, {15, "0", true, true},
                          {16, "1", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        gameNow = Day(2024, 3, c.day);
        core::Player& p = Role();
        // The same role goes through all seven days, so the three fields are set again before each
        // reset. Otherwise the cleared value of one day would be taken for the result of the next.
        p.log.bossCopy3 = "0";
        p.log.ol = "1-2-";
        p.xo.mobai = true;
        activities::ResetCount(p);
        EXPECT_EQ(p.log.bossCopy3, c.bossCopy3);
        EXPECT_EQ(p.log.ol.empty(), c.olCleared);
        EXPECT_EQ(p.xo.mobai, c.mobai);
    }
}

TEST_F(SignInTest, TheResetCountsSignInsForItsFifthAndThirtiethSteps) {
    OpenRole([](core::Player& p) {
        p.xo.vip = 5;
        p.Vipscore2(1500000);
    });
    core::Player& p = Role();
    // Brings the VIP level in line with the new score before the resets, since the number of draws
    // a day is worked out from it.
    p.UpdateVIP(0);
    const struct {
        int32_t signCount;
        bool clearBag;
        int32_t gcd3;
    } rows[] = {{4, false, 0}, {5, true, 0},   {29, false, 0},
                {30, true, 1}, {31, false, 0}, {60, true, 1}};
    // The counts beside the limits show that the steps run on multiples and not from a number
    // onwards: 5, 30 and 60 set clearBag, while 4, 29 and 31 do not. Only 30 and 60 raise gcd3.
    // Both fields are cleared for each row so that an earlier result cannot carry over.
    for (const auto& r : rows) {
        p.log.signCount = r.signCount;
        p.log.clearBag = false;
        p.log.gcd3 = 0;
        activities::ResetCount(p);
        EXPECT_EQ(p.log.clearBag, r.clearBag) << r.signCount;
        EXPECT_EQ(p.log.gcd3, r.gcd3) << r.signCount;
    }
    // Six resets at member grade 5 and a score of 1.5 million.
    EXPECT_EQ(Count("龙纹黑金"), 6 * 80);
    EXPECT_EQ(Count("龙珠盲盒"), 6 * 8);
    EXPECT_EQ(Count("蛋炒饭"), 6 * 5000);
    EXPECT_EQ(Count("神器の碎片"), 6 * 19);
    // The daily counter is set, not added to, so six resets leave the value of one. The cast drops
    // the fraction: a VIP level of 13 would give 30.29, cut to 30, and so 40 in all.
    EXPECT_EQ(p.activity.maxnineCount, 10 + static_cast<int32_t>(p.Vip() * 2.33));
}

}  // namespace
}  // namespace startuptest
