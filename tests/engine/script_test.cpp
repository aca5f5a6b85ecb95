#include <gtest/gtest.h>

#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "test_support.hpp"

using namespace engine;
using enginetest::Stage;

namespace {

struct ScriptStage {
    Stage s;
    ScriptStage() {
        s.Screen("Demo", R"(
          <node name="Canvas">
            <node name="Label"><Text text="&lt;color=red&gt;未开始&lt;/color&gt;"/></node>
            <node name="Start Button"><Button/><node name="Text"><Text text="开始"/></node></node>
            <node name="Name"><InputField placeholder="道号"/></node>
            <node name="Music"><Toggle/></node>
            <node name="Area"><Dropdown options="一区|二区"/></node>
            <node name="Panel" active="false"/>
          </node>)");
        s.Load("Demo");
        Runtime& rt = *s.runtime;
        auto* label = rt.Find("Canvas/Label")->GetComponent<Text>();
        rt.Find("Canvas/Start Button")->GetComponent<Button>()->onClick.AddListener([&rt, label] {
            label->text = "已开始";
            rt.Find("Canvas/Panel")->SetActive(true);
        });
        rt.Find("Canvas/Name")->GetComponent<InputField>()->onEndEdit.AddListener(
            [label](std::string v) { label->text = "道号:" + v; });
        rt.Find("Canvas/Area")->GetComponent<Dropdown>()->onValueChanged.AddListener(
            [label](int v) { label->text = "区" + std::to_string(v); });
    }
    ScriptResult Run(const std::string& script) {
        Driver d(*s.runtime);
        return RunScript(d, script, "test.script");
    }
};

TEST(Script, DrivesTheScreenAndChecksWhatItShows) {
    ScriptStage st;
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
    EXPECT_EQ(st.s.runtime->time().frameCount, 33);
}

TEST(Script, FailuresNameTheLinePathAndActualValue) {
    struct Row { const char* script; int line; const char* message; };
    const Row rows[] = {
        {"expect-text Canvas/Label 已开始\n", 1, "path \"Canvas/Label\": expected \"已开始\", actual \"未开始\""},
        {"\n\nclick Canvas/Nope\n", 3, "no node at path \"Canvas/Nope\""},
        {"click Canvas/Label\n", 1, "\"Canvas/Label\" is not a button"},
        {"expect-active Canvas/Panel\n", 1, "expected active, actual inactive"},
        {"pick Canvas/Area 5\n", 1, "has 2 entries, no entry 5"},
        {"jump Canvas\n", 1, "unknown command \"jump\""},
        {"toggle Canvas/Music maybe\n", 1, "usage: toggle PATH on|off"},
    };
    for (const Row& r : rows) {
        ScriptStage st;
        auto res = st.Run(r.script);
        EXPECT_FALSE(res.ok) << r.script;
        EXPECT_EQ(res.line, r.line) << r.script;
        EXPECT_NE(res.message.find(r.message), std::string::npos) << res.message;
        EXPECT_NE(res.message.find("test.script:" + std::to_string(r.line)), std::string::npos) << res.message;
    }
}

TEST(Script, StopsAtTheFirstFailure) {
    ScriptStage st;
    auto r = st.Run("click Canvas/Nope\nclick Canvas/Start Button\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(st.s.runtime->Find("Canvas/Panel")->activeSelf(), false);
}

}  // namespace
