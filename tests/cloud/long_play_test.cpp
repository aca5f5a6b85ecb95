// A long play through the real game: the app's own composition, a fresh data folder
// booted through the login screen against the local role server, a character named on
// the naming screen, and then hours of game time at the fight's top speed, the next
// stage always chosen on the fight tab as a player would (the highest stage whose
// monsters are not above the role's level) and the dungeon sweep pressed whenever
// dungeons are open. Every second of game time the role is checked against what a
// player would notice.
//
// XIUXIAN_LONG_PLAY_HOURS sets the game time (default 3 hours).
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "engine/driver.hpp"
#include "engine/node.hpp"
#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "items/knapsack.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/scripted_services.hpp"
#include "ui/screen_hub.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

double PlayHours() {
    if (const char* text = std::getenv("XIUXIAN_LONG_PLAY_HOURS")) {
        const double hours = std::atof(text);
        if (hours > 0) return hours;
    }
    return 3.0;
}

// A text the player would take for a fault. A lost fight ("挑战失败") is play, not a
// fault.
bool LooksLikeFailure(const std::string& text) {
    if (text.find("挑战失败") != std::string::npos) return false;
    for (const char* word : {"错误", "失败", "异常", "配置表"}) {
        if (text.find(word) != std::string::npos) return true;
    }
    return false;
}

class LongPlayTest : public servertest::ServerFixture {
protected:
    std::unique_ptr<testsupport::ComposedGame> game;
    void SetUp() override {
        ServerFixture::SetUp();
        cloudtest::ResetProcessState();
        StartServer(true);
        engine::HttpOptions options;
        options.caFile = (dir_.Path() / "cert.pem").string();
        curl = std::make_unique<engine::CurlHttpClient>(options);
        http = std::make_unique<RecordingHttp>(*curl);
        // The packaged game screen, whole.
        player.resources.RemoveXml("Screens/Start 2");
        game.reset();
        game = std::make_unique<testsupport::ComposedGame>();
        // The settings of this run belong to the composition just made.
        services::Services().cloud().SetServerOverride(
            "https://127.0.0.1:" + std::to_string(port_) + "/");
        // The game screen checks the trumpet record every 300 s as the fixed account.
        services::Services().cloud().SetFixedPasswords(servertest::TestFixedPasswords());
        items::RegisterItemsComponents();
        combat::RegisterCombatComponents();
    }
    void TearDown() override {
        player.EndProcess();
        cloudtest::ResetProcessState();
        game.reset();
        http.reset();
        curl.reset();
        ServerFixture::TearDown();
    }

    void Run(const std::string& script, const std::string& label) {
        engine::Driver driver(player.runtime());
        engine::ScriptResult r = engine::RunScript(driver, script, label);
        ASSERT_TRUE(r.ok) << label << " line " << r.line << ": " << r.message;
    }
    // A press as a player makes it: a message over the control is read and closed first
    // (a tap on it, or its 取消 when a tap cannot close it).
    bool Click(const std::string& path) {
        engine::Driver driver(player.runtime());
        std::string error;
        if (driver.Click(path, &error)) return true;
        engine::Node* dialog = driver.Resolve("Dialog");
        if (dialog && dialog->activeInHierarchy() && path.rfind("Dialog", 0) != 0) {
            auto* tap = dialog->GetComponent<engine::Button>();
            if (driver.Click(tap && tap->interactable ? "Dialog" : "Dialog/Close", &error) &&
                driver.Click(path, &error))
                return true;
        }
        lastRefusal = path + ": " + error;
        return false;
    }
    std::string lastRefusal;
    std::string Text(const std::string& path) {
        engine::Driver driver(player.runtime());
        return driver.ReadText(path).value_or("");
    }
    bool Active(const std::string& path) {
        engine::Driver driver(player.runtime());
        engine::Node* node = driver.Resolve(path);
        return node && node->activeInHierarchy();
    }

    // The fight tab's normal stages, every page: the item of the highest stage whose
    // monster level is a few levels below the role's, and on which page it is (the
    // first stage while none is).
    void EnterBestStage() {
        // The sect choice covers the screen once the role may join one: a player chooses.
        if (Active("SelectArt")) {
            ASSERT_TRUE(Click("SelectArt/SelectArt/Gold")) << lastRefusal;
            ASSERT_TRUE(Click("SelectArt/SureJoin/Sure")) << lastRefusal;
        }
        if (Active("Fight/BGClick")) Click("Fight/BGClick/Return");
        Click("UpFunction/FunctionBar_Fight/Button");
        FirstPage();
        const float level = core::LiveRole::Get().level;
        int bestPage = -1, bestItem = -1, bestLevel = -1;
        for (int page = 0; page < 40; ++page) {
            bool any = false;
            for (int j = 0; j < 12; ++j) {
                const std::string shown =
                    Text("Fight/NormalLevel/NormalLevelItem" + std::to_string(j) + "/Text (1)");
                const std::string prefix = "怪物等级:";
                if (shown.rfind(prefix, 0) != 0) continue;
                any = true;
                const int monsters = std::atoi(shown.c_str() + prefix.size());
                // A little below the role's own level, so fights are mostly won.
                if (monsters <= level - 3 && monsters >= bestLevel) {
                    bestLevel = monsters;
                    bestPage = page;
                    bestItem = j;
                }
            }
            if (!any) break;
            Click("Fight/NormalLevel/Down");
        }
        if (bestItem < 0) bestPage = 0, bestItem = 0;
        // Back to the first page, then on to the chosen one.
        FirstPage();
        for (int page = 0; page < bestPage; ++page) Click("Fight/NormalLevel/Down");
        ASSERT_TRUE(Click("Fight/NormalLevel/NormalLevelItem" + std::to_string(bestItem)))
            << lastRefusal;
        ASSERT_TRUE(Click("Fight/Tip/Sure"));
        ++stagesEntered;
        lastStageLevel = bestLevel;
    }

    void FirstPage() {
        for (int i = 0; i < 45; ++i) Click("Fight/NormalLevel/Up");
    }

    // The dungeon list's one-key sweep, once dungeons are open.
    void SweepDungeons() {
        if (Active("Fight/BGClick")) Click("Fight/BGClick/Return");
        if (!Click("UpFunction/FunctionBar_Fight/Button (1)")) return;
        if (Active("Fight/Copy/OneKey") && Click("Fight/Copy/OneKey")) ++sweeps;
    }

    // The pet panel once the role reaches its gate (level 399): the cave abode's Pet tab,
    // its training page, back to the fight.
    void EnterPetsAtTheGate() {
        if (petsEntered || core::LiveRole::Get().level < 399) return;
        petsEntered = true;
        if (Click("DownFunction/Other") && Click("UpFunction/FunctionBar_Other/Pet")) {
            EXPECT_TRUE(Active("Other/Pet/PetPeiYang")) << "the pet panel at level 399";
            EXPECT_NE(Text("Other/Pet/PetPeiYang/Level").find("LV."), std::string::npos);
        } else {
            ADD_FAILURE() << "the pet tab at level 399: " << lastRefusal;
        }
        Click("DownFunction/Fight");
    }

    // The guild once the role reaches its gate (level 130): the role panel's guild page,
    // the join, back to the fight.
    void EnterGuildAtTheGate() {
        if (guildEntered || core::LiveRole::Get().level < 130) return;
        guildEntered = true;
        if (Click("DownFunction/Role") && Click("UpFunction/FunctionBar_Role/Button (5)")) {
            player.runtime().RunSeconds(2);
            EXPECT_TRUE(Active("Role/Gang/Content")) << "the guild panel at level 130";
            if (Active("Role/Gang/Content/GangList/Join") &&
                Click("Role/Gang/Content/GangList/Join")) {
                player.runtime().RunSeconds(2);
                EXPECT_FALSE(core::LiveRole::Get().gang.empty()) << "the join at level 130";
                Click("Dialog");
            }
        } else {
            ADD_FAILURE() << "the guild page at level 130: " << lastRefusal;
        }
        Click("DownFunction/Fight");
    }

    // What a player would notice, checked after every second of play.
    void Check(const std::string& when) {
        core::Player& p = core::LiveRole::Get();
        if (p.level > lastLevel) {
            // A level-up: the surplus stays (never more than the new level's cap).
            EXPECT_GE(p.Exp(), 0.0f) << when;
        } else {
            EXPECT_GE(p.Exp(), lastExp)
                << when << ": experience fell without a level-up (level " << p.level << ")";
        }
        lastLevel = p.level;
        lastExp = p.Exp();
        EXPECT_GE(p.gold, 0.0f) << when;
        EXPECT_GE(p.Energy(), 0.0f) << when;
        if (ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>()) {
            // Toasts land in the big log; only the lines added since the last look.
            for (std::size_t i = logSeen < hub->loglist.size() ? logSeen : 0;
                 i < hub->loglist.size(); ++i) {
                if (LooksLikeFailure(hub->loglist[i]))
                    ADD_FAILURE() << when << ": the log shows " << hub->loglist[i];
            }
            logSeen = hub->loglist.size();
        }
        for (const std::string& dialog : player.Dialogs()) {
            if (LooksLikeFailure(dialog)) ADD_FAILURE() << when << ": a dialog shows " << dialog;
        }
    }

    // The save file on disk reads back as a role.
    void CheckSaveOnDisk(const std::string& when) {
        const std::filesystem::path path = player.data.Path() / "data2.xml";
        if (!std::filesystem::exists(path)) return;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path.c_str())) << when << ": the save file is not XML";
        // The first "mission" holds the role string.
        const std::string roleText =
            doc.child("PLAYER").child("messages").child("mission").child_value();
        auto role = core::ReadRoleString(roleText);
        ASSERT_TRUE(role.ok && role.value) << when << ": " << role.error;
        ++savesRead;
    }

    std::unique_ptr<engine::CurlHttpClient> curl;
    std::unique_ptr<RecordingHttp> http;
    Device player{"dev-longplay-01"};
    float lastLevel = 0;
    float lastExp = 0;
    int stagesEntered = 0;
    int lastStageLevel = 0;
    int sweeps = 0;
    bool petsEntered = false;
    bool guildEntered = false;
    int savesRead = 0;
    std::size_t logSeen = 0;
};

TEST_F(LongPlayTest, ANewCharacterPlaysHoursThroughTheRealGame) {
    player.StartProcess(*http);
    player.Boot();
    ASSERT_TRUE(player.RunLogin());
    Run("wait 2\n"
        "expect-active StartGame/SureNickname\n"
        "type StartGame/SureNickname/InputFieldName 长行客\n"
        "toggle StartGame/Enter/SEX on\n"
        "click StartGame/Enter\n"
        "wait 3\n"
        "expect-inactive StartGame\n"
        "expect-contains Top/nickname 长行客\n",
        "naming");
    ASSERT_NE(core::LiveRole::Find(), nullptr);
    core::Player& fresh = core::LiveRole::Get();
    EXPECT_EQ(fresh.MAXEXP, 100) << "the experience cap of a new role";
    EXPECT_EQ(fresh.log.maxItemBagCount, 500.0f) << "the bag's places";
    lastLevel = fresh.level;
    lastExp = fresh.Exp();

    const int seconds = static_cast<int>(PlayHours() * 3600);
    EnterBestStage();
    for (int t = 1; t <= seconds && !HasFailure(); ++t) {
        player.runtime().RunSeconds(1);
        Check("after " + std::to_string(t) + " s");
        if (t % 120 == 0) {
            CheckSaveOnDisk("after " + std::to_string(t) + " s");
            if (core::LiveRole::Get().level >= 60 && t % 1800 == 0) SweepDungeons();
            EnterPetsAtTheGate();
            EnterGuildAtTheGate();
            EnterBestStage();
        }
    }
    const core::Player& p = core::LiveRole::Get();
    std::printf(
        "long play: %.1f h of game time, level %.0f reached, %d stages entered (last monster level "
        "%d), "
        "%d dungeon sweeps, %d saves read back, guild %s\n",
        PlayHours(), p.level, stagesEntered, lastStageLevel, sweeps, savesRead,
        guildEntered ? "entered" : "not reached");
    EXPECT_GT(p.level, 20.0f) << "hours of play should raise a new role well past its first levels";
    EXPECT_GT(savesRead, 0);
    // The game screen's check of the trumpet record ran as the fixed account.
    int trumpetLogins = 0;
    for (const std::string& body : http->BodiesTo("login")) {
        core::PlayerData login;
        if (core::FromJson(std::string_view(body), login).ok && login.account == "SuoNa" &&
            login.areaId == 7)
            ++trumpetLogins;
    }
    EXPECT_GT(trumpetLogins, 0);
}

}  // namespace
