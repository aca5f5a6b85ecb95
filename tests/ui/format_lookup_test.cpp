// The interface manager's number texts, the quality colours, item lookups, equipment
// ids, the shared events' day count, the bulk-use cap and the side-feature multipliers.
#include <string>
#include <tuple>
#include <vector>

#include "ui/number_format.hpp"
#include "tests/ui/ui_test_support.hpp"

namespace {

using uitest::Stage;

// Below 10000 the number is rounded and gets no unit. From there on it is divided by the largest
// unit it reaches, each unit being 10000 times the one before up to 无量 and 大数, and shown with one
// decimal: 123456789 / 10^8 = 1.23 gives "1.2亿". As the unit is fixed first, 99999600 / 10^4 =
// 9999.96 rounds up to "10000.0万" and does not become "1.0亿". Negative numbers get no unit,
// however large, and -0.4 loses its sign.
TEST(MyriadUnits, ConvertNum2PicksTheUnitBeforeRounding) {
    const std::vector<std::pair<double, const char*>> rows = {
        {0, "0"},
        {9999, "9999"},
        {9999.5, "10000"},  // below 10000: no unit, rounded
        {10000, "1.0万"},
        {12500, "1.3万"},  // halves go away from zero
        {123456789, "1.2亿"},
        {99999600, "10000.0万"},  // the unit is chosen before rounding
        {1e12, "1.0兆"},
        {1.5e16, "1.5京"},
        {1e20, "1.0垓"},
        {1e24, "1.0秭"},
        {1e28, "1.0穰"},
        {1e32, "1.0沟"},
        {1e36, "1.0涧"},
        {1e40, "1.0正"},
        {1e44, "1.0载"},
        {1e48, "1.0极"},
        {1e52, "1.0恒河沙"},
        {1e56, "1.0阿僧祇"},
        {1e60, "1.0那由他"},
        {1e64, "1.0不可思议"},
        {1e68, "1.0无量"},
        {1e72, "1.0大数"},
        {1e80, "100000000.0大数"},  // no unit past 大数: the value is no longer divided
        {-5e8, "-500000000"},
        {-0.4, "0"},
    };
    for (const auto& [number, text] : rows)
        EXPECT_EQ(ui::UIManager::ConvertNum2(number), text) << number;
}

TEST(MyriadUnits, OtherFormats) {
    // Four decimals are kept here: 123456 / 10000 = 12.3456.
    EXPECT_EQ(ui::UIManager::ConvertNum4(123456), "12.3456万");
    EXPECT_EQ(ui::UIManager::ConvertNum4(9999), "9999");
    // No decimals, and halves go up: 12.3456 becomes 12, 1.5 becomes 2.
    EXPECT_EQ(ui::UIManager::ConvertNum_Zero(123456), "12万");
    EXPECT_EQ(ui::UIManager::ConvertNum_Zero(1.5e8), "2亿");
    // This one rounds to a whole number and adds no unit.
    EXPECT_EQ(ui::UIManager::ConvertNum0(123456789.6), "123456790");
    EXPECT_EQ(ui::UIManager::FormatDecimal(2.25), "2.3");
    EXPECT_EQ(ui::UIManager::FormatDecimal(123456), "123456.0");
    EXPECT_EQ(ui::UIManager::FormatDecimalDegetail(0.00005), "0.0001");
    EXPECT_EQ(ui::UIManager::FormatDecimaSmall(2.5), "3");
    // Exactly 10^8 is still written out in full; only a larger value gets the unit. Small values
    // are cut toward zero, not rounded, so 12.9 gives 12 and -12.9 gives -12.
    EXPECT_EQ(ui::UIManager::NewMethod(100000000.0), "100000000");
    EXPECT_EQ(ui::UIManager::NewMethod(100000001.0), "1.0亿");
    EXPECT_EQ(ui::UIManager::NewMethod(12.9), "12");
    EXPECT_EQ(ui::UIManager::NewMethod(-12.9), "-12");
    EXPECT_EQ(ui::UIManager::NewMethod(12.9f), "12");
    EXPECT_EQ(ui::UIManager::NewMethod(3e9f), "30.0亿");
    EXPECT_EQ(ui::UIManager::ToPercent(0.1234f), "12.34%");
    EXPECT_EQ(ui::UIManager::ToPercent(1.0f), "100.00%");
}

// The value is first brought to 15 significant digits and only then rounded to the decimals asked
// for, halves away from zero. So 123456789012345678 turns into 123456789012346 followed by three
// zeros, and 999.95 carries over to "1000.0". A negative value that rounds to zero is written
// without its sign.
TEST(FixedFormat, FifteenDigitsThenHalvesAwayFromZero) {
    const std::vector<std::tuple<double, int, const char*>> rows = {
        {1.25, 1, "1.3"},
        {-1.25, 1, "-1.3"},
        {0.05, 1, "0.1"},
        {0.04, 1, "0.0"},
        {-0.04, 1, "0.0"},
        {0.5, 0, "1"},
        {0.49, 0, "0"},
        {999.95, 1, "1000.0"},
        {1e20, 0, "100000000000000000000"},
        {123456789012345678.0, 0, "123456789012346000"},
        {2.675, 2, "2.68"},  // 2.67499999... in binary, but 15 digits read 2.675
        {0, 4, "0.0000"},
    };
    for (const auto& [value, decimals, text] : rows)
        EXPECT_EQ(ui::FormatFixed(value, decimals), text) << value;
    // Values that are not finite come out as words, whatever number of decimals is asked for.
    EXPECT_EQ(ui::FormatFixed(std::nan(""), 1), "NaN");
    EXPECT_EQ(ui::FormatFixed(-INFINITY, 1), "-Infinity");
    // A float cannot hold 16777217 and stores 16777216; its first seven digits round to 1677722,
    // and a zero fills the last place.
    EXPECT_EQ(ui::FormatFixedFloat(16777217.0f, 0), "16777220");  // seven digits of a float
}

// The quality is cut to a whole number before the lookup: 20.9 counts as 20, while 0.9 counts as 0
// and falls outside the table. Anything outside 1 to 20, NaN included, is white. The two names
// containing の get #ee0099 even at quality 1 and 0, so the name is looked at before the number.
TEST(QualityColours, TableAndNames) {
    struct Row {
        float q;
        const char* nick;
        const char* tag;
    };
    const std::vector<Row> rows = {
        {1, "x", "<color=#808a87>"},     {2, "x", "<color=#f5f5f5>"},
        {3, "x", "<color=#00ff00>"},     {4, "x", "<color=#66ccff>"},
        {5, "x", "<color=#1e90ff>"},     {6, "x", "<color=#FFFF00>"},
        {7, "x", "<color=#ff00ff>"},     {8, "x", "<color=#FF6103>"},
        {9, "x", "<color=#ff0000>"},     {10, "x", "<color=#808a87>"},
        {11, "x", "<color=#f5f5f5>"},    {12, "x", "<color=#00ff00>"},
        {13, "x", "<color=#00ffff>"},    {14, "x", "<color=#66ccff>"},
        {15, "x", "<color=#1e90ff>"},    {16, "x", "<color=#FFFF00>"},
        {17, "x", "<color=#ff00ff>"},    {18, "x", "<color=#FF6103>"},
        {19, "x", "<color=#ff0000>"},    {20, "x", "<color=#ee0099>"},
        {20.9f, "x", "<color=#ee0099>"}, {0, "x", "<color=white>"},
        {21, "x", "<color=white>"},      {-3, "x", "<color=white>"},
        {0.9f, "x", "<color=white>"},    {1e10f, "x", "<color=white>"},
        {NAN, "x", "<color=white>"},     {1, "破颅者の马加", "<color=#ee0099>"},
        {0, "の", "<color=#ee0099>"},
    };
    // With true only the opening tag comes back and the caller must close it; with false the name
    // is wrapped and closed.
    for (const Row& row : rows) {
        EXPECT_EQ(ui::ScreenHub::GetQualityColor(true, row.q, row.nick), row.tag)
            << row.q << " " << row.nick;
        EXPECT_EQ(ui::ScreenHub::GetQualityColor(false, row.q, row.nick),
                  std::string(row.tag) + row.nick + "</color>")
            << row.q;
    }
    EXPECT_EQ(ui::ScreenHub::GetColor(3, "剑", true), "<color=#00ff00>");
}

TEST(QualityColours, EquipmentByStarsAndItemsByQuality) {
    core::Equipment e;
    e.nickName = "青锋剑";
    e.qualityName = "★★★☆☆☆☆☆☆";
    EXPECT_EQ(ui::ScreenHub::GetQualityColor(e), "<color=#00ff00>青锋剑</color>");
    e.qualityName = "☆☆☆☆☆☆☆☆☆";
    EXPECT_EQ(ui::ScreenHub::GetQualityColor(e), "<color=white>青锋剑</color>");
    e.qualityName = "★★★★★★★★★";
    EXPECT_EQ(ui::ScreenHub::StarCount(e.qualityName), 9);
    core::Item item;
    item.nickName = "灵石";
    item.quality = 5.7f;
    EXPECT_EQ(ui::ScreenHub::GetQualityColor(item), "<color=#1e90ff>灵石</color>");
}

// Puts two small vectors behind the catalogue and the bag. The hooks hand out pointers into these
// vectors, so a test can see whether a lookup copied an entry or gave out the entry itself.
class Lookups : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        library.resize(3);
        library[0].id = "1001";
        library[0].nickName = "五行金刚符";
        library[0].count = 1;
        library[1].id = "1002";
        library[1].nickName = "回春丹";
        library[2].id = "1003";
        library[2].nickName = "五行金刚符";  // a later duplicate name: the first wins
        // Walks the table in order and stops at the first match, which is what decides between the
        // two entries of the same name.
        game->catalogue->FindItemFn =
            [this](const std::function<bool(const core::Item&)>& accept) -> const core::Item* {
            for (const core::Item& item : library)
                if (accept(item)) return &item;
            return nullptr;
        };
        // The bag lists its items in the opposite order to the library, so a position in one does
        // not fit the other.
        bag.resize(2);
        bag[0].id = "1002";
        bag[0].nickName = "回春丹";
        bag[0].count = 12;
        bag[1].id = "1001";
        bag[1].nickName = "五行金刚符";
        game->bag->itemListFn = [this] { return &bag; };
    }
    std::vector<core::Item> library;
    std::vector<core::Item> bag;
};

// The second argument picks the key: 0 looks by name, 1 by id. White space around the key is
// dropped first, the wide space U+3000 included.
TEST_F(Lookups, GetItemTrimsAndReturnsAFreshCopy) {
    std::optional<core::Item> found = ui::UIManager::GetItem("  五行金刚符\u3000", 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "1001");
    found->count = 99;
    EXPECT_EQ(library[0].count, 1);  // the table is unchanged
    ASSERT_TRUE(ui::UIManager::GetItem(" 1002 ", 1));
    EXPECT_EQ(ui::UIManager::GetItem(" 1002 ", 1)->nickName, "回春丹");
    EXPECT_FALSE(ui::UIManager::GetItem("1002", 0));  // an id is not a name
    EXPECT_FALSE(ui::UIManager::GetItem("不存在", 0));
}

// The result points into the bag's own vector, so taking 2 from the 12 pieces changes the bag
// itself. The key must match exactly, and a bag without a list gives a null pointer, which callers
// have to check.
TEST_F(Lookups, GetBagItemReturnsTheLiveStackWithoutTrimming) {
    core::Item* stack = ui::UIManager::GetBagItem("回春丹", 0);
    ASSERT_NE(stack, nullptr);
    stack->count -= 2;
    EXPECT_EQ(bag[0].count, 10);
    EXPECT_EQ(ui::UIManager::GetBagItem(" 回春丹 ", 0), nullptr);
    EXPECT_EQ(ui::UIManager::GetBagItem("1001", 1), &bag[1]);
    game->bag->itemListFn = [] { return static_cast<std::vector<core::Item>*>(nullptr); };
    EXPECT_EQ(ui::UIManager::GetBagItem("回春丹", 0), nullptr);
}

// An id is six characters of the device id, the counter padded to five digits, and the local time.
// The clock is set by hand so that the whole text can be compared. Each call uses the counter as
// it stands and then raises it: 1000, then 1001, leaving 1002.
TEST_F(Lookups, GetIDIsDevicePartCounterAndLocalTime) {
    ASSERT_TRUE(clock.SetLocalText("2024-03-05 21:07:09"));
    role_().log.makeitemcount = 1000;
    EXPECT_EQ(ui::UIManager::GetID(),
              "a1b2c301000"
              "2024-03-05 21:07:09");
    EXPECT_EQ(ui::UIManager::GetID(),
              "a1b2c301001"
              "2024-03-05 21:07:09");
    EXPECT_EQ(role_().log.makeitemcount, 1002);
    // 6 + 5 + 19 characters.
    EXPECT_EQ(ui::UIManager::GetID().size(), 30u);
    role_().log.makeitemcount = 123456;
    // A counter above five digits is written whole, so the id grows by one character.
    EXPECT_EQ(ui::UIManager::GetID().substr(6, 6), "123456");
    game->cloud->getDevideIdFn = [] { return std::string("abc"); };
    // A short device id is not padded. The call before raised the counter to 123457, and
    // "abc123457" begins with these eight characters.
    EXPECT_EQ(ui::UIManager::GetID().substr(0, 8), "abc12345");
    EXPECT_EQ(ui::GetIDCounterText(7), "00007");
}

// Counts whole days since midnight of that date; true divides them by seven and drops the rest. 16
// August at 23:00 is 6 days and 23 hours, thus 6 days and week 0, and 1239 / 7 = 177. One o'clock
// on 9 August lies 23 hours before the start, which cuts to 0 and not to -1.
TEST_F(Lookups, GetWeekCountsFromTheTenthOfAugust2020) {
    using namespace std::chrono;
    const std::vector<std::tuple<local_seconds, int, int>> rows = {
        {local_days{year{2020} / August / 10}, 0, 0},
        {local_days{year{2020} / August / 16} + hours(23), 6, 0},
        {local_days{year{2020} / August / 17}, 7, 1},
        {local_days{year{2024} / January / 1}, 1239, 177},
        {local_days{year{2020} / August / 9} + hours(1), 0,
         0},  // part of a day before: cut toward zero
    };
    for (const auto& [now, days, weeks] : rows) {
        // The time is captured by value, so the hook does not depend on the row it came from.
        game->cloud->nowtimeFn = [now] { return now; };
        EXPECT_EQ(ui::UIManager::GetWeek(false), days);
        EXPECT_EQ(ui::UIManager::GetWeek(true), weeks);
    }
}

// Up to 9000000 the count passes whole, with its fraction cut. Above that four fifths are allowed:
// 10000000 gives 8000000, and 9000001 gives 7200000.8, which ends as 7200001. The result is
// therefore smaller just above the limit than at it. A count of 2500000000 gets a flat 1000000000,
// and NaN gives 0.
TEST(LimitCount, CapsBulkUse) {
    const std::vector<std::pair<float, int>> rows = {
        {10000000, 8000000},
        {9000000, 9000000},
        {9000001, 7200001},
        {2500000000.f, 1000000000},
        {2000000000.f, 1600000000},
        {12.7f, 12},
        {0, 0},
        {NAN, 0},
    };
    for (const auto& [count, limit] : rows) {
        core::Item item;
        item.count = count;
        EXPECT_EQ(ui::UIManager::LimitCount(item), limit) << count;
    }
}

// The float comparison allows a few units in the last place, so the order in which the shares are
// added up does not matter.
TEST_F(Lookups, SideFeatureMultipliers) {
    core::XianJieAtt& xo = role_().xo;
    // The entries set to 2 lie far apart, so the whole array has to be gone through.
    xo.holyatt2[0] = xo.holyatt2[7] = xo.holyatt2[200] = 2;
    xo.holyatt2[1] = 1;
    xo.szqh = 5;
    EXPECT_FLOAT_EQ(ui::UIManager::GetHolyAtt(), 1.16f);
    xo.sacraments2[3] = 2;
    xo.sqqh = 1;
    EXPECT_FLOAT_EQ(ui::UIManager::GetSacraments(), 1.04f);
    xo.petHelp[0] = xo.petHelp[1] = 2;
    EXPECT_FLOAT_EQ(ui::UIManager::GetPetHelp(), 1.16f);
    xo.fireInfinite[9] = 2;
    EXPECT_FLOAT_EQ(ui::UIManager::GetFireInfinite(), 1.05f);
    // Unlike the four values before it, this one starts from 0: no flag gives 0, two flags give
    // 0.06.
    EXPECT_FLOAT_EQ(ui::UIManager::GetSzZhuling(), 0.f);
    xo.szZhuLing[0] = xo.szZhuLing[26] = true;
    EXPECT_FLOAT_EQ(ui::UIManager::GetSzZhuling(), 0.06f);
}

TEST_F(Lookups, MaxOrganNeedsEveryFirstEightSlotAt400) {
    for (int i = 0; i < 8; ++i) role_().equipmentlist[static_cast<size_t>(i)].Organ(400);
    EXPECT_TRUE(ui::ScreenHub::MaxOrgan());
    // Only the last of the eight is lowered, by one, which tests both the end of the range and the
    // limit itself.
    role_().equipmentlist[7].Organ(399);
    EXPECT_FALSE(ui::ScreenHub::MaxOrgan());
    role_().equipmentlist[7].Organ(400);
    role_().equipmentlist[8].Organ(0);  // slot 8 does not count
    EXPECT_TRUE(ui::ScreenHub::MaxOrgan());
    EXPECT_TRUE(ui::ScreenHub::Redu());
}

TEST_F(Lookups, ClipboardAndLabels) {
    // The manager is fetched from the running services, so the game has to be opened first.
    OpenGame();
    ui::UIManager& manager = *services::Services().Live<ui::UIManager>();
    manager.Copy("复制的");
    EXPECT_EQ(manager.Paste(), "复制的");
    manager.UseText("Notice/Adder", "文字");  // the first label below the node
    // The driver's path starts at "Main Camera", which the path given to UseText leaves out.
    EXPECT_EQ(*driver->ReadText("Main Camera/Notice/Adder/Text"), "文字");
    // The capture must exist before the call. An unknown path is reported as a warning that names
    // it, and the call returns normally.
    engine::LogCapture log;
    manager.UseText("Missing/Label", "x");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warn, "Missing/Label"));
}

// Strips the wide space U+3000 too, which core::Trim keeps as text. White space inside the text
// stays.
TEST(TrimWhite, UnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(ui::TrimWhite(" \t五行 金刚符\u3000\n"), "五行 金刚符");
    EXPECT_EQ(ui::TrimWhite("\u3000\u3000"), "");
    EXPECT_EQ(ui::TrimWhite(""), "");
}

}  // namespace
