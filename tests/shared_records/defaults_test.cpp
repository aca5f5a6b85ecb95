// Every record's saved keys, in order, with the value a new record starts with: the
// documents and saves written by older clients and by the server are read by key, so a
// renamed, reordered or re-defaulted field is a fault even when it round-trips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/base_item.hpp"
#include "core/records/equipment.hpp"
#include "core/records/equipment2.hpp"
#include "core/records/fengyun_local_player.hpp"
#include "core/records/heart.hpp"
#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "core/records/shared_world.hpp"
#include "core/records/skill.hpp"

namespace {

// One saved key and the JSON text of its default.
using Key = std::pair<const char*, const char*>;

// One record to check: the text a new object writes and the keys that text must hold. The second
// half of a Key is JSON text, not a plain value: "1" stands for the number 1 and R"("")" for an
// empty string, while nullptr tells the test to check the key's name and place but skip its value.
// The pointers own nothing, so the text behind them must outlive Cases().
struct DefaultsCase {
    const char* record;
    std::string json;  // ToJson of a new record
    std::vector<Key> keys;
};

// Joins n copies of text with sep between them and none at the ends: Repeat("x", 3) gives "x,x,x".
// With n of zero or less the loop does not run and the result is empty.
std::string Repeat(const std::string& text, int n, const char* sep = ",") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? sep : "") + text;
    return out;
}

// Kept at namespace scope because the Heart row holds c_str() pointers into it, which must still
// be valid when the test reads them. The text comes from the same ToJson that writes the nested
// skills, so that row shows that each slot holds a new Skill, not what a Skill's defaults are.
const std::string kSkill = core::ToJson(core::Skill{});

std::vector<DefaultsCase> Cases() {
    std::vector<DefaultsCase> cases;
    cases.push_back(
        {"GangBuild",
         core::ToJson(core::GangBuild{}),
         {{"goldAttack", "0"},  {"goldDefence", "0"},  {"goldReduce", "0"},  {"woodAttack", "0"},
          {"woodDefence", "0"}, {"woodReduce", "0"},   {"waterAttack", "0"}, {"waterDefence", "0"},
          {"waterReduce", "0"}, {"fireAttack", "0"},   {"fireDefence", "0"}, {"fireReduce", "0"},
          {"earthAttack", "0"}, {"earthDefence", "0"}, {"earthReduce", "0"}, {"Level", "1"},
          {"Gold", "1"},        {"Shop", "1"},         {"Attack", "1"},      {"Defence", "1"},
          {"HP", "1"},          {"Money", "1"},        {"Hitrate", "1"},     {"Dodge", "1"},
          {"Crit", "1"},        {"EXP", "1"},          {"Reduce", "1"},      {"CritValue", "1"},
          {"FinalValue", "1"},  {"NoDie", "1"},        {"GreenFire", "1"},   {"BattleCry", "1"}}});
    // GangGroup{} is the plain default row, not the one FromLiveRole() makes, so id, nickname and
    // server are empty whichever role is live.
    cases.push_back({"GangGroup",
                     core::ToJson(core::GangGroup{}),
                     {{"server", R"("")"},   {"nickname", R"("")"},
                      {"id", R"("")"},       {"level", "1"},
                      {"contribution", "0"}, {"allCon", "0"},
                      {"art", R"("天山")"},  {"idt", "1"},
                      {"kill", "0"},         {"k2", "0"},
                      {"k3", "0"},           {"joinTime", R"("")"},
                      {"nc", "0"},           {"allCount", "0"},
                      {"cycleCount", "0"},   {"dayCount", "0"},
                      {"allHit", "0"},       {"cycleHit", "0"},
                      {"dayHit", "0"},       {"aAttack", R"("2019-05-23")"}}});
    // gangBuild has nullptr because its value is a whole nested record, covered by the GangBuild
    // row; here only its name and its place between gangNotice and ncd are checked. Master starts
    // with a capital letter, unlike master in WorldBoss, and the key comparison is case-sensitive.
    cases.push_back({"Gang",
                     core::ToJson(core::Gang{}),
                     {{"gangNickname", R"("")"},
                      {"Master", "[]"},
                      {"gangGoldCurrent", "0"},
                      {"gangGoldMax", "0"},
                      {"gangIcon", R"("")"},
                      {"gangNotice", R"("帮主很懒")"},
                      {"gangBuild", nullptr},  // checked by its own row
                      {"ncd", R"("2020-10-24")"},
                      {"gangJoinLimit", "130"},
                      {"gangId", R"("")"},
                      {"gangMaxNumber", "0"},
                      {"gangNumberList", "[]"},
                      {"gangCreatTime", R"("")"},
                      {"demotion", "true"},
                      {"copyLV", "1"},
                      {"mIndex", "1"},
                      {"oldhp", "0"},
                      {"next", R"("2019-05-23")"},
                      {"numberOfWIN", "[]"},
                      {"old", R"("")"},
                      {"url", R"("")"},
                      {"loger", "[]"},
                      {"lw", R"("")"},
                      {"openBoss", "[]"}}});
    // Many keys match those of Gang but the defaults differ: gangJoinLimit is 160 against 130,
    // copyLV is 0 against 1, and the notice text is longer. Neither list can stand in for the
    // other. resetcd is in seconds: 21600 / 3600 = 6 hours.
    cases.push_back({"WorldBoss",
                     core::ToJson(core::WorldBoss{}),
                     {{"master", "[]"},
                      {"gangNotice", R"("帮主很懒，什么都没有留下")"},
                      {"gangJoinLimit", "160"},
                      {"gangId", R"("")"},
                      {"gangNumberList", "[]"},
                      {"gangCreatTime", R"("")"},
                      {"copyLV", "0"},
                      {"mIndex", "1"},
                      {"next", R"("2019-05-23")"},
                      {"numberOfWIN", "[]"},
                      {"resetcd", "21600"},
                      {"limitAttack", "60"},
                      {"maxhp", "70"},
                      {"sw", "true"},
                      {"sw2", "false"},
                      {"output", "true"},
                      {"open", "true"},
                      {"reset", "0"},
                      {"lw", R"("")"},
                      {"timer", "[]"}}});
    cases.push_back({"DeifyBase", core::ToJson(core::DeifyBase{}), {{"numberlist", "[]"}}});
    // ce is 1e19, which does not fit a signed 64-bit integer (at most about 9.22e18). The
    // comparison is numeric, so the record may write it as 1e19 or as all twenty digits. server
    // and id are numbers here, where GangGroup has strings.
    cases.push_back({"DeifyGroup",
                     core::ToJson(core::DeifyGroup{}),
                     {{"server", "1"},
                      {"nick", R"("新手村的村长鸭")"},
                      {"id", "250"},
                      {"lv", "255"},
                      {"ce", "1e19"},
                      {"ios", "false"}}});
    // effectiveTime is compared as text. Its six parts are split by dashes and have no leading
    // zeros, so the same moment written as 2022-09-03-18-19-39 would fail the row.
    cases.push_back({"SuoNaType",
                     core::ToJson(core::SuoNaType{}),
                     {{"prefix", R"("冠名大佬")"},
                      {"suffix", R"("已上线")"},
                      {"error", "false"},
                      {"effectiveTime", R"("2022-9-3-18-19-39")"},
                      {"numberlist", "[]"},
                      {"radioID", R"("")"}}});
    // The expected text of one camp, shared by zha, yun and tang below. It has to agree with the
    // SanGuo row, which spells out the same two defaults. A string literal lasts for the whole
    // program, so the keys can still point at it after Cases() returns.
    static const char* const camp = R"({"numberlist":[],"sortType":"rand"})";
    cases.push_back({"SanGuo",
                     core::ToJson(core::SanGuo{}),
                     {{"numberlist", "[]"}, {"sortType", R"("rand")"}}});
    cases.push_back({"SanGuoPerson",
                     core::ToJson(core::SanGuoPerson{}),
                     {{"id", R"("")"},
                      {"level", "0"},
                      {"area", "0"},
                      {"ce", "0"},
                      {"nick", R"("")"},
                      {"score", "0"},
                      {"gang", R"("")"}}});
    cases.push_back({"ZhaTianBang",
                     core::ToJson(core::ZhaTianBang{}),
                     {{"first", "[]"},
                      {"second", "[]"},
                      {"third", "[]"},
                      {"zha", camp},
                      {"yun", camp},
                      {"tang", camp},
                      {"error", "false"},
                      {"num", "-1"},
                      {"FirstStr", "[]"},
                      {"SecondStr", "[]"},
                      {"ThirdStr", "[]"},
                      {"alreadyReset", "false"},
                      {"round", "0"},
                      {"pk", R"("")"}}});
    cases.push_back({"FengYunLocalPlayer",
                     core::ToJson(core::FengYunLocalPlayer{}),
                     {{"mvp", "0"},
                      {"score", "0"},
                      {"getReward", R"("")"},
                      {"sign", "1"},
                      {"list", "[]"},
                      {"join", "[]"}}});
    cases.push_back({"Item2",
                     core::ToJson(core::Item2{}),
                     {{"id", R"("")"},
                      {"nick", R"("")"},
                      {"count", "0"},
                      {"LSprice", "0"},
                      {"YBprice", "0"},
                      {"MBprice", "0"},
                      {"Goldprice", "0"},
                      {"useLevel", "0"},
                      {"quality", "0"},
                      {"bigType", R"("")"},
                      {"smallType", R"("")"},
                      {"use", R"("")"},
                      {"introduce", R"("")"},
                      {"getAccess", R"("")"},
                      {"useMax", "0"},
                      {"att", "0"},
                      {"lockItem", "false"},
                      {"collcetion", "false"},
                      {"shop", "0"}}});
    // id starts as the string "0", not as the number 0 and not as an empty string like the id of
    // Item2; either change would fail the row.
    cases.push_back({"Equipment2",
                     core::ToJson(core::Equipment2{}),
                     {{"id", R"("0")"},       {"ce", "0"},           {"area", R"("")"},
                      {"level", "0"},         {"nick", R"("")"},     {"baseAttack", "0"},
                      {"baseDefence", "0"},   {"baseHP", "0"},       {"attack", "0"},
                      {"defence", "0"},       {"maxHp", "0"},        {"attackPoint", "0"},
                      {"defencePoint", "0"},  {"hpPoint", "0"},      {"allPoint", "0"},
                      {"finalHit", "0"},      {"reduce", "0"},       {"expMore", "0"},
                      {"lvReduce", "0"},      {"baseAttPow", "0"},   {"skillHit", "0"},
                      {"pojia", "0"},         {"price", "0"},        {"quality", "0"},
                      {"introduce", R"("")"}, {"lockItem", "false"}, {"collcetion", "false"},
                      {"made", R"("")"},      {"icon", R"("")"},     {"star", "0"}}});
    // The nine ids come first and the nine values after them, not id and value in pairs, so
    // another socket would need its keys added in two places.
    cases.push_back({"GemStone2",
                     core::ToJson(core::GemStone2{}),
                     {{"gem1id", R"("0")"},
                      {"gem2id", R"("0")"},
                      {"gem3id", R"("0")"},
                      {"gem4id", R"("0")"},
                      {"gem5id", R"("0")"},
                      {"gem6id", R"("0")"},
                      {"gem7id", R"("0")"},
                      {"gem8id", R"("0")"},
                      {"gem9id", R"("0")"},
                      {"gem1att", "0"},
                      {"gem2att", "0"},
                      {"gem3att", "0"},
                      {"gem4att", "0"},
                      {"gem5att", "0"},
                      {"gem6att", "0"},
                      {"gem7att", "0"},
                      {"gem8att", "0"},
                      {"gem9att", "0"}}});
    // The skilllist of PlayerCopy below repeats these two defaults as literal text, so a change
    // here has to be made there as well.
    cases.push_back(
        {"SkillInfo", core::ToJson(core::SkillInfo{}), {{"id", R"("0")"}, {"level", "1"}}});
    cases.push_back({"PlantData",
                     core::ToJson(core::PlantData{}),
                     {{"oldK", "true"}, {"earthSize", "1"}, {"plantTime", R"("")"}}});
    cases.push_back(
        {"LogPropAdd", core::ToJson(core::LogPropAdd{}), {{"nick", R"("")"}, {"count", "0"}}});
    cases.push_back({"LogPropReduce",
                     core::ToJson(core::LogPropReduce{}),
                     {{"nick", R"("")"}, {"count", "0"}}});
    // clearlist starts with five false flags, while clearCopy and clearBOSS start empty. Arrays
    // are equal only when their lengths match too, so a list of four flags would fail.
    cases.push_back({"LogSetting2",
                     core::ToJson(core::LogSetting2{}),
                     {{"drop", "500"},        {"reduceEcount", "0"},
                      {"makeECount", "0"},    {"allGold", "0"},
                      {"allYB", "0"},         {"allMB", "0"},
                      {"alllingshi", "0"},    {"allexp", "0"},
                      {"alltime", "0"},       {"reduceGold", "0"},
                      {"reduceYB", "0"},      {"reduceMB", "0"},
                      {"reducelingshi", "0"}, {"reduceexp", "0"},
                      {"logerro", R"("")"},   {"sort", "1"},
                      {"birthtime", R"("")"}, {"closedTime", "0"},
                      {"maxClosed2", "600"},  {"clearlist", "[false,false,false,false,false]"},
                      {"clearCopy", "[]"},    {"clearBOSS", "[]"},
                      {"contrast", "true"},   {"equipReduce", "50"},
                      {"showmode", "true"},   {"goldCard", "0"},
                      {"GemCard", "0"},       {"MaxCard", "0"},
                      {"nextBug1", "1"},      {"nextBug2", "1"},
                      {"nextBug3", "1"}}});
    // These three texts are static because the Key entries hold only c_str() pointers, which are
    // read after Cases() has returned; ordinary locals would leave them dangling.
    static const std::string skills = "[" + Repeat(R"({"id":"0","level":1})", 5) + "]";
    // log and plant come from the same ToJson as the nested values, so the PlayerCopy row only
    // shows that new records sit there; their defaults are pinned by the LogSetting2 and PlantData
    // rows.
    static const std::string log = core::ToJson(core::LogSetting2{});
    static const std::string plant = core::ToJson(core::PlantData{});
    // id is the number 1000, while icon and iconFrame are strings of digits, and the JSON
    // comparison keeps those apart. strongList starts with twelve zeros and skilllist with five
    // entries, whereas equipList and gemList start empty.
    cases.push_back({"PlayerCopy",
                     core::ToJson(core::PlayerCopy{}),
                     {{"id", "1000"},
                      {"level", "1"},
                      {"killdog", "0"},
                      {"killoff", "0"},
                      {"joblv", "0"},
                      {"account", R"("")"},
                      {"passwor", R"("")"},
                      {"area", "0"},
                      {"log", log.c_str()},
                      {"logadd", "[]"},
                      {"logreduce", "[]"},
                      {"CE3", "0"},
                      {"ce", "600000"},
                      {"lingshi", "0"},
                      {"exp", "0"},
                      {"maxExp", "50"},
                      {"gold", "0"},
                      {"jobs", R"("")"},
                      {"jobQuality", "0"},
                      {"nick", R"("")"},
                      {"nicklist", R"("_")"},
                      {"attack", "20"},
                      {"defence", "2"},
                      {"hp", "0"},
                      {"maxHp", "100"},
                      {"sex", "true"},
                      {"attackPoint", "0"},
                      {"defencePoint", "0"},
                      {"hpPoint", "0"},
                      {"allPoint", "0"},
                      {"cdklist", "[]"},
                      {"viplist", "[]"},
                      {"signlist", "[]"},
                      {"equipList", "[]"},
                      {"equipList2", "[]"},
                      {"strongList", "[0,0,0,0,0,0,0,0,0,0,0,0]"},
                      {"gemList", "[]"},
                      {"skilllist", skills.c_str()},
                      {"foindex", "0"},
                      {"levelAttack", "0"},
                      {"levelDefence", "0"},
                      {"levelHP", "0"},
                      {"finalHit", "1"},
                      {"reduceHit", "1"},
                      {"YB", "0"},
                      {"MB", "0"},
                      {"icon", R"("102")"},
                      {"iconFrame", R"("800003")"},
                      {"lvv", "1"},
                      {"vip", "0"},
                      {"title", R"("筑基一阶")"},
                      {"forbid", R"("")"},
                      {"logperson", "1"},
                      {"dayHitCount", "0"},
                      {"normalLV", "5000001"},
                      {"copyLV", "1000001"},
                      {"bossLV", "2000001"},
                      {"mijingLV", "3000001"},
                      {"maxBag", "100"},
                      {"moreExp", "1"},
                      {"moreSkill", "1"},
                      {"autoMapBattle", "5000001"},
                      {"lingshouLV", "0"},
                      {"clearLST", "false"},
                      {"plant", plant.c_str()}}});
    // Index 4 stands apart from the 0 and 1 of the row's other plain numbers, so heartIndex is
    // right only if the constructor argument reached it.
    cases.push_back({"Heart(4)",
                     core::ToJson(core::Heart(4)),
                     {{"id", R"("")"},
                      {"heartIndex", "4"},
                      {"use", "false"},
                      {"nickName", R"("")"},
                      {"introduce", R"("")"},
                      {"learnLevel", "0"},
                      {"currentLevel", "1"},
                      {"maxLevel", "0"},
                      {"exp", "0"},
                      {"gold", "0"},
                      {"skill1", kSkill.c_str()},
                      {"skill2", kSkill.c_str()},
                      {"skill3", kSkill.c_str()},
                      {"skill4", kSkill.c_str()}}});
    return cases;
}

// Parses each text into ordered_json, which keeps the keys as written; plain nlohmann::json sorts
// them and would hide a changed order. Written and expected keys are then walked side by side,
// paired by position, so a new field's key belongs in its row exactly where the record writes it.
TEST(RecordDefaults, KeysInOrderWithTheirDefaults) {
    for (const DefaultsCase& c : Cases()) {
        SCOPED_TRACE(c.record);
        nlohmann::ordered_json written = nlohmann::ordered_json::parse(c.json);
        // Must come before the loop, which indexes c.keys by the position of the written key: a
        // record with more keys than the list would read past its end. A failed ASSERT leaves the
        // whole test, so the records after this one are not checked in that run.
        ASSERT_EQ(written.size(), c.keys.size()) << c.json;
        std::size_t i = 0;
        for (auto it = written.begin(); it != written.end(); ++it, ++i) {
            const Key& expected = c.keys[i];
            ASSERT_EQ(it.key(), expected.first) << "key #" << i;
            if (expected.second == nullptr) continue;
            // Both sides are parsed JSON, so 1 equals 1.0 and spacing does not count, but a number
            // never equals a string. Nested ordered_json objects are compared in key order too.
            EXPECT_EQ(it.value(), nlohmann::ordered_json::parse(expected.second))
                << "default of " << expected.first;
        }
    }
}

// An equipment piece is a BaseItem record followed by its own keys: a reader that
// knows only the BaseItem part still finds every key where it expects it.
TEST(RecordDefaults, EquipmentIsTheBaseItemKeysThenItsOwn) {
    nlohmann::ordered_json base = nlohmann::ordered_json::parse(core::ToJson(core::BaseItem{}));
    nlohmann::ordered_json piece = nlohmann::ordered_json::parse(core::ToJson(core::Equipment{}));
    const std::vector<Key> own = {
        {"madein", R"("")"},   {"playerMade", "false"}, {"qualityName", R"("")"},
        {"durability", "100"}, {"sellingPrice", "100"}, {"buyPrice", "0"},
        {"holeCount", "0"},    {"suit", "0"},           {"ad", "1"},
        {"organ", "0"},        {"awaken", "0"},         {"echanting", "0"},
        {"HuanHua", "0"}};
    // Guards the iterator that the two loops below share. It advances base.size() times and then
    // own.size() times, here 13, so with matching sizes it ends exactly at piece.end() and is not
    // read there.
    ASSERT_EQ(piece.size(), base.size() + own.size());
    auto it = piece.begin();
    // The expected side is what BaseItem writes now, not fixed text, so a default changed in
    // BaseItem and inherited by Equipment passes this loop; the literal checks further down pin
    // five of those values.
    for (auto b = base.begin(); b != base.end(); ++b, ++it) {
        ASSERT_EQ(it.key(), b.key());
        EXPECT_EQ(it.value(), b.value()) << b.key();
    }
    for (const Key& k : own) {
        ASSERT_EQ(it.key(), k.first);
        EXPECT_EQ(it.value(), nlohmann::ordered_json::parse(k.second)) << k.first;
        ++it;
    }
    // The empty piece of a free slot.
    EXPECT_EQ(piece["nickName"], "空");
    // On a non-const object operator[] adds an absent key with a null value, so a lost level would
    // show as a failed comparison. contains() adds nothing, which suits the check for a key that
    // must be absent.
    EXPECT_EQ(piece["level"], 1);
    EXPECT_EQ(piece["count"], 1);
    EXPECT_EQ(piece["use"], false);
    EXPECT_EQ(piece["id"], "");
    // The inscription cap is the piece's own working value, never a key.
    EXPECT_FALSE(piece.contains("inscriptionMax"));
    EXPECT_EQ(core::Equipment{}.inscriptionMax, 100);
}

TEST(RecordDefaults, HeartPageStateIsNotSaved) {
    core::Heart h(2);
    EXPECT_EQ(h.lvv, 1);
    EXPECT_EQ(h.cMin, 0);
    // Both values differ from the starting 1 and 0, so finding lvv at 1 in the clone proves that
    // the 100 was not carried over.
    h.lvv = 100;
    h.cMin = 1024;
    std::string text = core::ToJson(h);
    // Searches the whole text, nested skills included, so the name may not turn up anywhere in it.
    // PlayerCopy does save a key called lvv; the one in Heart is working state.
    EXPECT_EQ(text.find("lvv"), std::string::npos);
    EXPECT_EQ(text.find("cMin"), std::string::npos);
    // heartIndex has a saved key and comes through as 2, while lvv has none and is back at 1. Code
    // that clones a Heart and needs its lvv has to set it again.
    core::Heart back = core::DepthClone(h);
    EXPECT_EQ(back.lvv, 1);
    EXPECT_EQ(back.heartIndex, 2);
}

}  // namespace
