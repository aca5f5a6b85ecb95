// The panels' finders: paths under a panel's root, and a panel's component on the game
// screen, added the first time it is asked for.
#include <string>
#include <string_view>

#include "tests/ui/ui_test_support.hpp"
#include "ui/panel_kit.hpp"

namespace {

TEST(PathsUnder, JoinsTheRootAndTheSubPathWithOneSlash) {
    struct Row {
        const char* root;
        const char* sub;
        const char* path;
    };
    const Row rows[] = {
        {"Role/Gang", "Build", "Role/Gang/Build"},
        {"Fight/CityPanel/Boss", "BossRankHelp/Scroll View/Viewport/Content/Text",
         "Fight/CityPanel/Boss/BossRankHelp/Scroll View/Viewport/Content/Text"},
        {"UpFunction", "FunctionBar_Role/Button (5)", "UpFunction/FunctionBar_Role/Button (5)"},
    };
    for (const Row& row : rows) {
        const ui::kit::PathsUnder under{row.root};
        EXPECT_EQ(under(row.sub), row.path) << row.root << " + " << row.sub;
    }
    // A panel's finder is a constant of its file, made before any screen exists.
    static constexpr const char* kRoot = "Fight/CityPanel/Dragon";
    constexpr ui::kit::PathsUnder kDragon{kRoot};
    EXPECT_EQ(kDragon("Wish"), "Fight/CityPanel/Dragon/Wish");
}

class Marker : public engine::Component {
public:
    std::string_view TypeName() const override { return "Marker"; }
};

class PanelComponent : public uitest::Stage {};

TEST_F(PanelComponent, IsAddedOnceOnItsNodeAndIsNoneWithoutIt) {
    OpenGame();
    EXPECT_EQ(ui::kit::ComponentAt<Marker>("Fight/NoSuchPanel"), nullptr);
    Marker* first = ui::kit::ComponentAt<Marker>("Fight/BigLog");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->node(), Find("Canvas/Fight/BigLog"));
    EXPECT_EQ(ui::kit::ComponentAt<Marker>("Fight/BigLog"), first) << "a second one was added";
}

}  // namespace
