// The wire records must write exactly the keys, order and defaults the game and the
// server agree on; a renamed or reordered field shows up here as a changed line.
#include <gtest/gtest.h>

#include "core/wire/fixed_accounts.hpp"
#include "core/wire/wire_records.hpp"

namespace {

// Checks the server's wire records from three sides: the text a new record writes, what reading
// does with missing or wrongly typed keys, and the table that ties update types to shared
// accounts. Each Row pairs the ToJson text of a default-built record with the exact text expected,
// so a moved key, a changed default or even an added space fails the comparison. The tests share
// no state and can run in any order.
struct Row {
    const char* record;
    std::string json;
    std::string expected;
};

TEST(WireRecords, DefaultsWriteTheAgreedKeysInOrder) {
    // PGData and PGLogin build their expected text around ToJson of a new PlayerData. A change
    // inside that nested record therefore fails the PlayerData row, while these two rows go on
    // checking their own keys and the place of roleInfo.
    const Row rows[] = {
        {"PlayerData", core::ToJson(core::PlayerData{}),
         R"({"account":"","password":"","roleId":1,"areaId":12345,"nick_name":"","notice":"","roleType":0,)"
         R"("playerData1":"","playerData2":"","playerData3":"","time":1,"message":"","last_ip":""})"},
        {"PGRole", core::ToJson(core::PGRole{}),
         R"({"type":0,"roleId":2,"account":"1","areaId":"1","token":"1"})"},
        {"PPR", core::ToJson(core::PPR{}), R"({"token":"1","roleId":2})"},
        {"PGData", core::ToJson(core::PGData{}),
         R"({"code":1,"roleInfo":)" + core::ToJson(core::PlayerData{}) +
             R"(,"message":"1","token":"1","time":1})"},
        {"PGLogin", core::ToJson(core::PGLogin{}),
         R"({"code":1,"roleInfo":)" + core::ToJson(core::PlayerData{}) +
             R"(,"message":"1","token":"1","time":1})"},
        {"PGSave", core::ToJson(core::PGSave{}),
         R"({"playerData1":"","playerData2":"","playerData3":"","notice":"","nick_name":"","version":"",)"
         R"("reCloud":"","reward":"","readNum":""})"},
        {"UpRole", core::ToJson(core::UpRole{}), R"({"update":"","account":"1","token":"1"})"},
        {"PCode", core::ToJson(core::PCode{}), R"({"code":"","message":"","time":0})"},
        {"GTime", core::ToJson(core::GTime{}), R"({"code":2,"time":1})"},
        {"Notice", core::ToJson(core::Notice{}), R"({"currentDownLoad":1,"maxDownLoad":1})"},
        {"YCNotice", core::ToJson(core::YCNotice{}),
         R"({"openActive":true,"maxArea":0,"iosCheck":true,"openFYZB":true,"notVersionList":"","notVersion":false})"},
        {"HVNotice", core::ToJson(core::HVNotice{}),
         R"({"version":"","iosVersion":"","notice":"","morePlayerVersion":0,"maxArea":3,"error":0,)"
         R"("maxce":100000,"maxlv":200,"maxkb":20000,"iosCheck":true,"niHongDao":1,"nihongLimitHit":0,)"
         R"("NHMaxHp":0,"PMHP":10086000000000,"moreExp":0,"manghe":0,"openWorld":true,)"
         R"("worldHp":100860000000,"openFYZB":true,"strongList":[]})"},
        {"PGRank", core::ToJson(core::PGRank{}),
         R"({"token":"","areaId":"a","roleType":0,"rankType":"","limit":100})"},
        {"PCRank", core::ToJson(core::PCRank{}),
         R"({"nick_name":"","icon_path":"","artstr":"","level":0,"ce":0,"pvp":0,"endles":0,"answer":0,"areaId":12345})"},
        {"QueryValue", core::ToJson(core::QueryValue{}), R"({"code":"","rank":[],"time":0})"},
        {"core::GetRank", core::ToJson(core::GetRank{}),
         R"({"rank":0,"roleId":0,"areaId":12345,"nickName":"","iconPath":0,"value":0,"artstr":""})"},
        {"DataDelete", core::ToJson(core::DataDelete{}), R"({"roleId":"","secret":""})"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists every record that changed,
    // each under its name.
    for (const Row& row : rows) EXPECT_EQ(row.json, row.expected) << row.record;
}

TEST(WireRecords, MissingKeysKeepDefaultsAndWrongTypesNameTheField) {
    core::PGData reply;
    // The text gives 200 for code and 7 for roleId, where both defaults are 1, so the checks below
    // can tell a value that was read from one that was kept.
    ASSERT_TRUE(
        core::FromJson(std::string_view(R"({"code":200,"roleInfo":{"roleId":7}})"), reply).ok);
    EXPECT_EQ(reply.code, 200);
    EXPECT_EQ(reply.roleInfo.roleId, 7);
    EXPECT_EQ(reply.roleInfo.areaId, 12345);  // missing: default kept
    EXPECT_EQ(reply.token, "1");

    core::PCRank rank;
    core::JsonResult bad = core::FromJson(std::string_view(R"({"level":"high"})"), rank);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("level"), std::string::npos) << bad.error;
}

TEST(FixedAccounts, UpdateTypesNameTheAccountsOfTheProtocol) {
    struct Case {
        int32_t type;
        int32_t area;
        const char* account;
    };
    // Types 0 and 2 give back the caller's own account. A type without an account, such as 1, 13
    // or -1, gives "1" and not an empty string.
    const Case cases[] = {
        {0, 5, "own"},
        {2, 5, "own"},
        {4, 5, "MpxkrdLaetzeg"},
        // The guild boundary: area 30 is the first group, 31 the second.
        {5, 30, "HVCDK4309"},
        {5, 31, "HVCDK4310"},
        {6, 1, "YHYFGEKU3"},
        {7, 1, "48207316X9City2"},
        {8, 1, "30918427X208813"},
        {9, 1, "DeifyRank"},
        {10, 1, "SuoNa"},
        {11, 1, "UBVEUAIW"},
        {12, 1, "SanGUO"},
        {1, 1, "1"},
        {13, 1, "1"},
        {-1, 1, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::UpdateTypeAccount(c.type, c.area, "own"), c.account)
            << "type " << c.type << " area " << c.area;
}

TEST(FixedAccounts, EveryAliasBelongsToOneUpdateTypeAndOnlyTheNoticeIsClosed) {
    for (const core::FixedAccount& f : core::FixedAccounts()) {
        // Compares addresses, not contents: the lookup must return this very table entry, so two
        // entries with the same account would fail for one of them.
        EXPECT_EQ(core::FindFixedAccount(f.account), &f);
        // Area 1 falls in the first guild group, so with type 5 it yields HVCDK4309; the second
        // group's entry needs area 31 to get its own alias back.
        EXPECT_EQ(core::UpdateTypeAccount(f.updateType, f.account == "HVCDK4310" ? 31 : 1, "own"),
                  f.alias)
            << f.account;
        EXPECT_EQ(f.writable, f.kind != core::SharedRecordKind::Notice) << f.account;
    }
    EXPECT_EQ(core::FindFixedAccount("FYZB0001")->alias, "SanGUO");
    EXPECT_EQ(core::FindFixedAccount("PoMieACC1000")->alias, "UBVEUAIW");
    EXPECT_EQ(core::FindFixedAccount("somebody"), nullptr);
}

}  // namespace
