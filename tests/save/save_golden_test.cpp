// The save path's results pinned byte for byte: the saved strings of a late-game role,
// what reading them gives, and the refusal of each corrupt or hostile text. The digests
// and messages were taken from the reader and writer as they stood before their speed
// work, so any change to how a save is written or read shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/json/fields.hpp"
#include "core/save/save_strings.hpp"
#include "tests/save/late_game_role.hpp"

namespace {

using core::EncryptionCode;

// A changed digest tells only that some byte differs, not where; print the text itself to find the
// place.
std::string Md5(const std::string& text) { return EncryptionCode::GetMD5(text); }

// Joins the records as a bag's text does, with a "#" after each one including the last, so two
// lists can be compared as one string.
template <class T>
std::string JsonOf(const std::vector<T>& list) {
    std::string out;
    for (const T& record : list) out += core::ToJson(record) + "#";
    return out;
}

// Puts a text into the saved form, gzip inside Base64, so that a test's text gets past those two
// layers and reaches the JSON reader.
std::string Pack(const std::string& text) { return EncryptionCode::CompressString(text); }

// The role's JSON with one piece of text replaced, for damaged variants of a real save.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Replaces the first match only, in a copy, so the caller's text stays usable for other rows.
    // A text not found is reported here, since the row would otherwise test an undamaged save.
    // ASSERT cannot be used because the function returns a value.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The digests below depend on these counts and on the values in the shared builders; changing
// either changes the digests.
struct Late {
    core::Player role = savetest::MakeLateGameRole();
    std::vector<core::Equipment> pieces = savetest::MakeEquipmentBag(300);
    std::vector<core::Item> stacks = savetest::MakeItemBag(505);
};

// Built on the first call and shared from then on; it is const so that no test can alter what
// another one reads.
const Late& LateRole() {
    static const Late late;
    return late;
}

TEST(SaveGolden, TheLateGameStringsAreTheSameBytes) {
    const Late& late = LateRole();
    const core::SaveStrings strings = core::BuildSaveStrings(late.role, late.pieces, late.stacks);
    // The plain JSON and the packed strings have separate digests. If this one holds and the next
    // fails, the packing changed and not the writing of the fields; the unpacked bags below serve
    // the same purpose.
    EXPECT_EQ(Md5(core::ToJson(late.role)), "7b59eeac5c9d2ddd9a06e1e2d73f517e");
    EXPECT_EQ(Md5(strings.player), "e0471c0b0f8a5b1c59014338aacdad45");
    EXPECT_EQ(Md5(strings.equipment), "fa36df014ba7ae4ad56be87517790e99");
    EXPECT_EQ(Md5(strings.bag), "9e964f6eeb607cb84751e9203a6c9605");
    EXPECT_EQ(Md5(EncryptionCode::DecompressString(strings.equipment)),
              "ab9267ee520bf4d33df129ca60eeccbc");
    EXPECT_EQ(Md5(EncryptionCode::DecompressString(strings.bag)),
              "d6ee3de6023f93b16592a3abe940cbb3");
}

TEST(SaveGolden, ReadingTheLateGameStringsGivesTheSameRecords) {
    const Late& late = LateRole();
    // A round trip in memory. Unlike the digests, it also passes after a deliberate change of
    // format, as long as the writer and the reader change together.
    const core::LoadedSave loaded =
        core::ReadSaveStrings(core::BuildSaveStrings(late.role, late.pieces, late.stacks));
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_NE(loaded.player, nullptr);
    // The records are compared through their JSON, so a field that the writer leaves out would not
    // be noticed here.
    EXPECT_EQ(core::ToJson(*loaded.player), core::ToJson(late.role));
    EXPECT_EQ(JsonOf(loaded.equipmentList), JsonOf(late.pieces));
    EXPECT_EQ(JsonOf(loaded.itemList), JsonOf(late.stacks));
    EXPECT_EQ(loaded.equipmentList.size(), 300u);
    EXPECT_EQ(loaded.itemList.size(), 505u);
}

// Texts a reader must take though no writer of ours writes them, each read as a role, a
// piece and a stack; the digest is of what the record's JSON is after reading.
TEST(SaveGolden, UnusualTextsReadAsBefore) {
    struct Row {
        const char* name;
        std::string text;
        const char* role;
        const char* piece;
        const char* stack;
    };
    // Each text is read as all three kinds, and keys a kind does not know are skipped. The stack's
    // digest for the nulls equals the one for "{}", so a null id or name leaves the default.
    // 16777217 is 2^24 + 1, which a float cannot hold exactly, and 1e-46 is too small for one, yet
    // both are accepted. The invalid UTF-8 literal is split because "b" would otherwise be read as
    // part of the hex escape.
    const std::vector<Row> rows = {
        {"empty object", "{}", "a0703a434b446a86693c0c78794646b5",
         "76095bd71c5c719197c64e2b71e2630e", "7af290b85061c714d48365644b48d429"},
        {"keys out of order", R"({"level":7,"id":"9","count":3})",
         "d1872b65b27702f7f3a41a23899c476b", "7d4dd27481e50fd937771df77b2373c9",
         "93d2c8bf991dc805bf5dbcedcd291c8c"},
        {"a repeated key, the last counts", R"({"id":"1","level":2,"id":"3","level":4})",
         "e1605e86f527857f5fe63084e2093ecb", "23caa946c287de5e2e8b292e966ddf7d",
         "d6c31c12ca2dfef6577ea6dd9dc757c3"},
        {"unknown keys and nested unknown values",
         R"({"zz":{"a":[1,{"b":null}]},"id":"5","yy":[true,false],"level":9})",
         "c4208e1d89ea67df2998ceee0e8c0e21", "ed37defff7a56f6fb1a332315fb09f0f",
         "fe0c7d5e826f0ed868480dcfdcddfd28"},
        {"space everywhere", " { \"id\" : \"5\" ,\n\t\"level\" : 12 } ",
         "be3247925f130d709b2e4f3d5ac08b13", "acb16c768468fd772af4b727ef557529",
         "bb7398db41abbc7bff48598e6fe47f6a"},
        {"numbers spelled oddly", R"({"level":1.5e2,"count":-0,"quality":7E0,"lv":2.0})",
         "ab6eb49760fc858b67366a68d7c4c1cd", "a33f0cdf6d8ebf0cdf1b7d45bac1b9ed",
         "06f3f9bfe2a8c05e01567084dc22009c"},
        {"escapes in texts",
         R"({"id":"a\"b\\c\/d\n\t\u0023\u4e2d\ud83d\ude00","nickName":"\u0000x"})",
         "e79b454bab0e0267c98678c0dda15ccf", "f015a6f39d299ad5e2368c12b1cf238e",
         "c0c7fcf68353d2d9b91369b09b46f47f"},
        {"nulls for text, list and record",
         R"({"id":null,"nickName":null,"equipmentlist":null,"E1hole":[null]})",
         "87f8357c1cd74290292148b9aaccfd88", "9873548eee4013bfdbb4afcda01070f0",
         "7af290b85061c714d48365644b48d429"},
        {"a huge float", R"({"level":3.4028234e38,"count":1e-46})",
         "b0eb31ac2510814989779dacf4d6703c", "23507ad92d57aec1c33cec5b85a585fa",
         "2d2318f51de5823f45f61bec6e5ae335"},
        {"large whole numbers",
         R"({"sky":9223372036854775807,"lingshi":-2147483648,"level":16777217})",
         "0342ef65e5dba5c4660edbc113f6b26c", "d0588ecfd49bb472f5bbf1ea8744a59c",
         "11dac00bfd2e00692bd86690bdbb3b5b"},
        {"invalid UTF-8 inside a text",
         "{\"id\":\"a\xff\xfe"
         "b\",\"nickName\":\"\xe4\xb8\"}",
         "efabb30c4fe045aa471e3f450f19ff37", "a3590029d238acd09ec8daa22e1d3100",
         "7731e1ac73afcaaed2f4ad394f8b3f4d"},
    };
    for (const Row& row : rows) {
        core::Player role;
        core::Equipment piece;
        core::Item stack;
        const std::string packed = Pack(row.text);
        const auto r = core::ReadRoleString(packed);
        // A bag's text ends each record with "#", so the single object becomes a list of one,
        // which is asserted below before element 0 is used.
        const auto p = core::ReadEquipmentBagString(Pack(row.text + "#"));
        const auto s = core::ReadItemBagString(Pack(row.text + "#"));
        // Fatal, because the role is reached through a pointer further down.
        ASSERT_TRUE(r.ok) << row.name << ": " << r.error;
        ASSERT_TRUE(p.ok) << row.name << ": " << p.error;
        ASSERT_TRUE(s.ok) << row.name << ": " << s.error;
        ASSERT_EQ(p.value.size(), 1u);
        ASSERT_EQ(s.value.size(), 1u);
        EXPECT_EQ(Md5(core::ToJson(*r.value)), row.role) << row.name;
        EXPECT_EQ(Md5(core::ToJson(p.value[0])), row.piece) << row.name;
        EXPECT_EQ(Md5(core::ToJson(s.value[0])), row.stack) << row.name;
    }
}

// Corrupt and hostile saves: each refusal word for word.
TEST(SaveGolden, CorruptSavesAreRefusedAsBefore) {
    const Late& late = LateRole();
    const std::string roleJson = core::ToJson(late.role);
    const std::string role = core::BuildRoleString(late.role);
    // The first three pieces as plain text, with levels 700, 701 and 702. The row that damages the
    // third one finds it by its level.
    const std::string pieces = EncryptionCode::DecompressString(core::BuildEquipmentBagString(
        std::vector<core::Equipment>(late.pieces.begin(), late.pieces.begin() + 3)));
    std::string deep;
    // Each level adds five bytes. The refusal at byte 2560 is 512 times 5, so 512 levels are
    // accepted and the 513th opening brace is not; 600 is safely past the limit.
    for (int i = 0; i < 600; ++i) deep += "{\"a\":";
    deep += "1";
    for (int i = 0; i < 600; ++i) deep += "}";
    std::string damagedBase64 = role;
    // "*" is not in the Base64 alphabet, so the first layer refuses it and names this very
    // position.
    damagedBase64[40] = '*';
    std::string damagedGzip = EncryptionCode::FromBase64(role).value;
    // An XOR with a value other than zero is sure to change the byte. The data still unpacks here,
    // and the damage is caught only by the checksum at the end.
    damagedGzip[damagedGzip.size() / 2] ^= 0x55;
    struct Row {
        const char* name;
        core::SaveStrings strings;
        const char* error;
    };
    // Byte positions count from 0 in the decoded text: in {"level":012} the bad number starts at
    // byte 9. Records count from 1 but list elements from 0, so E2hole[2] is the third gem. In the
    // cut stack, {"id":"1"} and its "#" take 11 bytes, so record 2 starts at byte 11, while the
    // JSON position after it counts from that record's start. The last row shows that a bad string
    // does not stop the others from being read: the errors are joined with line breaks, in the
    // order role, equipment, items.
    const std::vector<Row> rows = {
        {"Base64 damage",
         {damagedBase64, "", ""},
         "role string: Base64: invalid '*' at character 40"},
        {"a truncated string",
         {role.substr(0, role.size() / 2), "", ""},
         "role string: gzip: the data ends at byte 3570 before the end of the member (truncated)"},
        {"gzip damage",
         {EncryptionCode::ToBase64(damagedGzip), "", ""},
         "role string: gzip: incorrect data check near byte 7134"},
        {"not JSON",
         {Pack("not json"), "", ""},
         "role string: not JSON: at byte 0: unexpected character"},
        {"not an object", {Pack("[1,2]"), "", ""}, "role string: expected an object"},
        {"JSON cut short",
         {Pack(roleJson.substr(0, roleJson.size() / 3)), "", ""},
         "role string: not JSON: at byte 22623: unterminated text"},
        {"text after the value",
         {Pack(roleJson + "x"), "", ""},
         "role string: not JSON: at byte 67877: text after the end of the value"},
        {"a text for a number",
         {Pack(Replaced(roleJson, "\"level\":750", "\"level\":\"750\"")), "", ""},
         "role string: level: expected a number"},
        {"a fraction for a whole number",
         {Pack(Replaced(roleJson, "\"vip\":15", "\"vip\":1.5")), "", ""},
         "role string: vip: expected a whole number"},
        {"a whole number out of range",
         {Pack(Replaced(roleJson, "\"vip\":15", "\"vip\":4294967296")), "", ""},
         "role string: vip: number out of range of a 32-bit integer"},
        {"a float out of range",
         {Pack(Replaced(roleJson, "\"level\":750", "\"level\":1e39")), "", ""},
         "role string: level: number out of range of float"},
        {"a double out of range",
         {Pack(R"({"attack4":1e400})"), "", ""},
         "role string: attack4: number out of range of double"},
        {"a number for a text", {Pack(R"({"id":5})"), "", ""}, "role string: id: expected a text"},
        {"a list for a record",
         {Pack(R"({"equipmentlist":[[1]]})"), "", ""},
         "role string: equipmentlist[0]: expected an object"},
        {"a number for a list", {Pack(R"({"vl":3})"), "", ""}, "role string: vl: expected a list"},
        {"a wrong element deep in a list",
         {Pack(R"({"E2hole":[{},{},{"count":"x"}]})"), "", ""},
         "role string: E2hole[2].count: expected a number"},
        {"a bad literal",
         {Pack(R"({"lockItem":tru})"), "", ""},
         "role string: not JSON: at byte 12: unexpected character"},
        {"a lone surrogate",
         {Pack(R"({"id":"\udc00"})"), "", ""},
         "role string: not JSON: at byte 7: lone surrogate"},
        {"a bad escape",
         {Pack(R"({"id":"\q"})"), "", ""},
         "role string: not JSON: at byte 7: invalid escape"},
        {"a control character in a text",
         {Pack("{\"id\":\"a\x01\"}"), "", ""},
         "role string: not JSON: at byte 8: control character in text"},
        {"nested too deeply",
         {Pack(deep), "", ""},
         "role string: not JSON: at byte 2560: nested too deeply"},
        {"a leading zero",
         {Pack(R"({"level":012})"), "", ""},
         "role string: not JSON: at byte 9: invalid number"},
        {"a missing colon",
         {Pack(R"({"level" 1})"), "", ""},
         "role string: not JSON: at byte 9: expected :"},
        {"a trailing comma",
         {Pack(R"({"level":1,})"), "", ""},
         "role string: not JSON: at byte 11: expected a key"},
        {"the third piece damaged",
         {"", Pack(Replaced(pieces, "\"level\":702", "\"level\":true")), ""},
         "equipment-bag string: record 3 (at byte 2736 of the decoded text): level: expected a "
         "number"},
        {"a piece not an object",
         {"", Pack(pieces + "[1]#"), ""},
         "equipment-bag string: record 4 (at byte 4118 of the decoded text): expected an object"},
        {"a stack cut short",
         {"", "", Pack("{\"id\":\"1\"}#{\"count\":#")},
         "item-bag string: record 2 (at byte 11 of the decoded text): not JSON: at byte 9: "
         "unexpected end of text"},
        {"all three at once",
         {damagedBase64, Pack("{\"slot\":}#"), Pack("{\"count\":1e99}#")},
         "role string: Base64: invalid '*' at character 40\nequipment-bag string: record 1 (at "
         "byte 0 of the decoded text): not JSON: at byte 8: unexpected character\nitem-bag string: "
         "record 1 (at byte 0 of the decoded text): count: number out of range of float"},
    };
    for (const Row& row : rows) {
        const core::LoadedSave loaded = core::ReadSaveStrings(row.strings);
        EXPECT_FALSE(loaded.ok) << row.name;
        // The whole text is compared, so a change of wording or of a reported position fails too.
        // Positions in rows made from the role's JSON move whenever that role changes.
        EXPECT_EQ(loaded.error, row.error) << row.name;
    }
}

}  // namespace
