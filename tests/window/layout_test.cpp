// Layout of nodes from their hints: no window, no fonts (a fixed text height).
#include "app/window/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime.hpp"
#include "engine/screen_loader.hpp"
#include "engine/widgets.hpp"

namespace app::window {
namespace {

// Builds a detached tree from a template's XML.
engine::NodePtr Tree(const std::string& nodeXml) {
    // A parse failure is recorded with the parser's message, yet the null pointer is still
    // returned. HintsTable stops on it with an assertion, while the other tests dereference the
    // result at once.
    std::string error;
    auto n = engine::ScreenLoader::ParseTemplate("<template>" + nodeXml + "</template>", "test.xml",
                                                 &error);
    EXPECT_TRUE(n) << error;
    return n;
}

// Printed only when a comparison fails; std::to_string gives six decimals, enough to see a miss
// just over the 0.01 tolerance.
std::string Show(const Rect& r) {
    return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + "}";
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The argument is evaluated once into a_, and the do/while makes the four checks one
// statement. The tolerance absorbs rounding from shared and centred sizes.
#define EXPECT_RECT(actual, X, Y, W, H)         \
    do {                                        \
        Rect a_ = (actual);                     \
        EXPECT_NEAR(a_.x, X, 0.01) << Show(a_); \
        EXPECT_NEAR(a_.y, Y, 0.01) << Show(a_); \
        EXPECT_NEAR(a_.w, W, 0.01) << Show(a_); \
        EXPECT_NEAR(a_.h, H, 0.01) << Show(a_); \
    } while (0)

// Each edge dock cuts its strip and one gap from the space still free. Inside the padding the
// parent is 380 x 780; Top takes y 10 to 110, so the next strip starts at 115.
TEST(Layout, EdgeDocksTakeStripsInSiblingOrderAndFillTakesTheRest) {
    auto root = Tree(R"(<node name="Root" pad="10" gap="5">
        <node name="Top" dock="top" h="100"/>
        <node name="Fill" dock="fill"/>
        <node name="Bottom" dock="bottom" h="50"/>
        <node name="Left" dock="left" w="40"/>
        <node name="Back" dock="overlay"/>
      </node>)");
    Layout layout;
    // The rectangles come back in child order, one for each child, so r[i] belongs to the i-th
    // node of the XML whatever order the docks were worked out in.
    auto r = layout.Children(*root, {0, 0, 400, 800});
    EXPECT_RECT(r[0], 10, 10, 380, 100);
    // The fill is what is left after every edge dock, whatever its place among them.
    EXPECT_RECT(r[1], 55, 115, 335, 620);
    // Measured from the lower padding edge: 800 - 10 - 50 = 740.
    EXPECT_RECT(r[2], 10, 740, 380, 50);
    // Left comes after Top and Bottom, so it gets only the height between them: from 115 to 740 -
    // 5 = 735, which is 620. The fill then starts at 10 + 40 + 5 = 55.
    EXPECT_RECT(r[3], 10, 115, 40, 620);
    // The overlay covers the whole parent, padding ignored: a dialog backdrop.
    EXPECT_RECT(r[4], 0, 0, 400, 800);
}

TEST(Layout, FreeNodesAreCentredOrPinnedAndNudgedWithYUp) {
    auto root = Tree(R"(<node name="Root">
        <node name="Panel" w="200" h="100"/>
        <node name="Up" w="200" h="100" y="40" x="-10"/>
        <node name="Corner" w="50" h="20" anchor="bottom-right"/>
        <node name="Stretch"/>
        <node name="Half" width="50%" height="25%" anchor="top"/>
      </node>)");
    Layout layout;
    auto r = layout.Children(*root, {0, 0, 400, 800});
    // Centred on both axes when nothing else is said: (400 - 200) / 2 = 100 and (800 - 100) / 2 =
    // 350.
    EXPECT_RECT(r[0], 100, 350, 200, 100);
    // The x hint moves right as usual, so -10 gives 100 - 10 = 90; only y is turned round, because
    // rectangles count down from the top while the hint counts up.
    EXPECT_RECT(r[1], 90, 310, 200, 100);  // y=40 lifts it by 40
    // Pinned by its own far corner: 400 - 50 = 350 and 800 - 20 = 780.
    EXPECT_RECT(r[2], 350, 780, 50, 20);
    EXPECT_RECT(r[3], 0, 0, 400, 800);  // no size: the whole parent
    // Percentages are of the parent: 50% of 400 and 25% of 800 are both 200. The top anchor fixes
    // y only, so x is still centred.
    EXPECT_RECT(r[4], 100, 0, 200, 200);
}

TEST(Layout, ColumnStacksWithGapAlignsAndSharesLeftoverByGrow) {
    auto root = Tree(R"(<node name="Root" layout="column" pad="20" gap="10">
        <node name="Title" dock="top" h="60"/>
        <node name="A" h="100"/>
        <node name="B" h="50" w="120" align="center"/>
        <node name="C" grow="1"/>
        <node name="D" grow="3"/>
        <node name="E" h="40" w="100" align="end"/>
      </node>)");
    Layout layout;
    auto r = layout.Children(*root, {0, 0, 400, 700});
    EXPECT_RECT(r[0], 20, 20, 360, 60);
    // The column starts below the docked title and its gap.
    EXPECT_RECT(r[1], 20, 90, 360, 100);
    // Below A and a gap: 90 + 100 + 10 = 200. Its own width of 120 is centred in the inner 360: 20
    // + (360 - 120) / 2 = 140.
    EXPECT_RECT(r[2], 140, 200, 120, 50);
    // Free height: 700-20-20-70 (title) - 100-50-40 - 4 gaps = 360, shared 1:3.
    EXPECT_RECT(r[3], 20, 260, 360, 90);
    // D starts after C and a gap, 260 + 90 + 10 = 360, and takes three quarters of the free 360,
    // which is 270.
    EXPECT_RECT(r[4], 20, 360, 360, 270);
    // End alignment puts the right edge on the padding: 380 - 100 = 280. The last item ends at 640
    // + 40 = 680, exactly the lower padding edge, so the shared height leaves nothing over.
    EXPECT_RECT(r[5], 280, 640, 100, 40);
}

TEST(Layout, RowSharesWidthAmongUnsizedChildren) {
    auto root = Tree(R"(<node name="Root" layout="row" gap="10">
        <node name="Icon" w="80"/>
        <node name="A"/>
        <node name="B"/>
      </node>)");
    Layout layout;
    auto r = layout.Children(*root, {0, 0, 400, 100});
    EXPECT_RECT(r[0], 0, 0, 80, 100);
    // The fixed icon and two gaps come off first: 400 - 80 - 20 = 300, split evenly into 150 each.
    // Without a height a child fills the row's 100.
    EXPECT_RECT(r[1], 90, 0, 150, 100);
    EXPECT_RECT(r[2], 250, 0, 150, 100);
}

TEST(Layout, GridPlacesCellsInRows) {
    auto root = Tree(R"(<node name="Root" layout="grid" columns="3" gap="10" cellHeight="50">
        <node name="A"/><node name="B"/><node name="C"/><node name="D"/>
      </node>)");
    Layout layout;
    auto r = layout.Children(*root, {0, 0, 320, 400});
    // With a column count the cell width is derived: (320 - 2 x 10) / 3 = 100. The fourth cell
    // wraps to the next row at y = 50 + 10 = 60.
    EXPECT_RECT(r[0], 0, 0, 100, 50);
    EXPECT_RECT(r[2], 220, 0, 100, 50);
    EXPECT_RECT(r[3], 0, 60, 100, 50);
}

TEST(Layout, GridOfFixedCellsFitsAsManyAsTheWidthHoldsAndCentresThem) {
    auto root = Tree(R"(<node name="Root" layout="grid" gap="10">
        <node name="A" w="100" h="100"/><node name="B" w="100" h="100"/><node name="C" w="100" h="100"/>
      </node>)");
    Layout layout;
    auto r = layout.Children(*root, {0, 0, 250, 400});
    // Two cells of 100 and a gap fit in 250; the block of 210 is centred.
    EXPECT_RECT(r[0], 20, 0, 100, 100);
    EXPECT_RECT(r[1], 130, 0, 100, 100);
    // A row that is not full starts at the left of the centred block, x = (250 - 210) / 2 = 20;
    // the single cell is not centred by itself.
    EXPECT_RECT(r[2], 20, 110, 100, 100);
}

TEST(Layout, InactiveChildrenTakeNoSpace) {
    auto root = Tree(R"(<node name="Root" layout="column">
        <node name="Hidden" h="100" active="false"/>
        <node name="Shown" h="50"/>
      </node>)");
    Layout layout;
    auto r = layout.Children(*root, {0, 0, 100, 300});
    // An inactive child keeps its place in the result as an empty rectangle, so the indexes of the
    // children after it do not shift.
    EXPECT_TRUE(r[0].Empty());
    EXPECT_RECT(r[1], 0, 0, 100, 50);
}

TEST(Layout, ColumnItemsWithoutHeightFitTheirMeasuredContent) {
    auto root = Tree(R"(<node name="Root" layout="column">
        <node name="Label"><Text text="x"/></node>
        <node name="Group" layout="column" gap="4" pad="6"><node name="A" h="10"/><node name="B" h="20"/></node>
      </node>)");
    // The callback stands in for text measurement: 33 for a node with a Text, 0 for one without.
    // The group's height therefore has to come from its children, not from the callback.
    Layout layout(
        [](const engine::Node& n, float) { return n.GetComponent<engine::Text>() ? 33.f : 0.f; });
    auto r = layout.Children(*root, {0, 0, 100, 300});
    EXPECT_RECT(r[0], 0, 0, 100, 33);
    // Children plus gap plus padding: 10 + 4 + 20 + 12.
    EXPECT_RECT(r[1], 0, 33, 100, 46);
}

TEST(Layout, UnreadableHintKeepsItsDefaultAndIsReportedOnceWithTheNodePath) {
    auto root = Tree(
        R"(<node name="Root"><node name="Bad" dock="sideways" pad="1,2,3" w="10" h="10"/></node>)");
    Layout layout;
    auto r = layout.Children(*root, {0, 0, 100, 100});
    // With the dock refused the node counts as a free one and is centred: (100 - 10) / 2 = 45 on
    // both axes.
    EXPECT_RECT(r[0], 45, 45, 10, 10);
    // The same tree is laid out in a second pass before the problems are taken, so a report made
    // once a pass would show up as four entries instead of two.
    layout.NewPass();
    layout.Children(*root, {0, 0, 100, 100});
    auto problems = layout.TakeProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Bad"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("dock=\"sideways\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("pad=\"1,2,3\""), std::string::npos) << problems[1];
}

TEST(Layout, HintsTable) {
    struct Row {
        const char* name;
        const char* attrs;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*check)(const LayoutHints&);
    };
    const Row rows[] = {
        {"pad of one value", R"(pad="8")",
         [](const LayoutHints& h) {
             return h.pad == Insets{8, 8, 8, 8};
         }},
        {"pad vertical,horizontal", R"(pad="8,4")",
         [](const LayoutHints& h) {
             // With two values the first goes to places one and three of Insets and the second to
             // places two and four, so "8,4" becomes {8, 4, 8, 4}.
             return h.pad == Insets{8, 4, 8, 4};
         }},
        {"pad of four", R"(pad="1,2,3,4")",
         [](const LayoutHints& h) {
             return h.pad == Insets{1, 2, 3, 4};
         }},
        {"percent width", R"(width="40%")",
         [](const LayoutHints& h) {
             // A percentage is kept as written, 40 and not 0.4.
             return h.width == Length{Length::Kind::Percent, 40};
         }},
        {"fill height", R"(height="fill")",
         [](const LayoutHints& h) { return h.height.kind == Length::Kind::Fill; }},
        {"negative width refused", R"(width="-5")",
         [](const LayoutHints& h) { return h.width.kind == Length::Kind::Auto; }},
        {"modal layer", R"(layer="modal")",
         [](const LayoutHints& h) { return h.layer == Layer::Modal; }},
        {"toast layer rising", R"(layer="toast" motion="rise" rise="90")",
         [](const LayoutHints& h) {
             return h.layer == Layer::Toast && h.motion == Motion::Rise && h.rise == 90;
         }},
        {"columns must be whole", R"(columns="2.5")",
         [](const LayoutHints& h) { return h.columns == 0; }},
        {"unknown hints are left alone", R"(follow="end" style="danger")",
         [](const LayoutHints& h) { return h.style == "danger" && h.dock == Dock::None; }},
    };
    for (auto& row : rows) {
        auto n = Tree(std::string("<node name=\"N\" ") + row.attrs + "/>");
        // Ends the test here, since the next line dereferences the node.
        ASSERT_TRUE(n) << row.name;
        EXPECT_TRUE(row.check(ReadHints(*n))) << row.name;
    }
}

// The last argument weighs the two ratios: 0 takes the width's alone, 1 the height's alone. At
// 1080 x 960 the ratios are 1080 / 720 = 1.5 and 960 / 1280 = 0.75, so one half gives the root of
// 1.125, about 1.06.
TEST(Layout, CanvasScaleBlendsWidthAndHeightRatios) {
    // Width-matched: a 540-wide window shows the 720-wide reference at 0.75.
    EXPECT_FLOAT_EQ(CanvasScale(540, 960, 720, 1280, 0), 0.75f);
    // Height-matched on a wider window.
    EXPECT_FLOAT_EQ(CanvasScale(1080, 960, 720, 1280, 1), 0.75f);
    // Half way: the geometric mean of 1.5 and 0.75.
    EXPECT_NEAR(CanvasScale(1080, 960, 720, 1280, 0.5f), std::sqrt(1.5 * 0.75), 1e-5);
    // A broken reference does not divide by zero.
    EXPECT_FLOAT_EQ(CanvasScale(540, 960, 0, 1280, 0), 1.f);
}

}  // namespace
}  // namespace app::window
