// End to end on the packaged game screen: a new character names itself, opens the
// normal stages, enters the first one and is left to fight for a minute of game time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/combat/combat_fixture.hpp"
#include "engine/script.hpp"
#include "engine/services/log.hpp"
#include "items/register.hpp"
#include "tests/support/build_settings.hpp"
#include "ui/register.hpp"
#include "tests/support/scripted_services.hpp"

namespace {

// Plays a new character's opening through the game's own screens: a script of waits, typed text,
// clicks and expectations runs against a loaded screen, and then the player, the live battle and
// the local save are checked. The fixture supplies the clock, the random source and the settings,
// and gives the save a temporary folder. SetUp composes the game before it points the save at that
// folder, and TearDown detaches the save before the fixture's members go. The order of the
// script's lines matters, since later clicks act on panels that earlier ones opened.
const char* const kScript = R"script(# The first minute of a new character.
wait 1.6
type StartGame/SureNickname/InputFieldName 青云子
click StartGame/Enter
frames 1
expect-active Fight
expect-contains Dialog/Image/Text 获得更新补偿
click Dialog/Return
click UpFunction/FunctionBar_Fight/Button
expect-active Fight/NormalLevel
expect-text Fight/NormalLevel/NormalLevelItem0/Text 新手村
expect-text "Fight/NormalLevel/NormalLevelItem0/Text (1)" 怪物等级:1
click Fight/NormalLevel/NormalLevelItem0
expect-active Fight/Tip
expect-contains Fight/Tip/Content 消耗：60点精力
click Fight/Tip/Sure
expect-active Fight/BGClick
expect-inactive Fight/BigLog
expect-contains Fight/BGClick/Battle/Enemy/Name Lv.1
wait 60
expect-active Fight/BGClick
expect-contains Fight/BGClick/FightLog/Viewport/Content 即将挑战
)script";

class FirstStage : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ComposedGame> game;
    std::filesystem::path folder;
    engine::Resources resources{XIUXIAN_RESOURCE_DIR};
    // A fixed seed, so that the fights of the minute do not vary from run to run and the level and
    // kill counts asked for below do not hang on luck.
    engine::SeededRandom random{20240601};
    engine::ManualClock clock{1700000000000LL, 8 * 3600};
    engine::MemorySettings settings;
    engine::MemoryClipboard clipboard;
    engine::QuitRequest quit;
    combattest::MemorySaveSettings saveSettings;
    std::chrono::local_seconds now =
        std::chrono::local_days{std::chrono::year{2024} / 6 / 1} + std::chrono::hours(12);

    void SetUp() override {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        ui::RegisterUiComponents();
        items::RegisterItemsComponents();
        game.reset();  // a scope must end before the next one begins
        game = std::make_unique<testsupport::ComposedGame>();
        combat::RegisterCombatComponents();
        core::LiveRole::Set(nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep runs side by side out of each other's save; a
        // folder left under the same name is emptied before use.
        folder = std::filesystem::temp_directory_path() /
                 ("xiuxian_first_stage_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        services::Services().localSave().Reset();
        services::Services().localSave().SetPath("");
        services::Services().localSave().Configure(folder.string(), &saveSettings);
        // The lambda reads `now` at the time of the call, so a test that changes the member
        // changes the time the cloud reports.
        game->cloud->nowtimeFn = [this] { return now; };
    }
    void TearDown() override {
        core::LiveRole::Set(nullptr);
        services::Services().localSave().Reset();
        services::Services().localSave().SetPath("");
        // The save was given a pointer to `saveSettings`, a member of this fixture, so it has to
        // let go of it before the fixture is destroyed.
        services::Services().localSave().Configure("", nullptr, nullptr);
        game.reset();
        std::filesystem::remove_all(folder);
        engine::Log::SetSink(nullptr);
    }
};

TEST_F(FirstStage, ANewCharacterFightsItsFirstStageForAMinuteAndGainsALevel) {
    engine::Services s;
    // The services hold plain pointers to fixture members. These outlive `rt` and `driver`, which
    // are locals of the test body.
    s.random = &random;
    s.clock = &clock;
    s.settings = &settings;
    s.resources = &resources;
    s.clipboard = &clipboard;
    s.quit = &quit;
    s.dataFolder = folder.string();
    s.deviceId = "device-0001";
    engine::Runtime rt(s);
    engine::Driver driver(rt);
    std::string error;
    ASSERT_TRUE(rt.LoadScreenNow("Start 2", &error)) << error;
    rt.Step();

    engine::ScriptResult result = engine::RunScript(driver, kScript, "first stage");
    // A fatal check, because everything below presumes that the script reached the battle.
    ASSERT_TRUE(result.ok) << "line " << result.line << ": " << result.message;

    ASSERT_NE(services::Services().Live<combat::StartBattle>(), nullptr);
    core::Player& p = core::LiveRole::Get();
    EXPECT_GE(p.level, 2) << "a minute of the first stage gains a level";
    EXPECT_GT(p.Gold(), 0);
    // The script confirms a single fight, so ten kills can come about only if further fights start
    // without a click.
    EXPECT_GE(p.Killcount(), 10) << "the chain went on by itself";
    EXPECT_LT(p.Energy(), p.Maxenergy()) << "every fight paid its energy";
    EXPECT_NE(services::Services().Live<combat::StartBattle>()->log.front().find("即将挑战 "),
              std::string::npos);
    // A text that cannot be read becomes an empty string and fails the search, instead of being
    // dereferenced.
    EXPECT_NE(driver.ReadRawText("Top/nickname")
                  .value_or("")
                  .find("Lv." + std::to_string(static_cast<int>(p.level))),
              std::string::npos);
    // The local save follows the fights.
    ASSERT_TRUE(services::Services().localSave().ReadGame(true).ok);
    // The save is parsed into a second player, so the level checked here comes from the stored
    // text and not from the live role.
    core::Player saved;
    ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::Decrypt(
                                   services::Services().localSave().player)),
                               saved)
                    .ok);
    EXPECT_GE(saved.level, 2);
}

}  // namespace
