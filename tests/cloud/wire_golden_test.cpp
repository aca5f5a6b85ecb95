// Every record of the cloud protocol against its wire text, and the two request
// builders. The texts are the contract with the role server: key names, their order,
// and the kind of each value (PGData's code is a number, PCode's a text).
#include <gtest/gtest.h>

#include <functional>

#include "cloud/login/login_role.hpp"
#include "core/wire/partner_records.hpp"
#include "core/wire/unused_wire_records.hpp"
#include "core/wire/wire_records.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"

namespace {

// The text of a default PlayerData, shared by three rows: it stands alone in its own row and as
// roleInfo inside PGData and PGLogin. A changed default therefore shows up in all three.
const std::string kPlayerData =
    R"({"account":"","password":"","roleId":1,"areaId":12345,"nick_name":"","notice":"","roleType":0,)"
    R"("playerData1":"","playerData2":"","playerData3":"","time":1,"message":"","last_ip":""})";

// One row of the table. Holding the writer as a std::function lets records of unrelated types sit
// in one array, because each lambda builds its own record and returns only the text.
struct Golden {
    // Serves only as the label printed when a row fails.
    const char* record;
    std::function<std::string()> write;
    // Compared as a whole string, so a moved key, a number turned into a text or an added space
    // fails the row.
    std::string text;
};

// Each record is written straight after default construction, so the rows pin the default values
// as well as the layout. Many defaults are not zero, for example roleId 2 in PGRole or limit 100
// in PGRank, and changing one changes what is sent when a caller leaves the field alone.
TEST(WireGolden, DefaultRecordsWriteTheirAgreedText) {
    // Used four times: for FengYunPlayer itself and as first, second and third inside FengYun.
    const std::string fyText =
        R"({"lv":1,"id":2,"ce":0,"nick":"","kill":0,"server":0,"sign":0,"icon":"1"})";
    // The same key can have another kind in another record: areaId is the text "1" in PGRole but
    // the number 12345 in PlayerData. Copying a row's text for a new record needs care for that
    // reason.
    const Golden rows[] = {
        {"PlayerData", [] { return core::ToJson(core::PlayerData{}); }, kPlayerData},
        {"PGRole", [] { return core::ToJson(core::PGRole{}); },
         R"({"type":0,"roleId":2,"account":"1","areaId":"1","token":"1"})"},
        {"PPR", [] { return core::ToJson(core::PPR{}); }, R"({"token":"1","roleId":2})"},
        {"PGData", [] { return core::ToJson(core::PGData{}); },
         R"({"code":1,"roleInfo":)" + kPlayerData + R"(,"message":"1","token":"1","time":1})"},
        {"PGLogin", [] { return core::ToJson(core::PGLogin{}); },
         R"({"code":1,"roleInfo":)" + kPlayerData + R"(,"message":"1","token":"1","time":1})"},
        {"PGSave", [] { return core::ToJson(core::PGSave{}); },
         R"({"playerData1":"","playerData2":"","playerData3":"","notice":"","nick_name":"","version":"",)"
         R"("reCloud":"","reward":"","readNum":""})"},
        {"UpRole", [] { return core::ToJson(core::UpRole{}); },
         R"({"update":"","account":"1","token":"1"})"},
        {"PCode", [] { return core::ToJson(core::PCode{}); },
         R"({"code":"","message":"","time":0})"},
        {"GTime", [] { return core::ToJson(core::GTime{}); }, R"({"code":2,"time":1})"},
        {"Notice", [] { return core::ToJson(core::Notice{}); },
         R"({"currentDownLoad":1,"maxDownLoad":1})"},
        {"YCNotice", [] { return core::ToJson(core::YCNotice{}); },
         R"({"openActive":true,"maxArea":0,"iosCheck":true,"openFYZB":true,"notVersionList":"","notVersion":false})"},
        {"HVNotice", [] { return core::ToJson(core::HVNotice{}); },
         R"({"version":"","iosVersion":"","notice":"","morePlayerVersion":0,"maxArea":3,"error":0,)"
         R"("maxce":100000,"maxlv":200,"maxkb":20000,"iosCheck":true,"niHongDao":1,"nihongLimitHit":0,)"
         R"("NHMaxHp":0,"PMHP":10086000000000,"moreExp":0,"manghe":0,"openWorld":true,)"
         R"("worldHp":100860000000,"openFYZB":true,"strongList":[]})"},
        {"PGRank", [] { return core::ToJson(core::PGRank{}); },
         R"({"token":"","areaId":"a","roleType":0,"rankType":"","limit":100})"},
        {"PCRank", [] { return core::ToJson(core::PCRank{}); },
         R"({"nick_name":"","icon_path":"","artstr":"","level":0,"ce":0,"pvp":0,"endles":0,"answer":0,)"
         R"("areaId":12345})"},
        {"core::GetRank", [] { return core::ToJson(core::GetRank{}); },
         R"({"rank":0,"roleId":0,"areaId":12345,"nickName":"","iconPath":0,"value":0,"artstr":""})"},
        {"QueryValue", [] { return core::ToJson(core::QueryValue{}); },
         R"({"code":"","rank":[],"time":0})"},
        {"DataDelete", [] { return core::ToJson(core::DataDelete{}); },
         R"({"roleId":"","secret":""})"},
        {"PGNotice", [] { return core::ToJson(core::PGNotice{}); },
         R"({"version":"","notice":"","mod":""})"},
        {"QueryKey", [] { return core::ToJson(core::QueryKey{}); }, R"({"roleType":0,"token":""})"},
        {"READNUM", [] { return core::ToJson(core::READNUM{}); }, R"({"list":[]})"},
        {"PlayerRank", [] { return core::ToJson(core::PlayerRank{}); },
         R"({"account":"","nick_name":"","icon_path":1,"artstr":"a","level":21,"ce":0,"pvp":0,"endles":0,)"
         R"("answer":0})"},
        {"FengYunPlayer", [] { return core::ToJson(core::FengYunPlayer{}); }, fyText},
        {"FengYun", [] { return core::ToJson(core::FengYun{}); },
         R"({"lv":1,"reset":false,"erro":false,"first":)" + fyText + R"(,"second":)" + fyText +
             R"(,"third":)" + fyText + R"(,"upCount":0,"win":0,"log":[],"player":[],"logWin":[]})"},
        {"NiHongPlayer", [] { return core::ToJson(core::NiHongPlayer{}); },
         R"({"lv":1,"id":2,"nick":"","score":0,"server":0,"round":0,"Whit":0,"time":[]})"},
        {"NiHongBOSS", [] { return core::ToJson(core::NiHongBOSS{}); },
         R"({"lv":1,"hp":0,"nick":"","maxhp":0,"player":[],"erro":false})"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // record that differs.
    for (const Golden& g : rows) EXPECT_EQ(g.write(), g.text) << g.record;
}

// A login reply's code is a number and an upload reply's a text: a server that swapped
// them must be refused with the field named, not read as a failure code.
TEST(WireGolden, CodeKindsAreKeptApartWhenRead) {
    // The same object takes both reads. Its fields are checked before the second one, since that
    // read is refused and nothing here says what it leaves in the object.
    core::PGData login;
    ASSERT_TRUE(
        core::FromJson(
            std::string_view(R"({"code":200,"message":"登录成功","token":"t","time":5})"), login)
            .ok);
    EXPECT_EQ(login.code, 200);
    EXPECT_EQ(login.roleInfo.areaId, 12345) << "a missing roleInfo keeps its defaults";
    core::JsonResult wrong = core::FromJson(std::string_view(R"({"code":"200"})"), login);
    EXPECT_FALSE(wrong.ok);
    // The error has to contain the field's name, so a bare "wrong type" message would not pass.
    EXPECT_NE(wrong.error.find("code"), std::string::npos) << wrong.error;

    // The mirror image of the login case: here the quoted "200" is accepted and the bare number is
    // refused.
    core::PCode upload;
    ASSERT_TRUE(
        core::FromJson(std::string_view(R"({"code":"200","message":"上传成功"})"), upload).ok);
    EXPECT_EQ(upload.code, "200");
    EXPECT_EQ(upload.time, 0) << "a reply without time passes 0 to the clock";
    core::JsonResult number = core::FromJson(std::string_view(R"({"code":200})"), upload);
    EXPECT_FALSE(number.ok);
    EXPECT_NE(number.error.find("code"), std::string::npos) << number.error;
}

// Covers a record inside a record, a list of records, and JSON carried as a string value.
TEST(WireGolden, FilledRecordsNestAndEscape) {
    core::PGData reply;
    reply.code = 200;
    reply.roleInfo.account = "48505254X495153";
    reply.roleInfo.roleId = 7;
    // The notice is itself JSON text. Written as a string value its quotes must become \" on the
    // wire, or they would end the string early and break the outer object.
    reply.roleInfo.notice = R"({"currentDownLoad":1,"maxDownLoad":2})";
    reply.token = "abc";
    reply.time = 1767225600;
    const std::string text = core::ToJson(reply);
    // Only the opening part is searched for, up to roleId, which is enough to show that the filled
    // values land in the nested object and in the right order.
    EXPECT_NE(
        text.find(
            R"("code":200,"roleInfo":{"account":"48505254X495153","password":"","roleId":7,)"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("notice":"{\"currentDownLoad\":1,\"maxDownLoad\":2}")"),
              std::string::npos)
        << text;
    // The round trip is judged by writing the record again, which compares every written field at
    // once, including the escaped notice.
    core::PGData back;
    ASSERT_TRUE(core::FromJson(std::string_view(text), back).ok);
    EXPECT_EQ(core::ToJson(back), text);

    core::QueryValue ranks;
    ranks.code = "200";
    // The values follow the member order: rank, roleId, areaId, nickName, iconPath, value, artstr.
    // Reordering the members would shift them. 88.5 has an exact float form, so no rounding digits
    // appear in the text.
    ranks.rank.push_back(core::GetRank{1, 9, 3, "道友", 101, 88.5f, "少林"});
    EXPECT_EQ(
        core::ToJson(ranks),
        R"({"code":"200","rank":[{"rank":1,"roleId":9,"areaId":3,"nickName":"道友","iconPath":101,)"
        R"("value":88.5,"artstr":"少林"}],"time":0})");
}

TEST(WireGolden, PlayerRankIsMadeFromTheRole) {
    core::Player p;
    p.id = "42";
    p.nickName = "青云子";
    p.iconpath = 201;
    p.artstr = "明教";
    p.level = 130;
    // Pins how a large float is written: 5000000 comes out as 5e+06, not as plain digits.
    p.ce = 5e6f;
    // The 77 given here is what the rank record must show as pvp.
    p.Sky3(77);
    p.EndlessScore2 = 12;
    p.AnswerScore2 = 3;
    EXPECT_EQ(
        core::ToJson(core::PlayerRank(p)),
        R"({"account":"42","nick_name":"青云子","icon_path":201,"artstr":"明教","level":130,"ce":5e+06,)"
        R"("pvp":77,"endles":12,"answer":3})");
}

// The request builders: one header, the record's JSON as the body, and the account an
// upload names for its update type.
TEST(RequestBuilders, InitNetAndUPInitNetBuildTheAgreedBodies) {
    // The runtime is declared first and lives to the end of the test, because the node and the
    // component are used through plain pointers obtained from it.
    engine::Runtime rt;
    engine::Node* n = rt.CreateNode("sdk");
    cloud::LoginRole* role = n->AddComponent<cloud::LoginRole>();
    // The role's own account, expected back for the update types that do not name a fixed one.
    role->pdd.account = "own";

    // Only account and token are set, so type, roleId and areaId show their defaults in the body.
    // The empty token replaces a default of "1".
    core::PGRole query;
    query.account = "MpxkrdLaetzeg";
    query.token = "";
    cloud::WebBody plain = cloud::LoginRole::InitNet(query);
    EXPECT_EQ(plain.body,
              R"({"type":0,"roleId":2,"account":"MpxkrdLaetzeg","areaId":"1","token":""})");
    // Exactly one header is allowed, and the test stops here otherwise, before the lookup by name.
    ASSERT_EQ(plain.headers.size(), 1u);
    EXPECT_EQ(plain.headers.at("Content-Type"), "application/x-www-form-urlencoded");

    core::Notice n1;
    // The record is written to JSON first and then placed in update as a string, so its quotes are
    // escaped once in the body.
    cloud::WebBody up = role->UPInitNet(n1, 0, "tok");
    EXPECT_EQ(
        up.body,
        R"({"update":"{\"currentDownLoad\":1,\"maxDownLoad\":1}","account":"own","token":"tok"})");
    EXPECT_EQ(up.headers, plain.headers);

    struct Row {
        int32_t type;
        int32_t area;
        const char* account;
    };
    // For type 5 the area decides the account: 30 gives HVCDK4309 and 31 gives HVCDK4310. Types 1,
    // 3 and 13 have no account of their own and keep "1", the default of UpRole.
    const Row rows[] = {
        {0, 30, "own"},
        {2, 30, "own"},
        {4, 30, "MpxkrdLaetzeg"},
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
        {3, 1, "1"},
        {13, 1, "1"},
    };
    for (const Row& r : rows) {
        // Must be set before the call, since UPInitNet takes the area from the role and not from
        // an argument.
        role->pdd.areaId = r.area;
        // A fresh record for each row, so an account read for an earlier row cannot satisfy a
        // later one.
        core::UpRole read;
        ASSERT_TRUE(core::FromJson(
                        std::string_view(role->UPInitNet(core::Notice{}, r.type, "t").body), read)
                        .ok);
        EXPECT_EQ(read.account, r.account) << "type " << r.type << " area " << r.area;
    }
}

}  // namespace
