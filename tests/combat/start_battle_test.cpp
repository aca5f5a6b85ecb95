// The fight controller on the game screen: entry checks and charges, what a win pays
// and saves, the playback and the fight chain, the loss path, the BOSS respawn time
// across a save, the elite and lord roll, monster waves and the speed list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "combat/stored_time.hpp"
#include "tests/combat/combat_fixture.hpp"
#include "core/json/fields.hpp"
#include "engine/services/random.hpp"

namespace {

using combattest::FightStage;
using engine::ScriptedRandom;

// Adds to the shared stage a scripted random source, switched on by UseScript, and short ways to
// enter a stage and read its record. Tests that don't call UseScript keep whatever random source
// the stage set up, so they have to hold for draws they don't choose.
class Battle : public FightStage {
protected:
    // UseScript hands out this object's address, so it must live as long as the test body draws
    // from it; that is why it is a member and not a local of UseScript.
    ScriptedRandom scripted;

    // Every further draw comes from the script; a draw it lacks fails the test.
    void UseScript() {
        // ADD_FAILURE marks the test as failed without leaving the function, so it works from
        // inside a callback and the test still runs on to its later checks.
        scripted.SetFailureHandler([](const std::string& m) { ADD_FAILURE() << m; });
        runtime->services().random = &scripted;
    }
    // Opens the stage's panel from its list and presses "Tip/Sure".
    void Enter(const std::string& id) {
        // The stage is passed by address, so the panel works on the table's own entry. The fight
        // itself starts from the click below, through the same button a player presses. An ASSERT
        // returns from the function it stands in, so a failed click ends this helper while the
        // calling test carries on.
        battle().SelectMap(&Stage(id), 2, "");
        std::string error;
        ASSERT_TRUE(driver->Click("Fight/Tip/Sure", &error)) << error;
    }
    // Searches the current role anew on each call. After a test clears the records or puts another
    // role in place, it has to call this again and not keep an older pointer.
    core::LogCopy* Record(const std::string& id) {
        return combat::StartBattle::FindCopy(role(), id);
    }
    std::string Decoded(const std::string& stored) { return core::EncryptionCode::Decrypt(stored); }
};

// The draws below are consumed strictly in the order they are queued, so this test also pins the
// order in which the panel, entry, elite roll, blow and drops ask for numbers. Moving a draw in
// the controller shifts each later value onto the wrong question.
TEST_F(Battle, ANormalWinPaysAtOnceAndSavesBeforeTheFirstLineIsShown) {
    Open();
    UseScript();
    scripted.Int(0);                         // the panel's wave: the first of three monsters
    scripted.Int(0);                         // the entry's wave: the same
    scripted.Int(1000);                      // no elite
    scripted.Int(0).Float(1.0f).Int(99999);  // one blow of 91.46 fells 85.4 hit points
    scripted.Int(0);                         // the first drop, "碎石头" at 60000 per million
    // The remaining drop chances draw 999999, the top of a range of a million, so none of them
    // hits and the stone stays the sole drop.
    for (int i = 0; i < 6; ++i) scripted.Int(999999);
    ASSERT_TRUE(driver->Click("UpFunction/FunctionBar_Fight/Button"));
    ASSERT_TRUE(Active("Fight/NormalLevel"));
    EXPECT_EQ(Label("Fight/NormalLevel/NormalLevelItem0/Text"), "新手村");
    ASSERT_TRUE(driver->Click("Fight/NormalLevel/NormalLevelItem0"));
    EXPECT_EQ(Label("Fight/Tip/Title"), "新手村Lv.1");
    EXPECT_NE(Label("Fight/Tip/Content").find("消耗：60点精力\n掉落："), std::string::npos);
    ASSERT_TRUE(driver->Click("Fight/Tip/Sure"));
    // The click alone uses up the thirteen queued draws, with no time played in between. So the
    // fight is fought to its end, with its drops, inside the click, and what follows on the screen
    // is a replay of lines already settled.
    EXPECT_EQ(scripted.Remaining(), 0u) << scripted.CallLog();

    EXPECT_TRUE(battle().thiswin);
    EXPECT_FLOAT_EQ(role().Energy(), 86400 - 60);
    EXPECT_FLOAT_EQ(role().Gold(), 3);
    EXPECT_FLOAT_EQ(role().Exp(), 0.0002f + 7);
    EXPECT_FLOAT_EQ(role().Killcount(), 1);
    core::Item* stone = Bag("碎石头");
    ASSERT_NE(stone, nullptr);
    EXPECT_FLOAT_EQ(stone->count, 1);
    EXPECT_EQ(Label("Top/gold"), "金币:3") << "the top bar is refreshed";
    EXPECT_NE(BigLog().find("战胜野兔在新手村得到 "), std::string::npos) << BigLog();

    // The save is on disk and holds the reward.
    ASSERT_TRUE(std::filesystem::exists(folder / "data2.xml"));
    // Emptying the text in memory first makes sure that the role parsed below comes from the file
    // and is not what the running game still held.
    services::Services().localSave().player.clear();
    ASSERT_TRUE(services::Services().localSave().ReadGame(false).ok);
    core::Player saved;
    ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::Decrypt(
                                   services::Services().localSave().player)),
                               saved)
                    .ok);
    EXPECT_FLOAT_EQ(saved.Gold(), 3);
    EXPECT_FLOAT_EQ(saved.Energy(), 86400 - 60);
    ASSERT_FALSE(services::Services().localSave().bag.empty());
    EXPECT_NE(core::EncryptionCode::Decrypt(services::Services().localSave().bag).find("碎石头"),
              std::string::npos);

    // Nothing is on the fight log yet: the first line waits one step.
    EXPECT_EQ(Label("Fight/BGClick/FightLog/Viewport/Content"), "");
    EXPECT_TRUE(Active("Fight/BGClick"));
    EXPECT_FALSE(Active("Fight/BigLog"));
}

TEST_F(Battle, PlaybackShowsALinePerStepAndTheNextFightFollowsOneSecondLater) {
    combat::StartBattle& b = Open();
    // A step lasts 0.8 seconds divided by the speed: 0.8 / 10 = 0.08. The 0.09 played below is
    // therefore just enough for one line at a time.
    ASSERT_FLOAT_EQ(b.speed, 0.08f);  // a new role's speed limit 10
    Enter("5010001");
    ASSERT_TRUE(b.thiswin);
    // A copy, so that the expected text can't change with the controller's own log while time is
    // played.
    const std::vector<std::string> lines = b.log;
    const float afterFirst = role().Energy();
    EXPECT_FLOAT_EQ(afterFirst, 86400 - 60);

    Play(0.09);
    EXPECT_EQ(Label("Fight/BGClick/FightLog/Viewport/Content"), lines[0] + "\n");
    Play(0.09);
    // Before line 1, its value on the monster's bar, never below 0.
    EXPECT_EQ(Label("Fight/BGClick/Battle/Enemy/Text"),
              std::to_string(std::max<int64_t>(0, static_cast<int64_t>(b.logvalue[0]))) + "/" +
                  std::to_string(static_cast<int64_t>(b.monster.maxHp2)));
    // The bar is already empty at this point, so the test relies on the opening blow alone felling
    // the monster. A weaker starting role or a tougher monster in this stage would break it.
    EXPECT_FLOAT_EQ(
        Find("Fight/BGClick/Battle/Enemy/HP")->GetComponent<engine::Image>()->fillAmount, 0);
    Play(0.09 * static_cast<double>(lines.size()));
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_EQ(Label("Fight/BGClick/FightLog/Viewport/Content"), all);
    EXPECT_FLOAT_EQ(role().Energy(), afterFirst) << "the next fight waits a second";
    // Slightly more than the pause, enough to start the next fight. Since a fight is charged on
    // entry, the drop of another 60 energy is the sign that it began.
    Play(1.1);
    EXPECT_FLOAT_EQ(role().Energy(), afterFirst - 60) << "the next fight pays its energy again";
    EXPECT_EQ(b.cMap->currentIndex, 0);  // a normal stage is entered anew
}

TEST_F(Battle, TheChainGoesOnBehindOtherTabs) {
    combat::StartBattle& b = Open();
    Enter("5010001");
    // The entry hides the hang-up button; the screen offers it again elsewhere.
    Find("Fight/BGClick/HangUp")->SetActive(true);
    ASSERT_TRUE(driver->Click("Fight/BGClick/HangUp"));
    EXPECT_TRUE(b.hangup);
    EXPECT_FALSE(Active("Fight/BGClick"));
    const float gold = role().Gold();
    // A plain win over the hare pays 3 gold, so passing 10 takes at least four such wins (12). One
    // more fight that was merely under way when the player hung up would not be enough.
    Play(20);
    EXPECT_GT(role().Gold(), gold + 10) << "fights went on while hung up";
    EXPECT_FALSE(Active("Fight/BGClick")) << "the playback leaves the views alone while hung up";
}

// Return doesn't break off the fight, which is already decided and paid; it sets stopChallenge,
// and that keeps the chain from going on once the lines have been played.
TEST_F(Battle, LeavingTheFightStopsTheChainAfterThePlayback) {
    combat::StartBattle& b = Open();
    Enter("5010001");
    ASSERT_TRUE(driver->Click("Fight/BGClick/Return"));
    EXPECT_TRUE(b.stopChallenge);
    EXPECT_TRUE(Active("Fight/BigLog"));
    // Taken after the entry's charge. Ten seconds cover the playback and the pause after it, so
    // another entry would show here as 60 energy less.
    const float energy = role().Energy();
    Play(10);
    EXPECT_FLOAT_EQ(role().Energy(), energy);
}

TEST_F(Battle, ALossShowsTheDefeatAndStartsNothing) {
    combat::StartBattle& b = Open();
    role().maxHp2 = 1;
    // With no hits from the role and a single hit point, the outcome is certain whatever the
    // random source yields, so no script is needed.
    role().hitRate = 0;  // never hits, falls to the first blow
    Enter("5010001");
    EXPECT_FALSE(b.thiswin);
    EXPECT_EQ(b.log.back(), "你被<color=red>" + b.monster.nickName + "</color>击败");
    const float energy = role().Energy();
    // Kept from before the playback, to compare afterwards: cutting a value to 0 belongs to the
    // display and must not be written back into the log.
    const std::vector<float> values = b.logvalue;
    ASSERT_FALSE(values.empty());
    // Guards the check of the bar below. If the last blow ended at exactly 0, the text "0/1" would
    // appear even without the cut, and the test would prove nothing.
    ASSERT_LT(values.back(), 0) << "the last blow goes past the role's one hit point";
    Play(2);
    EXPECT_EQ(LastDialog(), "挑战失败");
    // The bar stops at 0; the log keeps the fight's own numbers.
    EXPECT_EQ(Label("Fight/BGClick/Battle/Player/Text"), "0/1");
    EXPECT_FLOAT_EQ(
        Find("Fight/BGClick/Battle/Player/HP")->GetComponent<engine::Image>()->fillAmount, 0);
    EXPECT_EQ(b.logvalue, values);
    // Long enough for a follow-up fight to have started after the pause. Unchanged energy and no
    // gold show that a loss neither chains on nor pays.
    Play(5);
    EXPECT_FLOAT_EQ(role().Energy(), energy);
    EXPECT_FLOAT_EQ(role().Gold(), 0);
}

// The normal stage accepts energy equal to its cost: 59.9 is refused and 60 goes through, leaving
// 0. Dungeons, realms and bosses compare differently, as the next test shows.
TEST_F(Battle, ANormalFightNeedsSixtyEnergy) {
    combat::StartBattle& b = Open();
    role().Energy(59.9f);
    Enter("5010001");
    EXPECT_EQ(LastDialog(), "精力不足");
    engine::Node* dialog = services::Services().Live<ui::ScreenHub>()->go.get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->GetComponent<engine::Button>()->interactable)
        << "the player is held on the dialog";
    EXPECT_NE(BigLog().find("精力不足"), std::string::npos);
    EXPECT_FLOAT_EQ(role().Energy(), 59.9f);
    // The log is filled when a fight is fought, so an empty one means that the refusal came before
    // any fight.
    EXPECT_TRUE(b.log.empty());

    // The refusal leaves its dialog open and the player held on it, so it is closed before the
    // second try.
    Dismiss();
    role().Energy(60);
    Enter("5010001");
    EXPECT_FLOAT_EQ(role().Energy(), 0);
    EXPECT_FALSE(b.log.empty());
}

// These stages need more energy than they cost, not just as much. 1200.12 against a cost of
// 1200.12 is refused, and so is a realm that costs 0 when the role has 0. The dialog shows the
// cost without its fraction, as 1200.
TEST_F(Battle, EntryRefusalsOfDungeonsSecretRealmsAndBosses) {
    struct Row {
        const char* name;
        const char* stage;
        float energy;
        float used;  // attempts already used (limit 3 for the dungeon, 1 for the realm)
        const char* dialog;
    };
    const std::vector<Row> rows = {
        {"energy equal to the dungeon's cost", "5030001", 1200.12f, 0, "挑战需要1200点精力"},
        {"no attempts left", "5030001", 86400, 3, "次数不足"},
        {"a secret realm costs nothing but needs energy", "5070095", 0, 0, "挑战需要0点精力"},
        {"energy equal to the boss's cost", "5050001", 1500.23f, 0, "挑战需要1500点精力"},
    };
    Open();
    for (const Row& row : rows) {
        // A refused entry leaves a record behind, so the list is emptied to keep one row's record
        // and attempts out of the next.
        role().logCopy.clear();
        role().Energy(row.energy);
        // Rows with no used attempts start without a record, so the check further down shows that
        // the entry itself creates it. The row with three used of three has full energy, which
        // leaves the attempts as the one reason to refuse.
        if (row.used > 0) {
            core::LogCopy rec;
            rec.id = row.stage;
            rec.maptype = Stage(row.stage).maptype;
            rec.LimitCount(3);
            rec.AlreadyCount(row.used);
            role().logCopy.push_back(rec);
        }
        battle().log.clear();
        Enter(row.stage);
        EXPECT_EQ(LastDialog(), row.dialog) << row.name;
        EXPECT_FLOAT_EQ(role().Energy(), row.energy) << row.name;
        EXPECT_TRUE(battle().log.empty()) << row.name;
        ASSERT_NE(Record(row.stage), nullptr)
            << row.name << ": the entry keeps a record of the stage";
        EXPECT_FLOAT_EQ(Record(row.stage)->AlreadyCount(), row.used) << row.name;
        Dismiss();
    }
}

TEST_F(Battle, ADungeonEntryChargesAndCountsAndItsWavesFollowEachOther) {
    combat::StartBattle& b = Open();
    // Attack and hit points far beyond the dungeon's monsters, so that no wave can be lost and the
    // count of waves alone decides when the chain ends.
    role().attack2 = 1e7f;
    role().maxHp2 = 1e9f;
    Enter("5030001");
    core::LogCopy* rec = Record("5030001");
    ASSERT_NE(rec, nullptr);
    EXPECT_FLOAT_EQ(rec->AlreadyCount(), 1);
    EXPECT_FLOAT_EQ(rec->LimitCount(), 3);
    // Neighbouring floats near 85000 lie 1/128, about 0.008, apart, so the tolerance of 0.01
    // leaves room for a single rounding step.
    EXPECT_NEAR(role().Energy(), 86400 - 1200.12f, 0.01f);
    // The stage has seven waves and the entry fights the first at once, which leaves six.
    EXPECT_EQ(b.log.back(), "<color=orange>剩余6波</color>");
    Play(60);
    // Seven waves fought through without a new entry, then the clear.
    EXPECT_FLOAT_EQ(rec->AlreadyCount(), 1);
    EXPECT_TRUE(rec->die);
    EXPECT_FLOAT_EQ(rec->addcount, 1);
    // The time of a cleared dungeon is kept as plain text down to the minute. A boss's times, in
    // the next test, carry seconds and must be decoded before reading.
    EXPECT_EQ(rec->dietime, "2024-06-01 12:00");
    EXPECT_TRUE(b.monsterlist.empty());
    EXPECT_TRUE(b.stopChallenge) << "a cleared dungeon ends the chain";
    EXPECT_NE(BigLog().find("挑战成功"), std::string::npos);
}

TEST_F(Battle, TheBossRespawnTimeIsStoredInOneFixedFormAndSurvivesASave) {
    Open();
    role().level = 40;
    Enter("5050001");
    core::LogCopy* rec = Record("5050001");
    ASSERT_NE(rec, nullptr);
    // The fight takes place at 12:00:00 on the test's clock, and the boss returns one hour later.
    // Both times are stored, encoded, in the record of the stage.
    EXPECT_EQ(Decoded(rec->dietime), "2024-06-01 12:00:00");
    EXPECT_EQ(Decoded(rec->birthtime), "2024-06-01 13:00:00");
    EXPECT_NEAR(role().Energy(), 86400 - 1500.23f, 0.01f);
    const float energy = role().Energy();

    // The role goes through the save file and back.
    services::Services().Live<ui::UIManager>()->SaveGame(false);
    services::Services().localSave().player.clear();
    ASSERT_TRUE(services::Services().localSave().ReadGame(false).ok);
    auto reloaded = std::make_shared<core::Player>();
    ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::Decrypt(
                                   services::Services().localSave().player)),
                               *reloaded)
                    .ok);
    // From here on the role is the one parsed from the file, so the refusal below depends on the
    // respawn time having come through the save intact.
    core::LiveRole::Set(reloaded);

    // Now 12:59, one minute short of the respawn at 13:00.
    now += std::chrono::minutes(59);
    // The first fight's lines are still in the log; without clearing them, the check for a refusal
    // could not pass.
    battle().log.clear();
    Enter("5050001");
    EXPECT_TRUE(battle().log.empty()) << "refused without a word while the boss is away";
    EXPECT_FLOAT_EQ(role().Energy(), energy);
    EXPECT_FLOAT_EQ(Record("5050001")->AlreadyCount(), 1);

    // The list (the training dummy of level 1 first) shows the time until the boss is
    // back, and holds its button.
    battle().SelectNode("BOSS");
    EXPECT_EQ(Label("Fight/BOSS/NormalLevelItem0/Text"), "Lv.1木人桩");
    EXPECT_EQ(Label("Fight/BOSS/NormalLevelItem0/Text (1)"), "");
    EXPECT_EQ(Label("Fight/BOSS/NormalLevelItem1/Text"), "Lv.20狼王");
    // The text is the present time minus the respawn time: 12:59 - 13:00 gives minus one minute.
    // It is negative as long as the boss is away.
    EXPECT_EQ(Label("Fight/BOSS/NormalLevelItem1/Text (1)"), "-00:01:00");
    EXPECT_FALSE(Find("Fight/BOSS/NormalLevelItem1")->GetComponent<engine::Button>()->interactable);

    // Now 13:01, past the respawn. The new wait counts from this fight and not from the old
    // respawn time, hence 14:01 below.
    now += std::chrono::minutes(2);
    Enter("5050001");
    EXPECT_FALSE(battle().log.empty());
    EXPECT_FLOAT_EQ(Record("5050001")->AlreadyCount(), 2);
    EXPECT_EQ(Decoded(Record("5050001")->birthtime), "2024-06-01 14:01:00");
}

TEST_F(Battle, RespawnTimesOfOlderSavesAreReadAndUnreadableOnesNeverLockTheBoss) {
    struct Row {
        const char* name;
        std::string stored;
        // True when the entry must be refused. The clock stands at 12:00, so a readable 12:30
        // holds the boss, while 11:59:59 doesn't.
        bool held;
    };
    // The fourth row also names 12:30, half an hour ahead, yet doesn't hold the boss: a text that
    // can't be read counts as no wait at all. The last row fails one stage earlier, at the
    // decoding, and ends the same way.
    const std::vector<Row> rows = {
        {"the device's Chinese form", core::EncryptionCode::CompressString("2024/6/1 12:30:00"),
         true},
        {"the minute form", core::EncryptionCode::CompressString("2024-06-01 12:30"), true},
        {"a time already past", core::EncryptionCode::CompressString("2024-06-01 11:59:59"), false},
        {"a form of another locale", core::EncryptionCode::CompressString("6/1/2024 12:30:00 PM"),
         false},
        {"not even a compressed text", "%%%", false},
    };
    Open();
    for (const Row& row : rows) {
        // A row that lets the role in may change its record, so each row starts from a list
        // holding its own record alone.
        role().logCopy.clear();
        core::LogCopy rec;
        rec.id = "5050001";
        rec.maptype = 4;
        rec.birthtime = row.stored;
        role().logCopy.push_back(rec);
        battle().log.clear();
        Enter("5050001");
        // A fight writes lines whether it is won or lost, so the result of the fight doesn't
        // matter here, just whether one took place.
        EXPECT_EQ(battle().log.empty(), row.held) << row.name;
    }
}

TEST(StoredTime, FormsAndSpans) {
    using namespace std::chrono;
    // Month, day, hour, minute and second all have one digit, so the written form shows whether it
    // pads with zeros. Local time is used without a zone, so the result doesn't depend on the
    // machine's settings.
    const local_seconds t = local_days{year{2024} / 3 / 5} + hours(8) + minutes(4) + seconds(9);
    EXPECT_EQ(combat::Format(t), "2024-03-05 08:04:09");
    EXPECT_EQ(combat::FormatMinutes(t), "2024-03-05 08:04");
    EXPECT_EQ(combat::Parse("2024-03-05 08:04:09"), t);
    EXPECT_EQ(combat::Parse("2024/3/5 8:04:09"), t);
    // The minute form has no seconds and is read as second 0, nine seconds before t.
    EXPECT_EQ(combat::Parse("2024-03-05 08:04"), t - seconds(9));
    // 2024 is a leap year, but February still ends on the 29th. A date that doesn't exist is
    // refused, not rolled over into March, and the next case shows that even one trailing blank is
    // too much.
    EXPECT_FALSE(combat::Parse("2024-02-30 08:04:09"));
    EXPECT_FALSE(combat::Parse("2024-03-05 08:04:09 "));
    EXPECT_FALSE(combat::Parse(""));
    EXPECT_EQ(combat::Span(seconds(-3599)), "-00:59:59");
    // 90061 = 86400 + 3600 + 60 + 1: one day, one hour, one minute, one second. The days come
    // first, set off by a dot, and are left out when there are none, as in the case above.
    EXPECT_EQ(combat::Span(seconds(90061)), "1.01:01:01");
}

TEST_F(Battle, TheEliteAndLordRoll) {
    struct Row {
        int r;
        int b;  // the lord's second draw, 0 for none
        const char* suffix;
        // A mark has a base factor k, and its stat gets 5 x k while experience gets k. For k =
        // 1.2, "[攻]" gives attack 6 and experience 1.2. Gold is the exception: "[金]" raises it by
        // k alone, and "[经]" gives experience 5 x k and gold k.
        float attack, defence, hp, gold, exp;  // multipliers
    };
    // Pairs such as 26 and 27, 80 and 81, or 134 and 135 stand on both sides of the edge between
    // two marks, so a limit moved by one is noticed. For a lord the factors multiply: with k =
    // 1.2, gold gets 1.2 x 1.2 = 1.44 and experience 1.2 x 1.2 x 1.2 x 6 = 10.368.
    const std::vector<Row> rows = {
        {1, 0, "[攻]", 6, 1, 1, 1, 1.2f},
        {26, 0, "[攻]", 6, 1, 1, 1, 1.2f},
        {27, 0, "[防]", 1, 6, 1, 1, 1.2f},
        {80, 0, "[体]", 1, 1, 6, 1, 1.2f},
        {81, 0, "[金]", 1, 1, 1, 1.2f, 1.2f},
        {134, 0, "[经]", 1, 1, 1, 1.2f, 6},
        {135, 0, "【攻】", 7.5f, 1, 1, 1, 1.5f},
        {179, 0, "【经】", 1, 1, 1, 1.5f, 7.5f},
        {182, 0, "[强攻]", 9.75f, 1, 1, 1, 1.95f},
        {194, 0, "[强经]", 1, 1, 1, 1.95f, 9.75f},
        {197, 0, "【强体】", 1, 1, 11.65f, 1, 2.33f},
        {200, 0, "", 1, 1, 1, 1, 1},
        // Lords: every stat, the name before the roll and its mark.
        {240, 9, "【神赐】", 11.65f, 11.65f, 11.65f, 2.33f * 2.33f, 2.33f * 2.33f * 2.33f * 11.65f},
        {466, 16, "[神赐]", 9.75f, 9.75f, 9.75f, 1.95f * 1.95f, 1.95f * 1.95f * 1.95f * 9.75f},
        {300, 79, "【精英】", 7.5f, 7.5f, 7.5f, 1.5f * 1.5f, 1.5f * 1.5f * 1.5f * 7.5f},
        {390, 99, "[精英]", 6, 6, 6, 1.2f * 1.2f, 1.2f * 1.2f * 1.2f * 6},
    };
    Open();
    // The first level at which the roll is drawn from 1458; level 30, tried at the end, still
    // draws from 4860.
    role().level = 31;
    UseScript();
    for (const Row& row : rows) {
        // RollElite changes the monster in place, so each row needs a fresh one, and the copy
        // below keeps the values to multiply.
        core::Monster m = combattest::PlainMonster();
        const core::Monster before = m;
        scripted.Int(row.r);
        // Queued for lords alone. A second value left unused by an ordinary row would be taken as
        // the next row's first draw.
        if (row.b) scripted.Int(row.b);
        battle().RollElite(m);
        // The range is checked on the first draw of the roll. That is the last call for an
        // ordinary row and the one before it for a lord, who draws twice.
        EXPECT_EQ(scripted.Calls()[scripted.Calls().size() - (row.b ? 2 : 1)].max, 1458) << row.r;
        EXPECT_EQ(m.nickName, before.nickName + row.suffix) << row.r;
        EXPECT_NEAR(m.attack2, before.attack2 * row.attack, 1e-3f) << row.r;
        EXPECT_NEAR(m.defence2, before.defence2 * row.defence, 1e-3f) << row.r;
        EXPECT_NEAR(m.maxHp2, before.maxHp2 * row.hp, 1e-2f) << row.r;
        EXPECT_NEAR(m.Gold(), before.Gold() * row.gold, 1e-3f) << row.r;
        EXPECT_NEAR(m.Exp(), before.Exp() * row.exp, 1e-2f) << row.r;
    }
    EXPECT_NE(BigLog().find("即将挑战领主:野兔[精英]"), std::string::npos);
    role().level = 30;
    core::Monster m = combattest::PlainMonster();
    scripted.Int(4859);
    battle().RollElite(m);
    EXPECT_EQ(scripted.Calls().back().max, 4860) << "up to level 30 elites are rarer";
}

TEST_F(Battle, MonsterWaves) {
    struct Row {
        const char* stage;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // In the two realm rows the count equals last id - first id + 1, for example 5020279 - 5020179
    // + 1 = 101. The dungeon instead repeats a few monsters: seven entries with ids from 2000001
    // to 2000003.
    const std::vector<Row> rows = {
        {"5030001", 7, "2000001", "2000003"},
        {"5070095", 101, "5020179", "5020279"},
        {"5070103", 102, "5025000", "5025101"},
        {"5050001", 1, "3000001", "3000001"},
    };
    combat::StartBattle& b = Open();
    for (const Row& row : rows) {
        b.cMap = Stage(row.stage);
        b.GetMonsters();
        ASSERT_EQ(b.monsterlist.size(), row.count) << row.stage;
        EXPECT_EQ(b.monsterlist.front().id, row.first) << row.stage;
        EXPECT_EQ(b.monsterlist.back().id, row.last) << row.stage;
    }
    // A normal stage keeps one of its listed monsters, drawn.
    UseScript();
    // Index 2 of three picks the third monster, 1000003. The bound of 3 is itself never drawn.
    scripted.Int(2);
    b.cMap = Stage("5010001");
    b.GetMonsters();
    ASSERT_EQ(b.monsterlist.size(), 1u);
    EXPECT_EQ(b.monsterlist.front().id, "1000003");
    EXPECT_EQ(scripted.Calls().back().max, 3);
}

TEST_F(Battle, ABrokenWaveEntryIsSkippedAndAHugeCountIsCut) {
    combat::StartBattle& b = Open();
    core::Map broken = Stage("5030001");
    // Entries are joined by "+", each an id and a count. The second has no count and the third
    // names an id that is not in the table, so both add nothing. The last is cut to 1000, which
    // gives 2 + 1000 = 1002 and puts 2000002 directly at index 2.
    broken.monsterID = "2000001/2+nonsense+9999999/1+2000002/100000000";
    b.cMap = broken;
    b.GetMonsters();
    ASSERT_EQ(b.monsterlist.size(), 1002u);
    EXPECT_EQ(b.monsterlist[0].id, "2000001");
    EXPECT_EQ(b.monsterlist[2].id, "2000002");
}

TEST_F(Battle, TheSpeedListFollowsTheRolesLimit) {
    struct Row {
        float limit;
        std::size_t options;
        const char* last;
        float speed;
    };
    // The list offers the speeds up to the limit and selects the fastest: 1.5 leaves 0.2, 1 and
    // 1.5, so a step lasts 0.8 / 1.5 seconds. A limit of 0.1 is below the slowest speed, which is
    // offered all the same, giving 0.8 / 0.2 = 4 seconds.
    const std::vector<Row> rows = {
        {10, 8, "10倍速", 0.08f},
        {20, 12, "20倍速", 0.04f},
        {1.5f, 3, "1.5倍速", 0.8f / 1.5f},
        {0.1f, 1, "0.2倍速", 4.0f},
    };
    combat::StartBattle& b = Open();
    auto* list = Find("Fight/BGClick/CutSpeed")->GetComponent<engine::Dropdown>();
    for (const Row& row : rows) {
        role().Fightspeed(row.limit);
        b.SetFightSpeed();
        ASSERT_EQ(list->options.size(), row.options) << row.limit;
        EXPECT_EQ(list->options.front().text, "0.2倍速");
        EXPECT_EQ(list->options.back().text, row.last) << row.limit;
        EXPECT_FLOAT_EQ(b.speed, row.speed) << row.limit;
        EXPECT_EQ(Label("Fight/BGClick/CutSpeed/LabelShow"), row.last);
    }
    role().Fightspeed(20);
    b.SetFightSpeed();
    Find("Fight/BGClick")->SetActive(true);
    // Index 1 is the speed 1, right after 0.2, so a step becomes 0.8 / 1 = 0.8 seconds.
    ASSERT_TRUE(driver->Pick("Fight/BGClick/CutSpeed", 1));
    EXPECT_FLOAT_EQ(b.speed, 0.8f);
    EXPECT_NE(BigLog().find("战斗速度调整为1倍速"), std::string::npos);
}

TEST_F(Battle, TheFightLogGrowsWithItsLinesAndLongFightsGetTheFixedHeight) {
    combat::StartBattle& b = Open();
    engine::Node* box = Find("Fight/BGClick/FightLog/Viewport/Content");
    // The number of rounds is set by hand because it decides how the box is sized: up to 30 the
    // height follows the lines, from 31 on it is 2200, however few lines there are.
    b.roundNum = 30;
    for (int i = 0; i < 20; ++i) b.ShowRollTip("line");
    EXPECT_FLOAT_EQ(box->size.y, 35.3f * 21);  // twenty lines and the empty one after them
    b.roundNum = 31;
    b.ShowRollTip("line");
    EXPECT_FLOAT_EQ(box->size.y, 2200);
    // Once the text is longer than 10000 characters, the next line replaces it instead of being
    // added, which keeps the box's text from growing without end.
    b.Content->text = std::string(10001, 'x');
    b.ShowRollTip("fresh");
    EXPECT_EQ(b.Content->text, "fresh\n");
}

TEST_F(Battle, BuyingDungeonAttemptsAndFood) {
    combat::StartBattle& b = Open();
    role().yB(5000);
    // Food on a normal stage: purchase 1 costs 800.
    b.SelectMap(&Stage("5010001"), 2, "");
    EXPECT_EQ(Label("Fight/Tip/Add/Text"), "购买食物");
    ASSERT_TRUE(driver->Click("Fight/Tip/Add"));
    // rfind with position 0 can match at the start alone, so this checks how the text begins and
    // leaves the food's description open.
    EXPECT_EQ(Label("Fight/CopyDialog/Image/Text").rfind("第1次购买需要花费800元宝\n刚出炉的", 0),
              0u);
    ASSERT_TRUE(driver->Click("Fight/CopyDialog/Sure"));
    EXPECT_FLOAT_EQ(role().yB(), 4200);
    EXPECT_FLOAT_EQ(role().log.Maxbuyfood(), 1);
    ASSERT_NE(Bag("咖喱饭"), nullptr);
    // After a purchase the dialog stays open and shows the next price by itself. A price is 1.6
    // times the one before: 800 x 1.6 = 1280, and for the dungeon below 1280 x 1.6 = 2048.
    EXPECT_EQ(Label("Fight/CopyDialog/Image/Text").rfind("第2次购买需要花费1280元宝", 0), 0u);

    // A dungeon without a record has attempts to spare.
    b.SelectMap(&Stage("5030001"), 2, "");
    EXPECT_EQ(Label("Fight/Tip/Add/Text"), "增加次数");
    ASSERT_TRUE(driver->Click("Fight/Tip/Add"));
    EXPECT_EQ(LastDialog(), "次数还有很多呢(・-・*)");
    Dismiss();
    core::LogCopy rec;
    rec.id = "5030001";
    rec.maptype = 2;
    // The record is added while the panel is already open. The same button now leads to the
    // purchase, so the record is looked up at the click and not when the panel was opened.
    role().logCopy.push_back(rec);
    ASSERT_TRUE(driver->Click("Fight/Tip/Add"));
    EXPECT_EQ(Label("Fight/CopyDialog/Image/Text"), "第1次购买需要花费1280元宝");
    ASSERT_TRUE(driver->Click("Fight/CopyDialog/Sure"));
    EXPECT_FLOAT_EQ(role().yB(), 4200 - 1280);
    EXPECT_FLOAT_EQ(Record("5030001")->LimitCount(), 4);
    role().yB(2048);  // the next costs 2048: the price must be below the ingots
    ASSERT_TRUE(driver->Click("Fight/CopyDialog/Sure"));
    EXPECT_FLOAT_EQ(role().yB(), 2048);
    EXPECT_NE(BigLog().find("元宝不足"), std::string::npos);
}

TEST_F(Battle, StageListsPageByTwelve) {
    // A table of its own: 13 normal stages within reach.
    static engine::Resources packaged(XIUXIAN_RESOURCE_DIR);
    data::LoadConfig local([](std::string_view path) { return packaged.LoadText(path); });
    ASSERT_TRUE(local.Init().ok);
    local.map.clear();
    // Thirteen is one more than a page holds, the smallest number that needs a second page. The
    // levels run against the order of the table, so a list left unsorted would start with "关0" and
    // fail.
    for (int i = 0; i < 13; ++i) {
        core::Map m;
        m.id = std::to_string(6000000 + i);
        m.nickName = "关" + std::to_string(i);
        m.level = static_cast<float>(13 - i);  // listed by level
        m.maptype = 1;
        local.map.push_back(m);
    }
    combat::StartBattle& b = Open();
    local.MakeCurrent();
    b.SelectNode("NormalLevel");
    EXPECT_EQ(Label("Fight/NormalLevel/NormalLevelItem0/Text"), "关12");
    EXPECT_EQ(Label("Fight/NormalLevel/NormalLevelItem0/Text (1)"), "怪物等级:1");
    EXPECT_TRUE(Active("Fight/NormalLevel/Down"));
    EXPECT_FALSE(Active("Fight/NormalLevel/Up"));
    ASSERT_TRUE(driver->Click("Fight/NormalLevel/Down"));
    EXPECT_EQ(b.page, 1);
    EXPECT_EQ(Label("Fight/NormalLevel/NormalLevelItem0/Text"), "关0");
    EXPECT_EQ(Label("Fight/NormalLevel/NormalLevelItem1/Text"), "");
    EXPECT_FALSE(
        Find("Fight/NormalLevel/NormalLevelItem1")->GetComponent<engine::Button>()->interactable);
    EXPECT_TRUE(Active("Fight/NormalLevel/Up"));
    EXPECT_FALSE(Active("Fight/NormalLevel/Down"));
    // Twelve stages fill exactly one page. The table shrinks while the second page is shown, so
    // the step back has to count the stages again to drop the button.
    local.map.pop_back();
    ASSERT_TRUE(driver->Click("Fight/NormalLevel/Up"));
    EXPECT_FALSE(Active("Fight/NormalLevel/Down")) << "twelve stages need no pages";
    // The table made current above is a local of this test and ends with it, so the shared tables
    // are put back for the tests that follow.
    combattest::Tables().MakeCurrent();
}

TEST_F(Battle, SecretRealmFloorsOpenOneAfterAnother) {
    // A table of its own: the list changes the levels of the loaded stages.
    static engine::Resources packaged(XIUXIAN_RESOURCE_DIR);
    data::LoadConfig local([](std::string_view path) { return packaged.LoadText(path); });
    ASSERT_TRUE(local.Init().ok);
    combat::StartBattle& b = Open();
    local.MakeCurrent();
    auto level = [&](const std::string& id) {
        for (const core::Map& m : local.map)
            if (m.id == id) return m.level;
        // No stage has a negative level, so a floor absent from the table fails the comparison
        // instead of passing unnoticed.
        return -1.0f;
    };
    core::Player& p = role();
    p.level = 300;
    p.maxfloor = 5070134;
    core::LogCopy first;  // the first floor cleared once
    first.id = "5070103";
    first.maptype = 3;
    first.addcount = 1;
    core::LogCopy last;  // the last floor of the first tier, all 100 waves
    last.id = "5070133";
    last.maptype = 3;
    last.addcount = 1;
    last.maxFloor = 100;
    // Two records stand for two ways to open a floor: a single clear opens the next floor of the
    // same tier, while the full 100 waves on 5070133 open one in the second tier.
    p.logCopy = {first, last};
    b.SelectNode("Fam");
    EXPECT_FLOAT_EQ(level("5070104"), 95) << "the floor after a cleared one opens";
    // 999 lies far above the role's level of 300, so a closed floor is kept out by its level.
    EXPECT_FLOAT_EQ(level("5070105"), 999) << "the next stays closed";
    // The first tier's floor i stands for the second tier's floor i + 58.
    EXPECT_FLOAT_EQ(level("5070191"), 245) << "(88 x 5 - 195), the highest unlocked floor";
    EXPECT_FLOAT_EQ(level("5070192"), 999) << "past the highest unlocked floor";
    EXPECT_EQ(Label("Fight/Fam/NormalLevelItem0/Text (1)"), "剩余次数:1");

    // From the highest level down with the setting.
    p.log.famup = true;
    b.SelectNode("Copy");
    EXPECT_EQ(Label("Fight/Copy/NormalLevelItem0/Text"), "Lv.290仙帝陵");
    combattest::Tables().MakeCurrent();
}

// The BOSS tab is tried on both sides of its gate, 19 and 20. The other two are tried just below
// theirs and must stay shut. The refusals are dismissed before the next tab is pressed, so that an
// old dialog doesn't stand in the way.
TEST_F(Battle, TabGatesByLevel) {
    Open();
    role().level = 19;
    ASSERT_TRUE(driver->Click("UpFunction/FunctionBar_Fight/Button (3)"));
    EXPECT_EQ(LastDialog(), "<color=yellow>20级开放BOSS</color>");
    EXPECT_FALSE(Active("Fight/BOSS"));
    Dismiss();
    role().level = 20;
    ASSERT_TRUE(driver->Click("UpFunction/FunctionBar_Fight/Button (3)"));
    EXPECT_TRUE(Active("Fight/BOSS"));
    role().level = 64;
    ASSERT_TRUE(driver->Click("UpFunction/FunctionBar_Fight/Button (2)"));
    EXPECT_FALSE(Active("Fight/Fam"));
    Dismiss();
    role().level = 179;
    ASSERT_TRUE(driver->Click("UpFunction/FunctionBar_Fight/Button (6)"));
    EXPECT_EQ(LastDialog(), "180级[炼虚期]才能进入外域");
}

}  // namespace
