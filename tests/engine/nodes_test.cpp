/*
 * Checks the engine's node tree and basic widgets by loading small screens from inline markup and
 * driving the runtime one frame at a time. A recording component writes its lifecycle hooks to a
 * shared list, which the tests compare with the exact order they expect. That list outlives a
 * single test, so it has to be cleared before each stretch being observed. The widget tests act on
 * components directly and watch which listeners run.
 */
#include <gtest/gtest.h>

#include "engine/widgets.hpp"
#include "tests/engine/test_support.hpp"

using namespace engine;
using enginetest::Stage;

namespace {

// Shared by all Recorder instances, so the entries show the order across nodes and not just within
// one.
std::vector<std::string> g_hooks;

// Writes every hook it sees into g_hooks as "node:hook".
class Recorder : public Component {
public:
    // The tag in the test markup, so renaming it means changing the screens below as well.
    static constexpr const char* kTypeName = "Recorder";
    std::string_view TypeName() const override { return kTypeName; }

protected:
    // Needs the owning node, whose name tells the instances apart; names within one recorded tree
    // should therefore differ.
    void Note(const char* hook) { g_hooks.push_back(node()->name + ":" + hook); }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
};

// The constructor of the global object registers the type before main runs, so the markup can
// already create a Recorder when the first test loads a screen.
struct RegisterRecorder {
    RegisterRecorder() { ComponentRegistry::Instance().Register<Recorder>(); }
} g_registerRecorder;

// Has two top-level nodes, and an inactive branch with active children. The name written with
// &amp; must be looked up as "A&B" once the markup is parsed.
const char* kTree = R"xml(
  <node name="Canvas">
    <node name="Fight" active="false">
      <node name="BigLog"><node name="Scrollbar Vertical"/></node>
      <node name="Viewport"><node name="Content"/></node>
    </node>
    <node name="Shop (1)"><node name="A&amp;B"/></node>
  </node>
  <node name="Other"/>
)xml";

TEST(Nodes, PathsFindInactiveNodesAndOddNames) {
    Stage s;
    s.Screen("T", kTree);
    s.Load("T");
    Runtime& rt = *s.runtime;
    struct Row {
        const char* path;
        bool found;
    };
    const Row rows[] = {
        {"Canvas/Fight/BigLog/Scrollbar Vertical", true},  // a space, under an inactive node
        {"Canvas/Fight/Viewport/Content", true},
        {"Canvas/Shop (1)/A&B", true},  // parentheses and "&"
        {"Canvas/Fight/Nothing", false},
        {"Canvas/Fight/BigLog/Scrollbar", false},  // no prefix matching
        {"Other", true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(rt.Find(r.path) != nullptr, r.found) << r.path;
    }
    Node* content = rt.Find("Canvas/Fight/Viewport/Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Path(), "Canvas/Fight/Viewport/Content");
    // The node's own flag is still set; it is inactive in the hierarchy only because Fight above
    // it is.
    EXPECT_TRUE(content->activeSelf());
    EXPECT_FALSE(content->activeInHierarchy());
    // Top-level lookup by name sees active nodes only.
    EXPECT_NE(rt.FindTopLevel("Canvas"), nullptr);
    rt.Find("Other")->SetActive(false);
    EXPECT_EQ(rt.FindTopLevel("Other"), nullptr);
}

// A panel holds nothing when no node below it has a component, whatever it has itself.
TEST(Nodes, APanelWithoutContentHoldsNothing) {
    Stage s;
    s.Screen("T", R"(
      <node name="Canvas">
        <node name="Bare"><Image/></node>
        <node name="Frames"><node name="Dialog"><node name="Inner"/></node></node>
        <node name="Filled"><node name="Row"><node name="Label"><Text text="一"/></node></node></node>
        <node name="Hidden"><node name="Button" active="false"><Button/></node></node>
      </node>)");
    s.Load("T");
    Runtime& rt = *s.runtime;
    // Its own Image does not count; only components on nodes below it would.
    EXPECT_TRUE(rt.Find("Canvas/Bare")->HoldsNothing());
    // Nested nodes alone are not content, however deep they go.
    EXPECT_TRUE(rt.Find("Canvas/Frames")->HoldsNothing());
    EXPECT_FALSE(rt.Find("Canvas/Filled")->HoldsNothing());
    EXPECT_FALSE(rt.Find("Canvas/Hidden")->HoldsNothing()) << "hidden content is content";
}

TEST(Nodes, ActivatingASubtreeRunsItsHooksAtOnceInTreeOrder) {
    Stage s;
    s.Screen("T", R"(
      <node name="Root" active="false">
        <Recorder/>
        <node name="A"><Recorder/><node name="A1"><Recorder/></node></node>
        <node name="B" active="false"><Recorder/></node>
        <node name="C"><Recorder/></node>
      </node>)");
    // Cleared before loading, so that hooks left by an earlier test cannot fail the check below.
    g_hooks.clear();
    s.Load("T");
    EXPECT_TRUE(g_hooks.empty()) << "nothing under an inactive root may wake up";

    s.runtime->Find("Root")->SetActive(true);
    // Each node is created and enabled before its children are visited. B is absent because its
    // own flag is still off, even though its parent is now active.
    std::vector<std::string> expected = {"Root:created", "Root:enabled", "A:created", "A:enabled",
                                         "A1:created",   "A1:enabled",   "C:created", "C:enabled"};
    EXPECT_EQ(g_hooks, expected);

    g_hooks.clear();
    s.runtime->Step();
    // Start before the first update, for every new component, then updates.
    std::vector<std::string> firstFrame = {"Root:start",  "A:start",  "A1:start",  "C:start",
                                           "Root:update", "A:update", "A1:update", "C:update"};
    EXPECT_EQ(g_hooks, firstFrame);

    g_hooks.clear();
    s.runtime->Find("Root/A")->SetActive(false);
    // Switching off A also disables A1 below it, parent first; Root and C are not touched.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A:disabled", "A1:disabled"}));
    g_hooks.clear();
    s.runtime->Find("Root/A")->SetActive(true);
    // Created runs only once in a component's life; start too.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A:enabled", "A1:enabled"}));
}

TEST(Nodes, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadGone) {
    Stage s;
    s.Screen("T", R"(<node name="Root"><node name="Child"><Recorder/></node></node>)");
    s.Load("T");
    // Runs the first frame before recording, so created, enabled and start do not mix with the
    // hooks of the destruction.
    s.runtime->Step();
    Node* child = s.runtime->Find("Root/Child");
    // A handle can be asked whether its node still exists. The raw pointer cannot, so it must not
    // be used after the frame that removes the node.
    NodeHandle handle(child);
    g_hooks.clear();
    s.runtime->Destroy(child);
    EXPECT_TRUE(handle) << "still there until the frame ends";
    EXPECT_EQ(s.runtime->Find("Root")->ChildCount(), 1);
    // Finishes the frame: the update still runs, then the node is disabled, destroyed and detached
    // from its parent.
    s.runtime->Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(s.runtime->Find("Root")->ChildCount(), 0);
    EXPECT_EQ(s.runtime->Find("Root/Child"), nullptr);
    // It lives out the frame it was destroyed in, update included.
    EXPECT_EQ(g_hooks,
              (std::vector<std::string>{"Child:update", "Child:disabled", "Child:destroyed"}));
}

TEST(Nodes, SiblingOrderAndMoveToLast) {
    Stage s;
    s.Screen("T", R"(<node name="P"><node name="a"/><node name="b"/><node name="c"/></node>)");
    s.Load("T");
    Node* p = s.runtime->Find("P");
    // The lookup is relative to p, and moving a node shifts the siblings after it: a, b, c becomes
    // b, c, a.
    p->Find("a")->SetAsLastSibling();
    EXPECT_EQ(p->GetChild(0)->name, "b");
    EXPECT_EQ(p->GetChild(2)->name, "a");
    EXPECT_EQ(p->Find("a")->SiblingIndex(), 2);
    p->Find("a")->SetSiblingIndex(0);
    EXPECT_EQ(p->GetChild(0)->name, "a");
    // An index past the last child gives null, so callers must check it.
    EXPECT_EQ(p->GetChild(3), nullptr);
}

TEST(Widgets, ListenersAreAddedOrReplaced) {
    Stage s;
    s.Screen("T", R"(<node name="Return"><Button/></node>)");
    s.Load("T");
    auto* b = s.runtime->Find("Return")->GetComponent<Button>();
    std::vector<int> calls;
    b->onClick.AddListener([&] { calls.push_back(1); });
    b->onClick.AddListener([&] { calls.push_back(2); });
    b->Press();
    // Adding a listener keeps the earlier ones, and they run in the order they were added.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    // The confirmation convention: clear, then bind one's own; the old ones are gone.
    calls.clear();
    b->onClick.RemoveAllListeners();
    int captured = 7;
    // The number is captured by value, so the listener keeps its own copy.
    b->onClick.AddListener([&calls, captured] { calls.push_back(captured); });
    b->Press();
    EXPECT_EQ(calls, (std::vector<int>{7}));

    // A listener that rebinds the button during the click does not disturb that click.
    calls.clear();
    b->onClick.RemoveAllListeners();
    // This listener clears the list it is being called from. The first press must still finish
    // with 8 alone; the replacement takes effect on the second press.
    b->onClick.AddListener([&] {
        calls.push_back(8);
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([&] { calls.push_back(9); });
    });
    b->Press();
    b->Press();
    EXPECT_EQ(calls, (std::vector<int>{8, 9}));

    calls.clear();
    b->interactable = false;
    // Press reports whether the click was accepted. Either a button that is not interactable or an
    // inactive node is enough to refuse it, and then no listener runs.
    EXPECT_FALSE(b->Press());
    s.runtime->Find("Return")->SetActive(false);
    b->interactable = true;
    EXPECT_FALSE(b->Press());
    EXPECT_TRUE(calls.empty());
}

TEST(Widgets, ValueEventsFireOnlyOnChange) {
    Stage s;
    s.Screen("T", R"(
      <node name="D"><Dropdown options="一|二|三"/></node>
      <node name="T"><Toggle/></node>
      <node name="I"><InputField characterLimit="3"/></node>)");
    s.Load("T");
    auto* d = s.runtime->Find("D")->GetComponent<Dropdown>();
    std::vector<int> picked;
    d->onValueChanged.AddListener([&](int v) { picked.push_back(v); });
    // The dropdown starts at entry 0, so setting 0 is no change and fires nothing.
    d->SetValue(0);
    d->SetValue(2);
    d->SetValue(2);
    d->SetValue(9);  // clamped to the last entry: no change
    EXPECT_EQ(picked, (std::vector<int>{2}));
    EXPECT_EQ(d->CaptionText(), "三");

    auto* t = s.runtime->Find("T")->GetComponent<Toggle>();
    int toggles = 0;
    t->onValueChanged.AddListener([&](bool) { ++toggles; });
    t->SetIsOn(true);
    t->SetIsOn(true);
    // The toggle starts off: the first call changes it, the second does not.
    EXPECT_EQ(toggles, 1);

    auto* f = s.runtime->Find("I")->GetComponent<InputField>();
    std::string ended;
    f->onEndEdit.AddListener([&](std::string v) { ended = v; });
    // Four characters of three bytes each in UTF-8. The limit of 3 keeps the first three whole,
    // nine bytes, and the end event receives the shortened text.
    f->Submit("修仙之路");
    EXPECT_EQ(f->text(), "修仙之") << "the limit counts characters, not bytes";
    EXPECT_EQ(ended, "修仙之");
}

}  // namespace

namespace {

// The hide and show attributes hold paths separated by semicolons and read from the button's own
// node. From Return, ".." is Notice and "../../Other" goes up to Canvas and down to Other.
TEST(Widgets, ActionsBoundInTheScreenFileSurviveClearedListeners) {
    Stage s;
    s.Screen("T", R"(
      <node name="Canvas">
        <node name="Notice">
          <node name="Return"><Button hide="..;../../Other"/></node>
        </node>
        <node name="Other"/>
        <node name="Open"><Button show="../Notice;../Nowhere"/></node>
      </node>)");
    s.Load("T");
    Runtime& rt = *s.runtime;
    auto* close = rt.Find("Canvas/Notice/Return")->GetComponent<Button>();
    int calls = 0;
    close->onClick.AddListener([&] { ++calls; });
    close->onClick.RemoveAllListeners();  // the code's own handlers go, the file's stay
    // With its listeners cleared, the button still accepts the press and carries out the actions
    // from the markup.
    ASSERT_TRUE(close->Press());
    EXPECT_FALSE(rt.Find("Canvas/Notice")->activeSelf());
    EXPECT_FALSE(rt.Find("Canvas/Other")->activeSelf());
    EXPECT_EQ(calls, 0);
    // A path that names nothing is passed over.
    ASSERT_TRUE(rt.Find("Canvas/Open")->GetComponent<Button>()->Press());
    // The valid path in the list still takes effect although the one after it names nothing.
    EXPECT_TRUE(rt.Find("Canvas/Notice")->activeSelf());
    EXPECT_EQ(FindRelative(rt.Find("Canvas/Notice/Return"), "../../Open"), rt.Find("Canvas/Open"));
}

}  // namespace
