// Every record survives the JSON road unchanged: with its defaults, and with every saved
// field moved away from its default (so a field that is written under one key and read
// under another, or not read at all, shows up by name).
#include <gtest/gtest.h>

#include <string>

#include "data/json/fields.hpp"
#include "data/records/equipment.hpp"
#include "data/records/equipment2.hpp"
#include "data/records/fengyun_local_player.hpp"
#include "data/records/heart.hpp"
#include "data/records/item2.hpp"
#include "data/records/player_copy.hpp"
#include "data/records/shared_world.hpp"
#include "tests/shared_records/record_probe.hpp"

namespace {

template <class T>
class RecordRoundTrip : public ::testing::Test {};

using Records =
    ::testing::Types<Gang, GangBuild, GangGroup, WorldBoss, DeifyBase, DeifyGroup, SuoNaType,
                     ZhaTianBang, SanGuo, SanGuoPerson, FengYunLocalPlayer, Item2, Equipment2,
                     GemStone2, SkillInfo, PlantData, LogPropAdd, LogPropReduce, LogSetting2,
                     PlayerCopy, Equipment, Heart>;

class RecordNames {
public:
    template <class T>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<T, Gang>) return "Gang";
        if constexpr (std::is_same_v<T, GangBuild>) return "GangBuild";
        if constexpr (std::is_same_v<T, GangGroup>) return "GangGroup";
        if constexpr (std::is_same_v<T, WorldBoss>) return "WorldBoss";
        if constexpr (std::is_same_v<T, DeifyBase>) return "DeifyBase";
        if constexpr (std::is_same_v<T, DeifyGroup>) return "DeifyGroup";
        if constexpr (std::is_same_v<T, SuoNaType>) return "SuoNaType";
        if constexpr (std::is_same_v<T, ZhaTianBang>) return "ZhaTianBang";
        if constexpr (std::is_same_v<T, SanGuo>) return "SanGuo";
        if constexpr (std::is_same_v<T, SanGuoPerson>) return "SanGuoPerson";
        if constexpr (std::is_same_v<T, FengYunLocalPlayer>) return "FengYunLocalPlayer";
        if constexpr (std::is_same_v<T, Item2>) return "Item2";
        if constexpr (std::is_same_v<T, Equipment2>) return "Equipment2";
        if constexpr (std::is_same_v<T, GemStone2>) return "GemStone2";
        if constexpr (std::is_same_v<T, SkillInfo>) return "SkillInfo";
        if constexpr (std::is_same_v<T, PlantData>) return "PlantData";
        if constexpr (std::is_same_v<T, LogPropAdd>) return "LogPropAdd";
        if constexpr (std::is_same_v<T, LogPropReduce>) return "LogPropReduce";
        if constexpr (std::is_same_v<T, LogSetting2>) return "LogSetting2";
        if constexpr (std::is_same_v<T, PlayerCopy>) return "PlayerCopy";
        if constexpr (std::is_same_v<T, Equipment>) return "Equipment";
        if constexpr (std::is_same_v<T, Heart>) return "Heart";
        return "record";
    }
};

TYPED_TEST_SUITE(RecordRoundTrip, Records, RecordNames);

TYPED_TEST(RecordRoundTrip, DefaultsComeBackUnchanged) {
    TypeParam fresh{};
    TypeParam back{};
    JsonResult r = FromJson(ToJson(fresh), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(probe::FirstDifference(probe::Flatten(fresh), probe::Flatten(back)), "");
    EXPECT_EQ(ToJson(back), ToJson(fresh));
}

TYPED_TEST(RecordRoundTrip, EveryFieldSetAwayFromItsDefaultComesBack) {
    TypeParam changed{};
    probe::Scramble(changed);
    // Read into a fresh record: whatever the text does not carry would stay at its default
    // and show up as a difference.
    TypeParam back{};
    JsonResult r = FromJson(ToJson(changed), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(probe::FirstDifference(probe::Flatten(changed), probe::Flatten(back)), "");
    // The deep copy takes the same road.
    EXPECT_EQ(probe::FirstDifference(probe::Flatten(changed), probe::Flatten(DepthClone(changed))),
              "");
}

// The scrambler must really move every leaf, or the round trip above proves little.
TYPED_TEST(RecordRoundTrip, ScramblerMovesEveryLeaf) {
    TypeParam fresh{};
    TypeParam changed{};
    probe::Scramble(changed);
    std::vector<probe::Leaf> before = probe::Flatten(fresh);
    std::vector<probe::Leaf> after = probe::Flatten(changed);
    std::size_t j = 0;
    for (const probe::Leaf& leaf : before) {
        while (j < after.size() && after[j].path != leaf.path) ++j;
        ASSERT_LT(j, after.size()) << leaf.path << " vanished";
        EXPECT_NE(after[j].value, leaf.value) << leaf.path << " kept its default";
    }
    // No two leaves of the same kind share a value, so swapped keys cannot cancel out.
    std::map<std::string, std::string> seen;
    for (const probe::Leaf& leaf : after) {
        if (leaf.path.ends_with(".size") || leaf.value == "true" || leaf.value == "false")
            continue;
        auto [it, inserted] = seen.emplace(leaf.value, leaf.path);
        EXPECT_TRUE(inserted) << leaf.path << " and " << it->second << " both hold " << leaf.value;
    }
}

}  // namespace
