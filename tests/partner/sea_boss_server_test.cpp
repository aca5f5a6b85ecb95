// The partner's sea boss against the real role server under its test clock, played
// through the app's composition on the packaged game screen: a stored role of level 130
// whose partner is open fights the boss from the secret realm as a player presses it.
//
// Across two months: a fight on the 5th of January is recorded in the player's row with
// the reward in the partner bag; a second attack that day is refused by the game, and an
// upload of a second fight with the player's own token is refused by the server; on the
// 5th of February the player fights again (the day mark is a full date). Hostile uploads
// with the player's token (another player's row, damage above one fight's, a second mark
// today) are refused and change nothing. The notice's values reach the game with the
// notice: the second form's maximum shows on the boss's bar.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/save/save_strings.hpp"
#include "core/wire/partner_records.hpp"
#include "core/wire/wire_records.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "engine/driver.hpp"
#include "engine/node.hpp"
#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "items/register.hpp"
#include "partner/sea_boss.hpp"
#include "partner/sea_boss_rules.hpp"
#include "partner/services.hpp"
#include "partner/shell.hpp"
#include "server/role_service.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/composed_game_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/scripted_services.hpp"

namespace {

using cloudtest::Device;

constexpr const char* kSea = "PoMieACC1000";
constexpr int32_t kSeaArea = 222;
constexpr int64_t kDay = 86400;
// 16:00 of a day in UTC+8 is 08:00 UTC.
constexpr int64_t kJan5 = cloudtest::kStartSeconds + 4 * kDay + 8 * 3600;
constexpr int64_t kFeb5 = kJan5 + 31 * kDay;
constexpr int64_t kMaxHp = 500'000'000;

class SeaBossServerTest : public cloudtest::ComposedGameFixture {
protected:
    SeaBossServerTest() : ComposedGameFixture("dev-sea-01") {}
    void SetUp() override {
        GameServerFixture::SetUp();
        clock_.Set(kJan5);
        // The notice of the player's areas carries the second form's maximum.
        for (int32_t area : {0, 1}) {
            server::RoleService::OperatorResult r =
                service_->SetNotice(area, server::DefaultNoticeText(1), "2.2.80",
                                    "{\"NHMaxHp\":" + std::to_string(kMaxHp) + "}");
            ASSERT_TRUE(r.ok) << r.text;
        }
        ComposeGame();
        partner::InstallPartnerServices(services::Services());
        PlantRole();
    }

    // A game start on the server's present day: the login, the notice, the partner's
    // warm-up.
    void StartGame() {
        player.EndProcess();
        player.clock.Set(clock_.Now() * 1000);
        ASSERT_NO_FATAL_FAILURE(ComposedGameFixture::StartGame());
        Run("settle\n", "the start");
        // Back after hours away: the welcome-back dialog over the notice board.
        const engine::Driver driver(player.runtime());
        if (engine::Node* back = driver.Resolve("Canvas/Dialog"); back && back->activeInHierarchy())
            Run("click Canvas/Dialog/Return\n", "the welcome back");
        Run("click Notice/Return\nwait 3\n", "the notice board and the warm-up");
    }

    // A level-130 role with 50,000 hit points whose partner of level 30 is open.
    void PlantRole() {
        auto role = NewRole(130);
        role->maxHp2 = 50000;
        role->hp = 50000;
        role->log.signlist = {"2024-03-01 08:00"};
        role->log.exittime = "2026-01-05 08:00";
        role->pc.nick = "伙伴甲";
        role->pc.level = 30;
        role->pc.created = true;
        role->pc.equipList.resize(12);
        role->pc.gemList.resize(12);
        ComposedGameFixture::PlantRole(*role);
    }

    // Frames until done() holds, the network waited for between them.
    void Until(const std::function<bool()>& done, const char* what) {
        ASSERT_TRUE(player.RunUntil([&] {
            return player.runtime().PendingRequests() == 0 && done();
        })) << what
            << "; dialog: " << PartnerDialog();
    }

    // The partner tab, the secret realm, the sea boss and its detail panel, read from
    // the record.
    void OpenSeaBoss() {
        Run("click DownFunction/Partner\n"
            "click Partner/Fight/TopFunction/MiJing\n"
            "click Partner/Fight/MiJingPanel/TopFunction/NiHongDao\n"
            "expect-active Partner/Fight/MiJingPanel/JapanCopy\n",
            "the sea boss");
        Until(
            [&] {
                partner::NiHongDao* dao = services::Services().Live<partner::NiHongDao>();
                return dao && dao->opened();
            },
            "the record read");
        Run("click Partner/Fight/MiJingPanel/JapanCopy/Battle\n"
            "expect-active Partner/Fight/MiJingPanel/JapanCopyPanel\n",
            "the detail panel");
    }
    // The attack, until its recording has answered with a dialog.
    void Attack() {
        Run("click Partner/Fight/MiJingPanel/JapanCopyPanel/Attack\n", "the attack");
        Until([&] { return !PartnerDialog().empty(); }, "the recording");
    }
    // Past the dialog and the playback, out of the fight.
    void Leave() {
        if (!PartnerDialog().empty()) Run("click Partner/ShowTip\n", "the dialog");
        engine::Node* fighting = At("Partner/Fight/Fighting");
        if (fighting && fighting->activeInHierarchy())
            Run("wait 15\nclick Partner/Fight/Fighting/Exit\n", "out of the fight");
    }

    engine::Node* At(const std::string& path) {
        return engine::Driver(player.runtime()).Resolve(path);
    }
    std::string TextAt(const std::string& path) {
        engine::Node* n = At(path);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
    std::string PartnerDialog() {
        partner::PartnerHub* hub = services::Services().Live<partner::PartnerHub>();
        engine::Node* go = hub ? hub->go.get() : nullptr;
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Content");
        auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
    int64_t Scales() {
        services::PartnerBag* bag = services::Services().partner().bag();
        if (!bag) return -1;
        int64_t n = 0;
        for (const core::Item2& s : bag->itemlist)
            if (s.id == partner::sea::kRewardItem) n += s.count;
        return n;
    }

    core::NiHongBOSS Stored() {
        core::NiHongBOSS b;
        EXPECT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                       storage_->FindRole(kSea, kSeaArea)->playerData1)),
                                   b)
                        .ok);
        return b;
    }
    std::string StoredText() { return storage_->FindRole(kSea, kSeaArea)->playerData1; }

    // An upload of the sea-boss record changed by `change`, as the game sends it with the
    // player's own token (the game's current one).
    std::string UploadAsPlayer(const std::function<void(nlohmann::json&)>& change) {
        const core::PGData login = FixedLogin(kSea, kSeaArea);
        nlohmann::json j = nlohmann::json::parse(
            core::EncryptionCode::DecompressString(login.roleInfo.playerData1));
        change(j);
        core::PGSave save;
        save.playerData1 = core::EncryptionCode::CompressString(j.dump());
        core::UpShared up;
        up.update = core::ToJson(save);
        up.account = core::UpdateTypeAccount(11, 1, "");
        up.token = login.token;
        up.ownToken = player.service()->token;
        core::PCode code;
        EXPECT_TRUE(core::FromJson(std::string_view(PostRecord("update", up).body), code).ok);
        return code.code;
    }
    static nlohmann::json* RowOf(nlohmann::json& j, int64_t id) {
        for (nlohmann::json& row : j["player"])
            if (row["id"] == id) return &row;
        return nullptr;
    }
};

TEST_F(SeaBossServerTest, OneFightADayAcrossTwoMonths) {
    StartGame();
    ASSERT_EQ(player.service()->noticeHV.NHMaxHp, kMaxHp) << "the notice's values came with it";
    const int32_t me = player.service()->pdd.roleId;
    OpenSeaBoss();
    EXPECT_EQ(TextAt("Partner/Fight/MiJingPanel/JapanCopyPanel/Progress/Text"), "已击杀倭寇0只");
    Attack();
    EXPECT_NE(PartnerDialog().find("海皇之鳞"), std::string::npos) << PartnerDialog();

    core::NiHongBOSS b = Stored();
    ASSERT_EQ(b.player.size(), 1u);
    const core::NiHongPlayer first = b.player[0];
    EXPECT_EQ(first.id, me);
    EXPECT_EQ(first.nick, "青云子");
    EXPECT_EQ(first.lv, 130);
    EXPECT_EQ(first.time, std::vector<std::string>{"2026/01/05"});
    EXPECT_GE(first.Whit, 810);
    EXPECT_LE(first.Whit, 1080);
    EXPECT_EQ(Scales(), first.Whit / 10) << "the reward reached the partner bag";
    EXPECT_EQ(core::LiveRole::Get().log.activelist, std::vector<std::string>{"2026/01/05"});
    EXPECT_EQ(core::LiveRole::Get().log.NHCount, 1);
    Leave();

    // Again the same day: the game refuses before the fight, and nothing is sent.
    const std::string recorded = StoredText();
    OpenSeaBoss();
    Run("click Partner/Fight/MiJingPanel/JapanCopyPanel/Attack\n", "the second attack");
    EXPECT_EQ(PartnerDialog(), partner::sea::kRestToday);
    EXPECT_FALSE(At("Partner/Fight/Fighting")->activeInHierarchy());
    Leave();
    // The server refuses a second fight of the day with the player's own token, and
    // the other hostile uploads of that token.
    struct Hostile {
        const char* name;
        std::function<void(nlohmann::json&)> change;
    };
    const Hostile hostile[] = {
        {"a second fight today",
         [&](nlohmann::json& j) {
             (*RowOf(j, me))["Whit"] = 500;
             (*RowOf(j, me))["time"].push_back("2026/01/05");
         }},
        {"damage above one fight's",
         [&](nlohmann::json& j) {
             core::NiHongPlayer row;
             row.id = me + 1000;
             row.Whit = 5000;
             row.time = {"2026/01/05"};
             j["player"].push_back(nlohmann::json::parse(core::ToJson(row)));
         }},
        {"another player's row",
         [&](nlohmann::json& j) {
             core::NiHongPlayer row;
             row.id = 424242;
             row.Whit = 900;
             row.time = {"2026/01/05"};
             j["player"].push_back(nlohmann::json::parse(core::ToJson(row)));
         }},
    };
    for (const Hostile& h : hostile) {
        EXPECT_EQ(UploadAsPlayer(h.change), "403") << h.name;
        EXPECT_EQ(StoredText(), recorded) << h.name;
    }

    // The 5th of the next month is another day.
    clock_.Set(kFeb5);
    StartGame();
    OpenSeaBoss();
    Attack();
    b = Stored();
    ASSERT_EQ(b.player.size(), 1u);
    EXPECT_EQ(b.player[0].time, (std::vector<std::string>{"2026/01/05", "2026/02/05"}));
    EXPECT_GE(b.player[0].Whit, 810);
    EXPECT_EQ(Scales(), first.Whit / 10 + b.player[0].Whit / 10);
    EXPECT_EQ(core::LiveRole::Get().log.NHCount, 2);
    Leave();
}

// A record whose total has reached the second form shows the monster with the notice's
// maximum on its bar.
TEST_F(SeaBossServerTest, TheSecondFormShowsTheNoticesMaximum) {
    core::NiHongBOSS b;
    for (int32_t id = 1; id <= 25; ++id) {
        core::NiHongPlayer p;
        p.id = 1000 + id;
        p.Whit = 1'000'000;
        b.player.push_back(p);
    }
    ASSERT_TRUE(storage_->SaveShared(storage_->FindRole(kSea, kSeaArea)->roleId,
                                     core::EncryptionCode::CompressString(core::ToJson(b)),
                                     std::nullopt, clock_.Now(), server::HistoryKeep{}));
    StartGame();
    OpenSeaBoss();
    EXPECT_EQ(TextAt("Partner/Fight/MiJingPanel/JapanCopyPanel/Nick"), partner::sea::kMonsterName);
    EXPECT_EQ(TextAt("Partner/Fight/MiJingPanel/JapanCopyPanel/Progress/Text"), "4.75亿/5.00亿");
}

}  // namespace
