// The sea boss's shared record against the real server under its manual clock: a player
// records one fight a day in its own row, by its own token, with the damage one fight
// can deal; every other upload is refused with the reason and leaves the record as it
// was; each accepted upload keeps the value it replaced in the record's history.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/codec/encryption_code.hpp"
#include "core/wire/partner_records.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

constexpr const char* kAccount = "PoMieACC1000";
constexpr int32_t kArea = 222;
constexpr const char* kAlias = "UBVEUAIW";

class SeaBossRecord : public ServerFixture {
protected:
    struct Player {
        std::string token;
        int32_t roleId = 0;
    };

    Player Make(const std::string& account) {
        Player p;
        p.token = NewPlayer(account, kArea);
        p.roleId = Login(account, "pw123456", kArea).roleInfo.roleId;
        return p;
    }

    std::string Stored() {
        return core::EncryptionCode::DecompressString(
            storage_->FindRole(kAccount, kArea)->playerData1);
    }

    // The game's cycle: log in as the sea-boss account, change the fresh copy, upload
    // it with the fixed token and the player's own one (none: an older client).
    core::PCode Cycle(const Player* as, const std::function<void(nlohmann::json&)>& change) {
        core::PGData login = Login(kAccount, "fixed-PoMieACC1000", kArea);
        EXPECT_EQ(login.code, 200);
        nlohmann::json j = nlohmann::json::parse(
            core::EncryptionCode::DecompressString(login.roleInfo.playerData1));
        change(j);
        core::PGSave save;
        save.playerData1 = core::EncryptionCode::CompressString(j.dump());
        return Upload(login.token, kAlias, core::ToJson(save), "update", as ? as->token : "");
    }

    static nlohmann::json* RowOf(nlohmann::json& j, int32_t id) {
        for (nlohmann::json& row : j["player"])
            if (row["id"] == id) return &row;
        return nullptr;
    }

    // The game's row update of one fight.
    static void Fight(nlohmann::json& j, const Player& p, const std::string& mark, int64_t hit) {
        nlohmann::json* row = RowOf(j, p.roleId);
        if (!row) {
            core::NiHongPlayer made;
            made.id = p.roleId;
            j["player"].push_back(nlohmann::json::parse(core::ToJson(made)));
            row = &j["player"].back();
        }
        (*row)["nick"] = "甲";
        (*row)["lv"] = 130;
        (*row)["server"] = kArea;
        (*row)["Whit"] = hit;
        (*row)["time"].push_back(mark);
    }
};

TEST_F(SeaBossRecord, OneFightADayInTheOwnRowWithTheBoundedDamage) {
    StartServer();
    const Player me = Make("sea1");
    const Player other = Make("sea2");
    // 2026-01-05 08:00 UTC is 16:00 of the 5th in UTC+8.
    clock_.Set(kStart + 4 * 86400 + 8 * 3600);
    ASSERT_EQ(Cycle(&other, [&](nlohmann::json& j) { Fight(j, other, "2026/01/05", 900); }).code,
              "200");
    ASSERT_EQ(Cycle(&me, [&](nlohmann::json& j) { Fight(j, me, "2026/01/05", 1080); }).code, "200");
    const std::string recorded = Stored();
    const std::size_t historyBefore =
        storage_->History(storage_->FindRole(kAccount, kArea)->roleId).size();

    struct Hostile {
        const char* name;
        const Player* as;
        std::function<void(nlohmann::json&)> change;
        const char* reason;  // a part of the refusal's message
    };
    const Hostile hostile[] = {
        {"a second fight the same day", &me,
         [&](nlohmann::json& j) { Fight(j, me, "2026/01/05", 500); }, "recorded already"},
        {"another player's row", &me,
         [&](nlohmann::json& j) { (*RowOf(j, other.roleId))["Whit"] = 1; }, "another player"},
        {"another player's row by its id, with no own token", nullptr,
         [&](nlohmann::json& j) { (*RowOf(j, other.roleId))["Whit"] = 1; }, "another player"},
        {"a row made for another player", &me,
         [&](nlohmann::json& j) {
             core::NiHongPlayer row;
             row.id = 777777;
             row.time = {"2026/01/05"};
             j["player"].push_back(nlohmann::json::parse(core::ToJson(row)));
         },
         "only for the uploading player"},
        {"another player's row removed", &me,
         [&](nlohmann::json& j) {
             nlohmann::json kept = nlohmann::json::array();
             for (const nlohmann::json& row : j["player"])
                 if (row["id"] != other.roleId) kept.push_back(row);
             j["player"] = kept;
         },
         "only its own row"},
        {"the boss's maximum", &me, [](nlohmann::json& j) { j["maxhp"] = 5; }, "operator"},
        {"the maintenance switch", &me, [](nlohmann::json& j) { j["erro"] = true; }, "operator"},
    };
    for (const Hostile& h : hostile) {
        core::PCode c = Cycle(h.as, h.change);
        EXPECT_EQ(c.code, "403") << h.name << ": " << c.message;
        EXPECT_NE(c.message.find(h.reason), std::string::npos) << h.name << ": " << c.message;
        EXPECT_EQ(Stored(), recorded) << h.name;
    }

    // The next day, the bounds of one fight.
    clock_.Advance(86400);
    const Player third = Make("sea3");
    const Hostile bounds[] = {
        {"damage above one fight's", &third,
         [&](nlohmann::json& j) { Fight(j, third, "2026/01/06", 1081); }, "0 to 1080"},
        {"negative damage", &third, [&](nlohmann::json& j) { Fight(j, third, "2026/01/06", -5); },
         "0 to 1080"},
        {"a mark of another day", &third,
         [&](nlohmann::json& j) { Fight(j, third, "2026/01/07", 100); }, "server's today"},
        {"the old day-of-month mark", &third,
         [&](nlohmann::json& j) { Fight(j, third, "-6-", 100); }, "server's today"},
        {"two marks at once", &third,
         [&](nlohmann::json& j) {
             Fight(j, third, "2026/01/06", 100);
             (*RowOf(j, third.roleId))["time"].push_back("2026/01/07");
         },
         "server's today"},
        {"a field the game never writes", &third,
         [&](nlohmann::json& j) {
             Fight(j, third, "2026/01/06", 100);
             (*RowOf(j, third.roleId))["score"] = 99;
         },
         "not written by the game"},
        {"own row without a fight", &me,
         [&](nlohmann::json& j) { (*RowOf(j, me.roleId))["nick"] = "乙"; }, "server's today"},
    };
    for (const Hostile& h : bounds) {
        core::PCode c = Cycle(h.as, h.change);
        EXPECT_EQ(c.code, "403") << h.name << ": " << c.message;
        EXPECT_NE(c.message.find(h.reason), std::string::npos) << h.name << ": " << c.message;
        EXPECT_EQ(Stored(), recorded) << h.name;
    }
    EXPECT_EQ(storage_->History(storage_->FindRole(kAccount, kArea)->roleId).size(), historyBefore);

    // The same player fights again on the new day: its row takes the new damage.
    ASSERT_EQ(Cycle(&me, [&](nlohmann::json& j) { Fight(j, me, "2026/01/06", 810); }).code, "200");
    core::NiHongBOSS stored;
    ASSERT_TRUE(core::FromJson(std::string_view(Stored()), stored).ok);
    ASSERT_EQ(stored.player.size(), 2u);
    EXPECT_EQ(stored.player[1].id, me.roleId);
    EXPECT_EQ(stored.player[1].Whit, 810);
    EXPECT_EQ(stored.player[1].time, (std::vector<std::string>{"2026/01/05", "2026/01/06"}));
    EXPECT_EQ(stored.player[0].Whit, 900);
    // The value it replaced is in the history, as for every shared record.
    const std::vector<server::HistoryEntry> history =
        storage_->History(storage_->FindRole(kAccount, kArea)->roleId);
    ASSERT_EQ(history.size(), historyBefore + 1);
    bool kept = false;
    for (const server::HistoryEntry& h : history)
        kept = kept || core::EncryptionCode::DecompressString(h.playerData1) == recorded;
    EXPECT_TRUE(kept);
}

// A record in the store that is not the sea boss's shape is refused at upload with the
// field at fault, never stored.
TEST_F(SeaBossRecord, AnUploadThatIsNotTheRecordIsRefused) {
    StartServer();
    const Player me = Make("sea4");
    const std::string before = Stored();
    core::PCode c = Cycle(&me, [](nlohmann::json& j) { j["player"] = "甲"; });
    EXPECT_EQ(c.code, "400") << c.message;
    EXPECT_NE(c.message.find("player"), std::string::npos) << c.message;
    EXPECT_EQ(Stored(), before);
}

}  // namespace
}  // namespace servertest
