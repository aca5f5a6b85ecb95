// The information sheet: realm names, the two layouts, worn equipment names, the title
// drop-down with the hall of fame, and the recommended floor of the tower.
#include <gtest/gtest.h>

#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// The levels 59, 255 and 999 take their label and the breakthrough mark from the level and ignore
// the rebirth count, so 59 reads the same with 0 and 5 rebirths. Other levels go by the count: 60
// with 1 is 筑基 and 100 with 23 is 天道. A count outside the names, such as 24 or -1, falls back to
// 炼气.
TEST(RealmLabel, CapsByLevelElseByRebirthCount) {
    struct Row {
        int level, rb;
        const char* label;
    } rows[] = {
        {59, 0, "[炼气](可突破)"},  {59, 5, "[炼气](可突破)"},  {60, 1, "[筑基]"},
        {60, 0, "[炼气]"},          {255, 0, "[大乘](可突破)"}, {256, 8, "[渡劫]"},
        {999, 0, "[主宰](可突破)"}, {100, 23, "[天道]"},        {100, 24, "[炼气]"},
        {100, -1, "[炼气]"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ui::UIManager::RealmLabel(r.level, r.rb), r.label)
            << "level " << r.level << " rb " << r.rb;
}

// A test edits `role` first and then calls OpenRole, which writes it as the save and starts the
// screen. From then on the screen works on core::LiveRole::Get(), so later changes must go there;
// `role` is read only when the save is written.
class SheetTest : public GameScreenTest {
protected:
    core::Player role = StoredRole(59);
    void OpenRole() {
        WriteSave(role, {}, {});
        Open();
        // This assertion ends OpenRole but not the calling test, so a start that fell into a new
        // game also shows up as failures in the checks that follow.
        ASSERT_FALSE(ui().newgame);
    }
    // Returns the option texts with their colour tags. A missing node or drop-down gives an empty
    // list, which fails the comparison in the test instead of dereferencing null.
    std::vector<std::string> Options() {
        engine::Node* n = ui().FindNode("Role/State/BGClick/Dropdown");
        auto* dd = n ? n->GetComponent<engine::Dropdown>() : nullptr;
        std::vector<std::string> out;
        if (dd) {
            for (const auto& o : dd->options) out.push_back(o.text);
        }
        return out;
    }
};

TEST_F(SheetTest, DetailedSheetOpensWithRealmPowerAndCurrencies) {
    OpenRole();
    // Start-up recomputed the attributes; the sheet shows what the role holds now.
    core::LiveRole::Get().ce2 = 1e14;  // exactly 10^14 still reads in plain digits
    core::LiveRole::Get().Energy(500);
    core::LiveRole::Get().Maxenergy(86400);
    ui().UpdatePlayerInformation(true);
    EXPECT_TRUE(Active("Role/State/BGClick"));
    const std::string left = Text("Role/State/BGClick/Left");
    // The three lines are searched as one string, so their order and the absence of anything
    // between them are checked too.
    EXPECT_NE(left.find("昵称：老玩家\n等级：59[炼气](可突破)\n战力：100000000000000\n"),
              std::string::npos)
        << left;
    // 500 stays in plain digits while 86400 is shown in units of 10,000 with one decimal: 8.64
    // becomes 8.6万.
    EXPECT_NE(left.find("精力：500/8.6万"), std::string::npos) << left;
    const std::string right = Text("Role/State/BGClick/Right");
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // these two lines.
    EXPECT_EQ(right.rfind("称号：\n帮会：无\n", 0), 0u) << right;
    EXPECT_NE(right.find("\n元宝：6789"), std::string::npos) << right;

    // Above 10^14 the power is shown in units of 10^12 with four decimals: 123.456789 is rounded
    // to 123.4568兆. The text is built during UpdatePlayerInformation, hence the second call.
    core::LiveRole::Get().ce2 = 1.23456789e14;
    ui().UpdatePlayerInformation(true);
    EXPECT_NE(Text("Role/State/BGClick/Left").find("战力：123.4568兆"), std::string::npos)
        << Text("Role/State/BGClick/Left");

    // Closing it from another tab hides the role panel again.
    std::string error;
    ASSERT_TRUE(driver->Click("Role/State/BGClick/Return", &error)) << error;
    EXPECT_FALSE(Active("Role/State/BGClick"));
    EXPECT_FALSE(Active("Role"));
}

TEST_F(SheetTest, CompactSummaryHasOnlyTheCurrencyLines) {
    OpenRole();
    ui().UpdatePlayerInformation(false);
    const std::string left = Text("Role/State/NormalPlayerInfo_Left");
    EXPECT_EQ(left.rfind("精力：", 0), 0u) << left;
    EXPECT_EQ(left.find("昵称"), std::string::npos) << left;
    // The recovery rate is printed with two decimals, so 1.5 reads 1.50. The summary has to be
    // refreshed again to pick up the new value.
    core::LiveRole::Get().Excessenergy(1.5f);
    ui().UpdatePlayerInformation(false);
    EXPECT_EQ(Text("Role/State/NormalPlayerInfo_Right").rfind("精力恢复：1.50点/s\n", 0), 0u)
        << Text("Role/State/NormalPlayerInfo_Right");
}

TEST_F(SheetTest, SoaringLayoutShowsTemperingAndYearExclusives) {
    // These fields are set before OpenRole, so they also have to survive being written to the save
    // and read back.
    role.mo.soarState = 1;
    role.mo.LT[3].lv = 10;
    role.mo.HN2 = 1;
    role.mo.TN5 = 1;
    OpenRole();
    ui().UpdatePlayerInformation(true);
    const std::string left = Text("Role/State/BGClick/Left");
    EXPECT_NE(left.find("\n无视防御：2.00%"), std::string::npos) << left;
    EXPECT_NE(left.find("专属：虎年专属[传说]"), std::string::npos) << left;
    // A final damage of zero must leave its line out rather than print 0倍.
    EXPECT_EQ(left.find("最终伤害：0倍"), std::string::npos) << left;
    EXPECT_NE(Text("Role/State/BGClick/Right").find("专属：兔年专属[唯一]"), std::string::npos);
    EXPECT_TRUE(Active("Role/State/BGClick/HunianButton"));
    EXPECT_TRUE(Active("Role/State/BGClick/TunianButton"));
}

TEST_F(SheetTest, WornPiecesShowInTheirQualityColourAndGodGearIsOutlined) {
    // The stored role already wears 青锋剑 in this slot; the level is expected as a "+5" prefix
    // inside the coloured name.
    role.equipmentlist[2].intensifyLV = 5;
    core::Equipment god;
    god.id = "G1";
    god.nickName = "神の剑鞘";
    god.qualityName = "★★★★★★★★★";
    god.use = true;
    role.equipmentlist[3] = god;
    OpenRole();
    ui().UpdatePlayerInformation(false);
    EXPECT_EQ(Text("Role/State/EquipmentItem2/Name"),
              ui::ScreenHub::GetQualityColor(false, 3, "+5青锋剑"));
    // The node itself is needed here because the outline is a property of the Text component and
    // cannot be seen in the string that Text() returns.
    engine::Node* godLabel = ui().FindNode("Role/State/EquipmentItem3/Name");
    ASSERT_NE(godLabel, nullptr);
    EXPECT_NE(Text("Role/State/EquipmentItem3/Name").find("神の剑鞘"), std::string::npos);
    EXPECT_TRUE(godLabel->GetComponent<engine::Text>()->outline);
    // An empty slot shows 空 and must have no outline, which shows that the outline belongs to the
    // god piece and is not set on each label.
    EXPECT_EQ(Text("Role/State/EquipmentItem0/Name"), "空");
    EXPECT_FALSE(
        ui().FindNode("Role/State/EquipmentItem0/Name")->GetComponent<engine::Text>()->outline);
}

TEST_F(SheetTest, TitlesAreDeduplicatedAndHallOfFameEntriesComeFirst) {
    role.titles = {3, 3, 1, 12};
    OpenRole();
    // Entries are separated by "+" and their fields by "-", the name first and the role id second.
    // Two entries carry this role's id; 路人 has 999 and is left out. The space before 剑仙 must not
    // reach the option.
    hub().hof = " 剑仙-1234567890-x+路人-999-+丹王-1234567890-";
    ui().NewMethod1();
    const std::vector<std::string> expected = {
        "<color=grey>无名的旅人</color>",     "<color=#ee0099>剑仙</color>",
        "<color=#ee0099>丹王</color>",        "<color=red>豹子头零充</color>",
        "<color=orange>运气极好的人</color>", ""};
    // The order is the untitled default, the two hall of fame names, then the held titles 3, 1 and
    // 12 in the order of their first appearance. Title 12 yields an empty text but keeps its
    // place, so positions still match.
    EXPECT_EQ(Options(), expected);
    EXPECT_EQ(core::LiveRole::Get().titles, (std::vector<int32_t>{3, 1, 12}));
    EXPECT_EQ(driver->ReadText("Role/State/BGClick/Dropdown/LabelText").value_or(""), "无名的旅人");

    // Choosing an option of the open sheet stores its position and saves.
    ui().UpdatePlayerInformation(true);
    // Refreshing the sheet builds the same list again and must not append the options a second
    // time.
    EXPECT_EQ(Options(), expected);
    const int saves = ui().saveA;
    std::string error;
    // Positions count from 0 with the untitled default at 0, so 3 is the first entry after the two
    // hall of fame names.
    ASSERT_TRUE(driver->Pick("Role/State/BGClick/Dropdown", 3, &error)) << error;
    EXPECT_EQ(core::LiveRole::Get().title, 3);
    EXPECT_EQ(ui().saveA, saves + 1);
    EXPECT_EQ(driver->ReadRawText("Role/State/BGClick/Dropdown/LabelText").value_or(""),
              "<color=red>豹子头零充</color>");
}

TEST_F(SheetTest, OnlyTheFirstTwentyHallOfFameEntriesCount) {
    OpenRole();
    std::string hof;
    // These twenty entries carry the id 1, which is not the role's. They use up the limit, so the
    // matching entry added next is the 21st and only the untitled default remains.
    for (int i = 0; i < 20; ++i) hof += "某人" + std::to_string(i) + "-1-+";
    hof += "迟到-1234567890-";
    hub().hof = hof;
    ui().NewMethod1();
    EXPECT_EQ(Options().size(), 1u);
}

TEST_F(SheetTest, NoSheetForARoleWithoutId) {
    role.id.clear();
    OpenRole();
    ui().UpdatePlayerInformation(true);
    EXPECT_FALSE(Active("Role/State/BGClick"));
    EXPECT_EQ(Text("Role/State/NormalPlayerInfo_Left"), "");
}

// `sky` is the floor held before the call and `floor` the one expected after it. `saves` is
// separate from a change of floor, because the first row keeps its floor and still saves.
struct RushRow {
    const char* why;
    float ce;
    int64_t sky;
    bool rush;
    int64_t floor;
    const char* dialog;
    bool saves;
};

class RushTest : public SheetTest, public ::testing::WithParamInterface<RushRow> {};

TEST_P(RushTest, RecommendedFloorByCombatPower) {
    const RushRow& row = GetParam();
    OpenRole();
    hub().saveeditor = true;
    core::Player& p = core::LiveRole::Get();
    // The power is set on the live role after opening, since start-up recomputes the attributes
    // and could replace a value from the save.
    p.ce = row.ce;
    p.Sky3(row.sky);
    const int saves = ui().saveA;
    // Without `rush` a floor above the recommendation is kept, so 70000 stays; with it the role is
    // moved down to 62000. A floor below the recommendation is raised without it, as from 100 to
    // 7000.
    ui().RushSKY(row.rush);
    EXPECT_EQ(p.Sky3(), row.floor) << row.why;
    EXPECT_EQ(Dialog(), row.dialog) << row.why;
    EXPECT_EQ(ui().saveA, saves + (row.saves ? 1 : 0)) << row.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RushTest,
    ::testing::Values(RushRow{"above the table, already higher", 2.5e11f, 70000, false, 70000,
                              "已经达到推荐层数，无需扫荡", true},
                      RushRow{"above the table, forced", 2.5e11f, 70000, true, 62000,
                              "根据你的战力，已经扫荡至 62000 层", true},
                      RushRow{"low floor is raised", 1.2e10f, 100, false, 7000,
                              "根据你的战力，已经扫荡至 7000 层", true},
                      RushRow{"exactly 3e8 stops without a save", 3e8f, 5, true, 5,
                              "已经达到推荐层数，无需扫荡", false},
                      RushRow{"just above 3e8", 3.1e8f, 5, false, 200,
                              "根据你的战力，已经扫荡至 200 层", true}),
    [](const ::testing::TestParamInfo<RushRow>& info) {
        // Test names may hold only letters, digits and underscores, so the index is used in place
        // of the `why` text with its spaces and commas.
        return "row" + std::to_string(info.index);
    });

}  // namespace
}  // namespace startuptest

namespace startuptest {
namespace {

// `dialog` is the game's own message and `partnerTip` the one sent through the partner hook; each
// row expects just one of them. The row that was already given grants nothing but still saves.
struct CompensationRow {
    const char* why;
    int32_t pet5;
    float partnerLevel;
    const char* dialog;
    const char* partnerTip;
    bool granted;
    bool saves;
};

class CompensationTest : public SheetTest, public ::testing::WithParamInterface<CompensationRow> {};

TEST_P(CompensationTest, PartnerVersionCompensationIsGivenOnce) {
    const CompensationRow& row = GetParam();
    role.pet5 = row.pet5;
    core::PlayerCopy partner;
    partner.level = static_cast<int32_t>(row.partnerLevel);
    // The hooks stand in for the partner interface and record into locals, so the checks below can
    // count what OldVersion did through them.
    game->partner->livePartnerFn = [&] { return &partner; };
    int granted = 0;  // the 500 九天魔晶 ("70101") put into the partner's bag
    game->partner->AddItemFn = [&](const core::Item2& item, int64_t count) {
        // Only the exact item and amount are counted; a wrong id or count leaves `granted` at 0
        // and fails the row that expects the grant.
        if (item.id == "70101" && count == 500) ++granted;
        return true;
    };
    std::string tip;
    game->partner->ShowTipFn = [&](const std::string& text, bool) { tip = text; };
    int topBars = 0;
    game->partner->UpdateTopUIFn = [&] { ++topBars; };
    int partnerSaves = 0;
    game->partner->SaveGameFn = [&](bool) { ++partnerSaves; };
    OpenRole();
    ui().OldVersion();
    EXPECT_EQ(Dialog(), row.dialog) << row.why;
    EXPECT_EQ(tip, row.partnerTip) << row.why;
    EXPECT_EQ(granted, row.granted ? 1 : 0) << row.why;
    // The 3,000,000 VB go to the partner's currency, and its top bar shows them.
    EXPECT_EQ(partner.lingshi, row.granted ? 3000000.0f : 0.0f) << row.why;
    EXPECT_EQ(topBars, row.granted ? 1 : 0) << row.why;
    // 666 in pet5 marks the compensation as given. A refused role must keep its old value, or it
    // could not claim later.
    EXPECT_EQ(core::LiveRole::Get().pet5, row.granted || row.pet5 == 666 ? 666 : row.pet5)
        << row.why;
    EXPECT_EQ(partnerSaves, row.saves ? 1 : 0) << row.why;
}

// Levels 99 and 100 sit on both sides of the limit, which is therefore inclusive at 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompensationTest,
    ::testing::Values(CompensationRow{"already given", 666, 150, "已经领取过补偿", "", false, true},
                      CompensationRow{"partner below 100", 0, 99, "",
                                      "需要100级以上才可以领取版本补偿", false, false},
                      CompensationRow{
                          "given now", 0, 100, "",
                          "<color=red>获得版本补偿300.0万VB，九天魔晶*500，详情请看公告</color>",
                          true, true}),
    [](const ::testing::TestParamInfo<CompensationRow>& info) {
        return "row" + std::to_string(info.index);
    });

// Before the partner interface runs there is no partner in play: the compensation is
// refused as for a low partner, and nothing is given or saved.
TEST_F(SheetTest, CompensationWaitsForThePartnerInterface) {
    // With 0 instead of 666 the refusal cannot come from the mark for a compensation already
    // given.
    role.pet5 = 0;
    std::string tip;
    game->partner->ShowTipFn = [&](const std::string& text, bool) { tip = text; };
    int partnerSaves = 0;
    game->partner->SaveGameFn = [&](bool) { ++partnerSaves; };
    OpenRole();
    ui().OldVersion();
    EXPECT_EQ(tip, "需要100级以上才可以领取版本补偿");
    EXPECT_EQ(core::LiveRole::Get().pet5, 0);
    EXPECT_EQ(partnerSaves, 0);
}

TEST_F(SheetTest, GuildContributionIsInheritedOnlyByOldVersions) {
    role.log.version = "2.1.86";
    // A contribution is returned for the role's own id alone, so 4321 below also proves that the
    // right id was asked for.
    game->guild->ContributionFn = [](const std::string& id) -> std::optional<int32_t> {
        if (id == "1234567890") return 4321;
        return std::nullopt;
    };
    OpenRole();
    // The version text is read as its digits without the dots: 2.1.86 becomes 2186. Inheriting
    // moves it on to 2187, which blocks a second run.
    ASSERT_EQ(ui().oldversion, 2186);
    ui().InheritGX();
    EXPECT_EQ(core::LiveRole::Get().log.gx, 4321);
    EXPECT_EQ(ui().oldversion, 2187);
    // Clearing the value makes a repeated inheritance visible, since it would bring 4321 back.
    core::LiveRole::Get().log.gx = 0;
    ui().InheritGX();  // 2187 is past the versions that need it
    EXPECT_EQ(core::LiveRole::Get().log.gx, 0);
}

TEST_F(SheetTest, EnergyGrowsEverySecondAfterStartUp) {
    role.Energy(100);
    role.Maxenergy(86400);
    OpenRole();
    const float before = core::LiveRole::Get().Energy();
    // About three one-second ticks fit into 3.05 seconds. The bounds allow two to four, so the
    // test does not depend on where within a second the count began.
    driver->Seconds(3.05);
    const float gained = core::LiveRole::Get().Energy() - before;
    EXPECT_GE(gained, 2 * core::LiveRole::Get().Excessenergy());
    EXPECT_LE(gained, 4 * core::LiveRole::Get().Excessenergy());
}

TEST_F(SheetTest, SignInListOfAnOldRoleIsPaddedOneSecondAfterOpening) {
    role.level = 220;
    role.log.signlist = {"2024-03-01 08:00"};
    OpenRole();
    EXPECT_EQ(core::LiveRole::Get().log.signlist.size(), 1u);
    // The padding waits for a one-second timer, so the list still has one entry before this step.
    // Afterwards the old entry stays first with its time, and three entries with a date only
    // follow.
    driver->Seconds(1.1);
    const std::vector<std::string> expected = {"2024-03-01 08:00", "2024-03-09", "2024-03-09",
                                               "2024-03-09"};
    EXPECT_EQ(core::LiveRole::Get().log.signlist, expected);
}

}  // namespace
}  // namespace startuptest
