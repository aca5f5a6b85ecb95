// A long play through the real game: the app's own composition, a fresh data folder
// booted through the login screen against the local role server, a character named on
// the naming screen, and then game hours at the fight's top speed, played as a player
// plays: the next stage always chosen on the fight tab (the highest stage whose
// monsters are a little below the role's level) and swept with the energy at hand
// first, energy refilled from the floating menu when it runs low, each BOSS fought once
// its lock-out has ended, a dungeon well below the role's level fought while it has
// tries today and the dungeons' one-key sweep, the sign-in pressed each game day, the
// bag's one-key equip, and the realm breakthrough pressed once the role stands at its
// level cap. The role server's clock moves with the game's frames, so lock-outs end
// and day keys roll. Every second of game time the role is checked against what a
// player would notice; the level of each game hour is printed.
//
// The play ends early once the role has passed its first breakthrough and levelled
// above the old cap; XIUXIAN_LONG_PLAY_HOURS sets the most game time (default 48 hours in
// an optimised build, 3 in the others; what needs game days is checked in a whole play).
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "core/save/save_strings.hpp"
#include "engine/driver.hpp"
#include "engine/node.hpp"
#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "items/knapsack.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/composed_game_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/scripted_services.hpp"
#include "ui/screen_hub.hpp"
#include "data/services/game_services.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

// The whole play: time for the first breakthrough's materials, whose dungeon tries come
// back each game day (it passes after about 41 game hours, a minute of CPU).
constexpr double kWholePlayHours = 48.0;

double PlayHours() {
    if (const char* text = std::getenv("XIUXIAN_LONG_PLAY_HOURS")) {
        const double hours = std::atof(text);
        if (hours > 0) return hours;
    }
#ifdef NDEBUG
    return kWholePlayHours;
#else
    // Unoptimised (and sanitizer) builds play three hours within their test time limit.
    return 3.0;
#endif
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

class LongPlayTest : public cloudtest::ComposedGameFixture {
protected:
    LongPlayTest() : ComposedGameFixture("dev-longplay-01") {}
    // The packaged game screen, whole; the game screen checks the trumpet record every
    // 300 s as the fixed account.
    void SetUp() override {
        GameServerFixture::SetUp();
        ComposeGame();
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
        const std::string item = "Fight/NormalLevel/NormalLevelItem" + std::to_string(bestItem);
        ASSERT_TRUE(Click(item)) << lastRefusal;
        // A stage of level 25 and above is first swept with the energy at hand, as the
        // level guides advise, and then fought.
        if (core::LiveRole::Get().Energy() >= 1200 && Active("Fight/Tip/MoppingUp") &&
            Click("Fight/Tip/MoppingUp") && Active("Fight/ClearUp") && Click("Fight/ClearUp/Sure"))
            ++stageSweeps;
        CloseDialogs();
        WaitOutCover();
        if (!Active("Fight/Tip")) {
            ASSERT_TRUE(Click(item)) << lastRefusal;
        }
        ASSERT_TRUE(Click("Fight/Tip/Sure")) << lastRefusal;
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

    // The expeditions (the fight tab's gathering button, open at every level): half an
    // hour of mining once the role reaches level 20, collected on a later look once it has
    // ended.
    void PlayExpedition() {
        if (expeditionCollected || core::LiveRole::Get().level < 20) return;
        if (!Click("DownFunction/Fight") || !Click("UpFunction/FunctionBar_Fight/Button (4)")) {
            ADD_FAILURE() << "the expeditions' tab: " << lastRefusal;
            return;
        }
        CloseDialogs();
        if (!expeditionStarted) {
            expeditionStarted = true;
            engine::Driver driver(player.runtime());
            std::string error;
            EXPECT_TRUE(Click("Fight/Collection/CopyItem0") &&
                        driver.Type("Fight/ClearUp/InputField", "0.5", &error) &&
                        Click("Fight/ClearUp/Sure"))
                << lastRefusal << error;
            EXPECT_EQ(core::LiveRole::Get().logcollection.size(), 1u) << "the expedition started";
        } else if (Active("Fight/Collection/CopyItem0/Button")) {
            EXPECT_TRUE(Click("Fight/Collection/CopyItem0/Button")) << lastRefusal;
            EXPECT_TRUE(core::LiveRole::Get().logcollection.empty()) << "the expedition collected";
            core::Item* stones = services::Services().bag().GetBagItem("碎石头");
            EXPECT_TRUE(stones && stones->count > 0) << "the expedition's loot";
            expeditionCollected = true;
        }
        CloseDialogs();
        if (Active("Fight/Collection")) Click("Fight/Collection/Return");
        Click("DownFunction/Fight");
    }
    bool expeditionStarted = false, expeditionCollected = false;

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

    // The repair tools once the cave abode opens (level 50): its Fix tab, the window of
    // the role's socketed gems and its way out, back to the fight. While a fight hangs up
    // the screen the tabs stay on it; a later second, between fights, goes.
    void EnterRepairToolsAtTheGate() {
        if (repairEntered || core::LiveRole::Get().level < 50) return;
        if (services::Services().fight().hangup()) return;
        repairEntered = true;
        if (Click("DownFunction/Other") && Click("UpFunction/FunctionBar_Other/Fix") &&
            Click("Other/Fix/MyGem")) {
            EXPECT_TRUE(Active("ShowGem")) << "the gem window at level 50";
            EXPECT_NE(Text("ShowGem/Price").find("宝石价值:"), std::string::npos);
            Click("ShowGem/Close");
        } else {
            ADD_FAILURE() << "the repair tools at level 50: " << lastRefusal;
        }
        Click("DownFunction/Fight");
    }

    // The guild once the role reaches its gate (level 130): the role panel's guild page,
    // the join, the boss tab and the shop, back to the fight.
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
            // The boss tab and the shop of the guild just joined, and their ways back.
            if (Click("Role/Gang/Content/GangList/Boss")) {
                EXPECT_TRUE(Active("Role/Gang/Boss/Introduce")) << "the guild boss at level 130";
                Click("Role/Gang/Boss/Close");
            }
            if (Click("Role/Gang/Content/GangList/Shop")) {
                EXPECT_TRUE(Active("Role/Gang/Shop/GemItem0")) << "the guild shop at level 130";
                Click("Role/Gang/Shop/Return");
            }
        } else {
            ADD_FAILURE() << "the guild page at level 130: " << lastRefusal;
        }
        Click("DownFunction/Fight");
    }

    // The partner mode once the role reaches its gate (level 70): the bottom bar's
    // Partner tab, the partner's battle page and top bar, its first fight (the first map's
    // first monster, from the stage list) and the way back while the fights go on.
    void EnterPartnerAtTheGate() {
        if (partnerEntered || core::LiveRole::Get().level < 70) return;
        partnerEntered = true;
        if (Click("DownFunction/Partner")) {
            EXPECT_TRUE(Active("Partner/Fight")) << "the partner mode at level 70";
            EXPECT_NE(Text("Partner/TopUI/Nick").find("Lv."), std::string::npos);
            EXPECT_TRUE(Click("Partner/Fight/TopFunction/Normal")) << lastRefusal;
            EXPECT_TRUE(Click("Partner/Fight/NormalPanel/NormalItem0")) << lastRefusal;
            EXPECT_TRUE(Click("Partner/Fight/SelectNormalMonster/SelectMonster0/Battle"))
                << lastRefusal;
            EXPECT_TRUE(Active("Partner/Fight/Fighting")) << "the partner's first fight";
            EXPECT_EQ(Text("Partner/Fight/Fighting/Monster/Nick"), "Lv.1 幼年野狼");
            player.runtime().RunSeconds(3);
            EXPECT_TRUE(Click("Partner/Fight/Fighting/ReturnYC")) << lastRefusal;
        } else {
            ADD_FAILURE() << "the partner tab at level 70: " << lastRefusal;
        }
        Click("DownFunction/Fight");
    }

    // A cover over the whole screen (while the game works) is waited out, as a player
    // waits, up to a minute of play.
    void WaitOutCover() {
        for (int i = 0; i < 600 && Active("Occlusion"); ++i) player.runtime().RunSeconds(0.1);
        CloseDialogs();
    }

    // Closes the dialogs on top, the newest first, as a player taps them away.
    void CloseDialogs() {
        for (int i = 0; i < 6 && Active("Dialog"); ++i) {
            engine::Driver driver(player.runtime());
            engine::Node* dialog = driver.Resolve("Dialog");
            auto* tap = dialog ? dialog->GetComponent<engine::Button>() : nullptr;
            std::string error;
            if (!driver.Click(tap && tap->interactable ? "Dialog" : "Dialog/Close", &error) &&
                !driver.Click("Dialog/Return", &error))
                break;
            player.runtime().Step();
        }
    }

    // The menu's energy refill, when less than a third of the energy is left.
    void RefillEnergy() {
        const core::Player& p = core::LiveRole::Get();
        if (p.Energy() >= p.Maxenergy() / 3) return;
        WaitOutCover();
        // The floating menu button opens its panel on a tap (a press drags it).
        {
            engine::Driver driver(player.runtime());
            std::string error;
            if (!driver.Tap("DragUI", &error)) return;
        }
        if (Click("DragPanel/QuickEat")) {
            // The plan is shown in a dialog whose confirm eats.
            const float before = core::LiveRole::Get().Energy();
            if (Active("Dialog")) Click("Dialog/Return");
            if (core::LiveRole::Get().Energy() > before) ++refills;
            WaitOutCover();
        }
        if (Active("DragPanel")) Click("DragPanel/Close");
    }

    // The BOSS list: the first BOSS whose lock-out has ended and whose level the role
    // has reached, fought while the energy lasts.
    bool FightBoss() {
        if (core::LiveRole::Get().Energy() < 1600) return false;
        if (Active("Fight/BGClick")) Click("Fight/BGClick/Return");
        if (!Click("UpFunction/FunctionBar_Fight/Button (3)") || !Active("Fight/BOSS"))
            return false;
        const float level = core::LiveRole::Get().level;
        for (int j = 0; j < 12; ++j) {
            const std::string item = "Fight/BOSS/NormalLevelItem" + std::to_string(j);
            engine::Driver driver(player.runtime());
            engine::Node* node = driver.Resolve(item);
            auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
            if (!node || !node->activeInHierarchy() || !button) continue;
            const std::string shown = Text(item + "/Text");
            if (!button->interactable) continue;
            if (shown.rfind("Lv.", 0) != 0 || std::atoi(shown.c_str() + 3) > level) continue;
            const float bosses = core::LiveRole::Get().Killbosscount();
            if (!Click(item) || !Active("Fight/Tip") || !Click("Fight/Tip/Sure")) continue;
            // The fight plays out at the fight's speed; a player watches it.
            for (int s = 0; s < 90 && !Active("Fight/BOSS"); ++s) {
                player.runtime().RunSeconds(1);
                if (core::LiveRole::Get().Killbosscount() > bosses) break;
            }
            ++bossFights;
            if (core::LiveRole::Get().Killbosscount() > bosses) ++bossWins;
            return true;
        }
        Click("Fight/BOSS/Return");
        return false;
    }

    // The dungeon list: the highest dungeon twenty levels or more below the role's, fought
    // for its drops (the first breakthrough's materials drop there), a few minutes of
    // play. Its tries are counted per game day.
    void FightDungeon() {
        if (core::LiveRole::Get().Energy() < 1600) return;
        if (Active("Fight/BGClick")) Click("Fight/BGClick/Return");
        if (!Click("UpFunction/FunctionBar_Fight/Button (1)") || !Active("Fight/Copy")) return;
        const float level = core::LiveRole::Get().level;
        std::string best;
        for (int j = 0; j < 12; ++j) {
            const std::string item = "Fight/Copy/NormalLevelItem" + std::to_string(j);
            engine::Driver driver(player.runtime());
            engine::Node* node = driver.Resolve(item);
            auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
            if (!node || !node->activeInHierarchy() || !button || !button->interactable) continue;
            const std::string shown = Text(item + "/Text");
            const std::size_t lv = shown.find("Lv.");
            // Well below the role's level, so the dungeon's fights are won.
            if (lv == std::string::npos || std::atoi(shown.c_str() + lv + 3) > level - 20) continue;
            best = item;
        }
        // A dungeon without tries left today is not entered (its tries come back the
        // next game day).
        if (best.empty() || Text(best + "/Text (1)") == "剩余次数:0" || !Click(best) ||
            !Active("Fight/Tip") || !Click("Fight/Tip/Sure")) {
            WaitOutCover();
            return;
        }
        ++dungeonFights;
        for (int s = 0; s < 180 && Active("Fight/BGClick"); ++s) player.runtime().RunSeconds(1);
        WaitOutCover();
    }

    // The sign-in on the role tab's welfare page, once per game day.
    void SignIn() {
        const int64_t day = (clock_.Now() + 8 * 3600) / 86400;
        if (day == signedDay) return;
        if (!Click("DownFunction/Role") || !Click("UpFunction/FunctionBar_Role/Button (3)")) return;
        if (Text("Role/Blessing/Sign/Text") != "已签到" && Click("Role/Blessing/Sign")) {
            // The sign-in panel hands out the rewards and goes back to the fight by itself.
            for (int s = 0; s < 30 && Active("SignPanel"); ++s) player.runtime().RunSeconds(1);
            ++signIns;
        }
        signedDay = day;
        CloseDialogs();
        Click("DownFunction/Fight");
    }

    // The bag's one-key equip on the equipment page.
    void EquipBest() {
        if (!Click("DownFunction/Article") || !Click("UpFunction/FunctionBar_Article/Equipment"))
            return;
        if (Active("Article/Orderby/ShopItem (6)") && Click("Article/Orderby/ShopItem (6)"))
            ++equips;
        CloseDialogs();
        Click("DownFunction/Fight");
    }

    // The cave's realm breakthrough, shown while the role stands at its level cap.
    void TryBreakthrough() {
        if (!Click("DownFunction/Other") || !Click("UpFunction/FunctionBar_Other/Event")) return;
        if (Active("Other/Event/Transfer") && Click("Other/Event/Transfer")) {
            ++breakthroughTries;
            // A refusal names what is still missing; the last answer is printed at the end.
            lastBreakthroughAnswer = player.LastDialog();
        }
        CloseDialogs();
        Click("DownFunction/Fight");
    }

    // The immortal realm once the role reaches its gate (level 350): the gate on the fight
    // tab and its question, the soaring levels, the secret-realm tower's tab, and back out
    // of the realm.
    void EnterRealmAtTheGate() {
        if (realmEntered || core::LiveRole::Get().level < 350) return;
        realmEntered = true;
        if (Active("Fight/BGClick")) Click("Fight/BGClick/Return");
        if (Click("Fight/BigLog/Soar") && Click("Dialog/Return")) {
            EXPECT_EQ(core::LiveRole::Get().mo.soarState, 1) << "the gate at level 350";
            if (Click("UpFunction/FunctionBar_Fight/Button")) {
                EXPECT_TRUE(Active("Fight/SoarPanel")) << "the soaring levels in the realm";
            }
            Click("Fight/SoarPanel/Return");
            // The secret-realm tower: its level list with the combat power of 1e28, its
            // refusal below that.
            if (Click("UpFunction/FunctionBar_Fight/Button (2)")) {
                if (core::LiveRole::Get().ce2 >= 1e28) {
                    EXPECT_TRUE(Active("Fight/XianJieMiJingPanel")) << "the tower's levels";
                    Click("Fight/XianJieMiJingPanel/Return");
                } else {
                    EXPECT_FALSE(Active("Fight/XianJieMiJingPanel")) << "the tower's gate";
                }
            }
            Click("Fight/BigLog/SoarOut");
        } else {
            ADD_FAILURE() << "the realm's gate at level 350: " << lastRefusal;
        }
    }

    // The tower of heaven once the role reaches its gate (level 180): the fight tab's
    // outer-domain button, one attempt played to its end, and back out of the climb and
    // the panel.
    void EnterTowerAtTheGate() {
        if (towerEntered || core::LiveRole::Get().level < 180) return;
        towerEntered = true;
        if (Active("Fight/BGClick")) Click("Fight/BGClick/Return");
        if (Click("UpFunction/FunctionBar_Fight/Button (6)") && Click("Fight/OutField/Challenge")) {
            EXPECT_EQ(core::LiveRole::Get().skycount, 9) << "the tower's attempt at level 180";
            EXPECT_EQ(core::LiveRole::Get().sky4, 1);
            CloseDialogs();
            // The climb ends with its first loss, by a blow or by the turn limit.
            auto lost = [this] {
                const std::string log = Text("Fight/OutField/BGClick/FightLog/Viewport/Content");
                return log.find("</color>击败") != std::string::npos ||
                       log.find("跟你打太无聊啦") != std::string::npos;
            };
            for (int s = 0; s < 120 && !lost(); ++s) player.runtime().RunSeconds(1);
            EXPECT_TRUE(lost()) << "the tower's climb ends with a loss";
            Click("Fight/OutField/BGClick/Return2");
            Click("Fight/OutField/Return");
            EXPECT_FALSE(Active("Fight/OutField")) << "the tower closed";
        } else {
            ADD_FAILURE() << "the tower of heaven at level 180: " << lastRefusal;
        }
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

    float lastLevel = 0;
    float lastExp = 0;
    int stagesEntered = 0;
    int lastStageLevel = 0;
    int sweeps = 0;
    bool petsEntered = false;
    bool repairEntered = false;
    bool guildEntered = false;
    bool partnerEntered = false;
    bool realmEntered = false;
    bool towerEntered = false;
    int savesRead = 0;
    int refills = 0;
    int stageSweeps = 0;
    int dungeonFights = 0;
    std::string lastBreakthroughAnswer;
    int bossFights = 0;
    int bossWins = 0;
    int signIns = 0;
    int equips = 0;
    int breakthroughTries = 0;
    int64_t signedDay = -1;
    std::size_t logSeen = 0;
};

TEST_F(LongPlayTest, ANewCharacterPlaysHoursThroughTheRealGame) {
    player.MoveClocksWithFrames(clock_);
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
    const std::clock_t cpuStart = std::clock();
    std::string timeline;
    int rbAt = -1;  // the game second of the first breakthrough
    auto done = [] {
        const core::Player& r = core::LiveRole::Get();
        return static_cast<int32_t>(r.rb) >= 1 && r.level > 59;
    };
    EnterBestStage();
    int t = 1;
    for (; t <= seconds && !HasFailure() && !done(); ++t) {
        player.runtime().RunSeconds(1);
        Check("after " + std::to_string(t) + " s");
        if (t % 3600 == 0) {
            const core::Player& r = core::LiveRole::Get();
            char line[96];
            std::snprintf(line, sizeof line, " %dh:%.0f(rb%d)", t / 3600, r.level,
                          static_cast<int>(r.rb));
            timeline += line;
        }
        if (t % 120 == 0) {
            CheckSaveOnDisk("after " + std::to_string(t) + " s");
            RefillEnergy();
            SignIn();
            if (t % 600 == 0) FightBoss();
            if (t % 600 == 360 && core::LiveRole::Get().level >= 35) FightDungeon();
            if (t % 1800 == 0) {
                EquipBest();
                if (core::LiveRole::Get().level >= 59) TryBreakthrough();
                if (core::LiveRole::Get().level >= 35) SweepDungeons();
            }
            EnterPetsAtTheGate();
            EnterRepairToolsAtTheGate();
            EnterGuildAtTheGate();
            EnterPartnerAtTheGate();
            EnterRealmAtTheGate();
            EnterTowerAtTheGate();
            if (t % 1200 == 0) PlayExpedition();
            EnterBestStage();
        }
        if (rbAt < 0 && static_cast<int32_t>(core::LiveRole::Get().rb) >= 1) rbAt = t;
    }
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const core::Player& p = core::LiveRole::Get();
    std::printf("long play level timeline (game hour:level(rb)):%s\n", timeline.c_str());
    std::printf(
        "long play: %.1f h of game time in %.0f s of CPU, level %.0f rb %d (first breakthrough "
        "at %.1f h), %d stages entered (last monster level %d), %d energy refills, %d BOSS "
        "fights (%d won, %.0f BOSS kills), %d sign-ins, %d one-key equips, %d breakthrough "
        "presses, %d stage sweeps, %d dungeon fights, %d dungeon sweeps, %d saves read back, guild "
        "%s\n",
        (t - 1) / 3600.0, cpu, p.level, static_cast<int>(p.rb), rbAt / 3600.0, stagesEntered,
        lastStageLevel, refills, bossFights, bossWins, p.Killbosscount(), signIns, equips,
        breakthroughTries, stageSweeps, dungeonFights, sweeps, savesRead,
        guildEntered ? "entered" : "not reached");
    if (!lastBreakthroughAnswer.empty())
        std::printf("long play: the last breakthrough answer: %s\n",
                    lastBreakthroughAnswer.c_str());
    EXPECT_GT(bossWins, 3) << "BOSSes fought again once their lock-outs ended";
    if (expeditionStarted && t > 3 * 3600) {
        EXPECT_TRUE(expeditionCollected) << "an expedition collected hours after its end";
    }
    if (PlayHours() >= kWholePlayHours) {
        EXPECT_TRUE(repairEntered) << "the repair tools and their gem window past level 50";
        EXPECT_GE(static_cast<int32_t>(p.rb), 1) << "the first realm breakthrough within the play";
        EXPECT_GT(p.level, 59.0f) << "a level above the first cap after the breakthrough";
        EXPECT_GT(breakthroughTries, 0) << "the breakthrough pressed at the cap";
        EXPECT_GT(signIns, 1) << "a sign-in on more than one game day";
        EXPECT_GT(dungeonFights, 3) << "dungeons fought again once their tries came back";
    }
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
