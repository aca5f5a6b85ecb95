// Every record survives the JSON road unchanged: with its defaults, and with every saved
// field moved away from its default (so a field that is written under one key and read
// under another, or not read at all, shows up by name).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/equipment.hpp"
#include "core/records/equipment2.hpp"
#include "core/records/fengyun_local_player.hpp"
#include "core/records/heart.hpp"
#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "core/records/shared_world.hpp"
#include "tests/records/record_visitors.hpp"

namespace {

using Leaves = std::vector<std::pair<std::string, std::string>>;

// The first leaf where two flattened records differ, or the empty text when equal.
std::string FirstDifference(const Leaves& a, const Leaves& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i].first != b[i].first)
            return "field list differs at " + a[i].first + " / " + b[i].first;
        if (a[i].second != b[i].second)
            return a[i].first + ": " + a[i].second + " != " + b[i].second;
    }
    if (a.size() != b.size())
        return "one record has more fields, from " + (a.size() > n ? a[n].first : b[n].first);
    return {};
}

template <class T>
class RecordRoundTrip : public ::testing::Test {};

using Records =
    ::testing::Types<core::Gang, core::GangBuild, core::GangGroup, core::WorldBoss, core::DeifyBase,
                     core::DeifyGroup, core::SuoNaType, core::ZhaTianBang, core::SanGuo,
                     core::SanGuoPerson, core::FengYunLocalPlayer, core::Item2, core::Equipment2,
                     core::GemStone2, core::SkillInfo, core::PlantData, core::LogPropAdd,
                     core::LogPropReduce, core::LogSetting2, core::PlayerCopy, core::Equipment,
                     core::Heart>;

class RecordNames {
public:
    template <class T>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<T, core::Gang>) return "Gang";
        if constexpr (std::is_same_v<T, core::GangBuild>) return "GangBuild";
        if constexpr (std::is_same_v<T, core::GangGroup>) return "GangGroup";
        if constexpr (std::is_same_v<T, core::WorldBoss>) return "WorldBoss";
        if constexpr (std::is_same_v<T, core::DeifyBase>) return "DeifyBase";
        if constexpr (std::is_same_v<T, core::DeifyGroup>) return "DeifyGroup";
        if constexpr (std::is_same_v<T, core::SuoNaType>) return "SuoNaType";
        if constexpr (std::is_same_v<T, core::ZhaTianBang>) return "ZhaTianBang";
        if constexpr (std::is_same_v<T, core::SanGuo>) return "SanGuo";
        if constexpr (std::is_same_v<T, core::SanGuoPerson>) return "SanGuoPerson";
        if constexpr (std::is_same_v<T, core::FengYunLocalPlayer>) return "FengYunLocalPlayer";
        if constexpr (std::is_same_v<T, core::Item2>) return "Item2";
        if constexpr (std::is_same_v<T, core::Equipment2>) return "Equipment2";
        if constexpr (std::is_same_v<T, core::GemStone2>) return "GemStone2";
        if constexpr (std::is_same_v<T, core::SkillInfo>) return "SkillInfo";
        if constexpr (std::is_same_v<T, core::PlantData>) return "PlantData";
        if constexpr (std::is_same_v<T, core::LogPropAdd>) return "LogPropAdd";
        if constexpr (std::is_same_v<T, core::LogPropReduce>) return "LogPropReduce";
        if constexpr (std::is_same_v<T, core::LogSetting2>) return "LogSetting2";
        if constexpr (std::is_same_v<T, core::PlayerCopy>) return "PlayerCopy";
        if constexpr (std::is_same_v<T, core::Equipment>) return "Equipment";
        if constexpr (std::is_same_v<T, core::Heart>) return "Heart";
        return "record";
    }
};

TYPED_TEST_SUITE(RecordRoundTrip, Records, RecordNames);

TYPED_TEST(RecordRoundTrip, DefaultsComeBackUnchanged) {
    TypeParam fresh{};
    TypeParam back{};
    core::JsonResult r = core::FromJson(core::ToJson(fresh), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(FirstDifference(test_records::Flatten(fresh), test_records::Flatten(back)), "");
    EXPECT_EQ(core::ToJson(back), core::ToJson(fresh));
}

TYPED_TEST(RecordRoundTrip, EveryFieldSetAwayFromItsDefaultComesBack) {
    TypeParam changed{};
    test_records::Scramble(changed);
    // Read into a fresh record: whatever the text does not carry would stay at its default
    // and show up as a difference.
    TypeParam back{};
    core::JsonResult r = core::FromJson(core::ToJson(changed), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(FirstDifference(test_records::Flatten(changed), test_records::Flatten(back)), "");
    // The deep copy takes the same road.
    EXPECT_EQ(FirstDifference(test_records::Flatten(changed),
                              test_records::Flatten(core::DepthClone(changed))),
              "");
}

// The scrambler must really move every leaf, or the round trip above proves little.
TYPED_TEST(RecordRoundTrip, NoKeyTwiceInARecord) {
    TypeParam fresh{};
    test_records::KeyCollector keys;
    fresh.Fields(keys);
    EXPECT_TRUE(keys.duplicates.empty()) << keys.duplicates.front();
}

TYPED_TEST(RecordRoundTrip, ScramblerMovesEveryLeaf) {
    TypeParam fresh{};
    TypeParam changed{};
    test_records::Scramble(changed);
    // Every leaf of a new record must hold another value once scrambled; list elements
    // that only the scrambled record has are new values by construction.
    std::map<std::string, std::string> after = test_records::FlattenMap(changed);
    for (const auto& [path, value] : test_records::Flatten(fresh)) {
        auto it = after.find(path);
        if (it == after.end()) continue;  // an element of a list the scrambler rebuilt shorter
        EXPECT_NE(it->second, value) << path << " kept its default";
    }
    // No two leaves share a value, so two fields written under each other's keys cannot
    // cancel out in the round trip.
    std::map<std::string, std::string> seen;
    for (const auto& [path, value] : after) {
        if (path.ends_with("#size") || value == "true" || value == "false") continue;
        auto [it, inserted] = seen.emplace(value, path);
        EXPECT_TRUE(inserted) << path << " and " << it->second << " both hold " << value;
    }
}

}  // namespace
