// The saved role: a whole Player through its JSON text and back, the constructor
// defaults, and reading of old or damaged saves.
#include "core/records/player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/json/fields.hpp"
#include "core/records/live_role.hpp"
#include "tests/records/record_visitors.hpp"

namespace {

using test_records::Flatten;
using test_records::FlattenMap;
using test_records::KeyCollector;
using test_records::Scramble;

// Builds the failure text for a pair of flattened records; EXPECT_EQ prints it only when the lists
// differ. Leaves are matched by position, not by path, so one missing or extra leaf shifts the
// ones after it. In that case the first reported line is the one that points to the cause. Equal
// lists give an empty string.
std::string Mismatches(const std::vector<std::pair<std::string, std::string>>& want,
                       const std::vector<std::pair<std::string, std::string>>& got) {
    std::string report;
    int shown = 0;
    // Reported apart from the loop because the loop stops at the shorter list, so leaves past its
    // end would otherwise go unmentioned.
    if (want.size() != got.size())
        report += "leaf count " + std::to_string(want.size()) + " vs " +
                  std::to_string(got.size()) + "\n";
    for (std::size_t i = 0; i < std::min(want.size(), got.size()) && shown < 20; ++i) {
        // Compares path and value together, so two leaves with equal values but different paths
        // are still listed.
        if (want[i] != got[i]) {
            report += want[i].first + " = " + want[i].second + "  but read  " + got[i].first +
                      " = " + got[i].second + "\n";
            ++shown;
        }
    }
    return report;
}

TEST(PlayerRecord, ScramblerMovesEveryFieldAwayFromItsDefault) {
    // Guards the round-trip test below: a leaf the scrambler left at its default would
    // not show a field that the writer or the reader drops.
    core::Player fresh;
    core::Player changed;
    // Scrambles a second, separately built Player, so that fresh keeps the constructor values to
    // compare with.
    Scramble(changed);
    auto before = FlattenMap(fresh);
    auto after = FlattenMap(changed);
    int same = 0;
    for (const auto& [path, value] : before) {
        auto it = after.find(path);
        // A path found only in the fresh record is passed over: lists are replaced by new ones, so
        // an element path need not exist on both sides. The list's own #size leaf is compared like
        // any other leaf.
        if (it != after.end() && it->second == value) {
            ADD_FAILURE() << path << " still holds its default " << value;
            // ADD_FAILURE does not end the test, so several fields can be named in one run. The
            // loop gives up after the 21st, which keeps a broken scrambler from flooding the
            // output.
            if (++same > 20) break;
        }
    }
    // Keeps the loop above from passing emptily: if the field walk reached few records there would
    // be little to compare and no failure.
    EXPECT_GT(after.size(), 2000u);
}

// The text is read into a newly built Player. A field that the writer or reader skips therefore
// keeps its constructor value there, and this differs from the scrambled one. Lists with a PadTo
// length are scrambled to one entry more than that length, so the read must also keep entries
// beyond it rather than cut the list.
TEST(PlayerRecord, EveryFieldSurvivesWriteAndRead) {
    core::Player original;
    Scramble(original);
    std::string text = core::ToJson(original);
    core::Player back;
    core::JsonResult r = core::FromJson(text, back);
    // Stops here on a refused read, since the comparison below would then only list fields that
    // were not read.
    ASSERT_TRUE(r.ok) << r.error;
    auto want = Flatten(original);
    auto got = Flatten(back);
    // Float leaves include their bit pattern, so a value that is merely close after the round trip
    // counts as a difference.
    EXPECT_EQ(want, got) << Mismatches(want, got);
    // Writing the read record gives the same text: nothing depends on the read path.
    EXPECT_EQ(core::ToJson(back), text);
}

// Starts from a scrambled record for the same reason as the round trip: with defaults, a field the
// clone leaves out would look the same in both records.
TEST(PlayerRecord, DepthCloneCopiesEveryField) {
    core::Player original;
    Scramble(original);
    core::Player copy = core::DepthClone(original);
    auto want = Flatten(original);
    auto got = Flatten(copy);
    EXPECT_EQ(want, got) << Mismatches(want, got);
}

TEST(PlayerRecord, TopLevelKeysFollowDeclarationOrderRootFirst) {
    core::Player p;
    // Parsed as ordered_json because it keeps keys in the order of the text; the plain
    // nlohmann::json object sorts them, and the order check would mean nothing.
    auto parsed = nlohmann::ordered_json::parse(core::ToJson(p));
    std::vector<std::string> written;
    for (auto& [key, value] : parsed.items()) written.push_back(key);
    KeyCollector keys;
    p.Fields(keys);
    // The collector stores the root record under the empty path, in the order in which Fields
    // visits the keys. Comparing whole lists catches a missing, extra or moved key.
    EXPECT_EQ(written, keys.keysByRecord[""]);
    // front() and back() below need a list that is not empty.
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written.front(), "id");  // BaseItem first
    // Gives the position of a key among the written ones. A key that is absent gives
    // written.size(), one past the last valid position.
    auto at = [&](const char* key) {
        return std::find(written.begin(), written.end(), key) - written.begin();
    };
    // Each link of the chain begins after the last key of the one before it.
    EXPECT_EQ(at("log3"), at("inscription") + 1);
    EXPECT_EQ(at("maxExp"), at("Vipscore") + 1);
    EXPECT_EQ(at("rongyu"), at("E12hole") + 1);
    EXPECT_EQ(written.back(), "eCount");
}

// Two fields under one key in the same record could not be told apart in the saved text. The same
// key in different records is allowed, because the collector keeps a separate key list for each
// record path.
TEST(PlayerRecord, NoRecordDeclaresAKeyTwice) {
    core::Player p;
    KeyCollector keys;
    // The collector goes into a list of records by building one default element under the path
    // with "[]". That is why logCopy[] can be expected below although logCopy is empty in a new
    // Player.
    p.Fields(keys);
    EXPECT_TRUE(keys.duplicates.empty()) << ::testing::PrintToString(keys.duplicates);
    // The walk reached the nested records of every owner.
    for (const char* record :
         {"log", "log.ff", "log3", "xo", "shenz", "mo", "mo.petinfo", "mo.kenl", "mo.LT[]",
          "logCopy[]", "heart1", "skill[]", "equipmentlist[]", "E1hole[]", "pc", "activity"})
        EXPECT_TRUE(keys.keysByRecord.count(record)) << record;
}

// The constructor defaults that the rest of the game relies on, by saved path.
struct DefaultRow {
    // Levels are joined by dots, list elements carry their index, and the length of a list is a
    // leaf of its own, as in "log.buylog#size" next to "log.buylog[11]".
    const char* path;
    // Texts keep their quotes and enums appear as numbers, so art is "-100". Floating values take
    // the shortest spelling that std::to_chars finds, which is why a row has to say 2e+07 and not
    // 20000000.
    const char* value;  // as the flattener spells it (floats without their bits)
};

TEST(PlayerRecord, ConstructorDefaults) {
    const DefaultRow rows[] = {
        // BaseItem
        {"id", "\"\""},
        {"sky", "1"},
        {"skycount", "10"},
        {"nickName", "\"空\""},
        {"level", "1"},
        {"lvv", "1"},
        {"shtc", "30"},
        {"count", "1"},
        {"attackPercent", "1"},
        {"defencePercent", "1"},
        {"hpPercent", "1"},
        {"hitratePercent", "1"},
        {"use", "false"},
        // BaseRole
        {"eMax", "10000000"},
        {"exp", "2e-04"},
        {"iconpath", "100"},
        {"title", "999"},
        {"art", "-100"},
        {"sex", "true"},
        {"office", "\"无\""},
        {"gangnickname", "\"无\""},
        {"gangcd", "\"2019/3/1 8:44:11\""},
        {"cSign", "1000"},
        {"YY", "\"-\""},
        {"creat", "-1"},
        {"energy", "86400"},
        {"maxenergy", "86400"},
        {"excessenergy", "1"},
        {"rb", "0"},
        {"abc", "1"},
        {"abd", "1"},
        {"abe", "1"},
        {"vipscore", "0"},
        {"Vipscore", "2e+07"},
        {"titles#size", "0"},
        {"logCopy#size", "0"},
        // LogSetting
        {"log.clearBag", "true"},
        {"log.canClick", "true"},
        {"log.nineSpeed", "3"},
        {"log.battleGang", "2"},
        {"log.battleHH", "4"},
        {"log.curzbHJ", "1"},
        {"log.curexpHJ", "1"},
        {"log.curgoldHJ", "1"},
        {"log.curybHJ", "1"},
        {"log.curvipHJ", "1"},
        {"log.maxzbHJ", "0"},
        {"log.hjSize5", "10000"},
        {"log.lv", "10010"},
        {"log.end", "10010"},
        {"log.ans", "10010"},
        {"log.sky", "10010"},
        {"log.ce", "10010"},
        {"log.gcd3", "1"},
        {"log.buylog#size", "12"},
        {"log.buylog[11]", "0"},
        {"log.maxlogcount", "128"},
        {"log.bossCopy2", "\"1\""},
        {"log.bossCopy3", "\"1\""},
        {"log.bcCount", "3"},
        {"log.bcHelp", "5"},
        {"log.maxBagCount", "100"},
        {"log.maxItemBagCount", "50"},
        {"log.buyBagcount", "5"},
        {"log.buyItemcount", "5"},
        {"log.makeitemcount", "1000"},
        {"log.gssCode", "\"1\""},
        {"log.orderbyarticle", "1"},
        {"log.clearEquipment", "1"},
        {"log.clearGems", "1"},
        {"log.server", "-1"},
        {"log.draguiposition.x", "500"},
        {"log.draguiposition.y", "500"},
        {"log.draguiposition.z", "0"},
        {"log.vs", "0"},
        // Log3
        {"log3.a1", "1"},
        {"log3.a0", "0"},
        {"log3.c0", "0"},
        // XianJieAtt
        {"xo.suona", "true"},
        {"xo.holyatt2#size", "210"},
        {"xo.sacraments2#size", "210"},
        {"xo.petHelp#size", "50"},
        {"xo.fireInfinite#size", "50"},
        {"xo.szZhuLing#size", "27"},
        {"xo.szZhuLing[26]", "false"},
        // MMOrpg and its pet records
        {"mo.maxExp", "1"},
        {"mo.clear", "true"},
        {"mo.lv1", "21"},
        {"mo.lv5", "21"},
        {"mo.lvv6", "1029"},
        {"mo.lvv10", "1029"},
        {"mo.gj98", "5"},
        {"mo.HJcount", "70"},
        {"mo.vTip", "3"},
        {"mo.lb1", "20"},
        {"mo.lb4", "20"},
        {"mo.soarCount", "30"},
        {"mo.HJRound", "30"},
        {"mo.reward", "100"},
        {"mo.Armb", "0"},
        {"mo.LJDAY", "0"},
        {"mo.LJDAY3", "0"},
        {"mo.YB1", "0"},
        {"mo.YB6", "0"},
        {"mo.petinfo.petLV", "1"},
        {"mo.petinfo.nick2", "\"利爪猫\""},
        {"mo.petinfo.kennel", "1"},
        {"mo.kenl.curP", "1"},
        {"mo.kenl.p1", "-1"},
        {"mo.kenl.p72", "-1"},
        {"mo.kenl.pl1", "0"},
        {"mo.kenl.pl72", "0"},
        {"mo.LT#size", "8"},
        {"mo.LT[0].nick", "\"星芒\""},
        {"mo.LT[1].nick", "\"惩戒\""},
        {"mo.LT[2].nick", "\"炼体\""},
        {"mo.LT[3].nick", "\"破甲\""},
        {"mo.LT[4].nick", "\"神威\""},
        {"mo.LT[5].nick", "\"守护\""},
        {"mo.LT[6].nick", "\"破绽\""},
        {"mo.LT[7].nick", "\"虚弱\""},
        {"mo.LT[7].lv", "0"},
        // BasePlayer
        {"maxExp", "13"},
        {"doubleExp", "1"},
        {"thirdExp", "1"},
        {"speExp", "1"},
        {"speGold", "1"},
        {"speHitrate", "1"},
        {"speDodge", "1"},
        {"speCrit", "1"},
        {"artifact", "0"},
        {"artifact2", "0"},
        {"heart1.heartIndex", "1"},
        {"heart5.heartIndex", "5"},
        {"heart9.heartIndex", "9"},
        {"skill#size", "5"},
        {"skill[4].id", "\"001\""},
        {"skill[0].nickName", "\"普通攻击\""},
        {"skill[0].targetCount", "1"},
        {"skill[0].level", "1"},
        {"equipmentlist#size", "13"},
        {"equipmentlist[0].use", "false"},
        {"equipmentlist[12].use", "false"},
        {"equipmentlist[12].nickName", "\"空\""},
        {"E1hole#size", "0"},
        {"E12hole#size", "0"},
        // Player
        {"fightspeed", "10"},
        {"cdk", "true"},
        {"server", "7"},
        {"exchangeE", "true"},
        {"maxfloor", "5070103"},
        {"startfloor", "5070103"},
        {"updateFIX", "1"},
        {"addgr", "1"},
        {"eCount", "0"},
        // Active
        {"activity.luckPercent", "1"},
        {"activity.godreachPercent", "1"},
        {"activity.ninefrontPercent", "1"},
        {"activity.goddessPercent", "1"},
        {"activity.signNum", "1"},
        {"activity.ninefrontfreencount", "5"},
        {"activity.maxnineCount", "10"},
        {"activity.start", "false"},
    };
    core::Player p;
    auto leaves = FlattenMap(p);
    for (const auto& row : rows) {
        auto it = leaves.find(row.path);
        // Ends the test at the first unknown path, because the next line reads through the
        // iterator.
        ASSERT_NE(it, leaves.end()) << "no saved field " << row.path;
        // Cuts off the bit pattern of floating leaves: "100 #1120403456" becomes "100". Leaves
        // without " #" are kept whole, since find then returns npos and substr takes everything.
        std::string value = it->second.substr(0, it->second.find(" #"));
        EXPECT_EQ(value, row.value) << row.path;
    }
    // The table checks only slots 0 and 12 of the equipment list; this covers the ones between.
    for (int k = 1; k <= 12; ++k) EXPECT_FALSE(p.equipmentlist[k].use) << k;
}

// The text here is an empty JSON object, which is a valid save with no fields. A string of length
// zero is a different case and is refused, as the damaged saves test shows.
TEST(PlayerRecord, EmptyTextReadsAsANewPlayer) {
    core::Player fresh;
    core::Player target;
    ASSERT_TRUE(core::FromJson("{}", target).ok);
    EXPECT_EQ(Flatten(target), Flatten(fresh));
}

// Leaves out keys at several depths, so that defaults have to hold inside a record that is present
// only in part. It covers a partial object (draguiposition with x alone), an object with no keys
// (petinfo) and records that are absent altogether.
TEST(PlayerRecord, MissingNestedKeysKeepNestedDefaults) {
    core::Player p;
    core::JsonResult r = core::FromJson(R"({"log3":{"maxClearedXianJieLevel":4},)"
                                        R"("log":{"maxlogcount":30,"draguiposition":{"x":12}},)"
                                        R"("mo":{"kenl":{"p2":7},"petinfo":{}},)"
                                        R"("heart3":{"nickName":"心法"},"activity":{"fff":2.5}})",
                                        p);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(p.log3.maxClearedXianJieLevel, 4);
    EXPECT_EQ(p.log3.a1, 1.0f);  // an older save without the talisman factor multiplies by 1
    EXPECT_EQ(p.log.maxlogcount, 30);
    EXPECT_EQ(p.log.maxBagCount, 100.0f);
    EXPECT_EQ(p.log.draguiposition.x, 12.0f);
    // The object was in the text but y was not, so y keeps the 500 given by the constructor, not
    // the zero of a blank position.
    EXPECT_EQ(p.log.draguiposition.y, 500.0f);
    // P(n) reaches the slot saved under the key p followed by n, so P(2) is the "p2" given in the
    // text.
    EXPECT_EQ(p.mo.kenl.P(2), 7);
    EXPECT_EQ(p.mo.kenl.P(1), -1);  // the unsaved slots stay unsummoned, not 0
    EXPECT_EQ(p.mo.kenl.P(72), -1);
    EXPECT_EQ(p.mo.petinfo.nick2, "利爪猫");
    EXPECT_EQ(p.mo.HJcount, 70);
    // The default index depends on the slot: 1 for heart1, 5 for heart5. Reading a heart3 object
    // that has no index must therefore leave the 3 that its owner gave it.
    EXPECT_EQ(p.heart3.heartIndex, 3);
    EXPECT_EQ(p.heart3.nickName, "心法");
    EXPECT_EQ(p.activity.fff, 2.5f);
    EXPECT_EQ(p.activity.maxnineCount, 10);
    EXPECT_EQ(p.eMax, 10000000);
    EXPECT_EQ(p.energy, 86400.0f);
    EXPECT_EQ(p.title, 999);
    EXPECT_EQ(p.art, core::Art::NONE);
    EXPECT_EQ(p.exp, 0.0002f);
    // A save without pc or activity gets new ones.
    EXPECT_EQ(Flatten(p.pc), Flatten(core::PlayerCopy{}));
}

// A saved list shorter than its fixed length is filled up from the constructor's list at the same
// positions. With buylog saved as [3], slot 0 becomes 3 and slots 1 to 11 take their defaults,
// which gives 12 entries. Code that indexes these lists can then rely on their length even with a
// short save.
TEST(PlayerRecord, ShortFixedListsArePaddedFromTheirDefaults) {
    core::Player p;
    core::JsonResult r =
        core::FromJson(R"({"log":{"buylog":[3]},"xo":{"szZhuLing":[true],"holyatt2":[2,2]},)"
                       R"("mo":{"LT":[{"lv":9,"nick":"星芒"}]},)"
                       R"("skill":[{"nickName":"独孤九剑"}],"equipmentlist":[{"use":true}]})",
                       p);
    ASSERT_TRUE(r.ok) << r.error;
    // Sizes are asserted before elements are read, because indexing a list that was not padded
    // would run past its end.
    ASSERT_EQ(p.log.buylog.size(), 12u);
    EXPECT_EQ(p.log.buylog[0], 3);
    EXPECT_EQ(p.log.buylog[11], 0);
    ASSERT_EQ(p.xo.szZhuLing.size(), 27u);
    EXPECT_TRUE(p.xo.szZhuLing[0]);
    EXPECT_FALSE(p.xo.szZhuLing[26]);
    EXPECT_EQ(p.xo.holyatt2.size(), 210u);
    ASSERT_EQ(p.mo.LT.size(), 8u);
    EXPECT_EQ(p.mo.LT[0].lv, 9);
    EXPECT_EQ(p.mo.LT[7].nick, "虚弱");  // padded with the named entry, not a blank one
    ASSERT_EQ(p.skill.size(), 5u);
    EXPECT_EQ(p.skill[0].nickName, "独孤九剑");
    // Slot 4 was not in the text and comes back as the default skill; only slot 0 carries the
    // saved name.
    EXPECT_EQ(p.skill[4].nickName, "普通攻击");
    ASSERT_EQ(p.equipmentlist.size(), 13u);
    EXPECT_TRUE(p.equipmentlist[0].use);
    EXPECT_FALSE(p.equipmentlist[12].use);
}

// Key matching must respect case, since vipscore and Vipscore are separate fields with different
// defaults, 0 and 20000000. A reader that ignored case would put one value into both or into the
// wrong one.
TEST(PlayerRecord, CaseTwinKeysStayApart) {
    core::Player p;
    ASSERT_TRUE(core::FromJson(R"({"vipscore":5})", p).ok);
    EXPECT_EQ(p.vipscore, 5.0);
    EXPECT_EQ(p.Vipscore, 20000000.0);
    ASSERT_TRUE(core::FromJson(R"({"Vipscore":6,"AnswerScore2":3,"answerScore":4})", p).ok);
    // The second text does not mention vipscore, and the 5 from the first read is still there.
    // Reading into a used Player keeps the values of absent keys instead of putting the
    // constructor defaults back.
    EXPECT_EQ(p.vipscore, 5.0);
    EXPECT_EQ(p.Vipscore, 6.0);
    EXPECT_EQ(p.AnswerScore2, 3.0f);
    EXPECT_EQ(p.answerScore, 4.0f);
    // cardlv and cardLV are two flags.
    ASSERT_TRUE(core::FromJson(R"({"cardLV":true})", p).ok);
    EXPECT_TRUE(p.cardLV);
    EXPECT_FALSE(p.cardlv);
}

TEST(PlayerRecord, ExactNumbers) {
    core::Player p;
    // 2^53 + 1 is the smallest positive integer that a double cannot hold. If the number passed
    // through a double on the way, it would come back as 9007199254740992.
    p.sky = (int64_t{1} << 53) + 1;
    // The upper end of the range: as a double this rounds up to 2^63, which no longer fits an
    // int64.
    p.log.lv = std::numeric_limits<int64_t>::max();
    p.gold = 0.1f;
    p.ce2 = 0.1;
    std::string text = core::ToJson(p);
    // The comma in the search text fixes where the number ends. A float widened to double before
    // writing would show as 0.10000000149011612 and not match.
    EXPECT_NE(text.find(R"("gold":0.1,)"), std::string::npos);
    EXPECT_NE(text.find(R"("sky":9007199254740993,)"), std::string::npos);
    core::Player back;
    ASSERT_TRUE(core::FromJson(text, back).ok);
    EXPECT_EQ(back.sky, 9007199254740993);
    EXPECT_EQ(back.log.lv, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(back.gold, 0.1f);
    EXPECT_EQ(back.ce2, 0.1);
}

// JSON has no spelling for NaN or infinity, so the saved text has to carry ordinary numbers
// instead. NaN becomes 0, and an infinity becomes the largest finite value of the same sign.
TEST(PlayerRecord, NanAndInfinityAreSavedFinite) {
    core::Player p;
    p.ce = std::numeric_limits<float>::quiet_NaN();
    p.ce2 = std::numeric_limits<double>::infinity();
    p.attack4 = -std::numeric_limits<double>::infinity();
    p.mo.maxExp = std::numeric_limits<float>::infinity();
    core::Player back;
    core::JsonResult r = core::FromJson(core::ToJson(p), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back.ce, 0.0f);
    EXPECT_EQ(back.ce2, std::numeric_limits<double>::max());
    // lowest() is the most negative double; min() would be the smallest positive normal one.
    EXPECT_EQ(back.attack4, std::numeric_limits<double>::lowest());
    // The limit follows the width of the field: this float gets the largest float, while ce2 above
    // gets the largest double.
    EXPECT_EQ(back.mo.maxExp, std::numeric_limits<float>::max());
}

struct RefusalRow {
    const char* text;
    // The full message, made of the field path, a colon and the reason. It is compared whole, so a
    // change of wording in the reader has to be made here too.
    const char* error;
};

TEST(PlayerRecord, DamagedSavesAreRefusedNamingTheFieldAndLoseNothing) {
    // The rows place the fault at different depths. In the LT row element 0 is valid and element 1
    // is not, so the path must say mo.LT[1], counted from zero. The eMax row holds a proper number
    // that is merely too large for its 32-bit field.
    const RefusalRow rows[] = {
        {R"({"log":{"maxlogcount":"128"}})", "log.maxlogcount: expected a number"},
        {R"({"mo":{"LT":[{"lv":1},{"lv":"a"}]}})", "mo.LT[1].lv: expected a number"},
        {R"({"mo":{"kenl":{"p5":1.5}}})", "mo.kenl.p5: expected a whole number"},
        {R"({"equipmentlist":[{},{"use":1}]})", "equipmentlist[1].use: expected true or false"},
        {R"({"E3hole":[{"count":"x"}]})", "E3hole[0].count: expected a number"},
        {R"({"art":"NONE"})", "art: expected a number"},
        {R"({"eMax":1e38})", "eMax: number out of range of a 32-bit integer"},
        {R"({"pc":[]})", "pc: expected an object"},
        {R"({"titles":{"a":1}})", "titles: expected a list"},
    };
    core::Player target;
    // Starts from scrambled values, so that a refused read which reset a field to its default
    // would show in the final comparison.
    Scramble(target);
    auto before = Flatten(target);
    for (const auto& row : rows) {
        core::JsonResult r = core::FromJson(row.text, target);
        EXPECT_FALSE(r.ok) << row.text;
        EXPECT_EQ(r.error, row.error) << row.text;
    }
    // These texts fail as JSON, before field types matter. They include an empty string, an object
    // cut off after a comma and a number with a leading zero, which JSON forbids.
    for (const char* text : {"", "H4sIAAAA", R"({"gold":1,)", "{\"gold\":01}", "nul"}) {
        core::JsonResult r = core::FromJson(text, target);
        EXPECT_FALSE(r.ok) << text;
        // rfind with position 0 tests whether the message begins with "not JSON"; the rest of the
        // wording is left open.
        EXPECT_EQ(r.error.rfind("not JSON", 0), 0u) << r.error;
    }
    // One check for all fourteen refused texts, as they share the same target. It catches a read
    // that stores fields as it goes: the LT row has a good lv before the bad one, and that value
    // must not remain after the refusal.
    EXPECT_EQ(Flatten(target), before);
}

// Scopes nest like a stack: each of the two puts its role in place and, when its block ends, hands
// back what was there before. The outer one found no role, so the test ends as it began, with Find
// returning null.
TEST(LiveRoleContext, ScopePutsARoleInPlaceAndRestoresThePrevious) {
    EXPECT_EQ(core::LiveRole::Find(), nullptr);
    auto outer = std::make_shared<core::Player>();
    outer->nickName = "外";
    {
        core::LiveRole::Scope a(outer);
        EXPECT_EQ(&core::LiveRole::Get(), outer.get());
        {
            auto inner = std::make_shared<core::Player>();
            // Declared after inner, so it is destroyed first and the previous role is back in
            // place before this block lets go of its Player.
            core::LiveRole::Scope b(inner);
            EXPECT_EQ(core::LiveRole::Find(), inner.get());
            // The write goes through Get and is read back through the local pointer, which shows
            // that both refer to one object and not to a copy.
            core::LiveRole::Get().gold = 5;
            EXPECT_EQ(inner->gold, 5.0f);
        }
        EXPECT_EQ(core::LiveRole::Get().nickName, "外");
    }
    EXPECT_EQ(core::LiveRole::Find(), nullptr);
}

// Find returns null when there is no role, but Get ends the process. EXPECT_DEATH runs the call in
// a child process and looks for the text in its error output, so the test program itself goes on.
// GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST(LiveRoleContextDeathTest, GetWithoutARoleStopsWithAMessage) {
    EXPECT_DEATH(core::LiveRole::Get(), "no live role is set");
}

}  // namespace
