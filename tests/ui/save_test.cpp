// The save request and its gates, the local write through the atomic save file, the
// cloud hand-over, the minute timer, the energy tick and the welcome-back rule.
#include <string>
#include <vector>

#include "core/save/save_strings.hpp"
#include "engine/services/clock.hpp"
#include "tests/ui/ui_test_support.hpp"

namespace {

using uitest::ReadFile;
using uitest::Stage;

// Saves go through the real manager and hub to the test's own folder; just the time and the cloud
// upload are replaced, and each upload is kept in uploads.
class Saving : public Stage {
protected:
    void SetUp() override {
        // Stage::SetUp creates game, so it has to run before the hooks below are set on it.
        Stage::SetUp();
        // The 59 seconds show that the stamp cuts to the minute: the tests expect 21:07, not
        // 21:08.
        game->cloud->nowtimeFn = [] {
            using namespace std::chrono;
            return local_days{year{2024} / March / 5} + hours(21) + minutes(7) + seconds(59);
        };
        game->cloud->UpdateRoleFn = [this](const core::SaveStrings& s) { uploads.push_back(s); };
    }
    // The manager lives on the game screen, so a test must open that screen before calling this.
    ui::UIManager& Manager() { return *services::Services().Live<ui::UIManager>(); }
    // Reads the role back from disk, not from the live role. It also leaves the file's strings in
    // the shared localSave, where a test can go on to parse the bag.
    std::shared_ptr<core::Player> Saved() {
        std::string text = ReadFile(SavePath());
        services::Services().localSave().Reset();
        EXPECT_TRUE(services::Services().localSave().ReadGame(false).ok);
        auto read = core::ReadRoleString(services::Services().localSave().player);
        EXPECT_TRUE(read.ok) << read.error;
        return read.value;
    }
    std::vector<core::SaveStrings> uploads;
};

TEST_F(Saving, AnAcceptedRequestStampsTheRoleAndWritesTheThreeStrings) {
    OpenGame();
    std::vector<core::Item> bag(2);
    bag[0].id = "1001";
    bag[0].nickName = "五行金刚符";
    bag[1].id = "1002";
    game->bag->itemListFn = [&] { return &bag; };
    Manager().SaveGame(false);
    // saveA counts accepted requests, whether or not a file is written: a request while saving is
    // off leaves it at 0, and one stopped by the treasure check still raises it.
    EXPECT_EQ(Manager().saveA, 1);
    EXPECT_EQ(role_().log.exittime, "2024-03-05 21:07");
    EXPECT_EQ(role_().log.version, testsupport::Build().version);
    ASSERT_TRUE(services::Services().Live<ui::ScreenHub>()->lastSave().ok)
        << services::Services().Live<ui::ScreenHub>()->lastSave().error;
    std::shared_ptr<core::Player> saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->nickName, "青云子");
    EXPECT_EQ(saved->log.exittime, "2024-03-05 21:07");
    // The bag string is the one Saved() has just loaded from the file, so this must come after
    // that call.
    auto items = core::ReadItemBagString(services::Services().localSave().bag);
    ASSERT_TRUE(items.ok) << items.error;
    ASSERT_EQ(items.value.size(), 2u);
    EXPECT_EQ(items.value[0].nickName, "五行金刚符");
    // The role is level 30, high enough for an upload, so it is the false argument alone that
    // keeps the cloud out.
    EXPECT_TRUE(uploads.empty());
}

// The switch is tested before anything else happens: no count, no stamp on the role and no file,
// even for a cloud request.
TEST_F(Saving, ARequestWhileSavingIsOffChangesNothing) {
    OpenGame();
    Manager().save = false;
    role_().log.exittime = "old";
    Manager().SaveGame(true);
    EXPECT_EQ(Manager().saveA, 0);
    EXPECT_EQ(role_().log.exittime, "old");
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

// The treasure check comes after the request is accepted and stamped, so the live role changes
// while the file and the cloud do not. The new name makes sure that a write would have altered the
// file.
TEST_F(Saving, ARoleWithoutItsTreasureIsNeverWrittenAndTheCoverShows) {
    OpenGame();
    Manager().SaveGame(false);  // a good save on disk first
    const std::string before = ReadFile(SavePath());
    ASSERT_FALSE(before.empty());
    role_().equipmentlist[10].use = false;  // the blank stand-in of a time anomaly
    role_().nickName = "空白";
    Manager().SaveGame(true);
    EXPECT_EQ(ReadFile(SavePath()), before);
    // The cover starts inactive in the screen's markup, so finding it active means that the
    // refused save showed it.
    EXPECT_TRUE(Find("Canvas/Panel")->activeSelf());
    EXPECT_TRUE(uploads.empty());
    // The request was still accepted and stamped the live role.
    EXPECT_EQ(Manager().saveA, 2);
    EXPECT_EQ(role_().log.exittime, "2024-03-05 21:07");
    EXPECT_EQ(role_().log.version, testsupport::Build().version);
}

// Below 239 a save sets both scores to 0, even when they held 9. The 9 expected at the end is
// therefore newly computed, 4 + 5 from the two log maxima, and not left from the start.
TEST_F(Saving, RankScoresAreStampedFromLevel239) {
    OpenGame();
    role_().mo.normalLV = {1, 2, 3};
    role_().log.maxzbHJ = 4;
    role_().log.maxvipHJ = 5;
    role_().level = 238;
    role_().EndlessScore(9);
    role_().AnswerScore3(9);
    Manager().SaveGame(false);
    EXPECT_EQ(role_().EndlessScore(), 0);
    EXPECT_EQ(role_().AnswerScore3(), 0);
    role_().level = 239;
    Manager().SaveGame(false);
    EXPECT_EQ(role_().EndlessScore(), 3);
    EXPECT_EQ(role_().AnswerScore3(), 9);
}

TEST_F(Saving, GatesOfTheLocalWrite) {
    struct Row {
        const char* name;
        float level;
        bool oldversion;
        bool test;
        bool written;
    };
    const std::vector<Row> rows = {
        {"level 749 is saved", 749, false, false, true},
        {"level 750 is never saved", 750, false, false, false},
        {"a refused version blocks", 30, true, false, false},
        {"developer test flag blocks", 30, false, true, false},
    };
    ui::ScreenHub& hub = OpenGame();
    for (const Row& row : rows) {
        // The rows share one screen and one folder. Without this removal the file from the first
        // row would make the later rows look written.
        std::filesystem::remove(SavePath());
        role_().level = row.level;
        hub.oldversion = row.oldversion;
        hub.test = row.test;
        Manager().SaveGame(false);
        EXPECT_EQ(std::filesystem::exists(SavePath()), row.written) << row.name;
    }
}

// The level limits just the upload: at 19 a cloud request still writes the local file, and at 20
// it does both.
TEST_F(Saving, CloudUploadFromLevelTwenty) {
    ui::ScreenHub& hub = OpenGame();
    role_().level = 19;
    Manager().SaveGame(true);
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
    EXPECT_TRUE(uploads.empty());
    role_().level = 20;
    Manager().SaveGame(true);
    ASSERT_EQ(uploads.size(), 1u);
    // The same three strings as the local file.
    services::Services().localSave().Reset();
    ASSERT_TRUE(services::Services().localSave().ReadGame(false).ok);
    EXPECT_EQ(uploads[0].player, services::Services().localSave().player);
    EXPECT_EQ(uploads[0].equipment, services::Services().localSave().equipment);
    EXPECT_EQ(uploads[0].bag, services::Services().localSave().bag);
    // Without the device flag a cloud request does nothing at all.
    hub.saveeditor = false;
    // The earlier file must go first, or its presence would hide whether the request wrote
    // anything.
    std::filesystem::remove(SavePath());
    Manager().SaveGame(true);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    // A local request does not depend on the device flag, so the file appears again.
    Manager().SaveGame(false);
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

// The new save is written beside the old one and then renamed over it. Failing just the rename
// stops between the two steps, where the old file must still be whole; the second name makes the
// two contents differ.
TEST_F(Saving, AnInterruptedSaveLeavesThePreviousOneReadable) {
    OpenGame();
    role_().nickName = "第一次";
    Manager().SaveGame(false);
    const std::string before = ReadFile(SavePath());
    // The capture has to exist before the failing save, or the error would be logged unseen.
    engine::LogCapture log;
    files.failRename = true;
    role_().nickName = "第二次";
    Manager().SaveGame(false);
    files.failRename = false;
    EXPECT_FALSE(services::Services().Live<ui::ScreenHub>()->lastSave().ok);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "local save not written"));
    EXPECT_EQ(ReadFile(SavePath()), before);
    std::shared_ptr<core::Player> saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->nickName, "第一次");
}

// The live partner is a separate record from the role's pc. The save copies it in before the role
// is turned into text, so both the live role and the file hold 77.
TEST_F(Saving, TheLivePartnerIsStoredIntoTheRole) {
    OpenGame();
    core::PlayerCopy partner;
    partner.log.alltime = 77;
    game->partner->livePartnerFn = [&] { return &partner; };
    Manager().SaveGame(false);
    EXPECT_EQ(role_().pc.log.alltime, 77);
    EXPECT_EQ(Saved()->pc.log.alltime, 77);
}

// Both limits are on the scaled clock: the second upload is due at 50 + 300 = 350, which at speed
// 10 takes about 30 unscaled seconds. The minute timer runs as well, but its few ticks are local
// saves and add nothing to uploads.
TEST_F(Saving, TheCloudTimerSavesAfterFiftySecondsAndThenEveryFiveMinutes) {
    OpenGame();
    Manager().StartCloudSaveTimer();
    PlayUntil(49.9);
    EXPECT_TRUE(uploads.empty());
    PlayUntil(50.05);
    EXPECT_EQ(uploads.size(), 1u);
    runtime->SetTimeScale(10);  // game speed runs the timer faster
    PlayUntil(350.05);
    EXPECT_EQ(uploads.size(), 2u);
}

class MinuteTimer : public Saving {};

TEST_F(MinuteTimer, SavesLocallyEveryMinuteAndToTheCloudEveryThreeHundredSixtieth) {
    ui::ScreenHub& hub = OpenGame();
    std::vector<bool> saves;
    // This hook takes the place of the call to the manager, so it must pass the request on after
    // noting it; otherwise nothing would be saved or uploaded.
    game->partner->SaveGameFn = [&](bool cloud) {
        saves.push_back(cloud);
        Manager().SaveGame(cloud);
    };
    // The count is raised before it is tested: the three calls see 359, 360 and 361, and just 360
    // divides by 360.
    role_().pc.log.alltime = 358;
    hub.UpdateToTime();
    hub.UpdateToTime();
    hub.UpdateToTime();
    EXPECT_EQ(role_().pc.log.alltime, 361);
    EXPECT_EQ(saves, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(uploads.size(), 1u);
}

TEST_F(MinuteTimer, RunsOnScaledTimeFromInit) {
    OpenGame();
    PlayUntil(59.9);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    PlayUntil(60.05);
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(role_().pc.log.alltime, 1);
    // Setting up again restarts the minute. One timer adds two ticks by 180.2, making 3; had the
    // old one kept running, its ticks at 120 and 180 would make 5.
    services::Services().Live<ui::ScreenHub>()->Init();  // a second set-up keeps one timer
    PlayUntil(180.2);  // the new timer's minutes fall at 120.05 and 180.05
    EXPECT_EQ(role_().pc.log.alltime, 3);
}

// The live partner's count decides when the cloud is due, not the role's own: 359 becomes 360 and
// brings the upload.
TEST_F(MinuteTimer, CountsOnTheLivePartnerWhenItExists) {
    ui::ScreenHub& hub = OpenGame();
    core::PlayerCopy partner;
    partner.log.alltime = 359;
    game->partner->livePartnerFn = [&] { return &partner; };
    hub.UpdateToTime();
    EXPECT_EQ(partner.log.alltime, 360);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_EQ(role_().pc.log.alltime, 360);  // copied in by the save
}

TEST_F(MinuteTimer, TheMaintenanceBlockHoldsListedVersionsOnTheAboutPage) {
    core::YCNotice kn;
    kn.notVersion = true;
    // Each version in the list has a dash of its own on both sides, so two neighbours are parted
    // by two dashes.
    kn.notVersionList = "-2.2.79-" + std::string("-") + testsupport::Build().version + "-";
    game->cloud->knFn = [&] { return &kn; };
    std::vector<std::string> tabs;
    auto other = std::make_shared<testsupport::RecordingPanel>();
    game->scope->panels().Add("Other", other);
    ui::ScreenHub& hub = OpenGame();
    hub.UpdateToTime();
    EXPECT_EQ(DialogText(hub.go.get()), "活动正在维护中，请关注Q群公告");
    EXPECT_FALSE(Find("Canvas/DownFunction/Fight")->GetComponent<engine::Button>()->interactable);
    EXPECT_FALSE(Find("Canvas/DownFunction/Role")->GetComponent<engine::Button>()->interactable);
    // These four start active in the markup and Other starts inactive, so each state checked here
    // was set by the block.
    for (const char* panel : {"Canvas/Fight", "Canvas/Role", "Canvas/Article", "Canvas/Shop"})
        EXPECT_FALSE(Find(panel)->activeSelf()) << panel;
    EXPECT_TRUE(Find("Canvas/Other")->activeSelf());
    EXPECT_EQ(other->opened, std::vector<std::string>{"About"});
    // The minute save still happens.
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

// Each call lacks one of the two conditions. The dashes keep one version from matching inside a
// longer one, as 2.2.7 would inside 2.2.79.
TEST_F(MinuteTimer, TheBlockNeedsTheSwitchAndTheVersionBetweenDashes) {
    core::YCNotice kn;
    game->cloud->knFn = [&] { return &kn; };
    ui::ScreenHub& hub = OpenGame();
    kn.notVersion = false;
    kn.notVersionList = "-" + testsupport::Build().version + "-";
    hub.UpdateToTime();
    kn.notVersion = true;
    kn.notVersionList = testsupport::Build().version;  // no dashes around it
    hub.UpdateToTime();
    EXPECT_TRUE(hub.lg.empty());
    EXPECT_TRUE(Find("Canvas/Fight")->activeSelf());
}

// Drives the manager's frame update with a settable real-time clock and records each gain. Type
// 140 is the tick that comes once a second, and type 141 is the sum for time away.
class EnergyTick : public Saving {
protected:
    struct Gain {
        float count;
        int32_t type;
    };
    void SetUp() override { Saving::SetUp(); }
    // Starts the game screen with the real clock under the test's hand and runs its
    // first frame.
    void Begin(double startSeconds) {
        now = startSeconds;
        std::string error;
        ASSERT_TRUE(runtime->LoadScreenNow("Start 2", &error)) << error;
        // The clock and the recorder must be in place before the first frame, which already reads
        // the time and pays a tick.
        Manager().realTime = [this] { return now; };
        Manager().energyGained = [this](float count, int32_t type) {
            gains.push_back({count, type});
        };
        Manager().nextenergy = 0;  // as start-up leaves it
        role_().Energy(1000);
        role_().Excessenergy(2.5f);
        services::Services().Live<ui::ScreenHub>()->Init();
        runtime->Step();
        // Forgets the first frame's gain, but its energy stays on the role: after Begin the role
        // has 1002.5, not 1000.
        gains.clear();
    }
    double now = 0;
    std::vector<Gain> gains;
};

// The gap is paid as 12 * 2.5 = 30. The tick beside it pays for one second, not for twelve, and is
// recorded first.
TEST_F(EnergyTick, TwelveSecondsAwayGiveThirtyEnergyAndOneTick) {
    Begin(100);
    role_().level = 11;
    now = 112;
    runtime->Step();
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_FLOAT_EQ(gains[0].count, 2.5f);
    EXPECT_EQ(gains[0].type, 140);
    EXPECT_FLOAT_EQ(gains[1].count, 30.f);
    EXPECT_EQ(gains[1].type, 141);
    EXPECT_EQ(DialogText(services::Services().Live<ui::ScreenHub>()->go.get()),
              "欢迎回来\n外出期间恢复精力30点");
    EXPECT_NE(LogText().find("欢迎回来\n外出期间恢复精力30点\n"), std::string::npos);
    EXPECT_FLOAT_EQ(role_().Energy(), 1000 + 2.5f + 2.5f + 30.f);  // the first frame's tick too
    EXPECT_EQ(Manager().limitlvskill, 3);
}

TEST_F(EnergyTick, InThePlayedWindowAStoppedProcessComesBackToTheWelcome) {
    // No hand on the game's real clock: the runtime follows a monotonic clock, as in the
    // window, and the process is stopped for an hour between two frames.
    struct StoppedClock : engine::MonotonicClock {
        double now = 7000;
        double NowSeconds() override { return now; }
    } clock;
    std::string error;
    ASSERT_TRUE(runtime->LoadScreenNow("Start 2", &error)) << error;
    runtime->FollowRealClock(&clock);
    Manager().energyGained = [this](float count, int32_t type) { gains.push_back({count, type}); };
    Manager().nextenergy = 0;
    role_().Energy(1000);
    role_().Excessenergy(2.5f);
    role_().level = 11;
    services::Services().Live<ui::ScreenHub>()->Init();
    runtime->Step();
    // One ordinary frame comes before the stop, so the hour is measured from a frame that has
    // already run.
    clock.now += 1.0 / 60;
    runtime->Step();
    gains.clear();
    clock.now += 3600;
    runtime->Step();
    // The clock is a local of this test while the runtime lives until TearDown, so it is detached
    // before it goes out of scope.
    runtime->FollowRealClock(nullptr);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[1].type, 141);
    EXPECT_NEAR(gains[1].count, 3600 * 2.5f, 1.0f);
    EXPECT_NE(DialogText(services::Services().Live<ui::ScreenHub>()->go.get()).find("欢迎回来"),
              std::string::npos);
}

// The same 12 seconds as at level 11, where the welcome is paid: level 10 is the last without it.
TEST_F(EnergyTick, AtLevelTenOnlyTheTickAndNoWelcome) {
    Begin(100);
    role_().level = 10;
    now = 112;
    runtime->Step();
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_EQ(gains[0].type, 140);
    EXPECT_TRUE(services::Services().Live<ui::ScreenHub>()->lg.empty());
}

TEST_F(EnergyTick, TheFirstFrameDoesNotCountTheTimeSinceTheAppStarted) {
    // The game screen's first frame comes 40 s after the app started (the login): that
    // is not time away, and gives no free energy and no welcome back.
    now = 40;
    // Begin is not used here because it clears the gains of the first frame, which are what this
    // test looks at.
    role_().level = 50;
    role_().Excessenergy(2.5f);
    std::string error;
    ASSERT_TRUE(runtime->LoadScreenNow("Start 2", &error)) << error;
    ui::UIManager& manager = *services::Services().Live<ui::UIManager>();
    manager.realTime = [this] { return now; };
    manager.energyGained = [this](float count, int32_t type) { gains.push_back({count, type}); };
    manager.nextenergy = 0;
    services::Services().Live<ui::ScreenHub>()->Init();
    runtime->Step();
    ASSERT_EQ(gains.size(), 1u);  // the one-second tick only
    EXPECT_EQ(gains[0].type, 140);
    EXPECT_TRUE(services::Services().Live<ui::ScreenHub>()->lg.empty());
    // From then on a real gap counts.
    now = 55;
    // Counted from the first frame at 40, the gap is 15 seconds and pays 15 * 2.5 = 37.5. It is
    // the third gain, after the first frame's tick and this frame's own.
    runtime->Step();
    ASSERT_EQ(gains.size(), 3u);
    EXPECT_FLOAT_EQ(gains[2].count, 37.5f);
    EXPECT_EQ(gains[2].type, 141);
}

// Sixty frames within one second pay a single tick, so the gain follows the clock and not the
// frame rate. Three ticks on top of 1002.5 would reach 1010; the energy stops at 1004, though the
// gains are still reported.
TEST_F(EnergyTick, OneTickPerRealSecondAndEnergyStopsAtItsMaximum) {
    Begin(0);
    role_().Maxenergy(1004);
    for (int i = 0; i < 60; ++i) {
        now += 1.0 / 60;
        runtime->Step();
    }
    EXPECT_EQ(gains.size(), 1u);
    now = 1.5;
    runtime->Step();
    now = 2.6;
    runtime->Step();
    EXPECT_EQ(gains.size(), 3u);
    EXPECT_FLOAT_EQ(role_().Energy(), 1004);
}

}  // namespace
