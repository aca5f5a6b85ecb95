/*
 * Runs text scripts against a live runtime and checks both their effect on the screen and the
 * wording of their failures. A script goes through a Driver, which finds nodes by path, presses
 * controls and steps frames; the result holds success, line, message and whether the game quit.
 * Stages with a wired demo screen serve the command tests, and a fake HTTP client is added where
 * waiting for the network matters. Time is counted in fixed frame steps, so the expected frame
 * counts and timeouts are the same on every run.
 */
#include <gtest/gtest.h>

#include "engine/http/http_client.hpp"
#include "engine/script.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/pointer_probe.hpp"
#include "engine/widgets.hpp"
#include "tests/engine/test_support.hpp"

using namespace engine;
using enginetest::Stage;

namespace {

// A stage with one of each common control, wired so that an action leaves a visible trace: the
// button changes the label and opens the panel, while the input field and the dropdown write their
// value to the label. Scripts can then check an action by reading the label.
struct ScriptStage {
    Stage s;
    // The client is handed on to the Stage. Tests that send no requests leave it null.
    explicit ScriptStage(HttpClient* http = nullptr) : s(http) {
        s.Screen("Demo", R"(
          <node name="Canvas">
            <node name="Label"><Text text="&lt;color=red&gt;未开始&lt;/color&gt;"/></node>
            <node name="Start Button"><Button/><node name="Text"><Text text="开始"/></node></node>
            <node name="Name"><InputField placeholder="道号"/></node>
            <node name="Music"><Toggle/></node>
            <node name="Area"><Dropdown options="一区|二区"/></node>
            <node name="Panel" active="false"/>
          </node>)");
        // The nodes exist only after this load, so the lookups and listeners below have to follow
        // it.
        s.Load("Demo");
        Runtime& rt = *s.runtime;
        auto* label = rt.Find("Canvas/Label")->GetComponent<Text>();
        // The handlers capture the runtime by reference and the label by pointer. Both belong to
        // the stage, and the label must not be destroyed while a handler can still run.
        rt.Find("Canvas/Start Button")->GetComponent<Button>()->onClick.AddListener([&rt, label] {
            label->text = "已开始";
            rt.Find("Canvas/Panel")->SetActive(true);
        });
        rt.Find("Canvas/Name")
            ->GetComponent<InputField>()
            ->onEndEdit.AddListener([label](std::string v) { label->text = "道号:" + v; });
        rt.Find("Canvas/Area")
            ->GetComponent<Dropdown>()
            ->onValueChanged.AddListener(
                [label](int v) { label->text = "区" + std::to_string(v); });
    }
    // Each call makes a new Driver but works on the same runtime, so a second script continues
    // from the state and frame count the first one left. The name passed here is the one that
    // failure messages show before the line number.
    ScriptResult Run(const std::string& script) {
        Driver d(*s.runtime);
        return RunScript(d, script, "test.script");
    }
};

TEST(Script, DrivesTheScreenAndChecksWhatItShows) {
    ScriptStage st;
    // The label's text has colour tags, yet the check names just the visible words. A path may
    // leave out its leading part, as Panel and Label do here, and a click path or typed text may
    // contain spaces because it runs to the end of the line.
    auto r = st.Run(R"(# a comment
expect-text Canvas/Label 未开始
expect-inactive Canvas/Panel
click Canvas/Start Button
expect-text Canvas/Label 已开始
expect-active Panel
type Canvas/Name 张三 丰
expect-text Label 道号:张三 丰
toggle Canvas/Music on
pick Canvas/Area 1
expect-contains Label 区1
frames 3
wait 0.5
)");
    EXPECT_TRUE(r.ok) << r.message;
    // The two timed commands account for the whole count: 3 frames, plus 0.5 s at 60 frames a
    // second, which is 30. The other commands step no frame.
    EXPECT_EQ(st.s.runtime->time().frameCount, 33);
}

// The pointer commands press a node that takes pointer events at its centre (its place
// plus half its size), and a drag ends where it was told.
TEST(Script, TapAndDragPressThePointerOnANode) {
    Stage s;
    s.Screen("Demo", R"(
      <node name="Canvas">
        <node name="Knob" x="10" y="20" w="40" h="60"><PointerEvents/></node>
        <node name="Plain"/>
      </node>)");
    s.Load("Demo");
    std::vector<std::string> seen;
    auto* pe = s.runtime->Find("Canvas/Knob")->GetComponent<PointerEvents>();
    // Turns an event into a short string, with coordinates cut to whole numbers, so that one
    // comparison covers kind, position, movement and order.
    auto text = [](const char* what, const PointerData& d) {
        return std::string(what) + " " + std::to_string(int(d.canvasPosition.x)) + "," +
               std::to_string(int(d.canvasPosition.y)) + " " + std::to_string(int(d.delta.x)) +
               "," + std::to_string(int(d.delta.y));
    };
    pe->onPointerDown.AddListener([&](PointerData d) { seen.push_back(text("down", d)); });
    pe->onDrag.AddListener([&](PointerData d) { seen.push_back(text("drag", d)); });
    pe->onPointerUp.AddListener([&](PointerData d) { seen.push_back(text("up", d)); });
    Driver d(*s.runtime);
    auto r = RunScript(d, "tap Canvas/Knob\ndrag Knob 100 200\n", "test.script");
    ASSERT_TRUE(r.ok) << r.message;
    // The centre is 10 + 40/2 = 30 across and 20 + 60/2 = 50 down. The drag starts there and ends
    // at 100,200, so its movement is 70,150; the release that follows reports no further movement.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 30,50 0,0", "up 30,50 0,0", "down 30,50 0,0",
                                              "drag 100,200 70,150", "up 100,200 0,0"}));

    // Three refusals with different causes: a node without a pointer component, a missing
    // coordinate, and a node that has the component but is hidden.
    r = RunScript(d, "tap Canvas/Plain\n", "test.script");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("\"Canvas/Plain\" takes no pointer"), std::string::npos) << r.message;
    r = RunScript(d, "drag Canvas/Knob 100\n", "test.script");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("usage: drag PATH X Y"), std::string::npos) << r.message;
    s.runtime->Find("Canvas/Knob")->SetActive(false);
    r = RunScript(d, "tap Canvas/Knob\n", "test.script");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("is not active"), std::string::npos) << r.message;
}

TEST(Script, FailuresNameTheLinePathAndActualValue) {
    struct Row {
        const char* script;
        int line;
        const char* message;
    };
    // Blank lines count towards the line number, which is why the third line is reported for the
    // click after two empty ones. Where a value is compared, the message gives both the expected
    // and the actual one, without markup.
    const Row rows[] = {
        {"expect-text Canvas/Label 已开始\n", 1,
         "path \"Canvas/Label\": expected \"已开始\", actual \"未开始\""},
        {"\n\nclick Canvas/Nope\n", 3, "no node at path \"Canvas/Nope\""},
        {"click Canvas/Label\n", 1, "\"Canvas/Label\" is not a button"},
        {"expect-active Canvas/Panel\n", 1, "expected active, actual inactive"},
        {"pick Canvas/Area 5\n", 1, "has 2 entries, no entry 5"},
        {"jump Canvas\n", 1, "unknown command \"jump\""},
        {"toggle Canvas/Music maybe\n", 1, "usage: toggle PATH on|off"},
    };
    for (const Row& r : rows) {
        // The rows must not see each other's clicks or label changes, so each gets a newly loaded
        // screen.
        ScriptStage st;
        auto res = st.Run(r.script);
        EXPECT_FALSE(res.ok) << r.script;
        EXPECT_EQ(res.line, r.line) << r.script;
        EXPECT_NE(res.message.find(r.message), std::string::npos) << res.message;
        EXPECT_NE(res.message.find("test.script:" + std::to_string(r.line)), std::string::npos)
            << res.message;
    }
}

TEST(Script, StopsAtTheFirstFailure) {
    ScriptStage st;
    auto r = st.Run("click Canvas/Nope\nclick Canvas/Start Button\n");
    EXPECT_FALSE(r.ok);
    // The second click would have opened the panel, so a panel still hidden shows that the command
    // was not run.
    EXPECT_EQ(st.s.runtime->Find("Canvas/Panel")->activeSelf(), false);
}

}  // namespace

// --- settle and wait-until -----------------------------------------------------------

namespace {

// Has no behaviour of its own. It gives the tests a component that can own coroutines and timers,
// and it is added from code, so the screen XML need not know its type.
class ChainHost : public Component {
public:
    static constexpr const char* kTypeName = "ChainHost";
    std::string_view TypeName() const override { return kTypeName; }
};

// A login-like chain: a pause before each request, each awaited, then the label says so.
Task RequestChain(HttpClient* http, Text* label, int steps, double pause) {
    for (int i = 0; i < steps; ++i) {
        // During this pause no request is in flight. A settle that looked just at open requests
        // would take the chain for finished here.
        co_await WaitSeconds{pause};
        auto reply = http->Get("https://role.example/step" + std::to_string(i));
        co_await WaitWeb(reply);
    }
    // Reached only after the last reply, so the label tells a finished chain from one still under
    // way.
    label->text = "完成";
}

// Polls for ever on a short wait and never touches the network.
Task PollForEver(int* polls) {
    // The loop has no exit, so the task ends only when it is destroyed. The counter it writes to
    // must live as long as the task can run.
    for (;;) {
        co_await WaitSeconds{0.5};
        ++*polls;
    }
}

// A script stage with a fake network. The client is declared before the stage because members are
// built in order and the stage takes its address; it is also destroyed after the stage for the
// same reason.
struct NetStage {
    FakeHttpClient http;
    ScriptStage st{&http};
    Runtime& rt() { return *st.s.runtime; }
    ChainHost* host() {
        Node* n = rt().Find("Canvas/Host");
        // Made on first use and placed under Canvas, where the lookup above finds it on the next
        // call. Repeated calls therefore return the same component.
        if (!n) n = rt().CreateNode("Host", rt().Find("Canvas"));
        if (auto* h = n->GetComponent<ChainHost>()) return h;
        return n->AddComponent<ChainHost>();
    }
    Text* label() { return rt().Find("Canvas/Label")->GetComponent<Text>(); }
};

TEST(Script, SettleWaitsOutAChainOfRequestsWithShortPausesInOneGo) {
    struct Row {
        double pause;
        int steps;
        std::size_t sentBySettle;
        const char* label;
    };
    // Settling needs one quiet second and nothing due within the second after it. With a pause of
    // 1.5 s, 0.5 s is left when the quiet second ends, so settle goes on and the request is sent.
    // With 2.5 s, 1.5 s is left, so it stops with no request sent and the label unchanged.
    const Row rows[] = {
        {0.05, 6, 6, "完成"},  // the pause before each login request
        {0.9, 3, 3, "完成"},   // within the quiet second
        {1.5, 3, 3, "完成"},   // past it, but its end was within the second looked ahead
        {1.95, 2, 2, "完成"},
        {2.5, 2, 0, "未开始"},  // beyond both: settled before the first request goes out
    };
    for (const Row& r : rows) {
        NetStage n;
        n.http.SetHandler([](const HttpRequest&) { return FakeHttpClient::Ok("{}"); });
        n.host()->StartCoroutine(RequestChain(&n.http, n.label(), r.steps, r.pause));
        auto res = n.st.Run("settle\n");
        EXPECT_TRUE(res.ok) << res.message;
        EXPECT_EQ(n.http.Requests().size(), r.sentBySettle) << "pause " << r.pause;
        // A search and not a comparison, because the starting label still carries its colour tags
        // around the words.
        EXPECT_EQ(n.label()->text.find(r.label) != std::string::npos, true) << n.label()->text;
        EXPECT_EQ(n.rt().PendingRequests(), 0u);
    }
}

TEST(Script, SettleWaitsForATimerThatIsAboutToSendARequest) {
    NetStage n;
    n.http.Answer("https://role.example/late", FakeHttpClient::Ok("{}"));
    // A plain timer counts just as a waiting coroutine does: after one quiet second the timer has
    // 0.8 s left, which lies inside the second looked ahead.
    n.host()->InvokeOnce(1.8, [&n] { n.http.Get("https://role.example/late"); });
    ASSERT_TRUE(n.st.Run("settle\n").ok);
    ASSERT_EQ(n.http.Requests().size(), 1u);
    // Settle has to wait for the reply too, not merely for the request to be sent.
    EXPECT_TRUE(n.http.Requests()[0]->Done());
}

TEST(Script, SettleFailsClearlyWhenTheNetworkDoesNotGoQuiet) {
    NetStage n;
    // This reply does not arrive, so the request stays in flight and settle can end only by its
    // time limit.
    n.http.AnswerAlways("https://role.example/hang", FakeHttpClient::Hang());
    n.http.Get("https://role.example/hang");
    auto res = n.st.Run("\nsettle 2\n");
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.line, 2);
    EXPECT_NE(res.message.find("not settled after 2.00 s: 1 web request(s) still in flight"),
              std::string::npos)
        << res.message;
    // Bounded by frame time, so the failure comes at the same frame every run.
    EXPECT_NEAR(n.rt().time().unscaledTime, 2.0, 2 * Time::kStep);

    // A request every half second for ever never lets it settle either.
    NetStage busy;
    busy.http.SetHandler([](const HttpRequest&) { return FakeHttpClient::Ok("{}"); });
    // The requests are answered, but a new one comes every 0.5 s, so a full quiet second does not
    // occur.
    busy.host()->InvokeRepeating(0.5, 0.5, [&busy] { busy.http.Get("https://role.example/poll"); });
    res = busy.st.Run("settle\n");
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.message.find("not settled after 30.00 s"), std::string::npos) << res.message;
}

TEST(Script, SettleIsNotHeldForEverByPollingThatNeverTouchesTheNetwork) {
    NetStage n;
    int polls = 0;
    // A wait of 0.5 s is due within the second looked ahead at all times. Without a separate cap
    // on waits that lead to no request, settle would run to its limit and fail.
    n.host()->StartCoroutine(PollForEver(&polls));
    auto res = n.st.Run("settle\n");
    EXPECT_TRUE(res.ok) << res.message;
    // The lower bound allows one frame for rounding and the upper one a further second. Nine
    // polls, 0.5 s apart, confirm that the task was really running for about 4.5 s or more.
    EXPECT_GE(n.rt().time().unscaledTime, Driver::kIdlePollingSeconds - Time::kStep);
    EXPECT_LT(n.rt().time().unscaledTime, Driver::kIdlePollingSeconds + 1.0);
    EXPECT_GE(polls, 9);
}

TEST(Script, WaitUntilRunsFramesUntilTheNodeChangesState) {
    NetStage n;
    Node* panel = n.rt().Find("Canvas/Panel");
    n.host()->InvokeOnce(2.0, [panel] { panel->SetActive(true); });
    const std::int64_t before = n.rt().time().frameCount;
    // The quotes hold the path with a space together, since a state and an optional number follow
    // it on the line.
    auto res = n.st.Run(
        "wait-until Canvas/Panel active\n"
        "expect-active Canvas/Panel\n"
        "wait-until \"Canvas/Start Button\" active 3\n");
    EXPECT_TRUE(res.ok) << res.message;
    // Done on the frame the timer fired, and no frame for a state already reached.
    EXPECT_EQ(n.rt().time().frameCount - before, 120);

    // The opposite direction, with a shortened path: the change comes after 0.5 s, inside the
    // limit of 1 s.
    n.host()->InvokeOnce(0.5, [panel] { panel->SetActive(false); });
    res = n.st.Run("wait-until Panel inactive 1\n");
    EXPECT_TRUE(res.ok) << res.message;
    EXPECT_FALSE(panel->activeSelf());
}

TEST(Script, WaitUntilFailuresNameThePathAndTheStateFound) {
    struct Row {
        const char* script;
        const char* message;
        double seconds;
    };
    // The last column is the frame time a failure costs. A wait that runs out uses its whole
    // limit, 10 s when none is given, while a usage error is found before a frame runs and costs
    // 0. A missing node does not count as inactive, so waiting for Nope to become inactive fails
    // as well.
    const Row rows[] = {
        {"wait-until Canvas/Panel active 1\n",
         "path \"Canvas/Panel\": still inactive after 1.00 s, expected active", 1},
        {"wait-until \"Canvas/Start Button\" inactive 0.5\n",
         "path \"Canvas/Start Button\": still active after 0.50 s, expected inactive", 0.5},
        {"wait-until Canvas/Nope inactive 2\n", "path \"Canvas/Nope\": still missing after 2.00 s",
         2},
        {"wait-until Canvas/Panel active\n", "still inactive after 10.00 s", 10},
        {"wait-until Canvas/Panel\n", "usage: wait-until PATH active|inactive [SECONDS]", 0},
        {"wait-until Canvas/Panel maybe\n", "usage: wait-until PATH active|inactive [SECONDS]", 0},
        {"wait-until Canvas/Panel active soon\n",
         "usage: wait-until PATH active|inactive [SECONDS]", 0},
        {"wait-until active 3\n", "usage: wait-until PATH active|inactive [SECONDS]", 0},
        {"settle 0.5\n", "usage: settle [SECONDS], at least 1 second", 0},
        {"settle soon\n", "usage: settle [SECONDS], at least 1 second", 0},
    };
    for (const Row& r : rows) {
        // The clock of a new stage starts at 0, so the time checked below belongs to this row
        // alone.
        ScriptStage st;
        auto res = st.Run(r.script);
        EXPECT_FALSE(res.ok) << r.script;
        EXPECT_EQ(res.line, 1) << r.script;
        EXPECT_NE(res.message.find(r.message), std::string::npos) << res.message;
        EXPECT_NEAR(st.s.runtime->time().unscaledTime, r.seconds, Time::kStep) << r.script;
    }
}

// A press that asks the game to quit ends the script there, as it ends the app's loop.
TEST(Script, AQuitRequestEndsTheScriptAndLeftCommandsFailIt) {
    struct Row {
        const char* script;
        bool ok;
        const char* message;
    };
    // A trailing comment is not a command, so the first script ends well and its message still
    // says where the game quit. In the second, two commands are left over, which makes the result
    // a failure although the click itself worked.
    const Row rows[] = {
        {"expect-text Label 未开始\nclick Canvas/Start Button\n# the end\n", true,
         "test.script:2: the game quit"},
        {"click Canvas/Start Button\nwait 1\nexpect-text Label 已开始\n", false,
         "test.script:1: click Canvas/Start Button\n  the game quit here; 2 command(s) after this "
         "line did not run"},
    };
    for (const Row& row : rows) {
        ScriptStage st;
        QuitRequest quit;
        // The script runner learns of the quit through this service, so it has to be set before
        // the script runs. The button's handler raises the request in the middle of the click.
        st.s.runtime->services().quit = &quit;
        st.s.runtime->Find("Canvas/Start Button")
            ->GetComponent<Button>()
            ->onClick.AddListener([&quit] { quit.Request(); });
        // Taken before the script runs, so that the comparison after it shows the click and the
        // quit stepped no frame.
        const int frames = st.s.runtime->time().frameCount;
        auto r = st.Run(row.script);
        EXPECT_TRUE(r.quit) << row.script;
        EXPECT_EQ(r.ok, row.ok) << row.script;
        EXPECT_EQ(r.message, row.message);
        EXPECT_EQ(st.s.runtime->time().frameCount, frames) << "no frame runs after the quit";
    }
}

// Two dialogs: the older one hidden under the one on top, both with a "Return". The
// path reaches the one a player sees, and nothing under the shown dialog's backdrop
// can be pressed until it is closed.
TEST(Script, PressesReachOnlyWhatThePointerCould) {
    Stage s;
    s.Screen("Demo", R"(
      <node name="Canvas">
        <node name="Go"><Button/></node>
        <node name="Dialog" dock="overlay" layer="modal" active="false">
          <Button/><node name="Return"><Button/></node>
        </node>
        <node name="Dialog" dock="overlay" layer="modal">
          <Button/><node name="Return"><Button/></node>
        </node>
      </node>)");
    s.Load("Demo");
    Runtime& rt = *s.runtime;
    Node* canvas = rt.Find("Canvas");
    // Children count from 0 in the order of the XML: Go, the hidden dialog, then the shown one.
    // Both dialogs have the same name, so the index is what tells them apart.
    Node* shown = canvas->GetChild(2);
    int went = 0;
    rt.Find("Canvas/Go")->GetComponent<Button>()->onClick.AddListener([&] { ++went; });
    shown->Find("Return")->GetComponent<Button>()->onClick.AddListener(
        [shown] { shown->SetActive(false); });
    Driver d(rt);
    EXPECT_EQ(d.Resolve("Canvas/Dialog/Return"), shown->Find("Return"));
    // The button is active, but the shown dialog lies over it. The script must refuse the click
    // and name the cover, without running the handler.
    auto r = RunScript(d, "click Canvas/Go\n", "test.script");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("\"Canvas/Go\" is covered by \"Canvas/Dialog\""), std::string::npos)
        << r.message;
    EXPECT_EQ(went, 0);
    // The first click hides the dialog through its listener, and that takes effect at once, so the
    // second click in the same script gets through.
    r = RunScript(d, "click Canvas/Dialog/Return\nclick Canvas/Go\n", "test.script");
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(went, 1);
    EXPECT_FALSE(shown->activeSelf());
    // With both hidden the path names the first of them again.
    EXPECT_EQ(d.Resolve("Canvas/Dialog"), canvas->GetChild(1));
}

// With a layout the press lands on what lies at the point, and a control whose centre
// another catcher covers is refused with that catcher's path.
TEST(Script, WithALayoutPressesGoToWhatLiesAtThePoint) {
    Stage s;
    s.Screen("Demo", R"(
      <node name="Canvas">
        <node name="Go"><Button/><node name="Label"><Text text="去"/></node></node>
        <node name="Menu"><PointerEvents/></node>
        <node name="Far"><Button/></node>
      </node>)");
    s.Load("Demo");
    Runtime& rt = *s.runtime;
    Node* go = rt.Find("Canvas/Go");
    Node* menu = rt.Find("Canvas/Menu");
    Node* far = rt.Find("Canvas/Far");
    // Go at (100, 100) with its label on top of it, the menu knob over Far at (300, 300).
    struct Layout : PointerProbe {
        Node *go, *label, *menu, *far;
        std::optional<Vec2> Centre(const Node& n) override {
            if (&n == go || &n == label) return Vec2{100, 100};
            if (&n == menu || &n == far) return Vec2{300, 300};
            return std::nullopt;
        }
        Node* TopAt(Vec2 p) override {
            // The top node here is the label, which has no button itself. The press has to go up
            // to its parent to find the control that handles it.
            if (p.x == 100 && p.y == 100) return label;
            if (p.x == 300 && p.y == 300) return menu;
            return nullptr;
        }
    } layout;
    layout.go = go;
    layout.label = go->Find("Label");
    layout.menu = menu;
    layout.far = far;
    // From here the driver uses this layout in place of the nodes' own positions and sizes.
    rt.services().pointer = &layout;
    int goes = 0, fars = 0, downs = 0;
    go->GetComponent<Button>()->onClick.AddListener([&] { ++goes; });
    far->GetComponent<Button>()->onClick.AddListener([&] { ++fars; });
    menu->GetComponent<PointerEvents>()->onPointerDown.AddListener([&](PointerData) { ++downs; });
    Driver d(rt);
    auto r = RunScript(d, "click Canvas/Go\npress 100 100\npress 300 300\n", "test.script");
    EXPECT_TRUE(r.ok) << r.message;
    // One from the click by path and one from the press at 100, 100. The press at 300, 300 reaches
    // the menu and not the button beneath it.
    EXPECT_EQ(goes, 2);
    EXPECT_EQ(downs, 1);
    r = RunScript(d, "click Canvas/Far\n", "test.script");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("\"Canvas/Far\" is covered by \"Canvas/Menu\""), std::string::npos)
        << r.message;
    EXPECT_EQ(fars, 0);
    // No node lies at this point, and a press that hits nothing counts as a failure, so a wrong
    // coordinate does not pass unnoticed.
    r = RunScript(d, "press 5 5\n", "test.script");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("nothing takes the pointer at 5, 5"), std::string::npos) << r.message;
    r = RunScript(d, "press 5\n", "test.script");
    EXPECT_NE(r.message.find("usage: press X Y"), std::string::npos) << r.message;
    // The stage was declared before the layout and is destroyed after it, so the pointer is
    // cleared while the layout still exists.
    rt.services().pointer = nullptr;
}

}  // namespace
