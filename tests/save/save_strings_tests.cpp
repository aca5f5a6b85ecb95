/*
 * Checks the conversion between a role with its two bags and the three strings a save holds. Each
 * string is compressed text: the role's JSON in the first, and in each bag string the records'
 * JSON with a "#" after every record. Most tests call the build and read functions directly, and
 * Pack wraps hand-written contents so that a failure comes from the text inside and not from its
 * wrapper. The SaveRoadTest cases add the file: SaveGame writes the strings, ReadGame brings them
 * back into the PlayerInfo, and ReadSaveStrings then decodes them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/json/fields.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "tests/save/late_game_role.hpp"
#include "tests/save/save_test_support.hpp"

namespace {

// Lists are compared through their JSON, so length, order and every written field count, and a
// mismatch prints the differing records as text.
template <class T>
std::vector<std::string> JsonOf(const std::vector<T>& list) {
    std::vector<std::string> out;
    for (const T& record : list) out.push_back(core::ToJson(record));
    return out;
}

std::string Pack(const std::string& text) { return core::EncryptionCode::CompressString(text); }

TEST(SaveStrings, RoundTripARoleWithItsBags) {
    const core::Player role = savetest::MakeLateGameRole();
    const std::vector<core::Equipment> pieces = savetest::MakeEquipmentBag(7);
    const std::vector<core::Item> stacks = savetest::MakeItemBag(9);
    const core::SaveStrings strings = core::BuildSaveStrings(role, pieces, stacks);
    // Comparing 11 characters with the whole constant also fixes the prefix length at 11.
    for (const std::string* s : {&strings.player, &strings.equipment, &strings.bag}) {
        EXPECT_EQ(s->substr(0, 11), core::EncryptionCode::kCompressedPrefix);
    }
    const core::LoadedSave loaded = core::ReadSaveStrings(strings);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    // An ASSERT, because the lines below dereference the player.
    ASSERT_NE(loaded.player, nullptr);
    EXPECT_EQ(core::ToJson(*loaded.player), core::ToJson(role));
    EXPECT_EQ(loaded.player->nickName, "逍遥子");
    EXPECT_EQ(JsonOf(loaded.equipmentList), JsonOf(pieces));
    EXPECT_EQ(JsonOf(loaded.itemList), JsonOf(stacks));
}

TEST(SaveStrings, RoleStringIsTheCompressedJsonOfTheRole) {
    const core::Player role = savetest::MakeLateGameRole();
    // The comparison is made on the decompressed text, so it does not depend on the exact
    // compressed bytes.
    EXPECT_EQ(core::EncryptionCode::DecompressString(core::BuildRoleString(role)),
              core::ToJson(role));
}

// The old reader splits at every "#": a "#" inside a record would cut it in two.
TEST(SaveStrings, AHashInsideABagRecordDoesNotSplitIt) {
    core::Equipment piece;
    piece.madein = "玩家#7号";
    piece.nickName = "<color=#ff0000>赤霄剑</color>";
    core::Item stack;
    stack.nickName = "##";
    stack.introduce = "#";
    // A default piece stands between the two with a "#", so a wrong split would also shift the
    // records after it.
    const std::vector<core::Equipment> pieces = {piece, core::Equipment{}, piece};
    const std::vector<core::Item> stacks = {stack};

    const std::string equipmentText =
        core::EncryptionCode::DecompressString(core::BuildEquipmentBagString(pieces));
    // Exactly one separator per record, and each piece alone is valid JSON with the "#".
    std::vector<std::string> cut;
    // Only text that ends at a "#" is collected. For "a#b#" the cuts are "a" and "b" and start
    // ends at 4, the size of the text; a last record without its separator would leave start short
    // of the size.
    std::size_t start = 0;
    for (std::size_t at; (at = equipmentText.find('#', start)) != std::string::npos;
         start = at + 1) {
        cut.push_back(equipmentText.substr(start, at - start));
    }
    EXPECT_EQ(start, equipmentText.size()) << "the text ends with a separator";
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(cut[0])["madein"], "玩家#7号");
    EXPECT_EQ(nlohmann::json::parse(cut[2])["nickName"], "<color=#ff0000>赤霄剑</color>");

    const auto readPieces = core::ReadEquipmentBagString(core::BuildEquipmentBagString(pieces));
    ASSERT_TRUE(readPieces.ok) << readPieces.error;
    EXPECT_EQ(JsonOf(readPieces.value), JsonOf(pieces));
    const auto readStacks = core::ReadItemBagString(core::BuildItemBagString(stacks));
    ASSERT_TRUE(readStacks.ok) << readStacks.error;
    ASSERT_EQ(readStacks.value.size(), 1u);
    EXPECT_EQ(readStacks.value[0].nickName, "##");
    EXPECT_EQ(readStacks.value[0].introduce, "#");
}

TEST(SaveStrings, EmptyBagsGiveAValidStringAndLoadEmpty) {
    // A bag without records is still a compressed string, which keeps it apart from the unaccepted
    // markers in AcceptanceTest.
    const std::string empty = core::BuildItemBagString({});
    EXPECT_EQ(empty, core::EncryptionCode::CompressString(""));
    EXPECT_TRUE(core::IsAcceptedSaveString(empty));
    const auto read = core::ReadItemBagString(empty);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.value.empty());
}

TEST(SaveStrings, AcceptanceTest) {
    struct Row {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Acceptance only looks for the short mark, and the mark need not come first: "xxH4sIAAAAyy"
    // passes with two characters before it, while "H4sIAAA" is one "A" short. An accepted string
    // can therefore still fail to decode, which is a separate error.
    const std::vector<Row> rows = {
        {"empty (area switch)", "", false},
        {"one space (deleted save)", " ", false},
        {"legacy marker", "99", false},
        {"compressed", Pack("{}"), true},
        {"short mark only", "xxH4sIAAAAyy", true},
        {"mark cut short", "H4sIAAA", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(core::IsAcceptedSaveString(row.text), row.accepted) << row.name;
}

// Having no save is not an error: ok stays true while player is null. Callers must test the player
// pointer as well as ok before using the role.
TEST(SaveStrings, AStringThatFailsAcceptanceMeansNoRoleAndEmptyBags) {
    const core::LoadedSave loaded = core::ReadSaveStrings({" ", "", "99"});
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.player, nullptr);
    EXPECT_TRUE(loaded.equipmentList.empty());
    EXPECT_TRUE(loaded.itemList.empty());
}

TEST(SaveStrings, EmptyPiecesBetweenSeparatorsAreSkipped) {
    // Split at "#", this gives two empty pieces, record 7, two more empty pieces and record 8. The
    // last record has no separator after it and is read all the same.
    const auto read = core::ReadItemBagString(Pack("##{\"id\":\"7\"}###{\"id\":\"8\"}"));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.value.size(), 2u);
    EXPECT_EQ(read.value[0].id, "7");
    EXPECT_EQ(read.value[1].id, "8");
    EXPECT_EQ(read.value[1].count, 1.0f) << "a missing key keeps the default";
}

TEST(SaveStrings, AFailedStringIsNamedWithItsReason) {
    const std::string role = core::BuildRoleString(savetest::MakeLateGameRole());
    std::string damagedRole = role;
    // "*" is outside the Base64 alphabet, and position 40 lies beyond the 11-character prefix, so
    // the string is still accepted and fails only when decoded.
    damagedRole[40] = '*';
    struct Row {
        const char* name;
        core::SaveStrings strings;
        std::vector<std::string> reasons;
    };
    // The strings stand in the order role, equipment bag, item bag. Records are numbered from 1,
    // so a fault after one good item is reported as "record 2". When two strings fail, both are
    // named in the one error text, each on its own line.
    const std::vector<Row> rows = {
        {"damaged Base64 in the role", {damagedRole, Pack(""), Pack("")}, {"role string: Base64:"}},
        {"truncated role",
         {role.substr(0, role.size() / 2), Pack(""), Pack("")},
         {"role string: "}},
        {"role JSON of the wrong kind",
         {Pack("{\"level\":\"high\"}"), Pack(""), Pack("")},
         {"role string: ", "level"}},
        {"role not JSON", {Pack("not json"), Pack(""), Pack("")}, {"role string: "}},
        {"second item of the wrong kind",
         {Pack("{}"), Pack(""), Pack("{\"id\":\"1\"}#{\"count\":\"many\"}#")},
         {"item-bag string: record 2", "count"}},
        {"equipment piece not an object",
         {Pack("{}"), Pack("[1]#"), Pack("")},
         {"equipment-bag string: record 1"}},
        {"two strings at once",
         {damagedRole, Pack("{\"slot\":}#"), Pack("")},
         {"role string: ", "\nequipment-bag string: record 1"}},
    };
    for (const Row& row : rows) {
        const core::LoadedSave loaded = core::ReadSaveStrings(row.strings);
        EXPECT_FALSE(loaded.ok) << row.name;
        for (const std::string& reason : row.reasons) {
            EXPECT_NE(loaded.error.find(reason), std::string::npos)
                << row.name << ": " << loaded.error;
        }
    }
}

// A failed load can still carry data: ok is false and the role is null, yet the item bag is
// filled. Code that uses the lists must look at ok first.
TEST(SaveStrings, OtherStringsStillLoadBesideAFailedOne) {
    const std::vector<core::Item> stacks = savetest::MakeItemBag(3);
    const core::LoadedSave loaded =
        core::ReadSaveStrings({"H4sIAAAAAAA!!!!", Pack(""), core::BuildItemBagString(stacks)});
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error.rfind("role string: ", 0), 0u) << loaded.error;
    EXPECT_EQ(loaded.player, nullptr);
    EXPECT_EQ(JsonOf(loaded.itemList), JsonOf(stacks));
}

// The whole road: strings built, written to the file, read at the next login, decoded.
class SaveRoadTest : public savetest::SaveFolderTest {};

TEST_F(SaveRoadTest, ARoleSurvivesTheSaveFile) {
    const core::Player role = savetest::MakeLateGameRole();
    const std::vector<core::Equipment> pieces = savetest::MakeEquipmentBag(5);
    const std::vector<core::Item> stacks = savetest::MakeItemBag(5);
    const core::SaveStrings strings = core::BuildSaveStrings(role, pieces, stacks);
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame(strings.player, strings.equipment, strings.bag).ok);

    ASSERT_TRUE(save.ReadGame(true).ok);
    const core::LoadedSave loaded = core::ReadSaveStrings({save.player, save.equipment, save.bag});
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_NE(loaded.player, nullptr);
    EXPECT_EQ(core::ToJson(*loaded.player), core::ToJson(role));
    EXPECT_EQ(JsonOf(loaded.equipmentList), JsonOf(pieces));
    EXPECT_EQ(JsonOf(loaded.itemList), JsonOf(stacks));
}

// A string that fails to decode is reported; reading never writes the file.
TEST_F(SaveRoadTest, AFailedReadLeavesTheFileByteForByte) {
    save.GetFilepath("data2.xml");
    ASSERT_TRUE(save.SaveGame("H4sIAAAAAAAdamaged", Pack("[1]#"), Pack("")).ok);
    const std::string before = savetest::ReadFile(SavePath());
    // ReadGame succeeds although two of the strings are damaged, since it does not judge their
    // contents; the failure only shows in ReadSaveStrings.
    ASSERT_TRUE(save.ReadGame(true).ok);
    const core::LoadedSave loaded = core::ReadSaveStrings({save.player, save.equipment, save.bag});
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("role string"), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find("equipment-bag string"), std::string::npos) << loaded.error;
    EXPECT_EQ(savetest::ReadFile(SavePath()), before);
}

}  // namespace
