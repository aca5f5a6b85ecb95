/*
 * Loads small XML screens and templates through a Stage and checks the node tree the runtime
 * builds from them. The tests write the files first, load or instantiate them, then look nodes up
 * by path and inspect their components. Besides plain loading they cover error texts, the
 * independence of template instances and clones, and nodes that outlive a change of screen. Each
 * test builds its own Stage, so no nodes or files carry over between tests.
 */
#include <gtest/gtest.h>

#include "engine/widgets.hpp"
#include "tests/engine/test_support.hpp"

using namespace engine;
using enginetest::Stage;

namespace {

// Holds two Text nodes at different depths, so the tests reach them by path from the instance
// root, as in Image/Text.
const char* kDialog = R"(<template>
  <node name="Dialog" w="600" h="400" dock="center">
    <Button/>
    <node name="Image"><Image sprite="UI/Panel"/><node name="Text"><Text text="默认" fontSize="30"/></node></node>
    <node name="Return"><Button/><node name="Text"><Text text="确定"/></node></node>
  </node>
</template>
)";

TEST(Screens, ScreenBuildsNodesWidgetsPropertiesAndHints) {
    Stage s;
    // The tags in the text attribute are written as entities because a bare less-than sign is not
    // allowed in an XML attribute. The loaded string holds the real tags, which are left in place
    // for the text widget.
    s.Screen("Demo", R"(
      <node name="Canvas" w="1080" h="1920" dock="fill">
        <Canvas sortingOrder="3"/>
        <node name="Title" x="1" y="-2" z="0.5" h="80"><Text text="&lt;color=red&gt;修仙&lt;/color&gt;" align="center" outline="true"/></node>
        <node name="Hidden" active="false"/>
      </node>)");
    s.Load("Demo");
    Node* canvas = s.runtime->Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->size, (Vec2{1080, 1920}));
    // The dock value is kept as an uninterpreted string in the node's hints, whereas w and h
    // become numbers in its size.
    EXPECT_EQ(canvas->hints.at("dock"), "fill");
    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortingOrder, 3);
    Node* title = s.runtime->Find("Canvas/Title");
    EXPECT_EQ(title->localPosition, (Vec3{1, -2, 0.5f}));
    auto* text = title->GetComponent<Text>();
    EXPECT_EQ(text->text, "<color=red>修仙</color>");
    EXPECT_EQ(text->alignment, TextAlign::MiddleCenter);
    EXPECT_TRUE(text->outline);
    EXPECT_FALSE(s.runtime->Find("Canvas/Hidden")->activeSelf());
    EXPECT_EQ(s.runtime->screenName(), "Demo");
}

TEST(Screens, BadScreensFailWithFileLineAndName) {
    struct Row {
        const char* name;
        const char* body;
        const char* expected;
    };
    const Row rows[] = {
        {"Unknown", "<node name=\"A\">\n  <Wobble/>\n</node>\n",
         "Screens/Unknown.xml:3: node \"A\": unknown widget or component type \"Wobble\""},
        {"Malformed", "<node name=\"A\">\n<node name=\"B\">\n</node>\n", "Screens/Malformed.xml:"},
        {"BadAttr", "<node name=\"A\">\n  <Text fontSize=\"big\"/>\n</node>\n",
         "Screens/BadAttr.xml:3: node \"A\": Text: attribute \"fontSize\" is \"big\", expected a "
         "number"},
        {"UnknownAttr", "<node name=\"A\"><Button colour=\"red\"/></node>\n",
         "node \"A\": Button: unknown attribute \"colour\""},
        {"NoName", "<node/>\n", "<node> without a name"},
    };
    for (const Row& r : rows) {
        // A new Stage for each row keeps one failed load from affecting the next.
        Stage s;
        s.Screen(r.name, r.body);
        std::string error;
        EXPECT_FALSE(s.runtime->LoadScreenNow(r.name, &error)) << r.name;
        EXPECT_NE(error.find(r.expected), std::string::npos) << r.name << ": " << error;
    }
    Stage s;
    std::string error;
    EXPECT_FALSE(s.runtime->LoadScreenNow("Missing", &error));
    EXPECT_NE(error.find("screen \"Missing\" not found"), std::string::npos) << error;
}

TEST(Screens, TemplateInstantiatedTwiceGivesIndependentNodes) {
    Stage s;
    s.Screen("T", R"(<node name="Canvas"/>)");
    s.dir.Write("Prefab/Dialog.xml", kDialog);
    s.Load("T");
    Node* canvas = s.runtime->Find("Canvas");
    std::string error;
    Node* a = s.runtime->Instantiate("Prefab/Dialog", canvas, &error);
    ASSERT_NE(a, nullptr) << error;
    Node* b = s.runtime->Instantiate("Prefab/Dialog", canvas, &error);
    ASSERT_NE(b, nullptr) << error;
    EXPECT_NE(a, b);
    // Changing one instance must not reach the other or the template behind them. The same holds
    // for listeners: the handler is added to a, the press goes to b, and the count must stay 0.
    a->Find("Image/Text")->GetComponent<Text>()->text = "背包已满";
    EXPECT_EQ(b->Find("Image/Text")->GetComponent<Text>()->text, "默认");
    int clicks = 0;
    a->Find("Return")->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    b->Find("Return")->GetComponent<Button>()->Press();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(canvas->ChildCount(), 2);
    EXPECT_EQ(canvas->GetChild(1), b) << "a new instance is the last child";

    // A missing template gives a null node and an error with the path asked for, so callers have
    // to test the result before using it.
    EXPECT_EQ(s.runtime->Instantiate("Prefab/None", canvas, &error), nullptr);
    EXPECT_NE(error.find("Prefab/None"), std::string::npos);
}

TEST(Screens, CloneCopiesStateButNotListeners) {
    Stage s;
    s.Screen(
        "T",
        R"(<node name="Canvas"><node name="Item" active="false"><Text text="甲"/><Button/></node></node>)");
    s.Load("T");
    Node* item = s.runtime->Find("Canvas/Item");
    int clicks = 0;
    item->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Node* copy = s.runtime->Clone(item);
    EXPECT_EQ(copy->parent(), item->parent());
    EXPECT_FALSE(copy->activeSelf());
    // The copy took over the inactive state. It is made active before the press, so that a count
    // of 0 can be put down to the missing listener and not to a hidden button.
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Text>()->text, "甲");
    copy->GetComponent<Button>()->Press();
    EXPECT_EQ(clicks, 0);
}

TEST(Screens, KeptNodesSurviveAScreenLoad) {
    Stage s;
    s.Screen("A", R"(<node name="sdk" keep="true"/><node name="Login"/>)");
    s.Screen("B", R"(<node name="Game"/>)");
    // The order of names in this list gives the screen indices: A is 0 and B is 1. The loads by
    // number below depend on it.
    s.dir.Write("Screens/Build.txt", "A\nB\n");
    s.Load("A");
    Node* sdk = s.runtime->Find("sdk");
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(s.runtime->screenIndex(), 0);
    s.runtime->LoadScreen(1);  // deferred to the end of the frame
    EXPECT_EQ(s.runtime->screenName(), "A");
    s.runtime->Step();
    EXPECT_EQ(s.runtime->screenName(), "B");
    // Comparing the pointer shows that the node itself survived, where a lookup by name alone
    // would also accept a newly built one.
    EXPECT_EQ(s.runtime->Find("sdk"), sdk);
    EXPECT_EQ(s.runtime->Find("Login"), nullptr);
    EXPECT_NE(s.runtime->Find("Game"), nullptr);
    // Coming back does not make a second kept object.
    std::string error;
    // Screen A declares the sdk node again, so this second load would add a duplicate if the kept
    // one were not recognised.
    ASSERT_TRUE(s.runtime->LoadScreenNow(0, &error)) << error;
    EXPECT_EQ(s.runtime->keptRoot()->ChildCount(), 1);
}

}  // namespace
